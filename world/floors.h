// The current floor and the ground heights of the floors.
#pragma once

#include <cstdint>

#include "world/world_tables.h" // CurrentFloor

// Makes a floor current: CurrentFloor and the current-floor mirrors of the cell grid, ground rows,
// static and dynamic lights. A floor outside the loaded map leaves the mirrors empty.
void SelectFloor(int32_t Floor);
// The ground height of a floor at a map point; 0 without heights, before a map is loaded or outside
// the map.
uint16_t GetFloorHeight(int32_t Floor, int32_t X, int32_t Y);
