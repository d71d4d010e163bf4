/*
 * Gives the two walk tables their storage; their counts live elsewhere.
 */
#include "creatures/walk_data.h"

TWalkPolygon WalkPolygons[WalkPolygonTableSize];
TWalkPoint WalkPoints[WalkPointTableSize];
