// The map's rivers: flowing water drawn as textured strips across a grid of points, the texture
// scrolling along the river at its own speed and direction. Rivers carry no floor.
#pragma once

#include <algorithm>

#include "data/map_data.h"
#include "world/map_object_types.h"

extern TRiver Rivers[RiverTableSize]; // count: RiverCount (data/map_data.h)

// The rivers of the loaded map: RiverCount, as far as the table holds them.
inline int32_t RiversInMap() {
    return static_cast<int32_t>(std::min<uint32_t>(RiverCount, RiverTableSize));
}

// Frame 14 of the effects set is the river picture.
constexpr int RiverFrame = 14;

// After a river is loaded: scales its speed to textures per step, drops the rows its points do not fill
// and builds the bounding box of every segment (pair of neighbouring rows).
void PrepareRiver(TRiver &River);
// Scrolls every river's texture by FrameTicks steps; once per tick.
void TickRivers();
// Draws the segments of every river that meet the view, whatever the current floor. Texturing is on.
void DrawRivers();
