// The demo data's maps: one small playable map per campaign map, the tutorial map and the menu
// background scene, written with the map builder into pak "01".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct DemoPakContents;

void AddDemoMaps(DemoPakContents &paks);
// The world (WorldNumber) of campaign map "map0D_nn": D is the campaign order 1 Prisons, 2 Forest,
// 3 Caves, 4 Rocks, the world number 0 Prisons, 1 Caves, 2 Forest, 3 Rocks.
unsigned DemoMapWorld(unsigned campaignDigit);

// The second level of every world has sloped ground cut by a ravine along vertex rows 4 and 5, spanned by
// a bridge (a ramp frame) placed at this point; the other levels are flat and have none.
struct TDemoBridge {
    int32_t X = 0, Y = 0;
};
std::optional<TDemoBridge> DemoMapBridge(unsigned level);
