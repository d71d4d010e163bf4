/*
 * Loads the twenty demo level maps in turn and asks the walk search whether the places a player
 * must get to can be reached from every start point. AnyWalkQuads first decides whether a loaded
 * map can be checked at all, and Reaches then reduces each path search to a yes or no. The paks
 * are opened before the first map loads and closed after the last. GL calls go to no-ops, so
 * loading needs no window.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/game_state.h"
#include "creatures/walk_data.h"
#include "creatures/walk_paths.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/paks.h"
#include "platform/gl.h"
#include "tests/creatures/walk_fixture.h"
#include "world/world_tables.h"

namespace {

bool AnyWalkQuads() {
    for (uint32_t f = 0; f < MapLayerCount; ++f)
        for (uint32_t x = 0; x < MapWidth; ++x)
            for (uint32_t y = 0; y < MapHeight; ++y)
                if (!MapCellAt(static_cast<int32_t>(f), static_cast<int32_t>(x), static_cast<int32_t>(y))
                         ->WalkQuads.empty())
                    return true;
    return false;
}

// The search also returns the route's nodes, their count and its length, which are dropped here.
bool Reaches(const TStartPoint &s, int32_t x, int32_t y, int32_t floor) {
    std::vector<uint16_t> nodes;
    int16_t count = 0;
    float length = 0;
    return FindWalkPath(s.X, s.Y, static_cast<uint8_t>(s.Floor), x, y, static_cast<uint8_t>(floor), nodes,
                        count, length);
}

// On every level map of the demo data, every start point reaches the next start point, every container's
// approach points and the exit gate's walk target.
TEST(DemoLevels, StartPointsReachContainersAndTheGate) {
    FillGlTableWithNoOps(gl);
    // File names are appended directly to DataPath, so it must end in a slash.
    DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
    PakPath = DataPath;
    OpenDataPaks();
    int prepared = 0;
    for (int world = 1; world <= 4; ++world)
        for (int level = 1; level <= 5; ++level) {
            char name[32];
            std::snprintf(name, sizeof name, "MAP0%d_%02d.MPK", world, level);
            SCOPED_TRACE(name);
            ASSERT_TRUE(LoadMap(DataPath + name, true, false, false));
            // Until map preparation builds the cells' shape lists, a loaded map has no walk space.
            if (!AnyWalkQuads())
                continue;
            ++prepared;
            ASSERT_GT(WalkPointCount, 0u) << "map preparation builds the walk graph";
            ASSERT_GT(StartPointCount, 0u);
            for (uint32_t s = 0; s < StartPointCount; ++s) {
                const TStartPoint &start = StartPoints[s];
                // The start points reach one another (this holds before the containers and the gate exist).
                const TStartPoint &next = StartPoints[(s + 1) % StartPointCount];
                // The remainder closes the ring: with three start points the walks go 0 to 1, 1 to
                // 2 and 2 to 0. A single start point is checked against itself.
                EXPECT_TRUE(Reaches(start, next.X, next.Y, next.Floor)) << "start " << s << " to the next";
                for (int32_t c = 0; c < ContainerCount; ++c)
                    for (int k = 0; k < Containers[c].ApproachPointCount; ++k)
                        EXPECT_TRUE(Reaches(start, Containers[c].ApproachPoints[k].X,
                                            Containers[c].ApproachPoints[k].Y, Containers[c].Floor))
                            << "start " << s << " container " << c << " point " << k;
                // A target of (0, 0) is taken to mean that the level has no gate target.
                if (ExitGate.TargetX != 0 || ExitGate.TargetY != 0) {
                    EXPECT_TRUE(Reaches(start, ExitGate.TargetX, ExitGate.TargetY, ExitGate.Floor))
                        << "start " << s << " to the exit gate";
                }
            }
        }
    CloseDataPaks();
    FreeMap();
    // Without this a run that checked no map would count as passed.
    if (prepared == 0)
        GTEST_SKIP() << "the demo maps load without walk space: map preparation builds no shape lists yet";
}

} // namespace
