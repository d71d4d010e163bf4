// The light lists: per floor the dynamic lights of the view being drawn, and the current floor's
// mirrors of the dynamic and static lists (kept in step by SelectFloor, AddLight and CullLights).
#pragma once

#include <cstdint>
#include <vector>

#include "render/light_types.h"

constexpr int LightListFloors = 51;

extern std::vector<TLightRec> LightLists[LightListFloors]; // dynamic lights
extern int32_t LightCounts[LightListFloors];
extern TLightRec *CurLights;
extern int32_t CurLightCount;
// The current floor's static lights (FloorStaticLights of data/map_data.h); lights are referred to
// elsewhere by their index in this array.
extern TLightRec *StaticLights;
extern int32_t StaticLightCount;
