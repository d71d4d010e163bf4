// The demo data's maps: one small playable map per campaign map, the tutorial map and the menu
// background scene, written with the map builder into pak "01".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "world/world_types.h"

struct DemoPakContents;

void AddDemoMaps(DemoPakContents &paks);
// The world (WorldNumber) of campaign map "map0D_nn": D is the campaign order 1 Prisons, 2 Forest,
// 3 Caves, 4 Rocks, the world number 0 Prisons, 1 Caves, 2 Forest, 3 Rocks.
unsigned DemoMapWorld(unsigned campaignDigit);

// Whether cell (cx, cy) of the world's campaign map of this level (1..6) is a wall, its border included.
bool DemoMapWallCell(unsigned world, unsigned level, int cx, int cy);

// The second level of every world has sloped ground cut by a ravine along vertex rows 4 and 5, spanned by
// a bridge (a ramp frame) placed at this point; the other levels are flat and have none.
struct TDemoBridge {
    int32_t X = 0, Y = 0;
};
std::optional<TDemoBridge> DemoMapBridge(unsigned level);

// Where a campaign map of the world, w x h cells, has its further objects: two more containers, one
// door of two frames, a trap and the switch that works it.
struct TDemoMapObjects {
    int32_t Container2X = 0, Container2Y = 0;
    int32_t Container3X = 0, Container3Y = 0;
    int32_t DoorX = 0, DoorY = 0;
    int32_t TrapX = 0, TrapY = 0;
    int32_t SwitchX = 0, SwitchY = 0;
};
TDemoMapObjects DemoMapObjectPoints(unsigned world, int w, int h);
// The door link of the key of a campaign map's locked door at (doorX, doorY).
TDoorLink DemoKeyDoorLink(unsigned world, int16_t doorX, int16_t doorY);
