// The floors of the loaded map: the current floor and its mirrors, the ground and ramp heights, the
// vertex shades, and the conversion of a drawn row back to a map row.
//
// The ground of a floor is a height field with one value per 64-unit vertex, interpolated over the two
// triangles of each cell in single precision with truncation, so that every computer gets the same
// heights bit for bit. The interpolation carries a byte per corner: an exact vertex answers its full
// 16-bit height, any other point works on the low 8 bits of the corner heights.
#pragma once

#include <cstdint>

#include "core/geometry.h"
#include "world/world_tables.h" // CurrentFloor

struct TPlacedFrame;
struct TRampTriangle;

// A corner of a triangle with the value to interpolate (0..255 for the grid queries).
struct TTriangleCorner {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t V = 0;
};

// Makes a floor current: CurrentFloor and the current-floor mirrors of the cell grid, ground rows,
// static and dynamic lights. A floor outside the loaded map leaves the mirrors empty.
void SelectFloor(int32_t Floor);

// The ground height of a floor at a map point, ramps first; 0 without heights or outside the map.
uint16_t GetFloorHeight(int32_t Floor, int32_t X, int32_t Y);
// The same without the ramps: the bare ground.
uint16_t GetGroundHeight(int32_t Floor, int32_t X, int32_t Y);
// True, with the height, when a ramp triangle of the floor holds the point (ramps in index order,
// triangles in slot order, the first one wins); false and Height untouched otherwise.
bool GetRampHeight(int32_t Floor, int32_t X, int32_t Y, uint16_t &Height);
// In the forest: the point lies on any triangle of any ramp, whatever its floor. Elsewhere false.
bool IsOnRamp(int32_t X, int32_t Y);
// The vertex shade under a point, interpolated like the heights; 255 without heights or outside.
uint8_t GetVertexShade(int32_t Floor, int32_t X, int32_t Y);

// Interpolates the corner values at (X, Y) along the rows of a triangle two of whose corners share a
// row. A triangle with its third corner on that row gives 0; a negative result becomes 0.
int32_t InterpolateTriangle(const TTriangleCorner Corners[3], int32_t X, int32_t Y);
// The value at (X, Y), a point of the map that is not a vertex, over the cell triangle holding it: the
// corners A, B, C above the diagonal A-C (the diagonal included), A, C, D below. Values are those of
// the cell's corners A (top left), B (top right), C (bottom right) and D (bottom left).
int32_t InterpolateCell(int32_t X, int32_t Y, const int32_t Values[4]);
// The point lies in the upper-right triangle of the cell (the diagonal included).
bool IsUpperTriangle(const TPoint &CellCorner, const TPoint &Point);
// The height of a ramp triangle's plane at (X, Y), truncated; 0 for a point outside the triangle.
int32_t TrianglePlaneHeight(const TRampTriangle &Triangle, int32_t X, int32_t Y);

// Y enters as a drawn row (a map y less the ground height there) and leaves as the map y of the ground
// point drawn there in column X. Y is left unchanged without heights, outside the map, or when none of
// the 11 rows scanned shows the point.
void ScreenToMapY(int32_t Floor, int32_t X, int32_t &Y);
int32_t ScreenToMapYValue(int32_t Floor, int32_t X, int32_t Y);
// ScreenToMapY, then the best of the 41 rows around it by the full height query.
void ScreenToMapYRefined(int32_t Floor, int32_t X, int32_t &Y);

// The first frame placed in the cell of (X, Y) at exactly that point, with that vertical offset and
// whose frame carries that kind; nullptr when none.
TPlacedFrame *FindCellObject(int32_t Floor, int32_t X, int32_t Y, int32_t Lift, int32_t FrameKind);
// Moves a rectangle (left, top, right, bottom) by (DX, DY).
void MoveRect(int32_t Rect[4], int32_t DX, int32_t DY);
