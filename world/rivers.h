// The map's rivers.
#pragma once

#include "world/map_object_types.h"

extern TRiver Rivers[RiverTableSize]; // count: RiverCount (data/map_data.h)

// After a river is loaded: scales its speed to textures per step and builds the bounding box of
// every grid row but the last.
void PrepareRiver(TRiver &River);
// Scrolls the river textures.
void TickRivers();
// The rivers in the view, whatever the floor.
void DrawRivers();
