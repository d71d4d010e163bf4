// The walk space of a map: which straight walks are free. Each cell of a floor lists the shapes that
// stop a walker (block quads, the non-walk triangles of the walk polygons, on rock maps the walk
// lines); stairs zones join the floors. Doors add and remove block quads at run time.
//
// Every crossing test takes the low 16 bits of the coordinates as signed values.
#pragma once

#include <cstdint>

#include "data/map_types.h"

// The cell lists use the map loader's record names: a non-walk triangle is a TBlockTriangle, a
// rock-map walk line a TWalkEdge, the cell's second quad list its WallQuads.
using TNWTriangle = TBlockTriangle;
using TWalkLine = TWalkEdge;

// Enters a copy of the quad in the block list of every cell of the floor that its bounding box
// covers. A floor the map lacks is ignored.
void AddWalkBlockQuad(int16_t Floor, const TWalkBlockQuad &Quad);
// Removes every entry equal to the quad from the cells its bounding box covers.
void RemoveWalkBlockQuad(int16_t Floor, const TWalkBlockQuad &Quad);

// The cells' shapes may have changed: the packed copy of them that walk probes read is made again when
// next needed. ForgetVisibleWalkPoints calls it; whatever changes a cell's block quads,
// non-walk triangles or walk lines calls that afterwards.
void ForgetWalkShapeCells();

// True when the straight walk from (X0, Y0) on Floor0 to (X1, Y1) on Floor1 is blocked. A walk
// between floors is joined only where it crosses the top edge of an up-zone's change band.
bool WalkLineBlocked(int16_t Floor0, int16_t X0, int16_t Y0, int16_t Floor1, int16_t X1, int16_t Y1);
// The walk along one floor: the cells the segment passes, their block quads and non-walk triangles.
bool SegmentBlockedOnFloor(int16_t Floor, int16_t XA, int16_t YA, int16_t XB, int16_t YB);
// The same cell walk over the cells' wall quads (computer players).
bool SegmentHitsQuads2(int16_t Floor, int16_t XA, int16_t YA, int16_t XB, int16_t YB);
// The same cell walk over the cells' walk lines (rock maps).
bool SegmentHitsLines(int16_t Floor, int16_t XA, int16_t YA, int16_t XB, int16_t YB);
// The rock-map walk: on the start's floor only.
bool RockWalkLineBlocked(int16_t Floor, int16_t X0, int16_t Y0, int16_t X1, int16_t Y1);

// The crossing rule every walk test rests on: the walk from a to b crosses the edge from c to d.
// Nothing crosses when a lies on the edge's line or the two are parallel; otherwise the crossing
// point, rounded to whole units, must lie in both x ranges and both y ranges (ends included). On
// true, (ix, iy) is that point.
bool WalkSegmentsCross(int16_t ax, int16_t ay, int16_t bx, int16_t by, int16_t cx, int16_t cy, int16_t dx,
                       int16_t dy, int16_t *ix = nullptr, int16_t *iy = nullptr);
