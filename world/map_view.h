// One view of the current floor drawn whole: the ground, the marks and small objects, the shadows, the
// water, then the walls and objects swept in raster order together with the draw list, and last what
// floats above everything. The view origin and size (ViewX, ViewY, ViewWidth, ViewHeight) are set and
// the floor selected before it runs.
#pragma once

#include <cstdint>

// The ranges a view's passes cover, in map units and in cells (inclusive, clamped to the map).
struct TViewRanges {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0; // the sweep's area, with margins
    int32_t FirstColumn = 0, LastColumn = 0, FirstRow = 0, LastRow = 0;
    int32_t ViewFirstColumn = 0, ViewLastColumn = 0, ViewFirstRow = 0, ViewLastRow = 0; // the view alone
};

TViewRanges GetViewRanges(int16_t ViewPlayer);
void DrawMapView(int16_t ViewPlayer);
