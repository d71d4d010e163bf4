// The walk data the map file carries: the non-walkable walk polygons and the cached walk points.
#pragma once

#include "creatures/walk_types.h"

extern TWalkPolygon WalkPolygons[WalkPolygonTableSize]; // count: WalkPolygonCount (data/map_data.h)
extern TWalkPoint WalkPoints[WalkPointTableSize];       // count: WalkPointCount (data/map_data.h)

// Frees the walk points' link lists and the walk graph's derived data; counts to 0.
void FreeWalkData();
