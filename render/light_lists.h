// The light lists: per floor the dynamic lights of the current view and the map's static lights,
// with the current floor's mirrors (kept in step by SelectFloor).
#pragma once

#include <cstdint>
#include <vector>

#include "render/light_types.h"

constexpr int LightListFloors = 51;

extern std::vector<TLightRec> LightLists[LightListFloors]; // dynamic lights
extern int32_t LightCounts[LightListFloors];
extern TLightRec *CurLights;
extern int32_t CurLightCount;
// The current floor's static lights (FloorStaticLights of data/map_data.h).
extern TLightRec *StaticLights;
extern int32_t StaticLightCount;
