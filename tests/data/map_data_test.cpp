#include <gtest/gtest.h>

#include "core/players.h"
#include "data/map_data.h"
#include "tests/support/map_fixture.h"
#include "world/world_tables.h"

namespace {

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
    TPlacedFrame &f = cell.Frames.emplace_back();
    f.LightList = {1, 2, 3};
    f.MeshVerts.resize(2);
}

} // namespace

TEST(MapData, AllocatesEveryCellInsideTheMapAndFreesTwice) {
    struct Size {
        uint32_t floors, width, height;
    };
    for (const Size s :
         {Size{1, 1, 1}, Size{2, 200, 1}, Size{21, 3, 200}, Size{1, 200, 200}, Size{21, 7, 5}}) {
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
                EXPECT_EQ(MapCells[f][s.width * MaxMapSize], nullptr);
            }
            EXPECT_EQ(MapCellAt(static_cast<int32_t>(f), static_cast<int32_t>(s.width), 0), nullptr);
            EXPECT_EQ(MapCellAt(static_cast<int32_t>(f), 0, static_cast<int32_t>(s.height)), nullptr);
        }
        EXPECT_EQ(CurMapCells, MapCells[s.floors - 1]);
        EXPECT_EQ(MapCells[s.floors < MaxMapLayers ? s.floors : 0] == nullptr, s.floors < MaxMapLayers);
        EXPECT_EQ(MapCellAt(static_cast<int32_t>(s.floors), 0, 0), nullptr);
        EXPECT_EQ(MapCellAt(-1, 0, 0), nullptr);
        FreeMap();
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
    const uint32_t sizes[][3] = {{22, 10, 10}, {1, 201, 10}, {1, 10, 201}};
    for (const auto &dims : sizes) {
        SetMapSize(dims[0], dims[1], dims[2]);
        EXPECT_FALSE(AllocMapCells());
        for (int f = 0; f < MaxMapLayers; ++f)
            EXPECT_EQ(MapCells[f], nullptr);
    }
    FreeMap();
}

TEST(MapData, FreeMapClearsTheMapsTablesAndPlayers) {
    {
        MapFixture map(2, 3, 3);
        map.AddStartPoint(10, 10, 0);
        map.AddZone(true, 0, {0, 0, 10, 10}, {0, 0, 10, 10});
        map.AddDoor(1, {0, 0, 10, 10});
        map.AddTestPlayer(10, 10, 0).WalkPath = {1, 2};
        FloorHeights[1].assign(16, 7);
        FloorCellFlags[0].assign(9, 1);
        FloorStaticLightCounts[1] = 4;
        SwitchCount = 1;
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
    EXPECT_TRUE(MapCellAt(1, 3, 3)->Frames.empty());
    FreeMap();
}
