/*
 * Checks how blocks, polygons and rock lines turn into walk points, and how those points are
 * linked where a straight walk is free. A test sets up a map, runs the whole build or single steps
 * of it, and reads the results from global tables and map cells. Floors are built one after
 * another into one shared point table, and the links come after the points they name. Error
 * reports are found in a global trail, which has to be cleared before the step being checked.
 * Tests that change the thread count set it back to 0 at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "core/err_sites.h"
#include "core/walk_tests.h"
#include "creatures/walk_graph.h"
#include "creatures/walk_paths.h"
#include "creatures/walk_threads.h"
#include "tests/creatures/walk_fixture.h"
#include "world/world_tables.h"

namespace {

// A bare coordinate pair with equality, so that whole point lists can be compared in one check.
struct P {
    int32_t x, y;
    bool operator==(const P &o) const { return x == o.x && y == o.y; }
};

// Copies the points in table order. Comparing the result therefore also checks the order, on which
// link indices depend, unless a test sorts it first.
std::vector<P> WalkPointList() {
    std::vector<P> out;
    for (uint32_t i = 0; i < WalkPointCount; ++i)
        out.push_back({WalkPoints[i].X, WalkPoints[i].Y});
    return out;
}

// Wipes the trail so that a report from an earlier step cannot be taken for a new one. This needs
// `SiteReportError` to differ from 0.
void ClearTrail() {
    std::fill(std::begin(ErrSiteRing), std::end(ErrSiteRing), 0);
}

// Searches the whole ring, because the position of the entry says nothing about whether it was
// written.
bool Reported() {
    return std::find(std::begin(ErrSiteRing), std::end(ErrSiteRing), SiteReportError) !=
           std::end(ErrSiteRing);
}

// Looks in one direction only, from `from` to `to`. `Links` and `LinkCosts` run in parallel, so
// the index of the link also finds its cost. When there is no link, `cost` is left as it was.
bool HasLink(uint32_t from, uint32_t to, uint16_t *cost = nullptr) {
    const TWalkPoint &p = WalkPoints[from];
    for (size_t k = 0; k < p.Links.size(); ++k)
        if (p.Links[k] == to) {
            if (cost != nullptr)
                *cost = p.LinkCosts[k];
            return true;
        }
    return false;
}

TEST(WalkGraph, RectangleGivesFourPointsAndGrows) {
    WalkMap map(1, 8, 8);
    map.WalkEverywhere(0);
    map.BlockRect(0, 200, 200, 300, 260);
    BuildWholeWalkGraph();
    // Points stand 18 units outside the block on both axes: 200 - 18 = 182, 300 + 18 = 318 and 260
    // + 18 = 278.
    EXPECT_EQ(WalkPointList(), (std::vector<P>{{182, 182}, {318, 182}, {318, 278}, {182, 278}}));
    // The quad is grown by 16 units; the cells keep the original aside.
    const TMapCell &cell = *MapCellAt(0, 3, 3);
    ASSERT_EQ(cell.BlockQuads.size(), 1u);
    // Growing by 16 puts the edge at 200 - 16 = 184, which leaves the walk points 2 units clear of
    // the quad they go around.
    EXPECT_EQ(cell.BlockQuads[0].P[0].X, 184);
    EXPECT_EQ(cell.BlockQuads[0].P[2].Y, 276);
    ASSERT_EQ(BaseBlockQuadsAt(0, 3, 3)->size(), 1u);
    EXPECT_EQ((*BaseBlockQuadsAt(0, 3, 3))[0].P[0].X, 200);
    // Each point sees its two neighbours along the sides, never the opposite corner.
    uint16_t cost = 0;
    // The cost is the distance between the points: 318 - 182 = 136 along the top and 278 - 182 =
    // 96 down the side.
    EXPECT_TRUE(HasLink(0, 1, &cost));
    EXPECT_EQ(cost, 136);
    EXPECT_TRUE(HasLink(0, 3, &cost));
    EXPECT_EQ(cost, 96);
    EXPECT_FALSE(HasLink(0, 2));
    EXPECT_FALSE(HasLink(1, 3));
    // Straight after a build every link counts as open.
    for (uint32_t i = 0; i < WalkPointCount; ++i)
        EXPECT_EQ(WalkPoints[i].OpenLinkCount, WalkPoints[i].LinkCount());
}

TEST(WalkGraph, SharedEdgeGrowsWithoutPoints) {
    WalkMap map(1, 8, 8);
    map.WalkEverywhere(0);
    map.BlockRect(0, 200, 200, 300, 260);
    // The two blocks touch along x = 300 and act as one block from 200 to 400. The ends of the
    // shared edge are no corners of that outline, so no walk point may appear there.
    map.BlockRect(0, 300, 200, 400, 260);
    ClearTrail();
    BuildWholeWalkGraph();
    EXPECT_FALSE(Reported());
    // Corners in the order the cells list them: the first quad's, then the second's new ones.
    EXPECT_EQ(WalkPointList(), (std::vector<P>{{182, 182}, {182, 278}, {418, 182}, {418, 278}}));
    const TWalkBlockQuad &grown = MapCellAt(0, 3, 3)->BlockQuads[0];
    // A shared corner moves only across the outline: y goes from 200 to 184 and from 260 to 276,
    // while x stays 300. The grown quads still meet, with neither gap nor overlap.
    EXPECT_EQ(grown.P[1].X, 300);
    EXPECT_EQ(grown.P[1].Y, 184);
    EXPECT_EQ(grown.P[2].X, 300);
    EXPECT_EQ(grown.P[2].Y, 276);
}

TEST(WalkGraph, CornerInsideAGroupIsReportedExceptOnRockMaps) {
    for (uint32_t world : {0u, 3u}) {
        WalkMap map(1, 10, 10, world);
        for (int32_t x : {200, 300})
            for (int32_t y : {200, 300})
                map.BlockRect(0, x, y, x + 100, y + 100);
        SelectFloor(0);
        ClearTrail();
        // The steps are run singly here: corners of the selected floor are gathered first, then
        // points are placed from that list. The four squares meet at (300, 300), the corner that
        // lies inside the group.
        CollectBlockCorners();
        PlaceWalkPoints();
        EXPECT_EQ(Reported(), world != 3) << "world " << world;
        // The eight outer corners of the block: only its four convex ones get walk points.
        EXPECT_EQ(WalkPointCount, 4u) << "world " << world;
    }
}

TEST(WalkGraph, FramePlacement) {
    struct Case {
        uint32_t world;
        int16_t scale;
        bool mirrored;
        std::vector<P> points;
        const char *why;
    };
    // The frame's quad is 40 by 20, placed at (400, 400), and scale 256 is its true size: x runs
    // from 400 - 18 = 382 to 440 + 18 = 458. Scale 512 doubles it to 80 by 40, so the right side
    // lands at 498. Mirrored on a rock map it extends left from 400, giving 360 - 18 = 342 to 418.
    const Case cases[] = {
        {0, 256, false, {{382, 382}, {458, 382}, {458, 438}, {382, 438}}, "as placed"},
        {0, 512, false, {{382, 382}, {498, 382}, {498, 458}, {382, 458}}, "scaled twice"},
        {0,
         256,
         true,
         {{382, 382}, {458, 382}, {458, 438}, {382, 438}},
         "mirroring only counts on rock maps"},
        {3, 256, true, {{342, 382}, {418, 382}, {418, 438}, {342, 438}}, "mirrored on a rock map"},
    };
    for (const Case &c : cases) {
        WalkMap map(1, 12, 12, c.world);
        map.Place(0, map.Frame({RectQuad(0, 0, 40, 20)}), 400, 400, c.scale, c.mirrored);
        SelectFloor(0);
        BuildWalkGraph();
        std::vector<P> got = WalkPointList(), want = c.points;
        // Only the positions matter in this test, so both lists are put in row order before they
        // are compared.
        auto byRow = [](P a, P b) { return a.y != b.y ? a.y < b.y : a.x < b.x; };
        std::sort(got.begin(), got.end(), byRow);
        std::sort(want.begin(), want.end(), byRow);
        EXPECT_EQ(got, want) << c.why;
    }
}

TEST(WalkGraph, PointsOutsideTheWalkSpaceAreDropped) {
    WalkMap map(1, 8, 8);
    map.WalkEverywhere(0);
    map.BlockRect(0, 10, 100, 50, 140); // its left points land at x = -8, off the map
    // Two blocks 10 units apart: the points between them stand inside the other block's grown quad.
    map.BlockRect(0, 300, 300, 340, 340);
    // The first block's lower right point, 340 + 18 = 358, falls inside this block's grown quad,
    // which starts at 334. This block's upper left point, 350 - 18 = 332, falls inside the first
    // one's, which ends at 356.
    map.BlockRect(0, 350, 350, 400, 400);
    BuildWholeWalkGraph();
    for (uint32_t i = 0; i < WalkPointCount; ++i)
        EXPECT_TRUE(InWalkSpace(WalkPoints[i].X, WalkPoints[i].Y, WalkPoints[i].Floor)) << i;
    const std::vector<P> got = WalkPointList();
    // The block at the map's edge keeps its two right points, and each of the close pair loses one
    // of its four.
    EXPECT_EQ(got.size(), 2u + 3u + 3u);
    for (P gone : {P{-8, 82}, P{-8, 158}, P{358, 358}, P{332, 332}})
        EXPECT_EQ(std::count(got.begin(), got.end(), gone), 0) << gone.x << "," << gone.y;
    for (P kept : {P{68, 82}, P{282, 282}, P{358, 282}, P{418, 418}})
        EXPECT_EQ(std::count(got.begin(), got.end(), kept), 1) << kept.x << "," << kept.y;
}

TEST(WalkGraph, PolygonOutlines) {
    using O = std::vector<TOutlineCorner>;
    auto outline = [](uint16_t kind, std::vector<TMapPoint16> pts) {
        TWalkPolygon p;
        p.Kind = kind;
        p.Points = std::move(pts);
        O o = WalkPolygonOutline(p);
        // Arrays of three compare element by element, so an outline can be matched against a
        // literal list.
        std::vector<std::array<int32_t, 3>> flat;
        for (const TOutlineCorner &c : o)
            flat.push_back({c.P, c.A, c.B});
        return flat;
    };
    auto pts = [](int n) {
        std::vector<TMapPoint16> v;
        // The points lie on a curve, (0, 0), (10, 1), (20, 4) and so on, so no two are equal and
        // no three are in line. A fan made of them is therefore open unless the test repeats a
        // point.
        for (int i = 0; i < n; ++i)
            v.push_back({static_cast<int16_t>(10 * i), static_cast<int16_t>(i * i)});
        return v;
    };
    using F = std::vector<std::array<int32_t, 3>>;
    // Two points make no triangle, so the outline is empty.
    EXPECT_EQ(outline(0, pts(2)), F{});
    EXPECT_EQ(outline(0, pts(3)), (F{{0, 2, 1}, {2, 1, 0}, {1, 2, 0}}));
    EXPECT_EQ(outline(0, pts(4)), (F{{0, 2, 1}, {1, 0, 3}, {3, 2, 1}, {2, 0, 3}}));
    // In a strip the even points form one side and the odd points the other, which is why inner
    // corners have neighbours two indices away, such as 2 with 4 and 0.
    EXPECT_EQ(outline(0, pts(5)), (F{{0, 2, 1}, {1, 0, 3}, {2, 4, 0}, {4, 3, 2}, {3, 1, 4}}));
    EXPECT_EQ(outline(0, pts(6)), (F{{0, 2, 1}, {1, 0, 3}, {2, 4, 0}, {3, 5, 1}, {5, 4, 3}, {4, 2, 5}}));
    EXPECT_EQ(outline(0, pts(7)),
              (F{{0, 2, 1}, {1, 0, 3}, {2, 4, 0}, {4, 6, 2}, {3, 5, 1}, {6, 5, 4}, {5, 3, 6}}));
    // In an open fan each index goes with the one before and the one after, wrapping at the ends:
    // with four points, 0 goes with 3 and 1.
    EXPECT_EQ(outline(1, pts(3)), (F{{0, 2, 1}, {1, 0, 2}, {2, 1, 0}}));
    EXPECT_EQ(outline(1, pts(4)), (F{{0, 3, 1}, {1, 0, 2}, {2, 1, 3}, {3, 2, 0}}));
    // A closed fan (its last point repeats point 1): the centre is not on the outline.
    std::vector<TMapPoint16> closed = pts(5);
    closed[4] = closed[1];
    EXPECT_EQ(outline(1, closed), (F{{2, 3, 1}, {3, 4, 2}, {1, 2, 3}}));
    closed = pts(4);
    // The smallest closed fan: without the centre and the repeated point only 1 and 2 remain, so
    // just two entries are expected.
    closed[3] = closed[1];
    EXPECT_EQ(outline(1, closed), (F{{2, 3, 1}, {1, 2, 2}}));
    // Kind 2 gives no outline even with enough points.
    EXPECT_EQ(outline(2, pts(5)), F{});
}

TEST(WalkGraph, WalkPolygonBlocksAndGetsPoints) {
    WalkMap map(1, 8, 8);
    map.WalkEverywhere(0);
    // A square as a strip: triangles (0, 1, 2) and (1, 2, 3).
    WalkPolygons[0].Floor = 0;
    WalkPolygons[0].Active = 1;
    WalkPolygons[0].Kind = 0;
    // The tag is wider than 16 bits on purpose: the triangles are expected to carry only its low
    // half, 0x2345.
    WalkPolygons[0].Tag = 0x12345;
    WalkPolygons[0].Points = {{100, 100}, {200, 100}, {100, 200}, {200, 200}};
    // Too short to be anything, and switched off.
    WalkPolygons[1].Floor = 0;
    WalkPolygons[1].Active = 1;
    WalkPolygons[1].Points = {{300, 300}, {350, 300}};
    // Copied from the valid square and moved 200 units right, so that being inactive is the only
    // reason for it not to block.
    WalkPolygons[2] = WalkPolygons[0];
    WalkPolygons[2].Active = 0;
    WalkPolygons[2].Points = {{300, 100}, {400, 100}, {300, 200}, {400, 200}};
    WalkPolygonCount = 3;
    BuildWholeWalkGraph();
    // Four strip points give two triangles; the short and the inactive polygon add none.
    ASSERT_EQ(NWTriangles.size(), 2u);
    EXPECT_EQ(NWTriangles[0].Extra, 0x2345);
    // Polygon points stand 2 units out, 100 - 2 = 98 and 200 + 2 = 202, not 18 as they do around
    // blocks.
    EXPECT_EQ(WalkPointList(), (std::vector<P>{{98, 98}, {202, 98}, {202, 202}, {98, 202}}));
    EXPECT_FALSE(MapCellAt(0, 2, 2)->BlockTriangles.empty());
    EXPECT_TRUE(MapCellAt(0, 5, 5)->BlockTriangles.empty());
    // The first walk crosses the active square between x = 100 and 200, the second the inactive
    // one between 300 and 400.
    EXPECT_TRUE(WalkLineBlocked(0, 50, 150, 0, 250, 150));
    EXPECT_FALSE(WalkLineBlocked(0, 250, 150, 0, 450, 150)) << "the inactive polygon";
    EXPECT_FALSE(InWalkSpace(150, 150, 0));
}

// Every link as the rule defines it: for each ordered pair whose straight walk is free, in target order.
void ExpectLiteralLinks() {
    // Tests each ordered pair without any shortcut, so the result can serve as the reference for
    // the real linking. The walk from i to j and the walk back are tested separately.
    for (uint32_t i = 0; i < WalkPointCount; ++i) {
        const TWalkPoint &p = WalkPoints[i];
        std::vector<uint16_t> links, costs;
        for (uint32_t j = 0; j < WalkPointCount; ++j) {
            const TWalkPoint &q = WalkPoints[j];
            if (j == i || WalkLineBlocked(p.Floor, static_cast<int16_t>(p.X), static_cast<int16_t>(p.Y),
                                          q.Floor, static_cast<int16_t>(q.X), static_cast<int16_t>(q.Y)))
                continue;
            links.push_back(static_cast<uint16_t>(j));
            // The squares are summed as doubles and the root is rounded to the nearest whole
            // number, not cut off.
            costs.push_back(static_cast<uint16_t>(std::nearbyint(
                std::sqrt(double(p.X - q.X) * (p.X - q.X) + double(p.Y - q.Y) * (p.Y - q.Y)))));
        }
        // Whole vectors are compared, so a missing, extra or misplaced link fails as well as a
        // wrong one.
        ASSERT_EQ(p.Links, links) << "point " << i;
        ASSERT_EQ(p.LinkCosts, costs) << "point " << i;
        ASSERT_EQ(p.OpenLinkCount, p.LinkCount());
    }
}

TEST(WalkGraph, LinksFollowTheRuleWhateverTheThreads) {
    for (uint32_t world : {0u, 3u}) {
        const auto map = ScatteredMap(world, 24, 7 + world, 45, 160);
        // Stairs between the floors.
        FloorZones[0] = TFloorZone{};
        FloorZones[0].Up = 1;
        FloorZones[0].Floor = 0;
        const int32_t band[4] = {600, 700, 900, 760};
        std::copy(std::begin(band), std::end(band), FloorZones[0].Crossing);
        ZoneCount = 1;
        // The single-threaded run gives the reference lists, which are checked against the literal
        // rule before the threaded run is compared with them.
        WalkThreadCount = 1;
        BuildWholeWalkGraph();
        ASSERT_GT(WalkPointCount, 200u);
        std::vector<std::vector<uint16_t>> one;
        for (uint32_t i = 0; i < WalkPointCount; ++i)
            one.push_back(WalkPoints[i].Links);
        ExpectLiteralLinks();
        WalkThreadCount = 5;
        // Only the linking is repeated. The points keep their indices, so the lists can be
        // compared directly, and a second run must replace the old links instead of adding to
        // them.
        LinkWalkPoints();
        for (uint32_t i = 0; i < WalkPointCount; ++i)
            ASSERT_EQ(WalkPoints[i].Links, one[i]) << "world " << world << " point " << i;
        WalkThreadCount = 0;
        if (world == 0) {
            bool across = false;
            // All floors share one point table, so a link through the stairs shows up as two
            // indices with different `Floor` values.
            for (uint32_t i = 0; i < WalkPointCount && !across; ++i)
                for (uint16_t j : WalkPoints[i].Links)
                    across = across || WalkPoints[j].Floor != WalkPoints[i].Floor;
            EXPECT_TRUE(across) << "some links join the floors through the stairs";
        }
    }
}

// The bulk jobs' workers: every index exactly once by a worker in range, job after job on the same
// threads; a small job stays on the calling thread.
TEST(WalkGraph, BulkJobsHandEveryIndexToOneWorker) {
    struct TCase {
        uint32_t threads, count;
        uint64_t work;
        bool callerOnly;
    };
    // Four cases must stay on the calling thread: too little work, a single thread, fewer indices
    // than threads, and no indices at all.
    const TCase cases[] = {{6, 5000, 1u << 20, false}, {3, 777, 1u << 20, false}, {6, 5000, 100, true},
                           {1, 300, 1u << 20, true},   {6, 3, 1u << 20, true},    {6, 0, 1u << 20, true}};
    // Repeating the list makes thread counts and job sizes change from one job to the next, so
    // state left over from an earlier job would show up.
    for (int round = 0; round < 3; ++round)
        for (const TCase &c : cases) {
            WalkThreadCount = c.threads;
            // Several workers may write at once, so the counters are atomic. A doubled index reads
            // 2 and a skipped one 0.
            std::vector<std::atomic<int>> calls(c.count);
            std::atomic<bool> badWorker{false}, elsewhere{false};
            const std::thread::id caller = std::this_thread::get_id();
            // The callback uses locals of this loop by reference, and the counters are read right
            // afterwards, so the call must not return before the last index is done.
            ParallelWalkJob(
                c.count,
                [&](uint32_t i, uint32_t worker) {
                    calls[i].fetch_add(1);
                    if (worker >= c.threads)
                        badWorker = true;
                    if (std::this_thread::get_id() != caller)
                        elsewhere = true;
                },
                c.work);
            for (uint32_t i = 0; i < c.count; ++i)
                ASSERT_EQ(calls[i].load(), 1) << "threads " << c.threads << " index " << i;
            EXPECT_FALSE(badWorker.load()) << "threads " << c.threads;
            // Nothing is asserted for the large jobs, because the caller may happen to take every
            // index itself.
            if (c.callerOnly) {
                EXPECT_FALSE(elsewhere.load()) << "threads " << c.threads << " count " << c.count;
            }
        }
    WalkThreadCount = 0;
}

TEST(WalkGraph, FullTablesRefuseFurtherEntries) {
    // 1300 small blocks: 5200 corners for a corner list of 5001.
    auto scatter = [](WalkMap &map, int32_t floor, int count) {
        for (int i = 0; i < count; ++i) {
            // Rows of 40 blocks, each 20 wide and 90 apart. The gap of 70 is wider than twice the
            // 18 units of a walk point's distance, so no block disturbs its neighbour.
            const int32_t x = 40 + (i % 40) * 90, y = 40 + (i / 40) * 90;
            map.BlockRect(floor, x, y, x + 20, y + 20);
        }
    };
    {
        // The inner scope ends this map before the two-floor map is made.
        WalkMap map(1, 60, 60);
        scatter(map, 0, 1300);
        SelectFloor(0);
        ClearTrail();
        CollectBlockCorners();
        // The count stops exactly at the capacity and the overflow is reported, not written past
        // the end.
        EXPECT_EQ(CornerPointCount, CornerPointCapacity);
        EXPECT_TRUE(Reported());
    }
    // Two floors of 700 blocks: 5600 walk points for a table of 5001.
    WalkMap map(2, 60, 60);
    scatter(map, 0, 700);
    scatter(map, 1, 700);
    ClearTrail();
    for (int32_t f = 0; f < 2; ++f) {
        SelectFloor(f);
        BuildWalkGraph();
    }
    // Floor 0 takes 2800 entries, which leaves 2201 of the 5001 for floor 1's 2800 points. The
    // last entry must therefore belong to floor 1.
    EXPECT_EQ(WalkPointCount, static_cast<uint32_t>(WalkPointTableSize));
    EXPECT_TRUE(Reported());
    EXPECT_EQ(WalkPoints[WalkPointTableSize - 1].Floor, 1);
}

TEST(WalkGraph, RockLinesStayWithTheirFloor) {
    WalkMap map(2, 6, 6, 3);
    map.Place(0, map.Frame({}, {RectQuad(0, 0, 150, 150)}), 50, 50);
    map.Place(1, map.Frame({}, {RectQuad(0, 0, 150, 150)}), 100, 100);
    BuildWholeWalkGraph();
    // Each floor has one square area of four lines, numbered floor by floor: 0..3 for floor 0 and
    // 4..7 for floor 1.
    ASSERT_EQ(WalkLineListCount, 8);
    auto linesIn = [](int32_t floor) {
        std::vector<const TWalkLine *> all;
        // A line can be listed by several cells and then appears more than once, which does no
        // harm to the range checks below.
        for (int32_t cx = 0; cx < 6; ++cx)
            for (int32_t cy = 0; cy < 6; ++cy)
                for (const TWalkLine *l : MapCellAt(floor, cx, cy)->WalkEdges)
                    all.push_back(l);
        return all;
    };
    for (const TWalkLine *l : linesIn(0))
        EXPECT_LT(l - WalkLineList, 4);
    for (const TWalkLine *l : linesIn(1))
        EXPECT_GE(l - WalkLineList, 4);
    // Without this check the loop over floor 0 would also pass if its cells held no lines.
    EXPECT_FALSE(linesIn(0).empty());
    // The left edge of floor 0's area (x = 50) stops walks on floor 0 only.
    EXPECT_TRUE(WalkLineBlocked(0, 30, 120, 0, 70, 120));
    EXPECT_FALSE(WalkLineBlocked(1, 30, 120, 1, 70, 120));
    EXPECT_TRUE(WalkLineBlocked(1, 80, 120, 1, 120, 120));
}

// The graph is rebuilt at every load; the map file's per-cell lists of visible walk points name the
// file's points by index and stay only when the rebuilt points are the same ones.
TEST(WalkGraph, FileCellListsStayOnlyForTheSamePoints) {
    for (bool same : {true, false}) {
        WalkMap map(1, 8, 8);
        map.WalkEverywhere(0);
        map.BlockRect(0, 200, 200, 300, 260);
        const std::vector<P> file = same ? std::vector<P>{{182, 182}, {318, 182}, {318, 278}, {182, 278}}
                                         : std::vector<P>{{182, 182}};
        // Fills the point table as if a map file had been loaded. This has to come before the
        // build, which compares the old points with the new ones.
        for (size_t i = 0; i < file.size(); ++i) {
            WalkPoints[i].X = file[i].x;
            WalkPoints[i].Y = file[i].y;
            WalkPoints[i].Links = {0};
        }
        WalkPointCount = static_cast<uint32_t>(file.size());
        MapHasCellLists = 1;
        // Index 9 does not exist among four points and is expected to be dropped, while 3 before 0
        // shows that the file's order is kept.
        MapCellAt(0, 1, 1)->VisibleWalkPoints = {3, 0, 9};
        BuildWholeWalkGraph();
        EXPECT_EQ(WalkPointCount, 4u);
        EXPECT_EQ(MapHasCellLists, same ? 1 : 0);
        TWalkPoint end;
        end.X = 100;
        end.Y = 100;
        FindVisibleWalkPoints(end);
        if (same) {
            EXPECT_EQ(MapCellAt(0, 1, 1)->VisibleWalkPoints, (std::vector<uint16_t>{3, 0}));
            EXPECT_EQ(end.Links, (std::vector<uint16_t>{3, 0})) << "the cell's list, in its order";
        } else {
            EXPECT_TRUE(MapCellAt(0, 1, 1)->VisibleWalkPoints.empty());
            // Point 2, the far corner at (318, 278), is hidden from (100, 100) by the block.
            EXPECT_EQ(end.Links, (std::vector<uint16_t>{0, 1, 3})) << "every point, in index order";
        }
    }
}

TEST(WalkGraph, FreeWalkDataEmptiesEverything) {
    WalkMap map(1, 8, 8);
    map.WalkEverywhere(0);
    map.BlockRect(0, 200, 200, 300, 260);
    // The slot may still hold a polygon from an earlier test, so its kind and tag are cleared
    // first.
    WalkPolygons[0] = TWalkPolygon{};
    WalkPolygons[0].Active = 1;
    WalkPolygons[0].Points = {{20, 20}, {60, 20}, {20, 60}};
    WalkPolygonCount = 1;
    BuildWholeWalkGraph();
    // These checks make sure there is something to free, or the empty tables below would prove
    // nothing.
    ASSERT_GT(WalkPointCount, 0u);
    ASSERT_FALSE(MapCellAt(0, 0, 0)->BlockTriangles.empty());
    FreeWalkData();
    EXPECT_EQ(WalkPointCount, 0u);
    EXPECT_EQ(WalkPolygonCount, 0u);
    EXPECT_TRUE(NWTriangles.empty());
    EXPECT_TRUE(WalkPolygons[0].Points.empty());
    EXPECT_TRUE(MapCellAt(0, 0, 0)->BlockTriangles.empty());
    // A second call finds everything already empty and must leave it so.
    FreeWalkData();
    EXPECT_EQ(WalkPointCount, 0u);
}

} // namespace
