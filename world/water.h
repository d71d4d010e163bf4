// The map's water areas and their ripples.
#pragma once

#include "world/map_object_types.h"

extern TWaterArea WaterAreas[WaterAreaTableSize]; // count: WaterAreaCount (data/map_data.h)

// Empties the ripple list of every water area.
void ClearWaterRipples();
