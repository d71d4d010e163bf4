#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "creatures/walk_graph.h"
#include "creatures/walk_probe.h"
#include "creatures/walk_space.h"
#include "data/map_data.h"
#include "tests/creatures/walk_fixture.h"
#include "tests/support/game_state_test.h"
#include "tools/lib/walk_map.h"
#include "world/world_tables.h"

namespace {

TEST(WalkCrossing, Rule) {
    struct Case {
        int16_t ax, ay, bx, by, cx, cy, dx, dy;
        bool cross;
        int16_t ix, iy;
        const char *why;
    };
    // The edge runs from (0, 0) to (10, 0) unless the row says otherwise.
    const Case cases[] = {
        {5, -5, 5, 5, 0, 0, 10, 0, true, 5, 0, "a plain crossing"},
        {5, 0, 5, 5, 0, 0, 10, 0, false, 0, 0, "the walk starts on the edge's line"},
        {5, 5, 5, 0, 0, 0, 10, 0, true, 5, 0, "the walk ends on the edge"},
        {-5, 5, 5, -5, 0, 0, 10, 0, true, 0, 0, "through the edge's end point"},
        {0, 3, 10, 3, 0, 0, 10, 0, false, 0, 0, "parallel"},
        {2, 0, 8, 0, 0, 0, 10, 0, false, 0, 0, "along the edge"},
        {5, 5, 5, 5, 0, 0, 10, 0, false, 0, 0, "a walk of no length"},
        {12, -5, 12, 5, 0, 0, 10, 0, false, 0, 0, "beyond the edge's end"},
        {0, -5, 21, 5, 0, 0, 10, 0, true, 10, 0, "meets the line at x 10.5: rounded to the even 10, inside"},
        {0, -5, 23, 5, 0, 0, 10, 0, false, 0, 0, "meets the line at x 11.5: rounded to 12, outside"},
        {0, -5, 19, 5, 0, 0, 10, 0, true, 10, 0, "meets the line at x 9.5: rounded to 10"},
    };
    for (const Case &c : cases) {
        int16_t ix = -1, iy = -1;
        EXPECT_EQ(WalkSegmentsCross(c.ax, c.ay, c.bx, c.by, c.cx, c.cy, c.dx, c.dy, &ix, &iy), c.cross)
            << c.why;
        if (c.cross) {
            EXPECT_EQ(ix, c.ix) << c.why;
            EXPECT_EQ(iy, c.iy) << c.why;
        }
    }
}

// Three floors of 6 x 6 cells, walkable everywhere, with one block quad (100..200) on floor 0.
class WalkSpaceTest : public GameStateTest {
protected:
    void SetUp() override {
        map = std::make_unique<WalkMap>(3, 6, 6);
        for (int f = 0; f < 3; ++f)
            map->WalkEverywhere(f);
        AddWalkBlockQuad(0, RectQuad(100, 100, 200, 200));
    }
    int32_t AddZone(bool up, int32_t floor, int32_t left, int32_t top, int32_t right, int32_t bottom) {
        TFloorZone &z = FloorZones[ZoneCount];
        z = TFloorZone{};
        z.Up = up ? 1 : 0;
        z.Floor = floor;
        z.Crossing[0] = left;
        z.Crossing[1] = top;
        z.Crossing[2] = right;
        z.Crossing[3] = bottom;
        SetFloorZoneEdges();
        return ZoneCount++;
    }
    std::unique_ptr<WalkMap> map;
};

TEST_F(WalkSpaceTest, OneFloor) {
    struct Case {
        int16_t floor, x0, y0, x1, y1;
        bool blocked;
        const char *why;
    };
    const Case cases[] = {
        {0, 50, 150, 250, 150, true, "straight through the quad"},
        {0, 50, 50, 250, 50, false, "above the quad"},
        {0, 150, 100, 150, 150, false, "a vertical walk starting on the top edge's line"},
        {0, 150, 150, 150, 100, true, "the same walk back: it ends on the top edge"},
        {0, 120, 100, 180, 150, false, "a sloped walk from the top edge's line"},
        {0, 180, 150, 120, 100, false, "the same walk back: both run from their left end"},
        {0, 50, 150, 150, 50, true, "exactly through the corner (100, 100)"},
        {0, 150, 150, 150, 150, false, "no length, even inside the quad"},
        {1, 50, 150, 250, 150, false, "the quad lies on floor 0 only"},
        {3, 50, 50, 60, 50, true, "a floor the map lacks"},
        {3, -200, 50, -100, 50, false, "a floor the map lacks, but wholly left of column 0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WalkLineBlocked(c.floor, c.x0, c.y0, c.floor, c.x1, c.y1), c.blocked) << c.why;
}

TEST_F(WalkSpaceTest, CellWalkVisitsOnlyItsCells) {
    // A quad across the vertical walk x = 70 (column 1, rows 0..2), entered by hand in one cell only.
    const TWalkBlockQuad q = RectQuad(60, 100, 80, 110);
    struct Case {
        int32_t cx, cy;
        bool blocked;
        const char *why;
    };
    const Case cases[] = {
        {1, 1, true, "a cell of the walk's column between its ends"},
        {1, 4, false, "the walk's column, but below its end"},
        {0, 1, false, "the next column: a vertical walk visits one column"},
        {3, 3, false, "a cell far from the walk"},
    };
    for (const Case &c : cases) {
        std::vector<TWalkBlockQuad> &list = MapCellAt(1, c.cx, c.cy)->BlockQuads;
        list.push_back(q);
        EXPECT_EQ(WalkLineBlocked(1, 70, 20, 1, 70, 150), c.blocked) << c.why;
        list.pop_back();
    }
}

TEST_F(WalkSpaceTest, FloorSplit) {
    // Up-zones of floor 0 (edge y 100) and floor 1 (edge y 50) over x 300..400; a down-zone of floor 1.
    AddZone(true, 1, 300, 50, 400, 80);
    AddZone(true, 0, 300, 100, 400, 150);
    AddZone(false, 1, 300, 250, 400, 280);
    struct Case {
        int16_t f0, x0, y0, f1, x1, y1;
        bool blocked;
        const char *why;
    };
    const Case cases[] = {
        {0, 350, 180, 2, 350, 20, false, "across the up-zone edges of floors 0 and 1 in turn"},
        {2, 350, 20, 0, 350, 180, false, "the same walk from its upper end"},
        {0, 350, 180, 1, 350, 90, false, "to floor 1 across floor 0's edge"},
        {0, 350, 180, 1, 350, 160, true, "between floors without crossing an up-zone edge"},
        {0, 350, 300, 1, 350, 200, true, "a down-zone's edge joins nothing"},
        {0, 350, 180, 2, 350, 60, true, "floor 1's edge not crossed: two floors in one piece"},
        {0, 350, 180, 0, 350, 20, false, "on one floor the zones play no part"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WalkLineBlocked(c.f0, c.x0, c.y0, c.f1, c.x1, c.y1), c.blocked) << c.why;

    // Each piece is tested on its own floor: a block on floor 1 between the two edges stops the walk.
    AddWalkBlockQuad(1, RectQuad(340, 70, 360, 90));
    EXPECT_TRUE(WalkLineBlocked(0, 350, 180, 2, 350, 20));
}

TEST_F(WalkSpaceTest, TwoUpZonesOfOneFloorBlock) {
    AddZone(true, 0, 300, 100, 400, 150);
    AddZone(true, 0, 300, 50, 400, 80);
    EXPECT_TRUE(WalkLineBlocked(0, 350, 180, 2, 350, 20));
    EXPECT_FALSE(WalkLineBlocked(0, 350, 180, 1, 350, 90));
}

TEST_F(WalkSpaceTest, BlockQuadsAddedAndRemoved) {
    const TWalkBlockQuad q = RectQuad(10, 10, 70, 70); // cells (0..1, 0..1)
    AddWalkBlockQuad(2, q);
    AddWalkBlockQuad(2, q);
    for (int cx = 0; cx < 2; ++cx)
        for (int cy = 0; cy < 2; ++cy)
            EXPECT_EQ(MapCellAt(2, cx, cy)->BlockQuads.size(), 2u) << cx << "," << cy;
    EXPECT_TRUE(MapCellAt(2, 2, 0)->BlockQuads.empty());
    EXPECT_TRUE(WalkLineBlocked(2, 0, 40, 2, 100, 40));
    RemoveWalkBlockQuad(2, q);
    for (int cx = 0; cx < 2; ++cx)
        for (int cy = 0; cy < 2; ++cy)
            EXPECT_TRUE(MapCellAt(2, cx, cy)->BlockQuads.empty());
    EXPECT_FALSE(WalkLineBlocked(2, 0, 40, 2, 100, 40));
    // Floors the map lacks are ignored.
    AddWalkBlockQuad(7, q);
    AddWalkBlockQuad(-1, q);
    RemoveWalkBlockQuad(9, q);
    EXPECT_TRUE(MapCellAt(0, 0, 0)->BlockQuads.empty());
    EXPECT_TRUE(MapCellAt(2, 0, 0)->BlockQuads.empty());
}

// Probes read a compact copy of the cells' shapes, made again after the walk space changed: a probe made
// after each door move answers as the rule does on the map as it is then, on the floor changed and on
// the other, for the walks through the door and for those beside it.
TEST_F(WalkSpaceTest, ProbesFollowBlockQuadsAddedAndRemoved) {
    const TWalkBlockQuad door = RectQuad(250, 20, 270, 300); // columns 3..4, rows 0..4
    struct Step {
        bool add;
        int16_t floor;
        bool blocked0, blocked1; // the walk (50, 250) to (350, 250) on floors 0 and 1 afterwards
        const char *why;
    };
    const Step steps[] = {
        {true, 0, true, false, "the door closes on floor 0"},
        {true, 1, true, true, "and on floor 1"},
        {false, 0, false, true, "it opens on floor 0 only"},
        {false, 1, false, false, "and on floor 1"},
    };
    // The first walk crosses the door only; the others pass beside it or end before it, or cross the
    // quad of floor 0 that the fixture placed.
    const int16_t targets[][2] = {{350, 250}, {350, 340}, {240, 250}, {150, 50}, {250, 10}, {265, 150}};
    for (int16_t f = 0; f < 2; ++f)
        EXPECT_FALSE(TWalkProbe(f, 50, 250).Blocked(f, 350, 250)) << "before the door closes, floor " << f;
    for (const Step &step : steps) {
        (step.add ? AddWalkBlockQuad : RemoveWalkBlockQuad)(step.floor, door);
        for (int16_t f = 0; f < 2; ++f) {
            TWalkProbe probe(f, 50, 250);
            EXPECT_EQ(probe.Blocked(f, 350, 250), f == 0 ? step.blocked0 : step.blocked1)
                << step.why << ", floor " << f;
            for (const auto &t : targets)
                EXPECT_EQ(probe.Blocked(f, t[0], t[1]), WalkLineBlocked(f, 50, 250, f, t[0], t[1]))
                    << step.why << ", floor " << f << " to " << t[0] << "," << t[1];
        }
    }
}

TEST_F(WalkSpaceTest, WallQuads) {
    MapCellAt(0, 0, 4)->WallQuads.push_back(RectQuad(20, 260, 40, 300));
    EXPECT_TRUE(SegmentHitsQuads2(0, 0, 280, 60, 280));
    EXPECT_FALSE(SegmentHitsQuads2(0, 0, 200, 60, 200));
    EXPECT_FALSE(WalkLineBlocked(0, 0, 280, 0, 60, 280)); // wall quads do not stop walkers
    EXPECT_TRUE(SegmentHitsQuads2(5, 0, 200, 60, 200));
}

TEST(RockWalk, StartFloorOnlyAndLines) {
    WalkMap map(2, 4, 4, 3);
    AddWalkBlockQuad(1, RectQuad(100, 100, 140, 140));
    EXPECT_FALSE(WalkLineBlocked(0, 50, 120, 1, 200, 120)) << "tested on floor 0, which is free";
    EXPECT_TRUE(WalkLineBlocked(1, 50, 120, 0, 200, 120)) << "tested on floor 1";
    EXPECT_FALSE(WalkLineBlocked(9, 50, 50, 9, 50, 50)) << "a point is answered before any cell";
    TWalkLine line{20, 10, 20, 60};
    MapCellAt(0, 0, 0)->WalkEdges.push_back(&line);
    EXPECT_TRUE(WalkLineBlocked(0, 5, 30, 0, 40, 30));
    EXPECT_TRUE(SegmentHitsLines(0, 5, 30, 40, 30));
    EXPECT_FALSE(SegmentBlockedOnFloor(0, 5, 30, 40, 30));
    MapCellAt(0, 0, 0)->WalkEdges.clear();
}

// A probe answers many walks from one point by trying the shapes that stopped earlier walks first: it
// must answer every walk exactly as the rule does, near cell sides and shape corners too.
TEST(WalkProbe, AgreesWithTheRule) {
    for (uint32_t world : {0u, 3u}) {
        const auto map = ScatteredMap(world, 20, 11 + world, 40, 200);
        BuildWholeWalkGraph();
        std::mt19937 rng(99 + world);
        auto coord = [&]() -> int16_t {
            // Cell sides and their neighbours often, now and then any 16-bit value, the map otherwise.
            if (rng() % 12 == 0)
                return static_cast<int16_t>(static_cast<int32_t>(rng() % 65536) - 32768);
            if (rng() % 3 == 0)
                return static_cast<int16_t>(64 * (rng() % 20) + static_cast<int32_t>(rng() % 3) - 1);
            return static_cast<int16_t>(rng() % 1280);
        };
        int blocked = 0, free = 0;
        for (int source = 0; source < 20; ++source) {
            const int16_t f = static_cast<int16_t>(rng() % 2), x = coord(), y = coord();
            TWalkProbe probe(f, x, y);
            for (int target = 0; target < 3000; ++target) {
                int16_t tf = f, tx = coord(), ty = coord();
                if (target % 2 == 0 && WalkPointCount > 0) {
                    const TWalkPoint &w = WalkPoints[rng() % WalkPointCount];
                    tf = w.Floor, tx = static_cast<int16_t>(w.X), ty = static_cast<int16_t>(w.Y);
                }
                const bool want = WalkLineBlocked(f, x, y, tf, tx, ty);
                ASSERT_EQ(probe.Blocked(tf, tx, ty), want)
                    << "world " << world << " from " << f << ":" << x << "," << y << " to " << tf << ":" << tx
                    << "," << ty;
                (want ? blocked : free) += 1;
            }
        }
        EXPECT_GT(blocked, 2000);
        EXPECT_GT(free, 500);
    }
}

// The cell walk visits, column by column from the left end, the rows between the heights where the
// walk enters and leaves each column (the fraction of the run times the rise, truncated, in extended
// precision), limited to the map.
TEST(WalkCells, VisitsTheRowsBetweenEachColumnsSides) {
    WalkMap map(1, 20, 20);
    auto rule = [](int32_t xa, int32_t ya, int32_t xb, int32_t yb) {
        if (xb < xa)
            std::swap(xa, xb), std::swap(ya, yb);
        std::vector<std::pair<int32_t, int32_t>> cells;
        const int32_t c0 = std::max(xa / 64, 0), c1 = std::min(xb / 64, MapMaxX);
        for (int32_t c = c0; c <= c1; ++c) {
            int32_t top = ya / 64, bottom = yb / 64;
            if (c0 != c1) {
                auto height = [&](int32_t x) {
                    return ya + static_cast<int32_t>(
                                    std::trunc(static_cast<long double>(x - xa) / (xb - xa) * (yb - ya)));
                };
                top = height(c == c0 ? xa : 64 * c) / 64;
                bottom = height(c == c1 ? xb : 64 * c + 64) / 64;
            }
            const int32_t r0 = std::clamp(std::min(top, bottom), 0, MapMaxY),
                          r1 = std::clamp(std::max(top, bottom), 0, MapMaxY);
            for (int32_t r = r0; r <= r1; ++r)
                cells.push_back({c, r});
        }
        return cells;
    };
    std::mt19937 rng(3);
    auto coord = [&]() -> int16_t {
        if (rng() % 4 == 0)
            return static_cast<int16_t>(64 * (rng() % 21) + static_cast<int32_t>(rng() % 3) - 1);
        return static_cast<int16_t>(static_cast<int32_t>(rng() % 1400) - 60);
    };
    for (int i = 0; i < 20000; ++i) {
        const int16_t xa = coord(), ya = coord(), xb = coord(), yb = coord();
        std::vector<std::pair<int32_t, int32_t>> cells;
        ForWalkCells(xa, ya, xb, yb, [&](int32_t c, int32_t r) { cells.push_back({c, r}); });
        ASSERT_EQ(cells, rule(xa, ya, xb, yb)) << xa << "," << ya << " to " << xb << "," << yb;
    }
}

// Walks across a long narrow map visit more cells than a probe lists ahead of its tests, and short ones
// fewer: the probe answers both as the rule does.
TEST(WalkProbe, AgreesWithTheRuleOnLongWalks) {
    WalkMap map(1, 200, 4);
    map.WalkEverywhere(0);
    for (int32_t x = 300; x < 200 * 64; x += 700)
        map.BlockRect(0, x, 40 + (x / 700) % 3 * 60, x + 30, 100 + (x / 700) % 3 * 60);
    std::mt19937 rng(5);
    int blocked = 0, free = 0, longWalks = 0;
    for (int source = 0; source < 30; ++source) {
        const auto x = static_cast<int16_t>(rng() % 600), y = static_cast<int16_t>(rng() % 256);
        TWalkProbe probe(0, x, y);
        for (int target = 0; target < 400; ++target) {
            const auto tx = static_cast<int16_t>(rng() % (200 * 64)), ty = static_cast<int16_t>(rng() % 256);
            const bool want = WalkLineBlocked(0, x, y, 0, tx, ty);
            ASSERT_EQ(probe.Blocked(0, tx, ty), want) << x << "," << y << " to " << tx << "," << ty;
            (want ? blocked : free) += 1;
            longWalks += tx - x > 140 * 64 ? 1 : 0;
        }
    }
    EXPECT_GT(blocked, 1000);
    EXPECT_GT(free, 500);
    EXPECT_GT(longWalks, 2000);
}

} // namespace
