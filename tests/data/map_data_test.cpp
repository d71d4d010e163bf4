/*
 * Checks that the map's cell grids are allocated for the set size and that freeing leaves no
 * floor, table, count or current-floor pointer behind. The state under test is global: a size is
 * written to the map globals, AllocMapCells builds the grids from them, and FreeMap clears them
 * again. Because that state outlives a test, the tests free or reload the map before relying on
 * it. Later tests load built maps one after another, to show that nothing of one map reaches the
 * next.
 */
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "core/players.h"
#include "creatures/walk_data.h"
#include "creatures/walk_graph.h"
#include "data/map_data.h"
#include "data/map_prepare.h"
#include "render/light_lists.h"
#include "tests/support/map_fixture.h"
#include "tests/support/prep_fixture.h"
#include "tools/lib/graphics_writers.h"
#include "world/floors.h"
#include "world/level_effects.h"
#include "world/water.h"
#include "world/world_tables.h"

namespace {

// AllocMapCells takes no arguments, so these globals must be set before it is called. The maxima
// are the last valid cell, not the size: a width of 200 gives a MapMaxX of 199.
void SetMapSize(uint32_t floors, uint32_t width, uint32_t height) {
    MapLayerCount = floors;
    MapWidth = width;
    MapHeight = height;
    MapMaxX = static_cast<int32_t>(width) - 1;
    MapMaxY = static_cast<int32_t>(height) - 1;
}

// Fills a few lists of a cell and its frames, so that freeing has something to release.
void Populate(TMapCell &cell) {
    cell.WalkQuads.resize(2);
    cell.HeightQuads.resize(1);
    cell.NearestContainers[3].resize(4);
    // The reference stays valid only while no further frame is added to the cell, as growth may
    // move the frames.
    TPlacedFrame &f = cell.Frames.emplace_back();
    f.LightList = {1, 2, 3};
    f.MeshVerts.resize(2);
}

} // namespace

TEST(MapData, AllocatesEveryCellInsideTheMapAndFreesTwice) {
    struct Size {
        uint32_t floors, width, height;
    };
    // The sizes reach both accepted limits, 21 floors and 200 cells a side, and include uneven
    // ones, so that mixing up width and height would show.
    for (const Size s :
         {Size{1, 1, 1}, Size{2, 200, 1}, Size{21, 3, 200}, Size{1, 200, 200}, Size{21, 7, 5}}) {
        // Freeing sets MapLayerCount to 0, so it has to come before the new size is set.
        FreeMap();
        SetMapSize(s.floors, s.width, s.height);
        ASSERT_TRUE(AllocMapCells());
        for (uint32_t f = 0; f < s.floors; ++f) {
            ASSERT_NE(MapCells[f], nullptr);
            ASSERT_NE(GroundFrameRows[f], nullptr);
            TMapCell *first = MapCellAt(static_cast<int32_t>(f), 0, 0);
            TMapCell *last = MapCellAt(static_cast<int32_t>(f), MapMaxX, MapMaxY);
            ASSERT_NE(first, nullptr);
            ASSERT_NE(last, nullptr);
            // With the first index at 0 and the last at -1, a loop over the inclusive range runs
            // no times in a fresh cell.
            EXPECT_EQ(first->GroundLast, -1);
            EXPECT_EQ(first->LowerLast, -1);
            EXPECT_EQ(first->GroundFirst, 0);
            EXPECT_EQ(first->FlipDiagonal, 0);
            EXPECT_EQ(first->FrameCount(), 0);
            // Column-major slots.
            EXPECT_EQ(MapCells[f][MapMaxX * MaxMapSize + MapMaxY], last);
            Populate(*last);
            // Slots beyond the map are empty, and queries treat them as no cell.
            if (s.width < MaxMapSize) {
                // This is the first slot of the column after the map's last one. A map of full
                // width has no such column, hence the condition.
                EXPECT_EQ(MapCells[f][s.width * MaxMapSize], nullptr);
            }
            EXPECT_EQ(MapCellAt(static_cast<int32_t>(f), static_cast<int32_t>(s.width), 0), nullptr);
            EXPECT_EQ(MapCellAt(static_cast<int32_t>(f), 0, static_cast<int32_t>(s.height)), nullptr);
        }
        // Allocation leaves the top floor as the current one.
        EXPECT_EQ(CurMapCells, MapCells[s.floors - 1]);
        // A map with every floor in use has no next slot to look at, so slot 0 is read instead. It
        // is not null and both sides are false; with 2 floors, slot 2 is null and both sides are
        // true.
        EXPECT_EQ(MapCells[s.floors < MaxMapLayers ? s.floors : 0] == nullptr, s.floors < MaxMapLayers);
        EXPECT_EQ(MapCellAt(static_cast<int32_t>(s.floors), 0, 0), nullptr);
        EXPECT_EQ(MapCellAt(-1, 0, 0), nullptr);
        FreeMap();
        // The second call finds nothing left to release and must leave the same empty state.
        FreeMap();
        EXPECT_EQ(MapLayerCount, 0u);
        EXPECT_EQ(CurMapCells, nullptr);
        for (int f = 0; f < MaxMapLayers; ++f) {
            EXPECT_EQ(MapCells[f], nullptr);
            EXPECT_EQ(GroundFrameRows[f], nullptr);
        }
    }
}

TEST(MapData, FreeMapWithNothingLoadedIsHarmless) {
    FreeMap();
    FreeMap();
    EXPECT_EQ(MapLayerCount, 0u);
    EXPECT_EQ(PlayerCount, 0);
    // After freeing, an allocation makes no floors.
    ASSERT_TRUE(AllocMapCells());
    for (int f = 0; f < MaxMapLayers; ++f)
        EXPECT_EQ(MapCells[f], nullptr);
}

TEST(MapData, OversizedMapsAreRefused) {
    FreeMap();
    // Each row breaks one limit by one and keeps the other two sizes small, so each of the three
    // checks has to work alone.
    const uint32_t sizes[][3] = {{22, 10, 10}, {1, 201, 10}, {1, 10, 201}};
    for (const auto &dims : sizes) {
        SetMapSize(dims[0], dims[1], dims[2]);
        EXPECT_FALSE(AllocMapCells());
        // A refusal leaves no floor behind, not even those that would have fitted.
        for (int f = 0; f < MaxMapLayers; ++f)
            EXPECT_EQ(MapCells[f], nullptr);
    }
    // The refused sizes are still in the globals; this resets the layer count for the tests that
    // follow.
    FreeMap();
}

TEST(MapData, FreeMapClearsTheMapsTablesAndPlayers) {
    {
        // The inner block matters: the checks come after the fixture has gone out of scope, and
        // its end is what frees the map.
        MapFixture map(2, 3, 3);
        map.AddStartPoint(10, 10, 0);
        map.AddZone(true, 0, {0, 0, 10, 10}, {0, 0, 10, 10});
        map.AddDoor(1, {0, 0, 10, 10});
        map.AddTestPlayer(10, 10, 0).WalkPath = {1, 2};
        // Heights belong to cell corners and flags to cells: a 3 by 3 map has 4 * 4 = 16 corners
        // but 9 cells.
        FloorHeights[1].assign(16, 7);
        FloorCellFlags[0].assign(9, 1);
        FloorStaticLightCounts[1] = 4;
        SwitchCount = 1;
        // The lists inside the entries are filled as well, since resetting the count alone would
        // leave their storage in place.
        Switches[0].Targets.resize(3);
        MapItemCount = 1;
        MapItems[0].DoorLinks.resize(2);
        ContainerCount = 4;
        ForestGateCount = 2;
        MapHasHeights = 1;
    }
    EXPECT_EQ(StartPointCount, 0u);
    EXPECT_EQ(ZoneCount, 0);
    EXPECT_EQ(DoorCount, 0);
    EXPECT_EQ(PlayerCount, 0);
    EXPECT_TRUE(PlayerRecords[0].WalkPath.empty());
    EXPECT_TRUE(FloorHeights[1].empty());
    EXPECT_TRUE(FloorCellFlags[0].empty());
    EXPECT_EQ(FloorStaticLightCounts[1], 0);
    EXPECT_EQ(SwitchCount, 0u);
    EXPECT_TRUE(Switches[0].Targets.empty());
    EXPECT_EQ(MapItemCount, 0u);
    EXPECT_TRUE(MapItems[0].DoorLinks.empty());
    EXPECT_EQ(ContainerCount, 0);
    EXPECT_EQ(ForestGateCount, 0u);
    EXPECT_EQ(MapHasHeights, 0);
}

TEST(MapData, AllocatingAgainReleasesTheOldGrids) {
    FreeMap();
    SetMapSize(2, 4, 4);
    ASSERT_TRUE(AllocMapCells());
    Populate(*MapCellAt(1, 3, 3));
    // A second allocation without a free in between must not leak (the sanitizer build checks it).
    ASSERT_TRUE(AllocMapCells());
    // An empty list shows that the cell is a new one, not the populated cell kept from the first
    // grid.
    EXPECT_TRUE(MapCellAt(1, 3, 3)->Frames.empty());
    FreeMap();
}

namespace {

// A map of every table with lights on each floor, loaded as a level.
MapBuilder FullMap(uint32_t world, uint32_t floors, uint32_t lightsPerFloor) {
    SetTestFrames({{"tile", 2}, {"wall", 8, 2}});
    MapBuilder b(world, 6, 5, floors);
    for (uint32_t f = 0; f < floors; ++f) {
        // Light l of a floor stands at X 100 + l with radius 300, which makes the sums in the test
        // predictable. Each light gets its own tile in cell (2, 2), as 150 / 64 is 2.
        for (uint32_t l = 0; l < lightsPerFloor; ++l) {
            const uint32_t light = b.AddLight(f, 100 + l, 150, 40, 300, 200, 150, 100);
            b.LinkLight(f, light, 2, 2, b.PlaceFrame(f, "x.fc3", "tile", 150, 150));
        }
        b.PlaceFrame(f, "x.fc3", "wall", 200, 200);
    }
    b.AddOneOfEachTable();
    return b;
}

// What the lighting reads of the current floor: the static and the dynamic lights.
int64_t QueryLights() {
    // The loops trust the counts, so a null list needs a count of 0, or they would read through
    // it.
    int64_t sum = 0;
    for (int32_t i = 0; i < StaticLightCount; ++i)
        sum += StaticLights[i].X + StaticLights[i].Radius;
    for (int32_t i = 0; i < CurLightCount; ++i)
        sum += CurLights[i].X;
    return sum;
}

} // namespace

// Two different maps in a row, with the lights read in between: after the free nothing points into
// the first map's storage and every count is 0 (the sanitizer build checks the reads).
TEST(MapData, NothingPointsAtAFreedMap) {
    ASSERT_TRUE(LoadBuiltMap(FullMap(3, 3, 2)));
    ASSERT_EQ(Earthquake.MaxAmp, 10);
    SelectFloor(2);
    LightLists[2].resize(3);
    LightLists[2][1].X = 5;
    LightCounts[2] = 3;
    // Resizing may have moved the list, and the count was changed by hand. Selecting the floor
    // again brings CurLights and CurLightCount up to date.
    SelectFloor(2);
    ASSERT_EQ(StaticLightCount, 2);
    ASSERT_EQ(CurLightCount, 3);
    // Two static lights at 100 and 101 with radius 300 each, and one dynamic light at 5; the other
    // two dynamic lights add 0.
    EXPECT_EQ(QueryLights(), 100 + 101 + 600 + 5);

    FreeMap();
    EXPECT_EQ(StaticLights, nullptr);
    EXPECT_EQ(StaticLightCount, 0);
    EXPECT_EQ(CurLights, nullptr);
    EXPECT_EQ(CurLightCount, 0);
    EXPECT_EQ(CurMapCells, nullptr);
    EXPECT_EQ(CurGroundFrameRows, nullptr);
    for (int f = 0; f < MaxMapLayers; ++f) {
        EXPECT_EQ(MapCells[f], nullptr);
        EXPECT_EQ(GroundFrameRows[f], nullptr);
        EXPECT_TRUE(LightGrid[f].empty());
        EXPECT_TRUE(FloorHeights[f].empty());
    }
    // Static lights, light lists and map floors each have their own number of slots, so each loop
    // uses its own bound.
    for (int f = 0; f < StaticLightFloorSlots; ++f) {
        EXPECT_EQ(FloorStaticLightCounts[f], 0);
        EXPECT_TRUE(FloorStaticLights[f].empty());
    }
    for (int f = 0; f < LightListFloors; ++f) {
        EXPECT_EQ(LightCounts[f], 0);
        EXPECT_TRUE(LightLists[f].empty());
    }
    const uint32_t counts[] = {MapLayerCount,
                               WaterAreaCount,
                               RiverCount,
                               WalkPolygonCount,
                               SwitchCount,
                               MapItemCount,
                               BeastSpawnerCount,
                               WalkPointCount,
                               BeastPointCount,
                               PickupSpawnCount,
                               StartPointCount,
                               ForestGateCount,
                               EmitterCount,
                               PlayerCount,
                               static_cast<uint32_t>(ZoneCount),
                               static_cast<uint32_t>(DoorCount),
                               static_cast<uint32_t>(ContainerCount)};
    for (size_t i = 0; i < std::size(counts); ++i)
        EXPECT_EQ(counts[i], 0u) << i;
    EXPECT_EQ(MapHasHeights, 0);
    EXPECT_EQ(LevelOver, 0);
    EXPECT_EQ(Earthquake.MaxAmp, 0);
    EXPECT_TRUE(WaterAreas[0].Triangles.empty());
    EXPECT_TRUE(Switches[0].Targets.empty());
    EXPECT_TRUE(WalkPoints[0].Links.empty());
    EXPECT_EQ(QueryLights(), 0);

    ASSERT_TRUE(LoadBuiltMap(FullMap(1, 1, 1)));
    // Floor 2 existed only in the first map. Selecting it now must give no lights rather than the
    // old ones.
    for (int32_t floor : {0, 2}) {
        SelectFloor(floor);
        EXPECT_EQ(StaticLightCount, floor == 0 ? 1 : 0);
        EXPECT_EQ(CurLightCount, 0);
        EXPECT_EQ(QueryLights(), floor == 0 ? 100 + 300 : 0);
    }
    // World 1 has no earthquake, so the 10 set by the first map must not carry over.
    EXPECT_EQ(Earthquake.MaxAmp, 0);
}

// The largest map the format allows in area, with several floors, loads and prepares; in the sanitizer
// build without a finding.
TEST(MapData, AFullSizeMapOfSeveralFloorsPrepares) {
    TTestFrame tile{"tile", 2};
    tile.Walk = {ShapeRect(-32, -32, 31, 31)};
    tile.Mesh = {FlatMeshQuad(-32, -32, 0, 0), FlatMeshQuad(0, 0, 32, 32)};
    TTestFrame wall{"wall", 8, 2};
    // The walls' block quads meet, as a map's walls do, so the walk graph has few points; 1600 separate
    // pieces would give an open room seen whole from every point of its border.
    wall.Sight = {ShapeRect(-32, -20, 31, 20)};
    // Cells are 64 apart and the quad reaches 32 to either side, so one wall ends exactly where
    // the next begins.
    wall.Block = {ShapeRect(-32, -32, 32, 32)};
    wall.Heights = {HeightRect(-32, -20, 32, 20, 60)};
    SetTestFrames({tile, wall});
    ASSERT_TRUE(LoadBuiltMap(RoomMap(1, 200, 3, "tile", "wall")));
    EXPECT_EQ(MapLayerCount, 3u);
    EXPECT_EQ(MapCellAt(0, 100, 100)->WalkQuads.size(), 1u);
    EXPECT_EQ(BaseBlockQuadsAt(0, 199, 199)->size(), 3u); // its own wall's and its two neighbours'
    EXPECT_LT(WalkPointCount, 50u);
    EXPECT_EQ(MapCellAt(0, 50, 50)->Frames[0].MeshVerts.size(), 2u);
    EXPECT_EQ(GroundFrameRows[0][0].Pairs.size(), 200u);
    EXPECT_EQ(GroundFrameRows[2][99].Pairs.size(), 100u);
    // The light grid holds cell corners, so a row of 200 cells has 201 entries. This is the entry
    // in row 101, column 101.
    EXPECT_EQ(LightGrid[0][101 * 201 + 101].LightCount, 0);
    EXPECT_EQ(MapUsedRect[2], 199 * 64);
    FreeMap();
}
