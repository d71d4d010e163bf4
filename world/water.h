// The map's water areas and their ripples.
#pragma once

#include "world/map_object_types.h"

extern TWaterArea WaterAreas[WaterAreaTableSize]; // count: WaterAreaCount (data/map_data.h)

// Empties the ripple list of every water area.
void ClearWaterRipples();

// The point lies in a water triangle of an area of the floor; then Depth (0..255) and the area are
// given (left unchanged otherwise).
bool IsWaterAt(int32_t Floor, int32_t X, int32_t Y, uint16_t &Depth, uint16_t &AreaIndex);
// The same test without the depth.
bool FindWaterArea(int32_t Floor, int32_t X, int32_t Y, uint16_t &AreaIndex);
// Splashes of wading, moving players.
void TickPlayersInWater();
// The water of the current floor in the view.
void DrawWaterAreas();
