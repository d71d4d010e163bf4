// Water of the demo levels: a pond with shallow and deep parts, and a river flowing across a forest map.
#pragma once

#include <cstdint>
#include <string>

#include "tools/lib/graphics_writers.h"
#include "tools/lib/map_builder.h"

// The pictures of the effects set that water draws over their whole texture: the river (frame 14), a
// seamless tile of streaks running along the river, and the ripple (frame 16), a soft ring.
bool IsDemoWaterFrame(const std::string &setFile, int index);
TFc3FrameData DemoWaterFrame(int index);
// A frame drawn with coordinates over its whole texture, which therefore needs a page of its own.
bool IsWholeTextureFrame(const std::string &frameName);

// A pond on floor 0 within the map rectangle: an oval of water in 16-unit triangles, 0 deep at its rim and
// 255 in the middle, with a row of cool lights over it, listing every light of the floor that reaches it.
// Placed on the drawn ground (the
// ground height at its middle is taken off); the map's grids must be set.
void AddDemoPond(MapBuilder &b, int32_t left, int32_t top, int32_t right, int32_t bottom);

// A river flowing east across the whole map between map rows top and bottom: one row of three points
// (both banks and the middle) at every vertex column, following the ground heights; the grids must be set.
void AddDemoRiver(MapBuilder &b, int32_t top, int32_t bottom);
