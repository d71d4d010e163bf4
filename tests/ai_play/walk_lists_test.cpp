// The per-cell walk point lists the map tools store with each demo map: every demo map keeps them after a
// full load, and each holds every walk point seen from points of its cell, so visibility queries answer
// as if every walk point were tried.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/game_state.h"
#include "core/walk_tests.h"
#include "creatures/walk_data.h"
#include "creatures/walk_paths.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "tests/support/demo_play.h"

namespace {

class WalkLists : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override {
        StartDemoPlay();
        WalkSeenCacheOn = false;
    }
    void TearDown() override {
        MapHasCellLists = 0;
        WalkSeenCacheOn = true;
        EndDemoPlay();
    }

    void Load() {
        DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
        ASSERT_TRUE(LoadMap(DataPath + GetParam(), true, false, false));
    }
};

// From a point of every cell in the walk space (a seeded one per cell), the walk points seen through the
// cell's list are those seen when every walk point is tried.
TEST_P(WalkLists, ListsHoldEveryWalkPointSeenFromTheirCell) {
    Load();
    ASSERT_EQ(MapHasCellLists, 1);
    ASSERT_GT(WalkPointCount, 0u);
    std::mt19937 rng(3);
    int32_t tried = 0;
    for (uint32_t f = 0; f < MapLayerCount; ++f)
        for (int32_t cx = 0; cx <= MapMaxX; ++cx)
            for (int32_t cy = 0; cy <= MapMaxY; ++cy) {
                const int32_t x = cx * CellSize + static_cast<int32_t>(rng() % CellSize);
                const int32_t y = cy * CellSize + static_cast<int32_t>(rng() % CellSize);
                if (!InWalkSpace(x, y, static_cast<int32_t>(f)))
                    continue;
                ++tried;
                TWalkPoint listed, all;
                listed.X = all.X = x;
                listed.Y = all.Y = y;
                listed.Floor = all.Floor = static_cast<uint8_t>(f);
                MapHasCellLists = 1;
                FindVisibleWalkPoints(listed);
                MapHasCellLists = 0;
                FindVisibleWalkPoints(all);
                ASSERT_EQ(listed.Links, all.Links) << "floor " << f << " at " << x << "," << y;
                ASSERT_EQ(listed.LinkCosts, all.LinkCosts);
            }
    EXPECT_GT(tried, 50);
}

INSTANTIATE_TEST_SUITE_P(DemoMaps, WalkLists,
                         ::testing::Values("MAP01_05.MPK", "MAP02_03.MPK", "MAP03_05.MPK", "MAP04_02.MPK",
                                           "TUTORIAL"));

} // namespace
