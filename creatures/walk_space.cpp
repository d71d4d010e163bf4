#include "creatures/walk_space.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/err_sites.h"
#include "creatures/walk_paths.h"
#include "creatures/walk_probe.h"
#include "creatures/walk_watch.h"
#include "data/map_data.h"
#include "world/world_tables.h"

// A shape as a walk probe tests it: its corners and box in the low 16 bits that the crossing tests take,
// and the shape itself (for a block quad, one of the equal copies the cells hold).
struct TWalkCellShape {
    int16_t X[4], Y[4]; // a triangle uses three corners, a walk line two
    int16_t MinX, MinY, MaxX, MaxY;
    const void *Shape;
    uint8_t Kind; // as TWalkBlocker::Kind
};

// The shapes of a floor's cells in a compact form. A cell holds a copy of each block quad its box
// touches, and the cells and their lists lie far apart in memory: here each shape is kept once and the
// cells list its number, so that a probe reads a few kilobytes per walk instead of scattered cells.
// Each cell lists its walk lines first, then its block quads, then its non-walk triangles (the order the
// cell tests take them). Made again on first use after the walk space changed; probes on worker threads
// share it (the map does not change while they run).
struct TWalkShapeCells {
    std::atomic<uint32_t> Version{0}; // of the walk space it was made from; 0 before the first
    uint32_t Width = 0, Height = 0;
    std::vector<uint64_t> Held;  // bit x * Height + y: cell (x, y) holds a shape
    std::vector<uint32_t> First; // cell (x, y)'s shapes: Ids[First[x * Height + y]] up to the next cell's
    std::vector<uint32_t> Ids;   // into Shapes
    std::vector<TWalkCellShape> Shapes;
    std::mutex Building;
};

namespace {

// A walk segment as the cell tests see it: the low 16 bits of each coordinate, in the order given.
struct TSeg {
    int32_t ax, ay, bx, by;
    int32_t minX, maxX, minY, maxY;
    int64_t dx, dy, len2; // b - a and its squared length
    bool plain;           // b - a fits 16 bits: the geometric shortcuts below apply
};

TSeg MakeSeg(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    TSeg s{};
    s.ax = static_cast<int16_t>(ax);
    s.ay = static_cast<int16_t>(ay);
    s.bx = static_cast<int16_t>(bx);
    s.by = static_cast<int16_t>(by);
    s.minX = std::min(s.ax, s.bx);
    s.maxX = std::max(s.ax, s.bx);
    s.minY = std::min(s.ay, s.by);
    s.maxY = std::max(s.ay, s.by);
    s.dx = s.bx - s.ax;
    s.dy = s.by - s.ay;
    s.len2 = s.dx * s.dx + s.dy * s.dy;
    s.plain = s.maxX - s.minX <= INT16_MAX && s.maxY - s.minY <= INT16_MAX;
    return s;
}

bool Opposite(int64_t a, int64_t b) {
    return (a > 0 && b < 0) || (a < 0 && b > 0);
}

// What plain geometry settles about the crossing rule for the edge c-d, without rounding: 1 when the
// two cross at a point strictly inside both (then a is off the edge's line, the two are not parallel
// and the rounded point stays inside both ranges: the rule answers true), -1 when both ends of the
// edge lie more than a unit to the same side of the walk's line (the lines meet at least a unit beyond
// the edge, which rounding cannot bring back: false), 0 when only the rule itself can tell.
int PlainCross(const TSeg &s, int32_t cx, int32_t cy, int32_t dx, int32_t dy) {
    if (!s.plain || std::abs(dx - cx) > INT16_MAX || std::abs(dy - cy) > INT16_MAX)
        return 0;
    const int64_t o1 = s.dx * (cy - s.ay) - s.dy * (cx - s.ax);
    const int64_t o2 = s.dx * (dy - s.ay) - s.dy * (dx - s.ax);
    if (Opposite(o1, o2)) {
        const int64_t ex = dx - cx, ey = dy - cy;
        const int64_t o3 = ex * (s.ay - cy) - ey * (s.ax - cx);
        const int64_t o4 = ex * (s.by - cy) - ey * (s.bx - cx);
        return Opposite(o3, o4) ? 1 : 0;
    }
    // Both more than a unit from the line (|o| > |b - a|); in floating point with a little to spare,
    // since the squares may pass 2^63.
    const double limit = 1.01 * static_cast<double>(s.len2);
    if (o1 != 0 && o2 != 0 && static_cast<double>(o1) * static_cast<double>(o1) > limit &&
        static_cast<double>(o2) * static_cast<double>(o2) > limit)
        return -1;
    return 0;
}

// The cell walk works on the segment with its left end first.
TSeg OrderedSeg(int32_t xa, int32_t ya, int32_t xb, int32_t yb) {
    const auto xa16 = static_cast<int16_t>(xa), xb16 = static_cast<int16_t>(xb);
    return xb16 < xa16 ? MakeSeg(xb, yb, xa, ya) : MakeSeg(xa, ya, xb, yb);
}

int32_t Wrap32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// How far a value worked out in double precision may stray from the same sum in extended precision:
// both lie within a few units of 2^-52 of the exact value. Values that can pass a range test lie
// within 2^16 of zero, so the two differ by far less than this; much larger ones fail every range
// test whichever way they are rounded.
constexpr double NearWhole = 1e-6;

// The nearest whole number, halves to even, without a library call (|v| < 2^51).
double RoundHalfEven(double v) {
    constexpr double Shift = 6755399441055744.0; // 1.5 x 2^52
    return v >= 0 ? (v + Shift) - Shift : -((-v + Shift) - Shift);
}

// d * n / f + a in extended precision, rounded to the nearest whole number, halves to even, given its
// value v in double precision. The two round alike unless v lies next to a half; only then is the sum
// worked out again in extended precision.
double RoundExtended(double v, int32_t d, float n, float f, int32_t a) {
    if (!(std::fabs(v) < 1e15))
        return v;
    const double r = RoundHalfEven(v);
    if (std::fabs(std::fabs(v - r) - 0.5) > NearWhole)
        return r;
    return static_cast<double>(std::nearbyint(static_cast<long double>(d) * n / f + a));
}

// trunc(x / run * rise) in extended precision, given slope = rise / run, the same way.
int32_t TruncExtended(int32_t x, int32_t run, int32_t rise, double slope) {
    // The walk's own ends and flat walks are exact: x / run is 0 or 1, or the rise is 0.
    if (x == 0 || rise == 0)
        return 0;
    if (x == run)
        return rise;
    const double v = x * slope;
    if (std::fabs(v - RoundHalfEven(v)) > NearWhole)
        return static_cast<int32_t>(v);
    return static_cast<int32_t>(std::trunc(static_cast<long double>(x) / run * rise));
}

bool InRange(double v, int32_t a, int32_t b) {
    return a <= b ? (a <= v && v <= b) : (b <= v && v <= a);
}

// The crossing rule. The two sums are 32-bit integers held as single floats; the crossing point is
// worked out in extended precision and rounded to the nearest unit, halves to even.
bool Cross(const TSeg &s, int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t *ix, int32_t *iy) {
    if (ix == nullptr) {
        const int plain = PlainCross(s, cx, cy, dx, dy);
        if (plain != 0)
            return plain > 0;
    }
    const int32_t d1x = static_cast<int16_t>(s.bx - s.ax), d1y = static_cast<int16_t>(s.by - s.ay);
    const int32_t d2x = static_cast<int16_t>(dx - cx), d2y = static_cast<int16_t>(dy - cy);
    const int32_t num = Wrap32(static_cast<int64_t>(cy - s.ay) * d2x - static_cast<int64_t>(cx - s.ax) * d2y);
    const int32_t den = Wrap32(static_cast<int64_t>(d1y) * d2x - static_cast<int64_t>(d1x) * d2y);
    if (num == 0 || den == 0)
        return false;
    const auto fn = static_cast<float>(num), fd = static_cast<float>(den);
    const double t = static_cast<double>(fn) / fd;
    double px = d1x * t + s.ax, py = d1y * t + s.ay;
    // A point more than half a unit outside a range stays outside once rounded.
    if (px < s.minX - 0.75 || px > s.maxX + 0.75 || py < s.minY - 0.75 || py > s.maxY + 0.75)
        return false;
    px = RoundExtended(px, d1x, fn, fd, s.ax);
    py = RoundExtended(py, d1y, fn, fd, s.ay);
    if (!(s.minX <= px && px <= s.maxX && s.minY <= py && py <= s.maxY && InRange(px, cx, dx) &&
          InRange(py, cy, dy)))
        return false;
    if (ix != nullptr) {
        *ix = static_cast<int32_t>(px);
        *iy = static_cast<int32_t>(py);
    }
    return true;
}

// A shape whose bounding box the segment's box misses, or that lies wholly on one side of the
// segment's line with a unit to spare, cannot be crossed: a crossing point lies on that line and,
// rounded, inside the shape's box. Both tests only skip work; they never change an answer.
bool CannotCross(const TSeg &s, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (x1 < s.minX || x0 > s.maxX || y1 < s.minY || y0 > s.maxY)
        return true;
    const int64_t d1x = static_cast<int16_t>(s.bx - s.ax), d1y = static_cast<int16_t>(s.by - s.ay);
    auto side = [&](int64_t px, int64_t py) { return d1x * (py - s.ay) - d1y * (px - s.ax); };
    const int64_t a = side(x0 - 1, y0 - 1), b = side(x1 + 1, y0 - 1), c = side(x0 - 1, y1 + 1),
                  d = side(x1 + 1, y1 + 1);
    return (a > 0 && b > 0 && c > 0 && d > 0) || (a < 0 && b < 0 && c < 0 && d < 0);
}

// The corners of a shape as whole points, as the crossing tests take them; their count (a line has two
// corners and one edge).
int Corners(const TQuad32 &q, int32_t x[4], int32_t y[4]) {
    for (int k = 0; k < 4; ++k)
        x[k] = static_cast<int16_t>(q.P[k].X), y[k] = static_cast<int16_t>(q.P[k].Y);
    return 4;
}
int Corners(const TNWTriangle &t, int32_t x[4], int32_t y[4]) {
    for (int k = 0; k < 3; ++k)
        x[k] = t.P[k].X, y[k] = t.P[k].Y;
    return 3;
}
int Corners(const TWalkLine &l, int32_t x[4], int32_t y[4]) {
    x[0] = static_cast<int16_t>(l.X1), y[0] = static_cast<int16_t>(l.Y1);
    x[1] = static_cast<int16_t>(l.X2), y[1] = static_cast<int16_t>(l.Y2);
    return 2;
}

// Whether the walk crosses an edge of a shape of n corners whose box is (x0, y0)-(x1, y1).
template <typename T>
[[gnu::always_inline]] inline bool EdgesCrossed(const TSeg &s, int n, const T *x, const T *y, int32_t x0,
                                                int32_t y0, int32_t x1, int32_t y1) {
    if (CannotCross(s, x0, y0, x1, y1))
        return false;
    for (int k = 0; k < (n == 2 ? 1 : n); ++k) {
        const int next = k + 1 == n ? 0 : k + 1;
        if (Cross(s, x[k], y[k], x[next], y[next], nullptr, nullptr))
            return true;
    }
    return false;
}

// Whether the walk crosses an edge of a block quad, non-walk triangle or walk line of the cells.
template <typename Shape> [[gnu::always_inline]] inline bool ShapeCrossed(const TSeg &s, const Shape &shape) {
    int32_t x[4], y[4];
    const int n = Corners(shape, x, y);
    return EdgesCrossed(s, n, x, y, *std::min_element(x, x + n), *std::min_element(y, y + n),
                        *std::max_element(x, x + n), *std::max_element(y, y + n));
}

bool BlockerCrossed(const TSeg &s, const TWalkBlocker &b) {
    switch (b.Kind) {
    case 0:
        return ShapeCrossed(s, *static_cast<const TWalkBlockQuad *>(b.Shape));
    case 1:
        return ShapeCrossed(s, *static_cast<const TNWTriangle *>(b.Shape));
    default:
        return ShapeCrossed(s, *static_cast<const TWalkLine *>(b.Shape));
    }
}

// The corners of a blocker's shape (see Corners).
int ShapeCorners(const TWalkBlocker &b, int32_t x[4], int32_t y[4]) {
    switch (b.Kind) {
    case 0:
        return Corners(*static_cast<const TWalkBlockQuad *>(b.Shape), x, y);
    case 1:
        return Corners(*static_cast<const TNWTriangle *>(b.Shape), x, y);
    default:
        return Corners(*static_cast<const TWalkLine *>(b.Shape), x, y);
    }
}

bool SameQuad(const TWalkBlockQuad &a, const TWalkBlockQuad &b) {
    for (int k = 0; k < 4; ++k)
        if (a.P[k].X != b.P[k].X || a.P[k].Y != b.P[k].Y)
            return false;
    return true;
}

// The cell's lists hold the blocker's shape (a quad equal to it, or the same triangle or line).
bool CellHolds(const TMapCell *at, const TWalkBlocker &b) {
    if (at == nullptr)
        return false;
    const TMapCell &cell = *at;
    switch (b.Kind) {
    case 0:
        return std::any_of(cell.BlockQuads.begin(), cell.BlockQuads.end(), [&](const TWalkBlockQuad &q) {
            return SameQuad(q, *static_cast<const TWalkBlockQuad *>(b.Shape));
        });
    case 1:
        return std::find(cell.BlockTriangles.begin(), cell.BlockTriangles.end(), b.Shape) !=
               cell.BlockTriangles.end();
    default:
        return std::find(cell.WalkEdges.begin(), cell.WalkEdges.end(), b.Shape) != cell.WalkEdges.end();
    }
}

// The same for a shape of the compact form (where equal quads are one shape): whether cell (col, row)
// lists it.
bool HeldIn(const TWalkShapeCells &cells, int64_t col, int64_t row, const void *shape) {
    if (col < 0 || row < 0 || col >= cells.Width || row >= cells.Height)
        return false;
    const size_t cell = static_cast<size_t>(col) * cells.Height + static_cast<size_t>(row);
    for (uint32_t k = cells.First[cell]; k < cells.First[cell + 1]; ++k)
        if (cells.Shapes[cells.Ids[k]].Shape == shape)
            return true;
    return false;
}

// A blocker surely stops the walk when one of its edges crosses it strictly inside both, at a point at
// least a unit away from the sides of a cell whose lists hold the blocker: the rule then answers true
// for that edge, and the cell walk, whose rows are off by less than a unit, visits that cell.
bool SurelyBlocks(int32_t floor, const TWalkShapeCells *cells, const TSeg &s, const TWalkBlocker &b) {
    if (!s.plain || s.minX < 0 || s.minY < 0)
        return false;
    int32_t x[4], y[4];
    const int n = ShapeCorners(b, x, y);
    for (int k = 0; k < (n == 2 ? 1 : n); ++k) {
        const int32_t cx = x[k], cy = y[k], dx = x[(k + 1) % n], dy = y[(k + 1) % n];
        if (PlainCross(s, cx, cy, dx, dy) != 1)
            continue;
        // The crossing point is a + (b - a) o3 / (o3 - o4), kept in whole numbers scaled by o3 - o4.
        const int64_t ex = dx - cx, ey = dy - cy;
        int64_t o3 = ex * (s.ay - cy) - ey * (s.ax - cx);
        int64_t den = o3 - (ex * (s.by - cy) - ey * (s.bx - cx));
        if (den < 0)
            o3 = -o3, den = -den;
        const int64_t px = s.ax * den + o3 * s.dx, py = s.ay * den + o3 * s.dy;
        // The cell from floating point; the margins are then checked exactly, so a cell misjudged at a
        // side only fails the check.
        const int64_t side = CellSize * den;
        const double scale = 1.0 / static_cast<double>(side);
        const auto col = static_cast<int64_t>(static_cast<double>(px) * scale);
        const auto row = static_cast<int64_t>(static_cast<double>(py) * scale);
        const int64_t fx = px - col * side, fy = py - row * side;
        if (fx < den || fx > side - den || fy < den || fy > side - den)
            continue;
        if (col == b.Cx && row == b.Cy)
            return true;
        const bool held =
            cells != nullptr
                ? HeldIn(*cells, col, row, b.Shape)
                : CellHolds(MapCellAt(floor, static_cast<int32_t>(col), static_cast<int32_t>(row)), b);
        if (held)
            return true;
    }
    return false;
}

bool FloorInMap(int32_t floor) {
    return floor >= 0 && static_cast<uint32_t>(floor) < MapLayerCount;
}

// The columns of the cell walk of an ordered segment; c1 < c0 when it visits none.
void WalkColumns(const TSeg &s, int32_t &c0, int32_t &c1) {
    c0 = std::max(s.ax / CellSize, 0);
    c1 = std::min(s.bx / CellSize, MapMaxX);
}

void ClampRows(int32_t a, int32_t b, int32_t &r0, int32_t &r1) {
    r0 = std::clamp(std::min(a, b), 0, MapMaxY);
    r1 = std::clamp(std::max(a, b), 0, MapMaxY);
}

// The heights of a walk of more than one column: at a column side or an end, the height of the walk
// worked out as a fraction of the run times the rise, truncated.
struct TWalkHeights {
    const TSeg &s;
    int32_t run = s.bx - s.ax, rise = s.by - s.ay;
    double slope = static_cast<double>(rise) / run;
    int32_t At(int32_t x) const { return s.ay + TruncExtended(x - s.ax, run, rise, slope); }
    // Where the walk enters and leaves column c.
    int32_t Left(int32_t c, int32_t c0) const { return c == c0 ? s.ax : CellSize * c; }
    int32_t Right(int32_t c, int32_t c1) const { return c == c1 ? s.bx : CellSize * c + CellSize; }
};

// The rows of column c (c0 <= c <= c1): those between the heights of the segment where it enters and
// leaves the column.
void WalkRows(const TSeg &s, int32_t c, int32_t c0, int32_t c1, int32_t &r0, int32_t &r1) {
    if (c0 == c1) {
        ClampRows(s.ay / CellSize, s.by / CellSize, r0, r1);
        return;
    }
    const TWalkHeights h{s};
    ClampRows(h.At(h.Left(c, c0)) / CellSize, h.At(h.Right(c, c1)) / CellSize, r0, r1);
}

// Every column may hold what a walk looks for.
struct TAnyColumn {
    bool operator()(int32_t, int32_t, int32_t) const { return true; }
};

// Visits the cells of the walk of an ordered segment, columns from the right end first when asked
// and rows from the bottom first when asked, until `test` answers true. Neighbouring columns share
// the height at their common side: each side's height is worked out once. A column whose rows r0..r1
// `column(c, r0, r1)` finds of no interest is passed without visiting its cells.
template <typename Test, typename Column = TAnyColumn>
bool WalkCells(const TSeg &s, bool fromRight, bool fromBottom, Test test, Column column = {}) {
    if (MapMaxX < 0 || MapMaxY < 0)
        return false;
    int32_t c0 = 0, c1 = 0;
    WalkColumns(s, c0, c1);
    if (c1 < c0)
        return false;
    auto rows = [&](int32_t c, int32_t r0, int32_t r1) {
        if (!column(c, r0, r1))
            return false;
        for (int32_t k = 0; k <= r1 - r0; ++k)
            if (test(c, fromBottom ? r1 - k : r0 + k))
                return true;
        return false;
    };
    int32_t r0 = 0, r1 = 0;
    if (c0 == c1) {
        ClampRows(s.ay / CellSize, s.by / CellSize, r0, r1);
        return rows(c0, r0, r1);
    }
    const TWalkHeights h{s};
    // The height at the side the next column shares with this one.
    int32_t shared = fromRight ? h.At(h.Right(c1, c1)) : h.At(h.Left(c0, c0));
    for (int32_t i = 0; i <= c1 - c0; ++i) {
        const int32_t c = fromRight ? c1 - i : c0 + i;
        const int32_t near = shared;
        shared = fromRight ? h.At(h.Left(c, c0)) : h.At(h.Right(c, c1));
        ClampRows(near / CellSize, shared / CellSize, r0, r1);
        if (rows(c, r0, r1))
            return true;
    }
    return false;
}

bool CellVisited(const TSeg &s, int32_t cx, int32_t cy) {
    if (MapMaxX < 0 || MapMaxY < 0)
        return false;
    int32_t c0 = 0, c1 = 0;
    WalkColumns(s, c0, c1);
    if (cx < c0 || cx > c1)
        return false;
    int32_t r0 = 0, r1 = 0;
    WalkRows(s, cx, c0, c1, r0, r1);
    return r0 <= cy && cy <= r1;
}

// The block quads and non-walk triangles of one cell (a triangle counts whatever its floor).
bool CellBlocks(const TMapCell &cell, const TSeg &s, int32_t cx, int32_t cy, TWalkBlocker *hit) {
    for (const TWalkBlockQuad &q : cell.BlockQuads)
        if (ShapeCrossed(s, q)) {
            if (hit != nullptr)
                *hit = {&q, static_cast<int16_t>(cx), static_cast<int16_t>(cy), 0};
            return true;
        }
    for (const TNWTriangle *t : cell.BlockTriangles)
        if (t != nullptr && ShapeCrossed(s, *t)) {
            if (hit != nullptr)
                *hit = {t, static_cast<int16_t>(cx), static_cast<int16_t>(cy), 1};
            return true;
        }
    return false;
}

bool CellLines(const TMapCell &cell, const TSeg &s, int32_t cx, int32_t cy, TWalkBlocker *hit) {
    for (const TWalkLine *l : cell.WalkEdges)
        if (l != nullptr && ShapeCrossed(s, *l)) {
            if (hit != nullptr)
                *hit = {l, static_cast<int16_t>(cx), static_cast<int16_t>(cy), 2};
            return true;
        }
    return false;
}

bool BlockedOnFloor(int32_t floor, const TSeg &s) {
    return WalkCells(s, false, false, [&](int32_t c, int32_t r) {
        if (!FloorInMap(floor))
            return true;
        const TMapCell *cell = MapCellAt(floor, c, r);
        return cell != nullptr && CellBlocks(*cell, s, c, r, nullptr);
    });
}

bool HitsLines(int32_t floor, const TSeg &s) {
    return WalkCells(s, false, false, [&](int32_t c, int32_t r) {
        const TMapCell *cell = MapCellAt(floor, c, r);
        return cell != nullptr && CellLines(*cell, s, c, r, nullptr);
    });
}

bool HitsWallQuads(int32_t floor, const TSeg &s) {
    return WalkCells(s, false, false, [&](int32_t c, int32_t r) {
        if (!FloorInMap(floor))
            return true;
        const TMapCell *cell = MapCellAt(floor, c, r);
        if (cell == nullptr)
            return false;
        for (const TQuad32 &q : cell->WallQuads)
            if (ShapeCrossed(s, q))
                return true;
        return false;
    });
}

bool RockBlockedQuiet(int16_t floor, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    if (x0 == x1 && y0 == y1)
        return false;
    const TSeg s = OrderedSeg(x0, y0, x1, y1);
    return HitsLines(floor, s) || BlockedOnFloor(floor, s);
}

constexpr int MaxWalkPieces = 100;

struct TPiece {
    int32_t xa, ya, fa, xb, yb, fb;
};

// A walk between floors, cut into one piece per floor where it crosses the cross edges of up-zones.
bool FloorSplitBlocked(int16_t floor0, int16_t x0, int16_t y0, int16_t floor1, int16_t x1, int16_t y1) {
    TPiece pieces[MaxWalkPieces];
    int count = 1;
    pieces[0] =
        floor0 < floor1 ? TPiece{x0, y0, floor0, x1, y1, floor1} : TPiece{x1, y1, floor1, x0, y0, floor0};
    const int32_t low = pieces[0].fa, high = pieces[0].fb;
    const int32_t zones = FloorZonesInMap();
    for (int32_t z = 0; z < zones; ++z) {
        const TFloorZone &zone = FloorZones[z];
        const int32_t f = zone.Floor;
        if (!zone.Up || f < low || f > high)
            continue;
        const int existing = count;
        for (int i = 0; i < existing; ++i) {
            TPiece &p = pieces[i];
            if (!(p.fa <= f && f <= p.fb))
                continue;
            int16_t ix = 0, iy = 0;
            if (!WalkSegmentsCross(
                    static_cast<int16_t>(p.xa), static_cast<int16_t>(p.ya), static_cast<int16_t>(p.xb),
                    static_cast<int16_t>(p.yb), static_cast<int16_t>(zone.CrossEdge[0]),
                    static_cast<int16_t>(zone.CrossEdge[1]), static_cast<int16_t>(zone.CrossEdge[2]),
                    static_cast<int16_t>(zone.CrossEdge[3]), &ix, &iy))
                continue;
            // A free walk has at most one piece per floor, 21 in all: a split past the table's room
            // belongs to a walk that is blocked anyway.
            if (count == MaxWalkPieces)
                return true;
            std::copy_backward(pieces + i + 1, pieces + count, pieces + count + 1);
            ++count;
            pieces[i + 1] = TPiece{ix, iy, f + 1, p.xb, p.yb, p.fb};
            p.xb = ix;
            p.yb = iy;
            p.fb = f;
            break;
        }
    }
    if (count == 1)
        return true;
    for (int i = 0; i < count; ++i) {
        if (pieces[i].fa != pieces[i].fb)
            return true;
        if (i > 0 && pieces[i].fa != pieces[i - 1].fa + 1)
            return true;
    }
    for (int i = 0; i < count; ++i)
        if (BlockedOnFloor(pieces[i].fa, OrderedSeg(pieces[i].xa, pieces[i].ya, pieces[i].xb, pieces[i].yb)))
            return true;
    return false;
}

// Every cell of the floor that the quad's bounding box covers.
template <typename F> void ForQuadCells(int32_t floor, const TWalkBlockQuad &quad, F f) {
    int32_t cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    if (!FloorInMap(floor) || !QuadCellRange(quad, cx0, cy0, cx1, cy1))
        return;
    for (int32_t cx = cx0; cx <= cx1; ++cx)
        for (int32_t cy = cy0; cy <= cy1; ++cy)
            if (TMapCell *cell = MapCellAt(floor, cx, cy))
                f(*cell);
}

// The direction sector of a walk, from a pseudo-angle (no trigonometry).
int Sector(int32_t dx, int32_t dy, int sectors) {
    const int32_t sum = std::abs(dx) + std::abs(dy);
    if (sum == 0)
        return 0;
    float p = static_cast<float>(dy) / static_cast<float>(sum); // -1..1
    if (dx < 0)
        p = 2.0f - p; // 1..3
    else if (dy < 0)
        p = 4.0f + p; // 3..4
    const int s = static_cast<int>(p * static_cast<float>(sectors / 4));
    return std::clamp(s, 0, sectors - 1);
}

std::atomic<uint32_t> WalkSpaceVersion{1};
TWalkShapeCells ShapeCells[MaxMapLayers];

// A shape of the cells in the compact form.
template <typename Shape> TWalkCellShape PackShape(const Shape &shape, uint8_t kind) {
    int32_t x[4], y[4];
    const int n = Corners(shape, x, y);
    TWalkCellShape e{};
    for (int k = 0; k < n; ++k) {
        e.X[k] = static_cast<int16_t>(x[k]);
        e.Y[k] = static_cast<int16_t>(y[k]);
    }
    e.MinX = *std::min_element(e.X, e.X + n);
    e.MaxX = *std::max_element(e.X, e.X + n);
    e.MinY = *std::min_element(e.Y, e.Y + n);
    e.MaxY = *std::max_element(e.Y, e.Y + n);
    e.Shape = &shape;
    e.Kind = kind;
    return e;
}

struct TQuadHash {
    size_t operator()(const TWalkBlockQuad &q) const {
        uint64_t h = 0;
        for (const TMapPoint32 &p : q.P)
            h = (h ^ static_cast<uint32_t>(p.X)) * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(p.Y);
        return static_cast<size_t>(h * 0x9E3779B97F4A7C15ull >> 17);
    }
};
struct TQuadSame {
    bool operator()(const TWalkBlockQuad &a, const TWalkBlockQuad &b) const { return SameQuad(a, b); }
};

// Fills the compact form from the floor's cells.
void PackShapeCells(int32_t floor, TWalkShapeCells &g) {
    g.Width = MapWidth;
    g.Height = MapHeight;
    const size_t cells = static_cast<size_t>(g.Width) * g.Height;
    g.Held.assign((cells + 63) / 64, 0);
    g.First.assign(cells + 1, 0);
    g.Ids.clear();
    g.Shapes.clear();
    std::unordered_map<const void *, uint32_t> byPointer;
    std::unordered_map<TWalkBlockQuad, uint32_t, TQuadHash, TQuadSame> byValue;
    auto add = [&](auto &index, const auto &key, auto pack) {
        auto [at, added] = index.try_emplace(key, static_cast<uint32_t>(g.Shapes.size()));
        if (added)
            g.Shapes.push_back(pack());
        g.Ids.push_back(at->second);
    };
    for (uint32_t x = 0; x < g.Width; ++x)
        for (uint32_t y = 0; y < g.Height; ++y) {
            const size_t c = static_cast<size_t>(x) * g.Height + y;
            g.First[c] = static_cast<uint32_t>(g.Ids.size());
            const TMapCell *cell = MapCellAt(floor, static_cast<int32_t>(x), static_cast<int32_t>(y));
            if (cell == nullptr)
                continue;
            for (const TWalkLine *l : cell->WalkEdges)
                if (l != nullptr)
                    add(byPointer, static_cast<const void *>(l), [&] { return PackShape(*l, 2); });
            for (const TWalkBlockQuad &q : cell->BlockQuads)
                add(byValue, q, [&] { return PackShape(q, 0); });
            for (const TNWTriangle *t : cell->BlockTriangles)
                if (t != nullptr)
                    add(byPointer, static_cast<const void *>(t), [&] { return PackShape(*t, 1); });
            if (g.Ids.size() != g.First[c])
                g.Held[c / 64] |= uint64_t{1} << (c % 64);
        }
    g.First.back() = static_cast<uint32_t>(g.Ids.size());
}

// The compact shapes of a floor as the cells hold them now; nullptr for a floor the map lacks.
const TWalkShapeCells *CurrentShapeCells(int32_t floor) {
    if (!FloorInMap(floor) || MapCells[floor] == nullptr)
        return nullptr;
    TWalkShapeCells &g = ShapeCells[floor];
    const uint32_t version = WalkSpaceVersion.load(std::memory_order_acquire);
    if (g.Version.load(std::memory_order_acquire) != version) {
        const std::lock_guard<std::mutex> lock(g.Building);
        if (g.Version.load(std::memory_order_relaxed) != version) {
            PackShapeCells(floor, g);
            g.Version.store(version, std::memory_order_release);
        }
    }
    return g.Width == MapWidth && g.Height == MapHeight ? &g : nullptr;
}

// The same answer as ShapeCrossed on the shape itself.
bool CellShapeCrossed(const TSeg &s, const TWalkCellShape &e) {
    return EdgesCrossed(s, e.Kind == 0 ? 4 : e.Kind == 1 ? 3 : 2, e.X, e.Y, e.MinX, e.MinY, e.MaxX, e.MaxY);
}

} // namespace

bool WalkSegmentsCross(int16_t ax, int16_t ay, int16_t bx, int16_t by, int16_t cx, int16_t cy, int16_t dx,
                       int16_t dy, int16_t *ix, int16_t *iy) {
    int32_t px = 0, py = 0;
    if (!Cross(MakeSeg(ax, ay, bx, by), cx, cy, dx, dy, &px, &py))
        return false;
    if (ix != nullptr)
        *ix = static_cast<int16_t>(px);
    if (iy != nullptr)
        *iy = static_cast<int16_t>(py);
    return true;
}

bool QuadCellRange(const TQuad32 &Quad, int32_t &Cx0, int32_t &Cy0, int32_t &Cx1, int32_t &Cy1) {
    int32_t minX = Quad.P[0].X, maxX = minX, minY = Quad.P[0].Y, maxY = minY;
    for (const TMapPoint32 &p : Quad.P) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    Cx0 = std::max(minX / CellSize, 0);
    Cx1 = std::min(maxX / CellSize, MapMaxX);
    Cy0 = std::max(minY / CellSize, 0);
    Cy1 = std::min(maxY / CellSize, MapMaxY);
    return Cx0 <= Cx1 && Cy0 <= Cy1;
}

void AddWalkBlockQuad(int16_t Floor, const TWalkBlockQuad &Quad) {
    SetErrSite(5100);
    ForQuadCells(Floor, Quad, [&](TMapCell &cell) { cell.BlockQuads.push_back(Quad); });
    ForgetVisibleWalkPoints();
    if (WalkWatcher != nullptr)
        WalkWatcher->BlockQuadChanged(Floor, Quad, true);
}

void RemoveWalkBlockQuad(int16_t Floor, const TWalkBlockQuad &Quad) {
    SetErrSite(5101);
    ForQuadCells(Floor, Quad, [&](TMapCell &cell) {
        std::erase_if(cell.BlockQuads, [&](const TWalkBlockQuad &q) { return SameQuad(q, Quad); });
        if (cell.BlockQuads.empty())
            cell.BlockQuads.shrink_to_fit();
    });
    ForgetVisibleWalkPoints();
    if (WalkWatcher != nullptr)
        WalkWatcher->BlockQuadChanged(Floor, Quad, false);
}

void ForgetWalkShapeCells() {
    WalkSpaceVersion.fetch_add(1, std::memory_order_acq_rel);
}

bool SegmentBlockedOnFloor(int16_t Floor, int16_t XA, int16_t YA, int16_t XB, int16_t YB) {
    SetErrSite(5102);
    return BlockedOnFloor(Floor, OrderedSeg(XA, YA, XB, YB));
}

bool SegmentHitsQuads2(int16_t Floor, int16_t XA, int16_t YA, int16_t XB, int16_t YB) {
    SetErrSite(5103);
    return HitsWallQuads(Floor, OrderedSeg(XA, YA, XB, YB));
}

bool SegmentHitsLines(int16_t Floor, int16_t XA, int16_t YA, int16_t XB, int16_t YB) {
    SetErrSite(5104);
    return HitsLines(Floor, OrderedSeg(XA, YA, XB, YB));
}

bool RockWalkLineBlocked(int16_t Floor, int16_t X0, int16_t Y0, int16_t X1, int16_t Y1) {
    SetErrSite(5105);
    return RockBlockedQuiet(Floor, X0, Y0, X1, Y1);
}

bool WalkLineBlockedQuiet(int16_t Floor0, int16_t X0, int16_t Y0, int16_t Floor1, int16_t X1, int16_t Y1) {
    if (WorldNumber == 3)
        return RockBlockedQuiet(Floor0, X0, Y0, X1, Y1);
    if (Floor0 == Floor1)
        return BlockedOnFloor(Floor0, OrderedSeg(X0, Y0, X1, Y1));
    return FloorSplitBlocked(Floor0, X0, Y0, Floor1, X1, Y1);
}

bool WalkLineBlocked(int16_t Floor0, int16_t X0, int16_t Y0, int16_t Floor1, int16_t X1, int16_t Y1) {
    SetErrSite(5106);
    return WalkLineBlockedQuiet(Floor0, X0, Y0, Floor1, X1, Y1);
}

void ForWalkCells(int16_t XA, int16_t YA, int16_t XB, int16_t YB,
                  const std::function<void(int32_t, int32_t)> &visit) {
    WalkCells(OrderedSeg(XA, YA, XB, YB), false, false, [&](int32_t c, int32_t r) {
        visit(c, r);
        return false;
    });
}

TWalkProbe::TWalkProbe(int16_t Floor, int16_t X, int16_t Y) : floor_(Floor), x_(X), y_(Y) {
    shapeCells_ = CurrentShapeCells(Floor);
}

bool TWalkProbe::Blocked(int16_t Floor1, int16_t X1, int16_t Y1) {
    if (WorldNumber == 3) {
        if (x_ == X1 && y_ == Y1)
            return false;
        return BlockedOnOwnFloor(X1, Y1);
    }
    if (Floor1 != floor_)
        return FloorSplitBlocked(floor_, x_, y_, Floor1, X1, Y1);
    return BlockedOnOwnFloor(X1, Y1);
}

bool TWalkProbe::BlockedOnOwnFloor(int16_t X1, int16_t Y1) {
    const TSeg s = OrderedSeg(x_, y_, X1, Y1);
    if (!FloorInMap(floor_))
        return BlockedOnFloor(floor_, s);
    const bool rock = WorldNumber == 3;
    const int sector = Sector(X1 - x_, Y1 - y_, SectorCount);
    if (const TWalkBlocker *cached = UsedWays(sector)) {
        for (int w = 0; w < CacheWays && cached[w].Shape != nullptr; ++w)
            if (SurelyBlocks(floor_, shapeCells_, s, cached[w]))
                return true;
        if (BlockerCrossed(s, cached[0]) && CellVisited(s, cached[0].Cx, cached[0].Cy))
            return true;
    }
    const TWalkShapeCells *cells = shapeCells_;
    if (cells == nullptr)
        return (rock && HitsLines(floor_, s)) || BlockedOnFloor(floor_, s);
    // Walk from this probe's end outward: the shapes nearest to it stop the most walks.
    const bool fromRight = s.ax != x_ || s.ay != y_;
    const bool fromBottom = y_ > Y1;
    const uint64_t *held = cells->Held.data();
    const uint32_t *first = cells->First.data();
    const uint32_t *ids = cells->Ids.data();
    const TWalkCellShape *shapes = cells->Shapes.data();
    const uint32_t rows = cells->Height;
    TWalkBlocker hit;
    // The walk's cells that hold shapes are listed and their shape numbers fetched a batch at a time,
    // then tested in the same order.
    struct TVisit {
        uint32_t Cell;
        int32_t C, R;
    };
    constexpr int MostCells = 128;
    TVisit visits[MostCells];
    int count = 0;
    // A shape spans neighbouring cells: one found not crossed is not tested again in the next cells.
    uint32_t passed[2] = {UINT32_MAX, UINT32_MAX};
    auto testListed = [&] {
        for (int i = 0; i < count; ++i) {
            const uint32_t cell = visits[i].Cell;
            for (uint32_t k = first[cell]; k < first[cell + 1]; ++k) {
                const uint32_t id = ids[k];
                if (id == passed[0] || id == passed[1])
                    continue;
                const TWalkCellShape &e = shapes[id];
                if ((e.Kind == 2 && !rock) || !CellShapeCrossed(s, e)) {
                    passed[1] = passed[0];
                    passed[0] = id;
                    continue;
                }
                hit = {e.Shape, static_cast<int16_t>(visits[i].C), static_cast<int16_t>(visits[i].R), e.Kind};
                count = 0;
                return true;
            }
        }
        count = 0;
        return false;
    };
    const bool blocked =
        WalkCells(
            s, fromRight, fromBottom,
            [&](int32_t c, int32_t r) {
                const uint32_t cell = static_cast<uint32_t>(c) * rows + static_cast<uint32_t>(r);
                if ((held[cell / 64] >> (cell % 64) & 1) == 0)
                    return false;
                __builtin_prefetch(first + cell);
                visits[count++] = {cell, c, r};
                return count == MostCells && testListed();
            },
            [&](int32_t c, int32_t r0, int32_t r1) {
                // Whether any of the column's cells r0..r1 holds a shape: a word or two of bits.
                const uint32_t from = static_cast<uint32_t>(c) * rows + static_cast<uint32_t>(r0);
                const uint32_t to = from + static_cast<uint32_t>(r1 - r0);
                for (uint32_t w = from / 64; w <= to / 64; ++w) {
                    uint64_t bits = held[w];
                    if (w == from / 64)
                        bits &= ~uint64_t{0} << (from % 64);
                    if (w == to / 64)
                        bits &= ~uint64_t{0} >> (63 - to % 64);
                    if (bits != 0)
                        return true;
                }
                return false;
            }) ||
        testListed();
    if (blocked && hit.Shape != nullptr) {
        TWalkBlocker *cached = Ways(sector);
        std::copy_backward(cached, cached + CacheWays - 1, cached + CacheWays);
        cached[0] = hit;
    }
    return blocked;
}

TWalkBlocker *TWalkProbe::Ways(int sector) {
    TWalkBlocker *ways = cache_[sector].Way;
    uint64_t &used = used_[sector / 64];
    const uint64_t bit = uint64_t{1} << (sector % 64);
    if ((used & bit) == 0) {
        used |= bit;
        std::fill(ways, ways + CacheWays, TWalkBlocker{});
    }
    return ways;
}

// Null while the sector has stopped no walk; else its ways, the first one filled.
const TWalkBlocker *TWalkProbe::UsedWays(int sector) const {
    if ((used_[sector / 64] >> (sector % 64) & 1) == 0)
        return nullptr;
    return cache_[sector].Way;
}
