// The walk data the map file carries: the non-walkable walk polygons and the cached walk points.
#pragma once

#include "creatures/walk_types.h"

extern TWalkPolygon WalkPolygons[WalkPolygonTableSize]; // count: WalkPolygonCount (data/map_data.h)
extern TWalkPoint WalkPoints[WalkPointTableSize];       // count: WalkPointCount (data/map_data.h)

// Frees the walk polygons, the walk points' links and the non-walk triangles (and the cells' pointers
// to them); every count is 0 afterwards. (In creatures/walk_graph.cpp.)
void FreeWalkData();
