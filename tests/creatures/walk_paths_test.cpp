#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "core/walk_tests.h"
#include "creatures/walk_cell_lists.h"
#include "creatures/walk_paths.h"
#include "creatures/walk_space.h"
#include "data/map_data.h"
#include "tests/creatures/walk_fixture.h"
#include "tests/support/game_state_test.h"

namespace {

struct TPath {
    bool Found = false;
    std::vector<uint16_t> Nodes;
    int16_t Count = -1;
    float Length = -1;
    bool operator==(const TPath &o) const {
        return Found == o.Found && Nodes == o.Nodes && Count == o.Count && Length == o.Length;
    }
};

std::ostream &operator<<(std::ostream &os, const TPath &p) {
    os << (p.Found ? "found" : "none") << " count " << p.Count << " length " << p.Length << " nodes";
    for (uint16_t n : p.Nodes)
        os << ' ' << n;
    return os;
}

TPath Find(int32_t x0, int32_t y0, uint8_t f0, int32_t x1, int32_t y1, uint8_t f1) {
    TPath p;
    p.Found = FindWalkPath(x0, y0, f0, x1, y1, f1, p.Nodes, p.Count, p.Length);
    return p;
}

void SetLinks(uint32_t point, std::vector<std::pair<uint16_t, uint16_t>> links) {
    TWalkPoint &p = WalkPoints[point];
    p.Links.clear();
    p.LinkCosts.clear();
    for (auto [to, cost] : links) {
        p.Links.push_back(to);
        p.LinkCosts.push_back(cost);
    }
    p.LinkMarks.assign(p.Links.size(), 0);
    p.OpenLinkCount = static_cast<int16_t>(p.Links.size());
    ForgetVisibleWalkPoints(); // the searches read the links anew
}

void AddPoint(int32_t x, int32_t y, uint8_t floor) {
    TWalkPoint &p = WalkPoints[WalkPointCount++];
    p = TWalkPoint{};
    p.X = x;
    p.Y = y;
    p.Floor = floor;
}

// An end on floor 0 with the walk points it sees.
TWalkPoint SeenFrom(int32_t x, int32_t y) {
    TWalkPoint end;
    end.X = x;
    end.Y = y;
    end.Floor = 0;
    FindVisibleWalkPoints(end);
    return end;
}

// A wall from the top of the map down to y 400: walk points (290, 418) and (222, 418) below its end.
class WallMap : public GameStateTest {
protected:
    void SetUp() override {
        map = std::make_unique<WalkMap>(2, 8, 8);
        map->WalkEverywhere(0);
        map->WalkEverywhere(1);
        map->BlockRect(0, 240, 0, 272, 400);
        BuildWholeWalkGraph();
        ASSERT_EQ(WalkPointCount, 2u);
        ASSERT_EQ(WalkPoints[0].X, 290);
        ASSERT_EQ(WalkPoints[1].X, 222);
    }
    std::unique_ptr<WalkMap> map;
};

TEST_F(WallMap, Outcomes) {
    EXPECT_EQ(Find(250, 100, 0, 250, 100, 0), (TPath{true, {}, 0, 0})) << "the same point, inside the wall";
    EXPECT_EQ(Find(100, 100, 0, 100, 300, 0), (TPath{true, {}, 0, 200})) << "a free straight walk";
    EXPECT_EQ(Find(100, 100, 0, 130, 140, 0), (TPath{true, {}, 0, 50})) << "its exact length";
    EXPECT_EQ(Find(100, 100, 0, 400, 100, 0), (TPath{true, {0, 1, WalkStartNode}, 2, 340 + 68 + 336}))
        << "around the wall's end; link costs rounded, the ends' costs truncated";
    EXPECT_EQ(Find(100, 100, 0, 400, 100, 1), (TPath{false, {}, 0, -1}))
        << "no walk point sees a goal on another floor without stairs";

    // Ends outside the walk space leave the outputs as they were.
    for (auto [x0, y0, x1, y1] :
         {std::array<int32_t, 4>{250, 100, 400, 100}, {100, 100, 250, 100}, {100, 100, 400, 600}}) {
        TPath p{false, {7}, 5, 3.5f};
        p.Found = FindWalkPath(x0, y0, 0, x1, y1, 0, p.Nodes, p.Count, p.Length);
        EXPECT_EQ(p, (TPath{false, {7}, 5, 3.5f})) << x0 << "," << y0 << " to " << x1 << "," << y1;
    }

    // No path: the graph's only link around the wall is cut.
    WalkPoints[1].OpenLinkCount = 0;
    ForgetVisibleWalkPoints();
    TPath p{false, {7}, 5, 3.5f};
    p.Found = FindWalkPath(100, 100, 0, 400, 100, 0, p.Nodes, p.Count, p.Length);
    EXPECT_EQ(p, (TPath{false, {}, 0, 3.5f}));
}

// A point off the map sees no walk point, however far off it lies (its 16-bit probe would wrap back onto
// the map, and its link costs overflow their 16 bits); a point on the map's last unit sees them.
TEST_F(WallMap, APointOffTheMapSeesNoWalkPoint) {
    const struct {
        int32_t x, y;
        bool sees;
    } rows[] = {{160, 100, true}, {721420448, 100, false}, {-721420288, 100, false}, {160, 721420388, false},
                {511, 511, true}, {512, 500, false},       {500, 512, false},        {-1, 500, false}};
    for (const auto &r : rows) {
        const TWalkPoint end = SeenFrom(r.x, r.y);
        EXPECT_EQ(!end.Links.empty(), r.sees) << r.x << ", " << r.y;
        EXPECT_EQ(SeesAnyWalkPoint(r.x, r.y, 0), r.sees) << r.x << ", " << r.y;
        EXPECT_EQ(end.Links.size(), end.LinkCosts.size());
        EXPECT_EQ(end.OpenLinkCount, static_cast<int16_t>(end.Links.size()));
    }
}

// Ends on the two sides of the wall see different walk points; one end after another, each sees exactly
// the points whose straight walk the rule finds free (nothing an earlier end's walks left behind
// answers for the next), with or without the kept answers of recent ends.
TEST_F(WallMap, EachEndSeesWhatItsOwnWalksFind) {
    const struct {
        int32_t x, y;
        std::vector<uint16_t> seen;
    } ends[] = {{100, 100, {1}}, {400, 100, {0}}, {100, 100, {1}}, {256, 460, {0, 1}}, {400, 100, {0}}};
    for (bool keep : {false, true}) {
        WalkSeenCacheOn = keep;
        ForgetVisibleWalkPoints();
        for (const auto &e : ends) {
            const TWalkPoint end = SeenFrom(e.x, e.y);
            EXPECT_EQ(end.Links, e.seen) << e.x << ", " << e.y << (keep ? " kept" : "");
            for (uint16_t j = 0; j < WalkPointCount; ++j)
                EXPECT_EQ(std::count(end.Links.begin(), end.Links.end(), j) == 1,
                          !WalkLineBlocked(0, static_cast<int16_t>(e.x), static_cast<int16_t>(e.y), 0,
                                           static_cast<int16_t>(WalkPoints[j].X),
                                           static_cast<int16_t>(WalkPoints[j].Y)))
                    << e.x << ", " << e.y << " point " << j;
            ASSERT_EQ(end.LinkCosts.size(), end.Links.size());
            for (size_t k = 0; k < end.Links.size(); ++k) {
                const TWalkPoint &w = WalkPoints[end.Links[k]];
                EXPECT_EQ(end.LinkCosts[k], static_cast<uint16_t>(std::hypot(w.X - e.x, w.Y - e.y)));
            }
        }
    }
    WalkSeenCacheOn = true;
}

// A link's cost is the length truncated, as the extended-precision square root gives it, also where the
// squared length lies next to a square and up to the largest length the cost's 16 bits hold.
TEST(WalkPaths, LinkCostIsTheTruncatedLength) {
    auto rule = [](int64_t dx, int64_t dy) {
        return static_cast<uint16_t>(std::trunc(std::sqrt(static_cast<long double>(dx * dx + dy * dy))));
    };
    std::vector<std::pair<int64_t, int64_t>> cases = {
        {0, 0}, {3, 4}, {-3, -4}, {12800, 12800}, {46340, 46340}};
    for (int64_t k = 1; k <= 65535; k += k < 300 ? 1 : 97) {
        // k^2, k^2 + 1, and the largest (k - 1)^2 + dy^2 below k^2.
        int64_t dy = 0;
        while ((dy + 1) * (dy + 1) < 2 * k - 1)
            ++dy;
        for (auto c : {std::pair<int64_t, int64_t>{k, 0}, {0, -k}, {k - 1, dy}, {-dy, k - 1}})
            cases.push_back(c);
        if (k < 65535)
            cases.push_back({k, 1});
    }
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i)
        cases.push_back(
            {static_cast<int32_t>(rng() % 60000) - 30000, static_cast<int32_t>(rng() % 60000) - 30000});
    for (auto [dx, dy] : cases)
        EXPECT_EQ(WalkLinkCost(dx, dy), rule(dx, dy)) << dx << ", " << dy;
}

TEST_F(WallMap, PathLegs) {
    const TPath p = Find(100, 100, 0, 400, 100, 0);
    ASSERT_EQ(p.Count, 2);
    struct Leg {
        int16_t index;
        bool written;
        int16_t fx, fy, tx, ty;
    };
    const Leg legs[] = {{0, true, 100, 100, 222, 418},
                        {1, true, 222, 418, 290, 418},
                        {2, true, 290, 418, 400, 100},
                        {-1, false, 0, 0, 0, 0},
                        {3, false, 0, 0, 0, 0}};
    for (const Leg &l : legs) {
        int16_t fx = -7, fy = -7, ff = -7, tx = -7, ty = -7, tf = -7;
        EXPECT_EQ(GetPathLeg(l.index, p.Nodes, p.Count, 100, 100, 0, 400, 100, 0, fx, fy, ff, tx, ty, tf),
                  l.written);
        if (l.written)
            EXPECT_EQ((std::array<int16_t, 6>{fx, fy, ff, tx, ty, tf}),
                      (std::array<int16_t, 6>{l.fx, l.fy, 0, l.tx, l.ty, 0}))
                << "leg " << l.index;
        else
            EXPECT_EQ(fx, -7) << "leg " << l.index;
    }
    int16_t fx = 0, fy = 0, ff = 0, tx = 0, ty = 0, tf = 0;
    EXPECT_TRUE(GetPathLeg(0, {}, 0, 1, 2, 0, 3, 4, 1, fx, fy, ff, tx, ty, tf));
    EXPECT_EQ((std::array<int16_t, 6>{fx, fy, ff, tx, ty, tf}), (std::array<int16_t, 6>{1, 2, 0, 3, 4, 1}));
    EXPECT_FALSE(GetPathLeg(1, {}, 0, 1, 2, 0, 3, 4, 1, fx, fy, ff, tx, ty, tf));
}

TEST_F(WallMap, StartPointAndFreedData) {
    EXPECT_FALSE(CanWalkToStartPoint(0, 100, 100)) << "a map without start points";
    StartPoints[0] = {400, 100, 0, 0, 0};
    StartPointCount = 1;
    EXPECT_TRUE(CanWalkToStartPoint(0, 100, 100));
    EXPECT_TRUE(CanWalkToStartPoint(0, 400, 100));
    EXPECT_FALSE(CanWalkToStartPoint(1, 100, 100));
    FreeWalkData();
    EXPECT_FALSE(CanWalkToStartPoint(0, 100, 100)) << "no walk points left";
    EXPECT_TRUE(CanWalkToStartPoint(0, 400, 300)) << "a straight walk needs none";
}

// Relax-once: a point keeps passing on the distance it had when it was relaxed.
TEST(WalkPaths, RelaxOnceKeepsTheFirstDistance) {
    WalkMap map(3, 8, 8);
    for (int f = 0; f < 3; ++f)
        map.WalkEverywhere(f);
    // A and B on the start's floor at distances 10 and 1, C on floor 1, D beside the goal on floor 2.
    AddPoint(110, 100, 0); // A
    AddPoint(101, 100, 0); // B
    AddPoint(200, 200, 1); // C
    AddPoint(305, 300, 2); // D
    SetLinks(0, {{2, 1}});
    SetLinks(1, {{0, 1}});
    SetLinks(2, {{3, 1}});
    // Wave 1 reaches A (10) and B (1); wave 2 relaxes A first, giving C 11, then B lowers A to 2,
    // too late to pass on; C gives D 12, and the goal 17. The chain D, C, A, B costs only 9.
    EXPECT_EQ(Find(100, 100, 0, 300, 300, 2), (TPath{true, {3, 2, 0, 1, WalkStartNode}, 4, 17}));
}

// Two walk points around a wall, one above and one below, with routes of equal length.
class TieMap : public GameStateTest {
protected:
    void SetUp() override {
        map = std::make_unique<WalkMap>(1, 10, 10);
        map->WalkEverywhere(0);
        map->BlockRect(0, 290, 200, 310, 400);
        BuildWholeWalkGraph();
        ASSERT_EQ(WalkPointCount, 4u); // top left, top right, bottom right, bottom left
    }
    std::unique_ptr<WalkMap> map;
};

TEST_F(TieMap, FirstFoundWinsATie) {
    EXPECT_EQ(Find(100, 300, 0, 500, 300, 0), (TPath{true, {1, 0, WalkStartNode}, 2, 472}));
    // Reversed, the frontier meets the bottom left point first only through its own index order.
    EXPECT_EQ(Find(500, 300, 0, 100, 300, 0), (TPath{true, {0, 1, WalkStartNode}, 2, 472}));
}

TEST_F(TieMap, AvoidSegment) {
    std::vector<uint16_t> nodes;
    int16_t count = 0;
    float length = 0;
    // A segment across the top route on floor 0: the path goes round the bottom.
    ASSERT_TRUE(FindWalkPathAlt(100, 300, 0, 500, 300, 0, 0, 300, 100, 300, 190, nodes, count, length));
    EXPECT_EQ(nodes, (std::vector<uint16_t>{2, 3, WalkStartNode}));
    EXPECT_EQ(length, 472);
    // The same segment on another floor changes nothing.
    ASSERT_TRUE(FindWalkPathAlt(100, 300, 0, 500, 300, 0, 1, 300, 100, 300, 190, nodes, count, length));
    EXPECT_EQ(nodes, (std::vector<uint16_t>{1, 0, WalkStartNode}));
    // A free straight walk is taken only when the goal lies on the avoided floor.
    ASSERT_TRUE(FindWalkPathAlt(100, 100, 0, 200, 100, 0, 0, 500, 500, 510, 510, nodes, count, length));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(length, 100);
    ASSERT_TRUE(FindWalkPathAlt(100, 100, 0, 200, 100, 0, 1, 500, 500, 510, 510, nodes, count, length));
    EXPECT_GT(count, 0);
    // A straight walk across the segment is not taken either.
    ASSERT_TRUE(FindWalkPathAlt(100, 100, 0, 200, 100, 0, 0, 150, 50, 150, 150, nodes, count, length));
    EXPECT_GT(count, 0);
    ASSERT_TRUE(FindWalkPathAlt(100, 100, 0, 100, 100, 0, 0, 0, 0, 1, 1, nodes, count, length));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(length, 0);
}

// A wall with a doorway (x 400..460); the door's quad closes it.
TEST(WalkPaths, DoorClosesAndReopensLinks) {
    WalkMap map(1, 16, 12);
    map.WalkEverywhere(0);
    map.BlockRect(0, 0, 300, 400, 330);
    map.BlockRect(0, 460, 300, 1024, 330);
    map.BlockRect(0, 200, 100, 240, 140);
    map.BlockRect(0, 600, 500, 660, 560);
    BuildWholeWalkGraph();
    auto openSets = [] {
        std::vector<std::set<std::pair<uint16_t, uint16_t>>> sets(WalkPointCount);
        for (uint32_t i = 0; i < WalkPointCount; ++i)
            for (int k = 0; k < WalkPoints[i].OpenLinkCount; ++k)
                sets[i].insert({WalkPoints[i].Links[k], WalkPoints[i].LinkCosts[k]});
        return sets;
    };
    const auto before = openSets();
    const TPath through = Find(220, 200, 0, 630, 450, 0);
    ASSERT_TRUE(through.Found);
    // What a point by the doorway sees, kept for reuse, must follow the door.
    auto seen = [](bool reuse) {
        WalkSeenCacheOn = reuse;
        TWalkPoint end;
        end.X = 430;
        end.Y = 250;
        FindVisibleWalkPoints(end);
        WalkSeenCacheOn = true;
        return end.Links;
    };
    const std::vector<uint16_t> seenOpen = seen(true);
    const TWalkBlockQuad door = RectQuad(400, 296, 460, 334);
    AddWalkBlockQuad(0, door);
    EXPECT_NE(seen(true), seenOpen);
    EXPECT_EQ(seen(true), seen(false));
    CloseWalkLinks();
    size_t closed = 0;
    for (uint32_t i = 0; i < WalkPointCount; ++i) {
        const TWalkPoint &p = WalkPoints[i];
        for (int k = 0; k < p.LinkCount(); ++k) {
            const TWalkPoint &q = WalkPoints[p.Links[k]];
            const bool blocked =
                WalkLineBlocked(p.Floor, static_cast<int16_t>(p.X), static_cast<int16_t>(p.Y), q.Floor,
                                static_cast<int16_t>(q.X), static_cast<int16_t>(q.Y));
            EXPECT_EQ(blocked, k >= p.OpenLinkCount) << "point " << i << " link " << k;
            closed += blocked ? 1 : 0;
        }
    }
    EXPECT_GT(closed, 0u);
    EXPECT_FALSE(Find(220, 200, 0, 630, 450, 0).Found) << "the wall's only opening is shut";
    RemoveWalkBlockQuad(0, door);
    EXPECT_EQ(seen(true), seenOpen);
    ReopenWalkLinks();
    EXPECT_EQ(openSets(), before);
    EXPECT_TRUE(Find(220, 200, 0, 630, 450, 0).Found);
}

// The search as the rule reads, with a queue entry for every improvement.
struct TLiteral {
    bool avoid = false;
    int16_t af = 0, ax = 0, ay = 0, bx = 0, by = 0;
    bool overflow = false;

    bool Crosses(const TWalkPoint &p, const TWalkPoint &q) const {
        return avoid && (p.Floor == af || q.Floor == af) &&
               WalkSegmentsCross(static_cast<int16_t>(p.X), static_cast<int16_t>(p.Y),
                                 static_cast<int16_t>(q.X), static_cast<int16_t>(q.Y), ax, ay, bx, by);
    }
    static void Visible(TWalkPoint &end) {
        for (uint32_t j = 0; j < WalkPointCount; ++j) {
            const TWalkPoint &w = WalkPoints[j];
            if (WalkLineBlocked(end.Floor, static_cast<int16_t>(end.X), static_cast<int16_t>(end.Y), w.Floor,
                                static_cast<int16_t>(w.X), static_cast<int16_t>(w.Y)))
                continue;
            end.Links.push_back(static_cast<uint16_t>(j));
            end.LinkCosts.push_back(static_cast<uint16_t>(std::trunc(
                std::sqrt(double(w.X - end.X) * (w.X - end.X) + double(w.Y - end.Y) * (w.Y - end.Y)))));
        }
        end.OpenLinkCount = static_cast<int16_t>(end.Links.size());
    }
    TPath Search(int32_t x0, int32_t y0, uint8_t f0, int32_t x1, int32_t y1, uint8_t f1) {
        TPath out;
        out.Count = 0;
        TWalkPoint s, g;
        s.X = x0, s.Y = y0, s.Floor = f0, s.Dist = 0, s.Done = 0;
        g.X = x1, g.Y = y1, g.Floor = f1;
        for (uint32_t i = 0; i < WalkPointCount; ++i)
            WalkPoints[i].Dist = 65534, WalkPoints[i].Prev = 65534, WalkPoints[i].Done = 0;
        Visible(s);
        Visible(g);
        if (s.Links.empty() || g.Links.empty())
            return out;
        // Two queues of the rule's size, kept between searches.
        static std::vector<uint16_t> a(100000), b(100000);
        int32_t ac = 0, bc = 1;
        b[0] = 65535;
        uint16_t bestNode = 65535;
        int32_t best = 65535;
        auto point = [&](uint16_t e) -> TWalkPoint & { return e == 65535 ? s : WalkPoints[e]; };
        for (;;) {
            for (int32_t i = 0; i < bc; ++i) {
                TWalkPoint &p = point(b[i]);
                if (p.Done)
                    continue;
                p.Done = 1;
                for (int k = 0; k < p.OpenLinkCount; ++k) {
                    TWalkPoint &q = WalkPoints[p.Links[k]];
                    if (Crosses(p, q))
                        continue;
                    if (p.LinkCosts[k] + p.Dist < q.Dist) {
                        q.Dist = p.LinkCosts[k] + p.Dist;
                        q.Prev = b[i];
                        if (ac == 100000) {
                            overflow = true;
                            return out;
                        }
                        a[ac++] = p.Links[k];
                    }
                }
            }
            std::swap(a, b);
            bc = ac;
            ac = 0;
            if (bc == 0)
                break;
            bool below = false;
            for (int32_t i = 0; i < bc; ++i) {
                const TWalkPoint &e = WalkPoints[b[i]];
                for (int k = 0; k < g.OpenLinkCount; ++k)
                    if (g.Links[k] == b[i] && !Crosses(e, g) && e.Dist + g.LinkCosts[k] < best) {
                        best = e.Dist + g.LinkCosts[k];
                        bestNode = b[i];
                    }
                below = below || e.Dist < best;
            }
            if (!below)
                break;
        }
        if (bestNode == 65535)
            return out;
        out.Found = true;
        for (uint16_t e = bestNode;;) {
            out.Nodes.push_back(e);
            if (e == 65535)
                break;
            if (e >= WalkPointCount || out.Nodes.size() > WalkPointCount + 1)
                return TPath{};
            e = WalkPoints[e].Prev;
        }
        out.Count = static_cast<int16_t>(out.Nodes.size() - 1);
        out.Length = static_cast<float>(best);
        return out;
    }
};

// Random graphs: walk points scattered over three open floors (the ends see the points of their own
// floor), random links with random costs between any two, ends on different floors.
TEST(WalkPaths, WaveSearchEqualsTheRuleOnRandomGraphs) {
    WalkMap map(3, 10, 10);
    for (int f = 0; f < 3; ++f)
        map.WalkEverywhere(f);
    std::mt19937 rng(12345);
    int found = 0, differ = 0;
    for (int graph = 0; graph < 300; ++graph) {
        WalkPointCount = 0;
        const uint32_t n = 8 + rng() % 60;
        for (uint32_t i = 0; i < n; ++i)
            AddPoint(10 + static_cast<int32_t>(rng() % 600), 10 + static_cast<int32_t>(rng() % 600),
                     static_cast<uint8_t>(rng() % 3));
        const uint32_t degree = 1 + rng() % 8, maxCost = rng() % 2 ? 40 : 600;
        for (uint32_t i = 0; i < n; ++i) {
            std::vector<std::pair<uint16_t, uint16_t>> links;
            const uint32_t k = rng() % (degree + 1);
            for (uint32_t j = 0; j < k; ++j) {
                const auto to = static_cast<uint16_t>(rng() % n);
                if (to != i)
                    links.push_back({to, static_cast<uint16_t>(rng() % maxCost)});
            }
            SetLinks(i, links);
            WalkPoints[i].OpenLinkCount = static_cast<int16_t>(rng() % (links.size() + 1));
        }
        ForgetVisibleWalkPoints();
        for (int pair = 0; pair < 4; ++pair) {
            const auto f0 = static_cast<uint8_t>(rng() % 3),
                       f1 = static_cast<uint8_t>((f0 + 1 + rng() % 2) % 3);
            const int32_t x0 = static_cast<int32_t>(rng() % 620), y0 = static_cast<int32_t>(rng() % 620);
            const int32_t x1 = static_cast<int32_t>(rng() % 620), y1 = static_cast<int32_t>(rng() % 620);
            TLiteral literal;
            const TPath want = literal.Search(x0, y0, f0, x1, y1, f1);
            ASSERT_FALSE(literal.overflow);
            const TPath got = Find(x0, y0, f0, x1, y1, f1);
            ASSERT_EQ(got.Found, want.Found) << "graph " << graph << " pair " << pair;
            if (want.Found) {
                ASSERT_EQ(got, want) << "graph " << graph << " pair " << pair;
                ++found;
            }
            // The same with a segment to avoid on the start's floor.
            TLiteral avoiding{true,
                              f0,
                              static_cast<int16_t>(rng() % 620),
                              static_cast<int16_t>(rng() % 620),
                              static_cast<int16_t>(rng() % 620),
                              static_cast<int16_t>(rng() % 620)};
            const TPath wantAlt = avoiding.Search(x0, y0, f0, x1, y1, f1);
            TPath gotAlt;
            gotAlt.Found =
                FindWalkPathAlt(x0, y0, f0, x1, y1, f1, avoiding.af, avoiding.ax, avoiding.ay, avoiding.bx,
                                avoiding.by, gotAlt.Nodes, gotAlt.Count, gotAlt.Length);
            ASSERT_EQ(gotAlt.Found, wantAlt.Found) << "graph " << graph << " pair " << pair;
            if (wantAlt.Found) {
                ASSERT_EQ(gotAlt, wantAlt) << "graph " << graph << " pair " << pair;
                differ += gotAlt.Nodes != got.Nodes;
            }
        }
    }
    EXPECT_GT(found, 300);
    EXPECT_GT(differ, 10);
}

// Graphs made for ties: points on a small grid (the goal sees many at the same distance) and cheap
// links, so that two points often give the same best. Of those the search keeps the one first in the
// frontier, as the rule does, also where it left relaxations out. Costs at random, or the links'
// lengths (rounded, on a grid of 10 or 30 units) plus a little, as a map's graph has them: then the
// search also leaves out what a point's straight distance to the goal rules out.
TEST(WalkPaths, WaveSearchEqualsTheRuleWhereTiesAreMany) {
    WalkMap map(2, 10, 10);
    for (int f = 0; f < 2; ++f)
        map.WalkEverywhere(f);
    MapHasCellLists = 0;
    WalkWork.Clear();
    struct TCase {
        int32_t Grid;
        bool ByLength;
        int MinFound;
    };
    for (const TCase &c : {TCase{10, false, 4000}, TCase{10, true, 4000}, TCase{30, true, 4000}}) {
        int found = 0;
        for (uint32_t graph = 0; graph < 1200; ++graph) {
            std::mt19937 rng(graph);
            WalkPointCount = 0;
            const uint32_t n = 20 + rng() % 60;
            for (uint32_t i = 0; i < n; ++i)
                AddPoint(300 + c.Grid * static_cast<int32_t>(rng() % 5),
                         300 + c.Grid * static_cast<int32_t>(rng() % 5), static_cast<uint8_t>(rng() % 2));
            const uint32_t degree = 2 + rng() % 10, maxCost = 1 + rng() % 30;
            for (uint32_t i = 0; i < n; ++i) {
                std::vector<std::pair<uint16_t, uint16_t>> links;
                const uint32_t k = rng() % (degree + 1);
                for (uint32_t j = 0; j < k; ++j)
                    if (const auto to = static_cast<uint16_t>(rng() % n); to != i) {
                        const double length = std::hypot(WalkPoints[i].X - WalkPoints[to].X,
                                                         WalkPoints[i].Y - WalkPoints[to].Y);
                        const uint32_t cost = c.ByLength
                                                  ? static_cast<uint32_t>(std::lround(length)) + rng() % 3
                                                  : rng() % maxCost;
                        links.push_back({to, static_cast<uint16_t>(cost)});
                    }
                SetLinks(i, links);
            }
            for (int pair = 0; pair < 4; ++pair) {
                const int32_t x0 = 300 + c.Grid * static_cast<int32_t>(rng() % 5),
                              y0 = 300 + c.Grid * static_cast<int32_t>(rng() % 5);
                const int32_t goal = 300 + 2 * c.Grid;
                TLiteral literal;
                const TPath want = literal.Search(x0, y0, 0, goal, goal, 1);
                ASSERT_EQ(Find(x0, y0, 0, goal, goal, 1), want)
                    << "grid " << c.Grid << " graph " << graph << " pair " << pair;
                found += want.Found;
            }
        }
        EXPECT_GT(found, c.MinFound) << "grid " << c.Grid;
    }
    // Ties whose order the quick pass could not settle were settled by searching again.
    EXPECT_GT(WalkWork.TieReruns, 10u);
}

// A map as the levels have them: four rooms joined by doorways, many blocks inside, the per-cell
// lists. Every search answers as the rule does (the rule's search tests every walk point from the
// ends), also after a doorway is shut and opened again.
TEST(WalkPaths, SearchesOnARoomMapAnswerAsTheRule) {
    WalkMap map(1, 40, 40);
    map.WalkEverywhere(0);
    // Walls at 1280 down and across, each with two doorways of 120 units (at 600 and at 1900).
    for (auto [from, to] : {std::pair<int32_t, int32_t>{0, 600}, {720, 1900}, {2020, 2560}}) {
        map.BlockRect(0, 1272, from, 1288, to);
        map.BlockRect(0, from, 1272, to, 1288);
    }
    ScatterBlocks(map, 4242, 200, 24, 120);
    BuildWholeWalkGraph();
    BuildCellWalkPointLists();
    ASSERT_GT(WalkPointCount, 600u);
    std::mt19937 rng(99);
    auto walkable = [&](int32_t &x, int32_t &y) {
        do {
            x = static_cast<int32_t>(rng() % 2560);
            y = static_cast<int32_t>(rng() % 2560);
        } while (!InWalkSpace(x, y, 0));
    };
    int found = 0, longest = 0;
    auto compare = [&](int pairs, const char *when) {
        for (int i = 0; i < pairs; ++i) {
            int32_t x0, y0, x1, y1;
            walkable(x0, y0);
            walkable(x1, y1);
            TLiteral literal;
            const TPath want = literal.Search(x0, y0, 0, x1, y1, 0);
            ASSERT_FALSE(literal.overflow);
            const TPath got = Find(x0, y0, 0, x1, y1, 0);
            // A straight walk is no search: the rule's search is asked only where the walk is blocked.
            if (got.Count > 0 || !got.Found) {
                ASSERT_EQ(got, want) << when << " pair " << i;
            }
            found += got.Count > 0;
            longest = std::max<int>(longest, got.Count);
            // A segment to avoid across the middle of the walk.
            const int32_t mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
            TLiteral avoiding{true,
                              0,
                              static_cast<int16_t>(mx - (y1 - y0) / 4),
                              static_cast<int16_t>(my + (x1 - x0) / 4),
                              static_cast<int16_t>(mx + (y1 - y0) / 4),
                              static_cast<int16_t>(my - (x1 - x0) / 4)};
            const TPath wantAlt = avoiding.Search(x0, y0, 0, x1, y1, 0);
            TPath gotAlt;
            gotAlt.Found =
                FindWalkPathAlt(x0, y0, 0, x1, y1, 0, avoiding.af, avoiding.ax, avoiding.ay, avoiding.bx,
                                avoiding.by, gotAlt.Nodes, gotAlt.Count, gotAlt.Length);
            if (gotAlt.Count > 0 || !gotAlt.Found) {
                ASSERT_EQ(gotAlt, wantAlt) << when << " pair " << i << ", avoiding";
            }
        }
    };
    compare(200, "open");
    const TWalkBlockQuad shut = RectQuad(1272, 600, 1288, 720);
    AddWalkBlockQuad(0, shut);
    CloseWalkLinks();
    compare(40, "doorway shut");
    RemoveWalkBlockQuad(0, shut);
    ReopenWalkLinks();
    compare(40, "doorway open again");
    EXPECT_GT(found, 240);
    EXPECT_GT(longest, 12);
}

// Three by three rooms joined by doorways, blocks inside: searches long enough to run several waves
// with relaxations left out. Every search answers as the rule does, with the goal bound on and off,
// with all links open, with two doorways shut (and their links closed), and with links closed at
// random.
TEST(WalkPaths, SearchesAnswerAsTheRuleWithAndWithoutTheGoalBound) {
    constexpr int32_t Room = 1024, Size = 3 * Room;
    WalkMap map(1, Size / CellSize, Size / CellSize);
    map.WalkEverywhere(0);
    for (int32_t line : {Room, 2 * Room})
        for (int32_t r = 0; r < 3; ++r) {
            const int32_t mid = r * Room + Room / 2;
            map.BlockRect(0, line - 8, r * Room, line + 8, mid - 60);
            map.BlockRect(0, line - 8, mid + 60, line + 8, (r + 1) * Room);
            map.BlockRect(0, r * Room, line - 8, mid - 60, line + 8);
            map.BlockRect(0, mid + 60, line - 8, (r + 1) * Room, line + 8);
        }
    ScatterBlocks(map, 777, 120, 24, 140);
    BuildWholeWalkGraph();
    MapHasCellLists = 0;
    ASSERT_GT(WalkPointCount, 400u);
    const int32_t door = Room + Room / 2;
    const TWalkBlockQuad doors[] = {RectQuad(Room - 8, door - 60, Room + 8, door + 60),
                                    RectQuad(door - 60, 2 * Room - 8, door + 60, 2 * Room + 8)};
    std::vector<int16_t> open(WalkPointCount);
    for (uint32_t i = 0; i < WalkPointCount; ++i)
        open[i] = WalkPoints[i].OpenLinkCount;
    std::mt19937 rng(4711);
    WalkWork.Clear();
    for (const char *links : {"links open", "doors shut", "some links closed"}) {
        const std::string state = links;
        if (state == "doors shut") {
            for (const TWalkBlockQuad &d : doors)
                AddWalkBlockQuad(0, d);
            CloseWalkLinks();
        } else if (state == "some links closed") {
            for (uint32_t i = 0; i < WalkPointCount; ++i)
                if (rng() % 4 == 0)
                    WalkPoints[i].OpenLinkCount = static_cast<int16_t>(rng() % (open[i] + 1));
            ForgetVisibleWalkPoints();
        }
        for (bool bound : {true, false}) {
            WalkGoalBoundOn = bound;
            int longer = 0;
            for (int pair = 0; pair < 120; ++pair) {
                int32_t x0, y0, x1, y1;
                do {
                    x0 = static_cast<int32_t>(rng() % Size), y0 = static_cast<int32_t>(rng() % Size);
                    x1 = static_cast<int32_t>(rng() % Size), y1 = static_cast<int32_t>(rng() % Size);
                } while (!InWalkSpace(x0, y0, 0) || !InWalkSpace(x1, y1, 0) ||
                         !WalkLineBlocked(0, static_cast<int16_t>(x0), static_cast<int16_t>(y0), 0,
                                          static_cast<int16_t>(x1), static_cast<int16_t>(y1)));
                TLiteral literal;
                const TPath want = literal.Search(x0, y0, 0, x1, y1, 0);
                ASSERT_FALSE(literal.overflow);
                ASSERT_EQ(Find(x0, y0, 0, x1, y1, 0), want)
                    << state << (bound ? ", goal bound" : ", no goal bound") << ", pair " << pair;
                longer += want.Count > 3;
            }
            EXPECT_GT(longer, 60) << state;
        }
        WalkGoalBoundOn = true;
        if (state == "doors shut") {
            for (const TWalkBlockQuad &d : doors)
                RemoveWalkBlockQuad(0, d);
            ReopenWalkLinks();
        }
    }
    EXPECT_GT(WalkWork.ReachPasses, 1000u) << "relaxations were left out";
}

// Searches from one start to many goals read the points each point reaches first from the searches
// before them (an order kept for the start's visible walk points). Doors that shut and open again, a
// block placed in a room and taken away, links closed at random: the links change under the kept orders
// while the starts see the same walk points, and every answer stays the rule's and the search's without
// kept orders, with and without a segment to avoid.
TEST(WalkPaths, KeptReachOrdersFollowTheLinks) {
    constexpr int32_t Room = 1024, Size = 3 * Room;
    WalkMap map(1, Size / CellSize, Size / CellSize);
    map.WalkEverywhere(0);
    for (int32_t line : {Room, 2 * Room})
        for (int32_t r = 0; r < 3; ++r) {
            const int32_t mid = r * Room + Room / 2;
            map.BlockRect(0, line - 8, r * Room, line + 8, mid - 60);
            map.BlockRect(0, line - 8, mid + 60, line + 8, (r + 1) * Room);
            map.BlockRect(0, r * Room, line - 8, mid - 60, line + 8);
            map.BlockRect(0, mid + 60, line - 8, (r + 1) * Room, line + 8);
        }
    ScatterBlocks(map, 31337, 120, 24, 140);
    BuildWholeWalkGraph();
    MapHasCellLists = 0;
    const int32_t door = Room + Room / 2;
    // The doorways out of the middle room: shut, each start's room keeps the walk points it sees.
    const TWalkBlockQuad doors[] = {RectQuad(Room - 8, door - 60, Room + 8, door + 60),
                                    RectQuad(2 * Room - 8, door - 60, 2 * Room + 8, door + 60),
                                    RectQuad(door - 60, Room - 8, door + 60, Room + 8),
                                    RectQuad(door - 60, 2 * Room - 8, door + 60, 2 * Room + 8)};
    std::mt19937 rng(2024);
    auto walkable = [&](int32_t left, int32_t top, int32_t size) {
        int32_t x, y;
        do {
            x = left + static_cast<int32_t>(rng() % static_cast<uint32_t>(size));
            y = top + static_cast<int32_t>(rng() % static_cast<uint32_t>(size));
        } while (!InWalkSpace(x, y, 0));
        return std::pair{x, y};
    };
    // Starts in three corner rooms, away from their doorways; goals anywhere.
    std::vector<std::pair<int32_t, int32_t>> starts, goals;
    for (int32_t corner : {0, 2, 6})
        starts.push_back(walkable((corner % 3) * Room + 200, (corner / 3) * Room + 200, 300));
    while (goals.size() < 10)
        goals.push_back(walkable(0, 0, Size));
    std::vector<int16_t> open(WalkPointCount);
    for (uint32_t i = 0; i < WalkPointCount; ++i)
        open[i] = WalkPoints[i].OpenLinkCount;
    int found = 0;
    auto compare = [&](const std::string &state) {
        const uint64_t kept = WalkWork.KeptReachPasses;
        for (const auto &[x0, y0] : starts)
            for (const auto &[x1, y1] : goals) {
                if (!WalkLineBlocked(0, static_cast<int16_t>(x0), static_cast<int16_t>(y0), 0,
                                     static_cast<int16_t>(x1), static_cast<int16_t>(y1)))
                    continue;
                TLiteral literal;
                const TPath want = literal.Search(x0, y0, 0, x1, y1, 0);
                ASSERT_EQ(Find(x0, y0, 0, x1, y1, 0), want) << state << ", from " << x0 << "," << y0;
                WalkReachOrderOn = false;
                EXPECT_EQ(Find(x0, y0, 0, x1, y1, 0), want) << state << ", without kept orders";
                WalkReachOrderOn = true;
                found += want.Found;
                // A segment across the start's room: such searches keep no order and read none.
                TLiteral avoiding{true,
                                  0,
                                  static_cast<int16_t>(x0 - 150),
                                  static_cast<int16_t>(y0 + 100),
                                  static_cast<int16_t>(x0 + 150),
                                  static_cast<int16_t>(y0 + 100)};
                const TPath wantAlt = avoiding.Search(x0, y0, 0, x1, y1, 0);
                TPath gotAlt;
                gotAlt.Found =
                    FindWalkPathAlt(x0, y0, 0, x1, y1, 0, avoiding.af, avoiding.ax, avoiding.ay, avoiding.bx,
                                    avoiding.by, gotAlt.Nodes, gotAlt.Count, gotAlt.Length);
                ASSERT_EQ(gotAlt, wantAlt) << state << ", avoiding, from " << x0 << "," << y0;
            }
        EXPECT_GT(WalkWork.KeptReachPasses, kept + 100) << state << ": kept orders were read";
    };
    WalkWork.Clear();
    compare("open");
    for (const TWalkBlockQuad &d : doors)
        AddWalkBlockQuad(0, d);
    CloseWalkLinks();
    compare("doors shut");
    for (const TWalkBlockQuad &d : doors)
        RemoveWalkBlockQuad(0, d);
    ReopenWalkLinks();
    compare("doors open again");
    const TWalkBlockQuad block = RectQuad(door - 200, door - 200, door + 200, door + 200);
    AddWalkBlockQuad(0, block);
    CloseWalkLinks();
    compare("a block in the middle room");
    RemoveWalkBlockQuad(0, block);
    ReopenWalkLinks();
    compare("the block taken away");
    for (uint32_t i = 0; i < WalkPointCount; ++i)
        if (rng() % 3 == 0)
            WalkPoints[i].OpenLinkCount = static_cast<int16_t>(rng() % (open[i] + 1));
    ForgetVisibleWalkPoints();
    compare("some links closed");
    EXPECT_GT(found, 100);
}

// Links so costly that distances reach the marks' limit within a few waves, where a link no longer
// reaches every target not reached yet: searches that keep and read orders answer as the rule. Two
// open floors (no walk between them is straight): every start on floor 0 sees the same walk points, so
// the searches keep orders from the second one on.
TEST(WalkPaths, KeptReachOrdersAtTheDistanceLimit) {
    WalkMap map(2, 10, 10);
    map.WalkEverywhere(0);
    map.WalkEverywhere(1);
    MapHasCellLists = 0;
    WalkWork.Clear();
    int found = 0;
    for (uint32_t graph = 0; graph < 40; ++graph) {
        std::mt19937 rng(graph);
        WalkPointCount = 0;
        const uint32_t n = 30 + rng() % 30;
        for (uint32_t i = 0; i < n; ++i)
            AddPoint(10 + static_cast<int32_t>(rng() % 600), 10 + static_cast<int32_t>(rng() % 600),
                     static_cast<uint8_t>(rng() % 2));
        for (uint32_t i = 0; i < n; ++i) {
            std::vector<std::pair<uint16_t, uint16_t>> links;
            for (uint32_t j = 0, k = 1 + rng() % 5; j < k; ++j)
                if (const auto to = static_cast<uint16_t>(rng() % n); to != i)
                    links.push_back(
                        {to, static_cast<uint16_t>(rng() % 2 ? 20000 + rng() % 20000 : rng() % 600)});
            SetLinks(i, links);
        }
        for (int pair = 0; pair < 12; ++pair) {
            const int32_t x0 = 100 + pair % 2, y0 = 100;
            const int32_t x1 = static_cast<int32_t>(rng() % 620), y1 = static_cast<int32_t>(rng() % 620);
            TLiteral literal;
            const TPath want = literal.Search(x0, y0, 0, x1, y1, 1);
            ASSERT_EQ(Find(x0, y0, 0, x1, y1, 1), want) << "graph " << graph << " pair " << pair;
            found += want.Found;
        }
    }
    EXPECT_GT(found, 200);
    EXPECT_GT(WalkWork.KeptReachPasses, 100u);
}

} // namespace
