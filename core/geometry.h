// Two-dimensional tests and transforms on map or screen coordinates: points in rectangles and
// triangles, rotations, segment crossings and segments against rectangles and circles.
// Pure functions of their arguments; rectangles are left, top, right, bottom with every edge inside.
#pragma once

#include <cstdint>
#include <vector>

struct TPoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct TSmallPoint {
    int16_t x = 0;
    int16_t y = 0;
};

void MakePoint(int32_t x, int32_t y, TPoint &p);

bool PointInRect(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom);
bool PointInRect2(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom);
// Both x bounds come first.
bool PointInRect16(int16_t x, int16_t y, int16_t left, int16_t right, int16_t top, int16_t bottom);
// r: left, top, right, bottom.
bool PointInRectP(int16_t x, int16_t y, const int16_t *r);
bool PointInRectF(float x, float y, int16_t left, int16_t top, int16_t right, int16_t bottom);

// x := x c + y s, y := y c - x s (both from the old values).
void RotateByCosSin(float &x, float &y, float c, float s);
// Turns by -a in a y-up frame, i.e. by +a on the screen (y down).
void RotateVector(float &x, float &y, float a);
void RotateVector2(float &x, float &y, float a);

// Inclusive: corners and edges are inside; a degenerate triangle holds its whole line.
bool PointInTriangle(const TPoint &p0, const TPoint &p1, const TPoint &p2, const TPoint &q);
bool PointInTriangle16(const TSmallPoint &p0, const TSmallPoint &p1, const TSmallPoint &p2,
                       const TSmallPoint &q);
bool PointInTriangleI(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t qx,
                      int32_t qy);
bool PointInTriangleF(const TPoint &p0, const TPoint &p1, const TPoint &p2, float qx, float qy);

// Segment 1-2 crosses segment 3-4. Parallel segments, and segments whose numerator is zero (segment 1
// starting on the line of segment 2), never cross.
bool SegmentsCross16(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t x4,
                     int16_t y4);
// The same; on true also the crossing point (ix, iy untouched otherwise).
bool SegmentIntersection16(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t x4,
                           int16_t y4, int16_t &ix, int16_t &iy);
// The segment crosses one of the rectangle's four edges (a segment wholly inside does not).
bool SegmentHitsRect16(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t left, int16_t top,
                       int16_t right, int16_t bottom);
// The segment meets the circle's boundary.
bool SegmentCrossesCircle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cx, int32_t cy, int32_t r);
// Appends every point where the segment meets the circle's boundary (a tangent gives the point twice)
// and counts them in count. Callers look at count, not at the result.
bool SegmentCircleHits(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cx, int32_t cy, int32_t r,
                       std::vector<TPoint> &points, int16_t &count);
