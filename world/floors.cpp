/*
 * Answers what lies at a map point on a floor: its height, its shade, whether a ramp covers it,
 * and which map row is drawn at a given screen row. Heights and shades are stored per cell corner;
 * a point between corners is interpolated over one of the two triangles into which a diagonal cuts
 * its cell. Ramps lie over this ground and take precedence in GetFloorHeight. Queries take their
 * floor as a parameter and give a neutral answer when there is no data, whereas SelectFloor sets
 * the shared pointers to the current floor's cells, ground frames and lights.
 */
#include "world/floors.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "core/err_sites.h"
#include "data/map_data.h"
#include "render/light_lists.h"
#include "world/ramps.h"

namespace {

// Rows of a drawn column that ScreenToMapY scans below the drawn row's own.
constexpr int32_t ScreenRowsScanned = 10;
// ScreenToMapYRefined tries this many rows either side of the first estimate.
constexpr int32_t RefineReach = 20;

// Both bounds matter: MaxMapLayers limits the per-floor arrays, MapLayerCount the floors the
// loaded map really has.
bool FloorLoaded(int32_t Floor) {
    return Floor >= 0 && Floor < MaxMapLayers && static_cast<uint32_t>(Floor) < MapLayerCount;
}

// Negative points must be refused here, because division truncates toward zero and would place -1
// in cell 0. The products are taken in 64 bits so that a large map size cannot overflow.
bool InsideMap(int32_t X, int32_t Y) {
    return X >= 0 && Y >= 0 && static_cast<int64_t>(X) < static_cast<int64_t>(MapWidth) * CellSize &&
           static_cast<int64_t>(Y) < static_cast<int64_t>(MapHeight) * CellSize;
}

// A row of cells has one more corner than it has cells.
size_t VertexStride() {
    return static_cast<size_t>(MapWidth) + 1;
}

// A floor's vertex grid, or nullptr before the heights are loaded, for a floor outside the map, or when
// the grid does not cover the map (floors are not validated by the callers).
template <typename T> const T *VertexGrid(const std::vector<T> *grids, int32_t Floor) {
    if (!MapHasHeights || !FloorLoaded(Floor))
        return nullptr;
    // The grid needs a corner row and column beyond the last cell: a map of 64 by 64 cells needs
    // 65 * 65 = 4225 entries.
    const std::vector<T> &grid = grids[Floor];
    return grid.size() >= VertexStride() * (static_cast<size_t>(MapHeight) + 1) ? grid.data() : nullptr;
}

// Gives the top left corner of the point's cell. The point must have passed InsideMap, as nothing
// is checked here.
size_t VertexIndex(int32_t X, int32_t Y) {
    return static_cast<size_t>(Y / CellSize) * VertexStride() + static_cast<size_t>(X / CellSize);
}

// InterpolateCell over a vertex grid; value(i) is the byte the interpolation carries for vertex i.
template <typename F> int32_t InterpolateInCell(int32_t X, int32_t Y, F value) {
    const size_t a = VertexIndex(X, Y), stride = VertexStride();
    // Clockwise from the top left, the order InterpolateCell expects. For a point inside the map
    // all four corners exist, thanks to the extra row and column.
    const int32_t corners[4] = {value(a), value(a + 1), value(a + stride + 1), value(a + stride)};
    return InterpolateCell(X, Y, corners);
}

uint16_t GroundHeightAt(const uint16_t *heights, int32_t X, int32_t Y) {
    // Exactly on a corner the stored 16-bit value is returned as it is; elsewhere the corners
    // enter the interpolation by their low byte.
    if (X % CellSize == 0 && Y % CellSize == 0)
        return heights[VertexIndex(X, Y)];
    return static_cast<uint16_t>(
        InterpolateInCell(X, Y, [heights](size_t i) { return static_cast<int32_t>(heights[i] & 0xFF); }));
}

// Truncation toward zero, held inside the 32-bit range (a near-flat ramp triangle can blow a plane
// height up far beyond any map value).
int32_t Trunc(float v) {
    constexpr float limit = 2147483520.0f; // the largest float below 2^31
    return static_cast<int32_t>(std::clamp(v, -limit, limit));
}

bool InRampTriangle(const TRampTriangle &t, int32_t X, int32_t Y) {
    // Most triangles are far away: their bounding box settles it without the full test.
    if (X < std::min({t.X0, t.X1, t.X2}) || X > std::max({t.X0, t.X1, t.X2}) ||
        Y < std::min({t.Y0, t.Y1, t.Y2}) || Y > std::max({t.Y0, t.Y1, t.Y2}))
        return false;
    return PointInTriangle(TPoint{t.X0, t.Y0}, TPoint{t.X1, t.Y1}, TPoint{t.X2, t.Y2}, TPoint{X, Y});
}

} // namespace

// Must be called again after a floor's light list changes, since the pointers and counts are taken
// once and a vector that grows can move its storage. A floor outside a table gets null pointers
// and zero counts, yet CurrentFloor still takes the number.
void SelectFloor(int32_t Floor) {
    SetErrSite(2603);
    CurrentFloor = Floor;
    const bool inMap = Floor >= 0 && Floor < MaxMapLayers;
    CurMapCells = inMap ? MapCells[Floor] : nullptr;
    CurGroundFrameRows = inMap ? GroundFrameRows[Floor] : nullptr;
    if (Floor >= 0 && Floor < StaticLightFloorSlots) {
        std::vector<TLightRec> &lights = FloorStaticLights[Floor];
        StaticLights = lights.empty() ? nullptr : lights.data();
        StaticLightCount = static_cast<int32_t>(lights.size());
    } else {
        StaticLights = nullptr;
        StaticLightCount = 0;
    }
    if (Floor >= 0 && Floor < LightListFloors) {
        CurLights = LightLists[Floor].empty() ? nullptr : LightLists[Floor].data();
        CurLightCount = LightCounts[Floor];
    } else {
        CurLights = nullptr;
        CurLightCount = 0;
    }
}

// Returns 0 both for level ground and when there is no answer (heights not loaded, floor not in
// the map, point outside), so callers cannot tell these apart.
uint16_t GetFloorHeight(int32_t Floor, int32_t X, int32_t Y) {
    SetErrSite(2604);
    const uint16_t *heights = VertexGrid(FloorHeights, Floor);
    if (heights == nullptr || !InsideMap(X, Y))
        return 0;
    uint16_t h = 0;
    if (GetRampHeight(Floor, X, Y, h))
        return h;
    return GroundHeightAt(heights, X, Y);
}

// The ground alone: unlike GetFloorHeight it does not see a ramp lying over the point.
uint16_t GetGroundHeight(int32_t Floor, int32_t X, int32_t Y) {
    SetErrSite(2650);
    const uint16_t *heights = VertexGrid(FloorHeights, Floor);
    if (heights == nullptr || !InsideMap(X, Y))
        return 0;
    return GroundHeightAt(heights, X, Y);
}

// The first triangle that holds the point wins, in the order of the ramp table. Height is left
// untouched when the result is false.
bool GetRampHeight(int32_t Floor, int32_t X, int32_t Y, uint16_t &Height) {
    SetErrSite(2651);
    const uint16_t count = RampsInMap();
    for (uint16_t r = 0; r < count; ++r) {
        const TRamp &ramp = Ramps[r];
        if (ramp.Floor != Floor)
            continue;
        // The stored count is held to the array's capacity, so a larger number in the map data
        // cannot lead the loop past the triangles.
        const uint16_t n =
            ramp.NumTriangles < RampTriangleCapacity ? ramp.NumTriangles : RampTriangleCapacity;
        for (uint16_t i = 0; i < n; ++i)
            if (InRampTriangle(ramp.Triangles[i], X, Y)) {
                Height = static_cast<uint16_t>(TrianglePlaneHeight(ramp.Triangles[i], X, Y));
                return true;
            }
    }
    return false;
}

// Takes no floor, so a ramp on any floor counts, unlike in GetRampHeight. Outside world 2 the
// answer is false whatever the ramp table holds.
bool IsOnRamp(int32_t X, int32_t Y) {
    SetErrSite(2652);
    if (WorldNumber != 2)
        return false;
    const uint16_t count = RampsInMap();
    for (uint16_t r = 0; r < count; ++r) {
        const uint16_t n =
            Ramps[r].NumTriangles < RampTriangleCapacity ? Ramps[r].NumTriangles : RampTriangleCapacity;
        for (uint16_t i = 0; i < n; ++i)
            if (InRampTriangle(Ramps[r].Triangles[i], X, Y))
                return true;
    }
    return false;
}

uint8_t GetVertexShade(int32_t Floor, int32_t X, int32_t Y) {
    SetErrSite(2653);
    const uint8_t *shades = VertexGrid(FloorShades, Floor);
    // Without shade data the point counts as 255, the highest shade value.
    if (shades == nullptr || !InsideMap(X, Y))
        return 255;
    if (X % CellSize == 0 && Y % CellSize == 0)
        return shades[VertexIndex(X, Y)];
    return static_cast<uint8_t>(InterpolateInCell(X, Y, [shades](size_t i) { return int32_t{shades[i]}; }));
}

// Walks both sides from the level edge to the apex as far as row Y, then interpolates between the
// two points found there. With corners (0,0) value 0, (8,0) value 16 and (8,8) value 32, the point
// (6,4) has t 0.5; the sides meet its row at x 4 and 8 with values 16 and 24, which gives 20.
int32_t InterpolateTriangle(const TTriangleCorner Corners[3], int32_t X, int32_t Y) {
    SetErrSite(2654);
    // The edge is the pair of corners on one row; the third corner is the apex.
    int e1 = 1, e2 = 2, p = 0;
    // Two corners must share a row. If neither pair tested here does, corners 1 and 2 are taken to
    // be that pair without a check; the triangles from InterpolateCell meet this.
    if (Corners[0].Y == Corners[1].Y)
        e1 = 0, e2 = 1, p = 2;
    else if (Corners[0].Y == Corners[2].Y)
        e1 = 0, e2 = 2, p = 1;
    const TTriangleCorner &E1 = Corners[e1], &E2 = Corners[e2], &P = Corners[p];
    // All corners on one row leave no height to divide by.
    if (P.Y == E1.Y)
        return 0;
    const float t = static_cast<float>(Y - E1.Y) / static_cast<float>(P.Y - E1.Y);
    const int32_t xl = Trunc(static_cast<float>(P.X - E1.X) * t) + E1.X;
    const int32_t xr = Trunc(static_cast<float>(P.X - E2.X) * t) + E2.X;
    const int32_t vl = Trunc(static_cast<float>(P.V - E1.V) * t) + E1.V;
    const int32_t vr = Trunc(static_cast<float>(P.V - E2.V) * t) + E2.V;
    int32_t v = vl;
    // At the apex both sides meet in one point, so the left value stands and a division by zero is
    // avoided.
    if (xl != xr)
        v = Trunc(static_cast<float>(X - xl) / static_cast<float>(xr - xl) * static_cast<float>(vr - vl)) +
            vl;
    return v < 0 ? 0 : v;
}

int32_t InterpolateCell(int32_t X, int32_t Y, const int32_t Values[4]) {
    const int32_t x0 = X - X % CellSize, y0 = Y - Y % CellSize;
    TTriangleCorner c[3];
    c[0] = {x0, y0, Values[0]};
    // The diagonal runs from top left to bottom right. Each half has two corners on one row, the
    // top pair or the bottom pair, as InterpolateTriangle needs.
    if (IsUpperTriangle(TPoint{x0, y0}, TPoint{X, Y})) {
        c[1] = {x0 + CellSize, y0, Values[1]};
        c[2] = {x0 + CellSize, y0 + CellSize, Values[2]};
    } else {
        c[1] = {x0 + CellSize, y0 + CellSize, Values[2]};
        c[2] = {x0, y0 + CellSize, Values[3]};
    }
    return InterpolateTriangle(c, X, Y);
}

bool IsUpperTriangle(const TPoint &CellCorner, const TPoint &Point) {
    // A point on the diagonal belongs to the upper half: offsets (5,5) are upper, (4,5) lower.
    return Point.x - CellCorner.x >= Point.y - CellCorner.y;
}

// Takes the plane's normal as the cross product of two edges and solves the plane for the height.
// For (0,0) height 0, (10,0) height 20 and (10,10) height 40 the normal is (-200, -200, 100), so
// the point (8,4) gives 2400 / 100 = 24. A point outside the triangle gives 0.
int32_t TrianglePlaneHeight(const TRampTriangle &Triangle, int32_t X, int32_t Y) {
    SetErrSite(2655);
    const TRampTriangle &t = Triangle;
    if (!PointInTriangleI(t.X0, t.Y0, t.X1, t.Y1, t.X2, t.Y2, X, Y))
        return 0;
    const float x0 = t.X0, y0 = t.Y0, h0 = t.H0;
    const float ax = t.X1 - x0, ay = t.Y1 - y0, ah = t.H1 - h0;
    const float bx = t.X2 - x0, by = t.Y2 - y0, bh = t.H2 - h0;
    const float nx = ay * bh - ah * by, ny = ah * bx - ax * bh, nz = ax * by - ay * bx;
    // The corners lie on one line seen from above, so the plane has no single height at a point.
    if (nz == 0.0f)
        return t.H0;
    const float dot = nx * x0 + ny * y0 + nz * h0;
    return Trunc(-(nx * static_cast<float>(X) + ny * static_cast<float>(Y) - dot) / nz);
}

// Undoes the drawing rule that ground appears at its map row less its height. Y is both the input
// and the result, and stays as it was when no cell scanned is drawn there. Ramps play no part.
void ScreenToMapY(int32_t Floor, int32_t X, int32_t &Y) {
    SetErrSite(2656);
    const uint16_t *heights = VertexGrid(FloorHeights, Floor);
    if (heights == nullptr || X < 0 || static_cast<int64_t>(X) >= static_cast<int64_t>(MapWidth) * CellSize)
        return;
    const int32_t c = X / CellSize, x0 = c * CellSize, fx = X - x0;
    // Heights are never negative, so ground drawn at row Y comes from that map row or one further
    // down; the scan therefore starts at Y's own cell and goes downward. The first cell that fits
    // wins.
    const int32_t first = std::clamp(Y / CellSize, 0, MapMaxY);
    const int32_t last = std::clamp(Y / CellSize + ScreenRowsScanned, 0, MapMaxY);
    const size_t stride = VertexStride();
    auto h = [&](int32_t col, int32_t row) {
        return static_cast<int32_t>(heights[static_cast<size_t>(row) * stride + static_cast<size_t>(col)]);
    };
    const float s0 = static_cast<float>(fx) / CellSize;
    for (int32_t r = first; r <= last; ++r) {
        const int32_t top = r * CellSize, bottom = top + CellSize;
        const int32_t tlY = top - h(c, r), trY = top - h(c + 1, r);
        const int32_t brY = bottom - h(c + 1, r + 1), blY = bottom - h(c, r + 1);
        // The row where the cell's diagonal is drawn in this column; it parts the upper triangle
        // from the lower.
        const float yd = static_cast<float>(tlY) + static_cast<float>(brY - tlY) * s0;
        if (PointInTriangleI(x0, tlY, x0 + CellSize, trY, x0 + CellSize, brY, X, Y)) {
            const float yt = static_cast<float>(tlY) + static_cast<float>(trY - tlY) * s0;
            // The share of the way from the cell's top edge to the diagonal, which lies fx below
            // the top on the map. Supposing cells of 32, a flat height of 8, fx 16 and a cell top
            // of 64, screen row 60 lies between 56 and 72, so s is 0.25 and the map row 64 + 4 =
            // 68.
            const float s = yd == yt ? 1.0f : (static_cast<float>(Y) - yt) / (yd - yt);
            Y = Trunc(static_cast<float>(fx) * s) + top;
            return;
        }
        if (PointInTriangleI(x0, tlY, x0 + CellSize, brY, x0, blY, X, Y)) {
            const float yb = static_cast<float>(blY) + static_cast<float>(brY - blY) * s0;
            const float s = yb == yd ? 1.0f : (static_cast<float>(Y) - yd) / (yb - yd);
            // In the lower half the way starts at the diagonal, fx below the top, and covers the
            // remaining CellSize - fx.
            Y = Trunc(static_cast<float>(CellSize - fx) * s) + fx + top;
            return;
        }
    }
}

int32_t ScreenToMapYValue(int32_t Floor, int32_t X, int32_t Y) {
    SetErrSite(2657);
    ScreenToMapY(Floor, X, Y);
    return Y;
}

// ScreenToMapY sees only the ground, so its result is just a first guess here. The rows around it
// are tried with GetFloorHeight, which includes ramps, and the one drawn closest to Y is kept.
void ScreenToMapYRefined(int32_t Floor, int32_t X, int32_t &Y) {
    SetErrSite(2658);
    int32_t e = Y;
    ScreenToMapY(Floor, X, e);
    int32_t best = e, bestDiff = std::numeric_limits<int32_t>::max();
    for (int32_t y = e - RefineReach; y <= e + RefineReach; ++y) {
        const int32_t diff = std::abs(y - static_cast<int32_t>(GetFloorHeight(Floor, X, y)) - Y);
        // Ties keep the smaller row, as only a strictly better one replaces it. If every row is
        // off by 1000 or more, the first estimate stands.
        if (diff >= 1000 || diff >= bestDiff)
            continue;
        best = y;
        bestDiff = diff;
        if (diff == 0)
            break;
    }
    Y = best;
}

// Searches only the cell that holds the point and returns a pointer to the first matching frame in
// that cell, not a copy.
TPlacedFrame *FindCellObject(int32_t Floor, int32_t X, int32_t Y, int32_t Lift, int32_t FrameKind) {
    SetErrSite(2659);
    TMapCell *cell = MapCellAt(Floor, X / CellSize, Y / CellSize);
    if (cell == nullptr)
        return nullptr;
    // The arguments are cut to 16 bits before they are compared with the frame's fields.
    const auto x = static_cast<int16_t>(X), y = static_cast<int16_t>(Y), lift = static_cast<int16_t>(Lift);
    const auto kind = static_cast<uint16_t>(FrameKind);
    for (TPlacedFrame &f : cell->Frames)
        if (f.X == x && f.Y == y && f.Height == lift && f.FrameRec != nullptr &&
            FrameObjectKind(*f.FrameRec) == kind)
            return &f;
    return nullptr;
}

// Shifts both corners alike, so the size stays the same: {10, 20, 30, 40} moved by (5, -5) becomes
// {15, 15, 35, 35}.
void MoveRect(int32_t Rect[4], int32_t DX, int32_t DY) {
    Rect[0] += DX;
    Rect[1] += DY;
    Rect[2] += DX;
    Rect[3] += DY;
}
