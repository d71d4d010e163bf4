// The order of the frames placed in each cell and the per-floor rows of standing frames: the four
// passes of map preparation that give the map drawing its order, on the current floor.
#pragma once

#include <cstdint>

// Orders the frames of every cell by layer, then y, then x (stable) and sets GroundFirst, GroundLast
// and LowerLast: the frames up to layer 5 come first (the lower frames), the rest are ground frames.
void SortCellFrames();
// Builds the current floor's ground frame rows from the cells' ground frames, each row sorted.
void MAKE_GROUND_FRM_SORT();
// Sorts one row of a floor's ground frames by y, then x, then layer (stable).
void SortGroundRow(int32_t Floor, int32_t Row);
// Marks the frames drawn see-through in front of a hero (worlds 0 and 1).
void SetSeeThroughFlags();
// The cell of the current floor holds a wall frame (object kind 2 or 5); false outside the map.
bool CellHasWallKind(int32_t CellX, int32_t CellY);
// Gives every cell of the current floor the layer-2 frame that covers it.
void BindGroundFrames();
