/*
 * Defines the light lists; zero counts keep loops off the null mirrors.
 */
#include "render/light_lists.h"

std::vector<TLightRec> LightLists[LightListFloors];
int32_t LightCounts[LightListFloors] = {};
TLightRec *CurLights = nullptr;
int32_t CurLightCount = 0;
TLightRec *StaticLights = nullptr;
int32_t StaticLightCount = 0;
