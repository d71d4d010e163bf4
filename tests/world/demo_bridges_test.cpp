#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "data/map_data.h"
#include "data/map_loader.h"
#include "tests/support/error_trail.h"
#include "tools/lib/demo_maps.h"
#include "tools/lib/demo_paks.h"
#include "tools/lib/demo_world_graphics.h"
#include "world/floors.h"
#include "world/ramps.h"

namespace {

// Every world has a demo level with slopes and a bridge over a ravine, and the bridge, built as map
// preparation builds ramps, holds players at the height of its banks above the ravine.
TEST(DemoBridges, EveryWorldHasALevelWithSlopesAndABridge) {
    DemoPakContents paks;
    AddDemoMaps(paks);
    std::set<uint32_t> worldsWithBridges;
    for (const PakFile &file : paks.Pak01) {
        if (file.Name.rfind("MAP0", 0) != 0)
            continue;
        SCOPED_TRACE(file.Name);
        ASSERT_TRUE(LoadMapFromBytes(file.Name, file.Bytes, false, true));
        ASSERT_TRUE(MapHasHeights);
        const std::vector<uint16_t> &heights = FloorHeights[0];
        const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
        // The interpolation carries only the low byte of a height.
        EXPECT_LT(*high, 256);
        const std::optional<TDemoBridge> bridge = DemoMapBridge(static_cast<unsigned>(file.Name[7] - '0'));
        if (!bridge) {
            EXPECT_EQ(*low, *high);
            continue;
        }
        EXPECT_GE(*high - *low, 30);
        // The ramp the map-object pass makes of the bridge frame: its quad as drawn at the frame's height.
        const int32_t x = bridge->X, y = bridge->Y - GetFloorHeight(0, bridge->X, bridge->Y);
        constexpr int32_t w = DemoBridgeHalfWidth, l = DemoBridgeHalfLength;
        Ramps[0] = TRamp{};
        Ramps[0].Corners[0] = {x - w, y - l};
        Ramps[0].Corners[1] = {x + w, y - l};
        Ramps[0].Corners[2] = {x + w, y + l};
        Ramps[0].Corners[3] = {x - w, y + l};
        RampCount = 1;
        ClearErrorTrail();
        BuildRamps();
        EXPECT_EQ(0, ReportsInErrorTrail());
        EXPECT_GT(Ramps[0].NumTriangles, 1);
        // Over the middle of the ravine the deck stands well above the ground.
        EXPECT_GE(GetFloorHeight(0, bridge->X, bridge->Y) - GetGroundHeight(0, bridge->X, bridge->Y), 25);
        worldsWithBridges.insert(WorldNumber);
        FreeMap();
    }
    EXPECT_EQ(4u, worldsWithBridges.size());
}

} // namespace
