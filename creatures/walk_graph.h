// The walk-point graph of a map: walk points just outside the convex corners of every obstacle,
// linked wherever the straight walk between two of them is free. Built at every full map load:
// BuildWalkGraph once per floor (current floor selected), then PrepareWalkGraph once; the walk
// points a map file may carry are replaced by the rebuilt ones.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "creatures/walk_data.h"
#include "creatures/walk_paths.h" // CloseWalkLinks, which map preparation runs once the doors are locked
#include "creatures/walk_space.h"

constexpr int CornerPointCapacity = 5001;
constexpr int CornerTriangleCapacity = 10001;
constexpr int GrownPointCapacity = 5001;
constexpr int RockCornerCapacity = 5001;
constexpr int WalkLineListCapacity = 5001;
// Non-walk triangles of all walk polygons, and their entries in the cells' lists.
constexpr int NWTriangleCapacity = 20001;
constexpr int NWTriangleCellEntryCapacity = 2000000;

// Three corners of a block-quad triangle, as indexes into CornerPoints, in the quad's corner order.
struct TCornerTriangle {
    uint16_t C[3];
};

// A rock-map outline corner and its two side points.
struct TRockCorner {
    TMapPoint32 Corner, Side1, Side2;
};

// The building lists of the current floor.
extern TMapPoint32 CornerPoints[CornerPointCapacity];
extern int32_t CornerPointCount;
extern TCornerTriangle CornerTriangles[CornerTriangleCapacity];
extern int32_t CornerTriangleCount;
extern TMapPoint32 GrownCorners[GrownPointCapacity];
extern TMapPoint32 GrownPoints[GrownPointCapacity];
extern int32_t GrownPointCount;
extern TRockCorner RockCorners[RockCornerCapacity];
extern int32_t RockCornerCount;
// The rock-map walk lines of every floor, in the order built; cells of the line's floor point into it.
extern TWalkLine WalkLineList[WalkLineListCapacity];
extern int32_t WalkLineListCount;
// The walk lines in the list: WalkLineListCount, as far as the table holds them.
inline int32_t WalkLinesInList() {
    return std::clamp<int32_t>(WalkLineListCount, 0, WalkLineListCapacity);
}
// The non-walk triangles of the map's walk polygons; the cells point into it.
extern std::vector<TNWTriangle> NWTriangles;

void BuildWalkGraph();
void PrepareWalkGraph();

// The steps, in the order BuildWalkGraph and PrepareWalkGraph run them.
void TriangulateWalkPolygons();
void CollectBlockCorners();
void PlaceWalkPoints();
void PlacePolygonWalkPoints();
void BuildRockWalkSpace();
void GrowBlockQuads();
void DropWalkPointsOutside();
void SetFloorZoneEdges();
void LinkWalkPoints();

// The point at distance D outside (inside for a negative D) the corner P whose sides lead to S1 and
// S2, on the side away from the reference point R: where the two sides, each moved by D, meet.
TMapPoint32 OffsetCornerPoint(TMapPoint32 P, TMapPoint32 S1, TMapPoint32 S2, TMapPoint32 R, float D);

// One corner of a walk polygon's outline with its two outline neighbours (point indexes).
struct TOutlineCorner {
    int32_t P, A, B;
};
// The outline corners of a strip or fan polygon, in the order their walk points are placed.
std::vector<TOutlineCorner> WalkPolygonOutline(const TWalkPolygon &Polygon);

// A cell's block quads as map preparation left them, before the walk graph grew them; nullptr for a
// cell whose floor has not been built.
const std::vector<TWalkBlockQuad> *BaseBlockQuadsAt(int32_t Floor, int32_t Cx, int32_t Cy);
