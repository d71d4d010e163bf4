// The walk data the map file carries: the non-walkable walk polygons and the cached walk points.
#pragma once

#include <algorithm>

#include "creatures/walk_types.h"
#include "data/map_data.h"

extern TWalkPolygon WalkPolygons[WalkPolygonTableSize]; // count: WalkPolygonCount (data/map_data.h)
extern TWalkPoint WalkPoints[WalkPointTableSize];       // count: WalkPointCount (data/map_data.h)

// The walk polygons and walk points of the loaded map: each count, as far as its table holds it.
inline int32_t WalkPolygonsInMap() {
    return static_cast<int32_t>(std::min<uint32_t>(WalkPolygonCount, WalkPolygonTableSize));
}
inline int32_t WalkPointsInMap() {
    return static_cast<int32_t>(std::min<uint32_t>(WalkPointCount, WalkPointTableSize));
}

// Frees the walk polygons, the walk points' links and the non-walk triangles (and the cells' pointers
// to them); every count is 0 afterwards. (In creatures/walk_graph.cpp.)
void FreeWalkData();
