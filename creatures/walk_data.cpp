#include "creatures/walk_data.h"

#include <algorithm>

#include "data/map_data.h"

TWalkPolygon WalkPolygons[WalkPolygonTableSize];
TWalkPoint WalkPoints[WalkPointTableSize];

// The walk graph is still to come: what it owns today are the walk points' lists.
void FreeWalkData() {
    for (uint32_t i = 0; i < std::min<uint32_t>(WalkPointCount, WalkPointTableSize); ++i)
        WalkPoints[i] = TWalkPoint{};
    WalkPointCount = 0;
}
