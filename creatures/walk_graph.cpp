/*
 * Builds the graph of points that walkers steer by. BuildWalkGraph runs per floor, starting with
 * floor 0, which resets the state shared by all floors. It collects the block outlines' corners,
 * puts walk points just outside them and around non-walkable polygons, and replaces the cells'
 * block quads by grown ones. PrepareWalkGraph then works on the points of all floors together: it
 * drops points outside the walk space, decides whether the file's per-cell lists still apply, and
 * links the pairs with a free walk between them. Links, lists and cells refer to points, triangles
 * and lines by index or address, so the order of steps matters.
 */
#include "creatures/walk_graph.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/err_sites.h"
#include "core/geometry.h"
#include "core/walk_tests.h"
#include "creatures/walk_probe.h"
#include "creatures/walk_threads.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "world/world_tables.h"

// The corner, triangle, grown point and rock corner lists describe the current floor only and are
// refilled for the next one. CornerTriangles names its corners by index into CornerPoints.
TMapPoint32 CornerPoints[CornerPointCapacity];
int32_t CornerPointCount = 0;
TCornerTriangle CornerTriangles[CornerTriangleCapacity];
int32_t CornerTriangleCount = 0;
// GrownCorners[i] is the original corner and GrownPoints[i] the place it moves to; both use
// GrownPointCount.
TMapPoint32 GrownCorners[GrownPointCapacity];
TMapPoint32 GrownPoints[GrownPointCapacity];
int32_t GrownPointCount = 0;
TRockCorner RockCorners[RockCornerCapacity];
int32_t RockCornerCount = 0;
// Collects the lines of all floors. Cells hold pointers into this array, so entries must stay in
// place until the cells' WalkEdges are cleared.
TWalkLine WalkLineList[WalkLineListCapacity];
int32_t WalkLineListCount = 0;
// The cells' BlockTriangles point into this vector, so it must not reallocate once the triangles
// are registered.
std::vector<TNWTriangle> NWTriangles;

namespace {

// Look-ups by value for the building lists (the lists keep their order; these only find entries).
uint64_t PointKey(TMapPoint32 p) {
    // Both halves pass through uint32_t so that a negative Y does not spread its sign bits over X:
    // (1, -1) gives 0x00000001FFFFFFFF.
    return static_cast<uint64_t>(static_cast<uint32_t>(p.X)) << 32 | static_cast<uint32_t>(p.Y);
}
// These maps mirror the arrays above and must be cleared whenever the matching count is set to 0,
// or look-ups would return indexes of the previous floor.
std::unordered_map<uint64_t, int32_t> CornerIndex;
std::unordered_set<uint64_t> TriangleSet;
std::unordered_map<uint64_t, int32_t> GrownIndex;
// Per corner, its triangles in list order.
std::vector<std::vector<int32_t>> CornerTriangleLists;

// Per floor and cell slot (x * 200 + y), the block quads as map preparation left them.
std::vector<std::vector<TWalkBlockQuad>> BaseBlockQuads[MaxMapLayers];

// The walk points the map file carried (chunk 20), kept to decide whether its per-cell lists of
// visible walk points (chunk 21) still name the same points.
std::vector<TMapPoint32> FilePointPositions;
// Runs parallel to FilePointPositions: entry i of both describes the same point.
std::vector<uint8_t> FilePointFloors;

// Each building list reports its first refused entry once per build.
bool ReportedFull[7];
void ReportFull(int list, const char *what) {
    if (ReportedFull[list])
        return;
    ReportedFull[list] = true;
    ReportError(std::string("Walk graph: ") + what + " full, further entries ignored");
}

// The sign is tested first, so the cast to unsigned cannot turn a negative floor into a large
// number.
bool FloorInMap(int32_t floor) {
    return floor >= 0 && static_cast<uint32_t>(floor) < MapLayerCount;
}

// Cells of the current floor row by row (rows outer, columns inner).
template <typename F> void ForFloorCells(F f) {
    // Both bounds are inclusive. This order also fixes the order of corners, and through them the
    // numbering of walk points, which CheckFileCellLists compares with the file.
    for (int32_t cy = 0; cy <= MapMaxY; ++cy)
        for (int32_t cx = 0; cx <= MapMaxX; ++cx)
            if (TMapCell *cell = MapCellAt(CurrentFloor, cx, cy))
                f(*cell, cx, cy);
}

// Visits all MaxMapLayers floors, not just those of the loaded map, so that clearing leaves no
// stale pointer behind.
template <typename F> void ForAllCells(F f) {
    for (int32_t floor = 0; floor < MaxMapLayers; ++floor)
        for (TMapCell &cell : FloorCells(floor))
            f(cell);
}

// A corner of a frame's shape quad placed on the map.
TMapPoint32 PlaceCorner(const TPlacedFrame &f, const TShapeCorner &c) {
    int64_t dx = c.X, dy = c.Y;
    if (f.Scale != 256) {
        // A Scale of 256 is full size. The division cuts toward zero, so at Scale 128 an offset of
        // 101 becomes 50 and -101 becomes -50. The 64-bit type keeps the product from overflowing.
        dx = dx * f.Scale / 256;
        dy = dy * f.Scale / 256;
    }
    // Mirroring comes after scaling and flips the offset around the frame's own X; outside world 3
    // the flag has no effect here.
    if (WorldNumber == 3 && f.Mirrored)
        dx = -dx;
    return {static_cast<int32_t>(f.X + dx), static_cast<int32_t>(f.Y + dy)};
}

// Calls f(placed corners[4]) for every quad of the chosen shape list of every placed frame of the
// current floor, cells in building order.
template <typename F> void ForFrameQuads(bool walkQuads, F f) {
    ForFloorCells([&](TMapCell &cell, int32_t, int32_t) {
        for (const TPlacedFrame &pf : cell.Frames) {
            const TFrameRec *r = pf.FrameRec;
            if (r == nullptr)
                continue;
            const TShapeQuad *quads = walkQuads ? r->ShapeQuads1.get() : r->ShapeQuads2.get();
            const int n = walkQuads ? r->ShapeCount1 : r->ShapeCount2;
            if (quads == nullptr)
                continue;
            for (int k = 0; k < n; ++k) {
                TMapPoint32 c[4];
                for (int i = 0; i < 4; ++i)
                    c[i] = PlaceCorner(pf, quads[k].P[i]);
                f(c);
            }
        }
    });
}

// A corner shared by several quads or cells gets one entry, at the index of its first appearance.
// When the list is full the corner stays unknown, and AddTriangle then skips the triangles that
// use it.
void AddCorner(TMapPoint32 p) {
    const uint64_t key = PointKey(p);
    if (CornerIndex.count(key) != 0)
        return;
    if (CornerPointCount >= CornerPointCapacity) {
        ReportFull(0, "corner list");
        return;
    }
    CornerIndex.emplace(key, CornerPointCount);
    CornerPoints[CornerPointCount++] = p;
}

int32_t FindCorner(TMapPoint32 p) {
    const auto it = CornerIndex.find(PointKey(p));
    return it == CornerIndex.end() ? -1 : it->second;
}

// Keeps a triangle only if its three corners are already listed, so the corners must be collected
// before the frames' quads are walked. The same three corners in another order count as a
// different triangle.
void AddTriangle(TMapPoint32 a, TMapPoint32 b, TMapPoint32 c) {
    const int32_t i = FindCorner(a), j = FindCorner(b), k = FindCorner(c);
    if (i < 0 || j < 0 || k < 0)
        return;
    // Three indexes of 16 bits each are packed into the key, and TCornerTriangle stores them just
    // as narrowly, so a corner index has to stay below 65536.
    const uint64_t key =
        static_cast<uint64_t>(i) << 32 | static_cast<uint64_t>(j) << 16 | static_cast<uint64_t>(k);
    if (!TriangleSet.insert(key).second)
        return;
    if (CornerTriangleCount >= CornerTriangleCapacity) {
        ReportFull(1, "corner triangle list");
        return;
    }
    CornerTriangles[CornerTriangleCount++] = {
        {static_cast<uint16_t>(i), static_cast<uint16_t>(j), static_cast<uint16_t>(k)}};
}

// Both triangles share the diagonal from c[0] to c[2]. ShapeAtCorner recognises such inner edges
// because their ends occur in more than one triangle around the corner.
void AddQuadTriangles(const TMapPoint32 c[4]) {
    AddTriangle(c[0], c[1], c[2]);
    AddTriangle(c[0], c[2], c[3]);
}

// Rebuilds the lists from nothing, so it has to run again after corners or triangles are added and
// before ShapeAtCorner is used.
void IndexCornerTriangles() {
    CornerTriangleLists.assign(static_cast<size_t>(CornerPointCount), {});
    for (int32_t t = 0; t < CornerTriangleCount; ++t) {
        const TCornerTriangle &tri = CornerTriangles[t];
        for (int k = 0; k < 3; ++k) {
            std::vector<int32_t> &list = CornerTriangleLists[tri.C[k]];
            // Triangles are handled in rising order, so looking at the last entry is enough to
            // keep a triangle with a repeated corner from being listed twice.
            if (list.empty() || list.back() != t)
                list.push_back(t);
        }
    }
}

void AddGrownPoint(TMapPoint32 corner, TMapPoint32 grown) {
    if (GrownPointCount >= GrownPointCapacity) {
        ReportFull(2, "grown point list");
        return;
    }
    // If a corner were added twice, emplace would keep the first index and look-ups would go on
    // returning the first grown point.
    GrownIndex.emplace(PointKey(corner), GrownPointCount);
    GrownCorners[GrownPointCount] = corner;
    GrownPoints[GrownPointCount++] = grown;
}

// Records past the walk point count hold nothing the graph reads; they may hold memory only up to the
// highest count since the table was last cleared.
uint32_t WalkPointsUsed = 0;

// Appends a point on CurrentFloor. Equal positions are not merged, and a full table drops the
// point after one report.
void AddWalkPoint(TMapPoint32 p) {
    if (WalkPointCount >= static_cast<uint32_t>(WalkPointTableSize)) {
        ReportFull(3, "walk point table");
        return;
    }
    TWalkPoint &w = WalkPoints[WalkPointCount++];
    WalkPointsUsed = std::max(WalkPointsUsed, WalkPointCount);
    // The slot may still hold the links of an earlier point, so the whole record is reset before
    // the position is set.
    w = TWalkPoint{};
    w.X = p.X;
    w.Y = p.Y;
    w.Floor = static_cast<uint8_t>(CurrentFloor);
}

const long double Pi = std::acos(-1.0L);

// The direction of a vector in degrees; a vertical vector is -90 (pointing up, or zero) or 90.
long double DirectionAngle(long double dx, long double dy) {
    if (dx != 0)
        return std::atan2(dy, dx) * 180 / Pi;
    return dy < 1 ? -90.0L : 90.0L;
}

long double DirectionAngle(TMapPoint32 from, TMapPoint32 to) {
    return DirectionAngle(static_cast<long double>(to.X) - from.X, static_cast<long double>(to.Y) - from.Y);
}

// The smaller angle between two directions in degrees, from 0 to 180. Directions 170 and -170
// differ by 340, which folds to 20.
long double Fold(long double a, long double b) {
    long double d = std::fabs(a - b);
    return d > 180 ? 360 - d : d;
}

// What rule 4 finds for a corner: its side points, its reference point and its angle sum.
struct TCornerShape {
    TMapPoint32 Side[2];
    int32_t SideCount = 0;
    bool HasReference = false;
    TMapPoint32 Reference;
    long double AngleSum = 0;
};

// The two corners of a triangle other than the corner p (its first occurrence).
void OtherCorners(const TCornerTriangle &t, int32_t p, int32_t out[2]) {
    // Only the first occurrence of p is skipped; in a degenerate triangle that has p twice, the
    // second one is returned as another corner. The caller relies on both slots being filled,
    // which holds as long as p is in the triangle.
    int n = 0;
    bool skipped = false;
    for (int k = 0; k < 3; ++k) {
        if (!skipped && t.C[k] == p) {
            skipped = true;
            continue;
        }
        if (n < 2)
            out[n++] = t.C[k];
    }
}

bool TriangleHasCorner(const TCornerTriangle &t, int32_t c) {
    return t.C[0] == c || t.C[1] == c || t.C[2] == c;
}

// Looks at the triangles around corner p. A neighbour found in just one of them lies on the
// outline and is a side point; one shared by two triangles lies inside the shape and can serve as
// the reference. For the square (0,0), (100,0), (100,100), (0,100), corner (0,0) gets sides
// (100,0) and (0,100), reference (100,100) and angle sum 45 + 45 = 90.
TCornerShape ShapeAtCorner(int32_t p) {
    TCornerShape shape;
    const std::vector<int32_t> &tris = CornerTriangleLists[static_cast<size_t>(p)];
    const TMapPoint32 P = CornerPoints[p];
    for (int32_t t : tris) {
        int32_t other[2];
        OtherCorners(CornerTriangles[t], p, other);
        // The sum is the opening of the shape at this corner: below 180 it sticks out, near 180
        // the outline runs straight, above 180 it bends inward.
        shape.AngleSum +=
            Fold(DirectionAngle(P, CornerPoints[other[0]]), DirectionAngle(P, CornerPoints[other[1]]));
        for (int32_t o : other) {
            bool elsewhere = false;
            for (int32_t u : tris)
                if (u != t && TriangleHasCorner(CornerTriangles[u], o)) {
                    elsewhere = true;
                    break;
                }
            if (!elsewhere) {
                // Only two sides are stored but the count goes on, so a value other than 2 tells
                // callers that the corner has no plain outline through it.
                if (shape.SideCount < 2)
                    shape.Side[shape.SideCount] = CornerPoints[o];
                ++shape.SideCount;
            } else if (!shape.HasReference) {
                shape.HasReference = true;
                shape.Reference = CornerPoints[o];
            }
        }
    }
    // With a single triangle at the corner no neighbour is shared. The middle between the sides
    // then stands for the inside: corner (100,0) of the square above has sides (0,0) and (100,100)
    // and gets (50,50).
    if (!shape.HasReference && shape.SideCount == 2)
        shape.Reference = {(shape.Side[0].X + shape.Side[1].X) / 2, (shape.Side[0].Y + shape.Side[1].Y) / 2};
    return shape;
}

TMapPoint32 RoundPoint(long double x, long double y) {
    // Under the default rounding mode nearbyint takes halves to the even number: 2.5 becomes 2 and
    // 3.5 becomes 4.
    return {static_cast<int32_t>(std::nearbyint(x)), static_cast<int32_t>(std::nearbyint(y))};
}

// The points of a walk polygon's triangles, by strip or fan.
template <typename F> void ForPolygonTriangles(const TWalkPolygon &poly, F f) {
    const int32_t n = static_cast<int32_t>(poly.Points.size());
    if (poly.Kind > 1)
        return;
    // Kind 0 is a strip and kind 1 a fan around point 0. Five points give 012, 123, 234 as a strip
    // and 012, 023, 034 as a fan. Fewer than three points give no triangle.
    for (int32_t k = 0; k + 2 < n; ++k) {
        if (poly.Kind == 0)
            f(poly.Points[k], poly.Points[k + 1], poly.Points[k + 2]);
        else
            f(poly.Points[0], poly.Points[k + 1], poly.Points[k + 2]);
    }
}

bool PointInWalkPolygon(const TWalkPolygon &poly, TMapPoint32 q) {
    bool inside = false;
    ForPolygonTriangles(poly, [&](TMapPoint16 a, TMapPoint16 b, TMapPoint16 c) {
        inside = inside || PointInTriangleI(a.X, a.Y, b.X, b.Y, c.X, c.Y, q.X, q.Y);
    });
    return inside;
}

TMapPoint32 Point32(TMapPoint16 p) {
    return {p.X, p.Y};
}

// Tries a point 2 units from the corner, on the side away from the middle of its neighbours. At an
// inward bend that middle lies outside the polygon, so the first try lands inside and the opposite
// side is taken.
void PlacePolygonCornerPoint(const TWalkPolygon &poly, TMapPoint32 P, TMapPoint32 A, TMapPoint32 B) {
    const TMapPoint32 R{(A.X + B.X) / 2, (A.Y + B.Y) / 2};
    TMapPoint32 q = OffsetCornerPoint(P, A, B, R, 2);
    if (PointInWalkPolygon(poly, q))
        q = OffsetCornerPoint(P, A, B, R, -2);
    const long double aq = DirectionAngle(P, q);
    // Keeps outward and straight corners only. At a square outward corner q is 135 degrees from
    // both sides, 270 in total; on a straight edge the sum is 180; in a square notch it is 45 + 45
    // = 90 and no point is placed. The half degree below 180 allows for q being rounded to whole
    // units.
    if (Fold(aq, DirectionAngle(P, A)) + Fold(aq, DirectionAngle(P, B)) >= 179.5L)
        AddWalkPoint(q);
}

// Tests overlap in three steps, since no single one is enough: a triangle corner in the cell, a
// cell corner in the triangle, then crossing edges.
bool TriangleTouchesCell(const TNWTriangle &t, int32_t cx, int32_t cy) {
    const int32_t l = CellSize * cx, top = CellSize * cy, r = l + CellSize, b = top + CellSize;
    for (const TMapPoint16 &p : t.P)
        if (l <= p.X && p.X <= r && top <= p.Y && p.Y <= b)
            return true;
    const int32_t corners[4][2] = {{l, top}, {r, top}, {r, b}, {l, b}};
    for (const auto &c : corners)
        if (PointInTriangleI(t.P[0].X, t.P[0].Y, t.P[1].X, t.P[1].Y, t.P[2].X, t.P[2].Y, c[0], c[1]))
            return true;
    // Catches a thin triangle that passes through the cell with its corners outside and no cell
    // corner inside it.
    for (int e = 0; e < 3; ++e) {
        const TMapPoint16 a = t.P[e], bb = t.P[(e + 1) % 3];
        for (int k = 0; k < 4; ++k)
            if (WalkSegmentsCross(a.X, a.Y, bb.X, bb.Y, static_cast<int16_t>(corners[k][0]),
                                  static_cast<int16_t>(corners[k][1]),
                                  static_cast<int16_t>(corners[(k + 1) % 4][0]),
                                  static_cast<int16_t>(corners[(k + 1) % 4][1])))
                return true;
    }
    return false;
}

// Enters the address of each triangle in the cells it touches. The bounding box only narrows the
// search; a slanted triangle misses some of those cells, and TriangleTouchesCell sorts them out.
void RegisterNWTriangles() {
    size_t entries = 0;
    for (const TNWTriangle &t : NWTriangles) {
        const int32_t minX = std::min({t.P[0].X, t.P[1].X, t.P[2].X}),
                      maxX = std::max({t.P[0].X, t.P[1].X, t.P[2].X});
        const int32_t minY = std::min({t.P[0].Y, t.P[1].Y, t.P[2].Y}),
                      maxY = std::max({t.P[0].Y, t.P[1].Y, t.P[2].Y});
        // Clamping keeps triangles that reach over the map edge within the existing cells.
        const int32_t cx0 = std::max(minX / CellSize, 0), cx1 = std::min(maxX / CellSize, MapMaxX);
        const int32_t cy0 = std::max(minY / CellSize, 0), cy1 = std::min(maxY / CellSize, MapMaxY);
        for (int32_t cx = cx0; cx <= cx1; ++cx)
            for (int32_t cy = cy0; cy <= cy1; ++cy) {
                TMapCell *cell = MapCellAt(t.Floor, cx, cy);
                if (cell == nullptr || !TriangleTouchesCell(t, cx, cy))
                    continue;
                if (entries >= NWTriangleCellEntryCapacity) {
                    ReportFull(4, "non-walk triangle cell entries");
                    return;
                }
                cell->BlockTriangles.push_back(&t);
                ++entries;
            }
    }
}

void ClearCellWalkPointers() {
    ForAllCells([](TMapCell &cell) {
        cell.BlockTriangles.clear();
        cell.WalkEdges.clear();
    });
}

// Every walk point record that may hold anything back to its empty state.
void ClearWalkPointTable() {
    // The count may come from the map file, whose points did not pass through AddWalkPoint, so the
    // larger of the two numbers decides how far to clear.
    const uint32_t used = std::min<uint32_t>(std::max(WalkPointsUsed, WalkPointCount), WalkPointTableSize);
    for (uint32_t i = 0; i < used; ++i)
        WalkPoints[i] = TWalkPoint{};
    WalkPointsUsed = 0;
}

// The walk points read from the map file are set aside: the graph is always rebuilt.
void StartWalkGraph() {
    // The file's points must be copied before the table is cleared, and the count may drop to 0
    // only afterwards because ClearWalkPointTable reads it.
    const uint32_t n = WalkPointsInMap();
    FilePointPositions.resize(n);
    FilePointFloors.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        FilePointPositions[i] = {WalkPoints[i].X, WalkPoints[i].Y};
        FilePointFloors[i] = WalkPoints[i].Floor;
    }
    ClearWalkPointTable();
    WalkPointCount = 0;
    WalkLineListCount = 0;
    std::fill(std::begin(ReportedFull), std::end(ReportedFull), false);
    for (auto &floor : BaseBlockQuads)
        floor = {};
    ClearCellWalkPointers();
}

// The per-cell visible walk points of the map file name the file's walk points by index: they stay
// only when the rebuilt points are the same points in the same order.
void CheckFileCellLists() {
    if (!MapHasCellLists)
        return;
    bool same = FilePointPositions.size() == WalkPointCount;
    for (uint32_t i = 0; same && i < WalkPointCount; ++i)
        same = FilePointPositions[i].X == WalkPoints[i].X && FilePointPositions[i].Y == WalkPoints[i].Y &&
               FilePointFloors[i] == WalkPoints[i].Floor;
    const uint32_t count = WalkPointCount;
    ForAllCells([&](TMapCell &cell) {
        // Even with matching points an index from the file can lie past the end, so such entries
        // are removed before anyone uses them.
        if (same)
            std::erase_if(cell.VisibleWalkPoints, [count](uint16_t id) { return id >= count; });
        else
            cell.VisibleWalkPoints = {};
    });
    if (!same)
        MapHasCellLists = 0;
}

int64_t RoundedDistance(const TWalkPoint &a, const TWalkPoint &b) {
    // The differences are widened to 64 bits before squaring. An offset of (3, 4) gives 5.
    const int64_t dx = static_cast<int64_t>(a.X) - b.X, dy = static_cast<int64_t>(a.Y) - b.Y;
    return static_cast<int64_t>(std::nearbyint(std::sqrt(static_cast<long double>(dx * dx + dy * dy))));
}

} // namespace

// Moves both sides of corner P sideways by D, away from R for a positive D and toward it for a
// negative one, and returns where the moved lines meet. With P (0,0), S1 (100,0), S2 (0,100), R
// (100,100) and D 16, the lines become y = -16 and x = -16, and the result is (-16,-16).
TMapPoint32 OffsetCornerPoint(TMapPoint32 P, TMapPoint32 S1, TMapPoint32 S2, TMapPoint32 R, float D) {
    long double a1 = DirectionAngle(P, S1), a2 = DirectionAngle(P, S2);
    const long double a3 = DirectionAngle(P, R);
    // The sides as single-precision vectors of length D (a zero side stays zero).
    auto scaled = [&](TMapPoint32 s, float &x, float &y) {
        // The float casts are part of the result: another precision can move a rounded point by
        // one unit, and CheckFileCellLists would then reject the file's lists.
        const auto vx = static_cast<float>(s.X - P.X), vy = static_cast<float>(s.Y - P.Y);
        const long double len =
            std::sqrt(static_cast<long double>(vx) * vx + static_cast<long double>(vy) * vy);
        x = len == 0 ? 0.0f : static_cast<float>(static_cast<float>(vx / len) * D);
        y = len == 0 ? 0.0f : static_cast<float>(static_cast<float>(vy / len) * D);
    };
    float u1x = 0, u1y = 0, u2x = 0, u2y = 0;
    scaled(S1, u1x, u1y);
    scaled(S2, u2x, u2y);
    // Sorting the sides by angle lets one range test tell on which side of them R lies. Points,
    // angles and vectors must be swapped together.
    if (a1 > a2) {
        std::swap(S1, S2);
        std::swap(a1, a2);
        std::swap(u1x, u2x);
        std::swap(u1y, u2y);
    }
    // Each side moves away from the wedge that holds R: a turn by +90 degrees is (y, -x).
    if (a1 < a3 && a3 < a2) {
        // make_pair copies both values before tie assigns them, so the new x does not spoil the
        // calculation of y.
        std::tie(u1x, u1y) = std::make_pair(u1y, -u1x);
        std::tie(u2x, u2y) = std::make_pair(-u2y, u2x);
    } else {
        std::tie(u1x, u1y) = std::make_pair(-u1y, u1x);
        std::tie(u2x, u2y) = std::make_pair(u2y, -u2x);
    }
    // The line through P + u2 along S2 - P meets the line through P + u1 along S1 - P.
    const long double q2x = P.X + static_cast<long double>(u2x), q2y = P.Y + static_cast<long double>(u2y);
    const long double q1x = P.X + static_cast<long double>(u1x), q1y = P.Y + static_cast<long double>(u1y);
    const long double d2x = S2.X - P.X, d2y = S2.Y - P.Y, d1x = S1.X - P.X, d1y = S1.Y - P.Y;
    // In the example above den is -10000 and num 1600, so s is -0.16: from (-16,0) the point goes
    // back 16 units along S2 to (-16,-16).
    const long double den = d2x * d1y - d2y * d1x;
    const long double num = (q1x - q2x) * d1y - (q1y - q2y) * d1x;
    // A den of 0 means parallel sides, as on a straight outline, where the corner simply moves
    // sideways. A num of 0 with other sides means the lines already meet at that moved point.
    // Returning here also avoids dividing by zero.
    if (den == 0 || num == 0)
        return RoundPoint(q2x, q2y);
    const long double s = num / den;
    return RoundPoint(q2x + s * d2x, q2y + s * d2y);
}

// Lists the outline corners as point indexes: the corner P and its two neighbours A and B along
// the outline. The order of the entries sets the order of the polygon's walk points.
std::vector<TOutlineCorner> WalkPolygonOutline(const TWalkPolygon &Polygon) {
    std::vector<TOutlineCorner> out;
    const int32_t n = static_cast<int32_t>(Polygon.Points.size());
    if (n < 3)
        return out;
    // In a strip the even points form one long side and the odd points the other, so inner
    // neighbours are two apart and the ends are handled separately. Six points give corners 0, 1,
    // 2, 3, 5, 4, with 2 between 4 and 0, and 3 between 5 and 1.
    if (Polygon.Kind == 0) {
        out.push_back({0, 2, 1});
        if (n >= 4)
            out.push_back({1, 0, 3});
        if (n > 4)
            for (int32_t k = 2; k <= 2 * ((n - 1) / 2) - 2; k += 2)
                out.push_back({k, k + 2, k - 2});
        if (n > 5)
            for (int32_t k = 3; k <= 2 * (n / 2) - 3; k += 2)
                out.push_back({k, k + 2, k - 2});
        out.push_back({n - 1, n - 2, n - 3});
        if (n >= 4)
            out.push_back({n - 2, n - 4, n - 1});
        if (n == 3)
            out.push_back({1, 2, 0});
    } else if (Polygon.Kind == 1) {
        const TMapPoint16 last = Polygon.Points[n - 1], first = Polygon.Points[1];
        // A fan whose last point repeats point 1 is closed: its centre, point 0, lies inside and
        // is not an outline corner, and the repeated point is left out too. With six points the
        // outline is 1, 2, 3, 4.
        if (last.X == first.X && last.Y == first.Y) {
            for (int32_t k = 2; k <= n - 2; ++k)
                out.push_back({k, k + 1, k - 1});
            if (n > 3)
                out.push_back({1, 2, n - 2});
        } else {
            // In an open fan the centre is itself on the outline, so all points form one ring and
            // the indexes wrap around.
            for (int32_t k = 0; k < n; ++k)
                out.push_back({k, (k + n - 1) % n, (k + 1) % n});
        }
    }
    return out;
}

// Goes over the polygons twice, first counting and then storing. The cells' old pointers are
// cleared before new triangles are written to the vector they point into.
void TriangulateWalkPolygons() {
    SetErrSite(5110);
    ForgetVisibleWalkPoints();
    NWTriangles.clear();
    ForAllCells([](TMapCell &cell) { cell.BlockTriangles.clear(); });
    const uint32_t polygons = WalkPolygonsInMap();
    size_t total = 0;
    for (uint32_t i = 0; i < polygons; ++i) {
        const TWalkPolygon &poly = WalkPolygons[i];
        if (poly.Active && FloorInMap(poly.Floor))
            ForPolygonTriangles(poly, [&](TMapPoint16, TMapPoint16, TMapPoint16) { ++total; });
    }
    // The cells keep pointers into the array: it is sized once.
    NWTriangles.reserve(std::min<size_t>(total, NWTriangleCapacity));
    for (uint32_t i = 0; i < polygons; ++i) {
        const TWalkPolygon &poly = WalkPolygons[i];
        if (!poly.Active || !FloorInMap(poly.Floor))
            continue;
        ForPolygonTriangles(poly, [&](TMapPoint16 a, TMapPoint16 b, TMapPoint16 c) {
            if (NWTriangles.size() >= NWTriangleCapacity) {
                ReportFull(5, "non-walk triangle list");
                return;
            }
            TNWTriangle t;
            t.P[0] = a;
            t.P[1] = b;
            t.P[2] = c;
            t.Floor = static_cast<uint16_t>(poly.Floor);
            t.Extra = static_cast<uint16_t>(poly.Tag);
            NWTriangles.push_back(t);
        });
    }
    RegisterNWTriangles();
}

// Needs the block quads as map preparation left them, so it must run before GrowBlockQuads
// replaces them on this floor. Corners come from the cells and triangles from the frames; the
// corner look-up ties the two together.
void CollectBlockCorners() {
    SetErrSite(5111);
    ForgetVisibleWalkPoints();
    CornerPointCount = 0;
    GrownPointCount = 0;
    CornerIndex.clear();
    GrownIndex.clear();
    ForFloorCells([](TMapCell &cell, int32_t, int32_t) {
        for (const TWalkBlockQuad &q : cell.BlockQuads)
            for (const TMapPoint32 &p : q.P)
                AddCorner(p);
    });
    CornerTriangleCount = 0;
    TriangleSet.clear();
    ForFrameQuads(false, [](const TMapPoint32 c[4]) { AddQuadTriangles(c); });
    IndexCornerTriangles();
}

void PlaceWalkPoints() {
    SetErrSite(5112);
    ForgetVisibleWalkPoints();
    for (int32_t p = 0; p < CornerPointCount; ++p) {
        const TCornerShape shape = ShapeAtCorner(p);
        const TMapPoint32 P = CornerPoints[p];
        if (shape.SideCount == 2) {
            // A corner at (0,0) of a square block reaching to (100,100) gets the grown point
            // (-16,-16) and the walk point (-18,-18). The two extra units put the walk point
            // outside the grown block.
            AddGrownPoint(P, OffsetCornerPoint(P, shape.Side[0], shape.Side[1], shape.Reference, 16));
            // Straight and inward corners still need a grown point for GrowBlockQuads, but a
            // shortest path does not turn around them, so they get no walk point.
            if (shape.AngleSum < 179.8L)
                AddWalkPoint(OffsetCornerPoint(P, shape.Side[0], shape.Side[1], shape.Reference, 18));
        } else if (WorldNumber != 3) {
            ReportError("walk point has <>2 side points");
        }
    }
}

void PlacePolygonWalkPoints() {
    SetErrSite(5113);
    ForgetVisibleWalkPoints();
    const uint32_t polygons = WalkPolygonsInMap();
    for (uint32_t i = 0; i < polygons; ++i) {
        const TWalkPolygon &poly = WalkPolygons[i];
        if (poly.Floor != CurrentFloor || !poly.Active)
            continue;
        for (const TOutlineCorner &c : WalkPolygonOutline(poly))
            PlacePolygonCornerPoint(poly, Point32(poly.Points[c.P]), Point32(poly.Points[c.A]),
                                    Point32(poly.Points[c.B]));
    }
}

// Adds the walkable quads' outlines to the corner and triangle lists already filled for the
// blocks. Only corners from firstNew on are examined, so a corner that is also a block corner
// keeps what PlaceWalkPoints gave it.
void BuildRockWalkSpace() {
    SetErrSite(5114);
    ForgetVisibleWalkPoints();
    const int32_t firstNew = CornerPointCount;
    ForFloorCells([](TMapCell &cell, int32_t, int32_t) {
        for (const TQuad32 &q : cell.WalkQuads)
            for (const TMapPoint32 &p : q.P)
                AddCorner(p);
    });
    ForFrameQuads(true, [](const TMapPoint32 c[4]) { AddQuadTriangles(c); });
    IndexCornerTriangles();
    RockCornerCount = 0;
    for (int32_t p = firstNew; p < CornerPointCount; ++p) {
        const TCornerShape shape = ShapeAtCorner(p);
        if (shape.SideCount != 2)
            continue;
        const TMapPoint32 P = CornerPoints[p];
        // The corner is entered as its own grown point, so GrowBlockQuads can look it up but
        // leaves it where it is.
        AddGrownPoint(P, P);
        // Here the shape is the ground walked on, so paths turn at its inward bends, the reverse
        // of the test for blocks. The negative distance puts the point 3 units from the outline on
        // the reference's side, within the ground.
        if (shape.AngleSum > 180.2L)
            AddWalkPoint(OffsetCornerPoint(P, shape.Side[0], shape.Side[1], shape.Reference, -3));
        bool known = false;
        for (int32_t r = 0; r < RockCornerCount && !known; ++r)
            known = RockCorners[r].Corner.X == P.X && RockCorners[r].Corner.Y == P.Y;
        if (known)
            continue;
        if (RockCornerCount >= RockCornerCapacity) {
            ReportFull(6, "rock corner list");
            continue;
        }
        RockCorners[RockCornerCount++] = {P, shape.Side[0], shape.Side[1]};
    }
    // Walk lines: outline corners that are each other's side points. The lines of every floor are
    // kept (each floor appends its own) and entered in that floor's cells.
    const int32_t firstLine = WalkLineListCount;
    // The set is a quick filter only: different lines can share a key, so a hit is confirmed by
    // comparing coordinates. The key depends on the direction, which is why both orders are looked
    // up.
    std::unordered_set<uint64_t> lines;
    auto lineKey = [](TMapPoint32 a, TMapPoint32 b) { return PointKey(a) * 1000003u ^ PointKey(b); };
    for (int32_t i = 0; i < RockCornerCount; ++i)
        for (int32_t j = i + 1; j < RockCornerCount; ++j) {
            const TMapPoint32 a = RockCorners[i].Corner, b = RockCorners[j].Corner;
            const TMapPoint32 s1 = RockCorners[j].Side1, s2 = RockCorners[j].Side2;
            if (!((a.X == s1.X && a.Y == s1.Y) || (a.X == s2.X && a.Y == s2.Y)))
                continue;
            bool present = false;
            if (lines.count(lineKey(a, b)) != 0 || lines.count(lineKey(b, a)) != 0)
                for (int32_t k = firstLine; k < WalkLineListCount && !present; ++k) {
                    const TWalkLine &l = WalkLineList[k];
                    present = (l.X1 == a.X && l.Y1 == a.Y && l.X2 == b.X && l.Y2 == b.Y) ||
                              (l.X1 == b.X && l.Y1 == b.Y && l.X2 == a.X && l.Y2 == a.Y);
                }
            if (present)
                continue;
            if (WalkLineListCount >= WalkLineListCapacity) {
                ReportFull(6, "walk line list");
                continue;
            }
            lines.insert(lineKey(a, b));
            WalkLineList[WalkLineListCount++] = {a.X, a.Y, b.X, b.Y};
        }
    // Runs after the floor's lines are complete and starts at firstLine, so lines of earlier
    // floors are not entered in this floor's cells.
    for (int32_t k = firstLine; k < WalkLineListCount; ++k) {
        const TWalkLine *l = &WalkLineList[k];
        ForWalkCells(static_cast<int16_t>(l->X1), static_cast<int16_t>(l->Y1), static_cast<int16_t>(l->X2),
                     static_cast<int16_t>(l->Y2), [&](int32_t cx, int32_t cy) {
                         if (TMapCell *cell = MapCellAt(CurrentFloor, cx, cy))
                             cell->WalkEdges.push_back(l);
                     });
    }
}

// Moves the original quads to BaseBlockQuads and fills the cells again from the frames, each
// corner replaced by its grown point. It must follow the steps that add grown points, including
// BuildRockWalkSpace.
void GrowBlockQuads() {
    SetErrSite(5115);
    ForgetVisibleWalkPoints();
    if (!FloorInMap(CurrentFloor))
        return;
    std::vector<std::vector<TWalkBlockQuad>> &base = BaseBlockQuads[CurrentFloor];
    base.assign(static_cast<size_t>(MapWidth) * MapHeight, {});
    ForFloorCells([&](TMapCell &cell, int32_t cx, int32_t cy) {
        // The slot is column times map height plus row, the same formula BaseBlockQuadsAt uses.
        // With a height of 200, cell (3, 5) has slot 605.
        base[static_cast<size_t>(cx) * MapHeight + static_cast<size_t>(cy)] = std::move(cell.BlockQuads);
        cell.BlockQuads = {};
    });
    ForFrameQuads(false, [](const TMapPoint32 c[4]) {
        TWalkBlockQuad placed, grown;
        for (int k = 0; k < 4; ++k) {
            const auto it = GrownIndex.find(PointKey(c[k]));
            // One corner without a grown point drops the whole quad, because a partly grown quad
            // would have a wrong shape.
            if (it == GrownIndex.end())
                return;
            placed.P[k] = c[k];
            grown.P[k] = GrownPoints[it->second];
        }
        int32_t cx0 = 0, cy0 = 0, cx1 = -1, cy1 = -1;
        // The range is taken from the grown quad, which can reach into cells the original did not
        // touch. The start values describe an empty range.
        QuadCellRange(grown, cx0, cy0, cx1, cy1);
        for (int32_t cx = cx0; cx <= cx1; ++cx)
            for (int32_t cy = cy0; cy <= cy1; ++cy) {
                TMapCell *cell = MapCellAt(CurrentFloor, cx, cy);
                if (cell == nullptr)
                    continue;
                auto same = std::find_if(cell->BlockQuads.begin(), cell->BlockQuads.end(),
                                         [&](const TWalkBlockQuad &q) {
                                             for (int k = 0; k < 4; ++k)
                                                 if (q.P[k].X != placed.P[k].X || q.P[k].Y != placed.P[k].Y)
                                                     return false;
                                             return true;
                                         });
                if (same != cell->BlockQuads.end())
                    *same = grown;
                else
                    cell->BlockQuads.push_back(grown);
            }
    });
}

// Closes the gaps in place and keeps the order of the remaining points. It changes indexes, so it
// has to run before LinkWalkPoints stores any.
void DropWalkPointsOutside() {
    SetErrSite(5116);
    ForgetVisibleWalkPoints();
    uint32_t kept = 0;
    const uint32_t n = WalkPointsInMap();
    for (uint32_t i = 0; i < n; ++i) {
        if (!InWalkSpace(WalkPoints[i].X, WalkPoints[i].Y, WalkPoints[i].Floor))
            continue;
        // kept never passes i, so no unread point is overwritten; the test avoids moving a record
        // onto itself.
        if (kept != i)
            WalkPoints[kept] = std::move(WalkPoints[i]);
        ++kept;
    }
    for (uint32_t i = kept; i < n; ++i)
        WalkPoints[i] = TWalkPoint{};
    WalkPointCount = kept;
}

// Reduces a zone's crossing to a horizontal edge by giving both ends the same Y. With Crossing 10,
// 20, 50, 80 the edge runs from (10,20) to (50,20) if Up is set, else from (10,80) to (50,80).
void SetFloorZoneEdges() {
    SetErrSite(5117);
    const int32_t zones = FloorZonesInMap();
    for (int32_t z = 0; z < zones; ++z) {
        TFloorZone &zone = FloorZones[z];
        const int32_t edgeY = zone.Up ? zone.Crossing[1] : zone.Crossing[3];
        zone.CrossEdge[0] = static_cast<int16_t>(zone.Crossing[0]);
        zone.CrossEdge[1] = static_cast<int16_t>(edgeY);
        zone.CrossEdge[2] = static_cast<int16_t>(zone.Crossing[2]);
        zone.CrossEdge[3] = static_cast<int16_t>(edgeY);
    }
}

// Tests each pair of points once in a first parallel job and turns the results into link lists in
// a second. The split lets each task write only to its own row or its own point, so no locks are
// needed.
void LinkWalkPoints() {
    SetErrSite(5118);
    ForgetVisibleWalkPoints();
    const uint32_t n = WalkPointsInMap();
    for (uint32_t i = 0; i < n; ++i) {
        TWalkPoint &p = WalkPoints[i];
        // Old links are cleared before the early return, so a lone point ends up without links.
        p.Links = {};
        p.LinkMarks = {};
        p.LinkCosts = {};
        p.OpenLinkCount = 0;
    }
    if (n < 2)
        return;
    // Row i holds, for every j > i, bit 0 for the walk i -> j and bit 1 for j -> i. A walk on one floor
    // is tested with its left end first whichever way it goes, and a walk between floors from its lower
    // end, so one test answers both directions except for vertical walks and rock maps between floors.
    std::vector<std::unique_ptr<uint8_t[]>> rows(n);
    const bool rock = WorldNumber == 3;
    ParallelWalkJob(
        n,
        [&](uint32_t i, uint32_t) {
            const TWalkPoint &p = WalkPoints[i];
            // Holds the results for i up to n - 1 at offset j - i; slot 0 would be the point
            // itself and stays unused.
            rows[i] = std::make_unique<uint8_t[]>(n - i);
            uint8_t *row = rows[i].get();
            TWalkProbe probe(p.Floor, static_cast<int16_t>(p.X), static_cast<int16_t>(p.Y));
            for (uint32_t j = i + 1; j < n; ++j) {
                const TWalkPoint &q = WalkPoints[j];
                const bool symmetric =
                    p.Floor == q.Floor ? static_cast<int16_t>(p.X) != static_cast<int16_t>(q.X) : !rock;
                const bool there =
                    !probe.Blocked(q.Floor, static_cast<int16_t>(q.X), static_cast<int16_t>(q.Y));
                const bool back =
                    symmetric ? there
                              : !WalkLineBlockedQuiet(q.Floor, static_cast<int16_t>(q.X),
                                                      static_cast<int16_t>(q.Y), p.Floor,
                                                      static_cast<int16_t>(p.X), static_cast<int16_t>(p.Y));
                row[j - i] = static_cast<uint8_t>((there ? 1 : 0) | (back ? 2 : 0));
            }
        },
        static_cast<uint64_t>(n) * (n - 1) / 2);
    // Reads rows written for other points, so the first job must be complete before this one
    // starts.
    ParallelWalkJob(
        n,
        [&](uint32_t i, uint32_t) {
            TWalkPoint &p = WalkPoints[i];
            uint32_t count = 0;
            // For j below i the pair was stored in row j, where bit 1 is the walk from i to j. For
            // i = 5 and j = 2 that is rows[2][3] >> 1; for i = 2 and j = 5 it is bit 0 of the same
            // byte.
            for (uint32_t j = 0; j < n; ++j)
                if (j != i && ((j < i ? rows[j][i - j] >> 1 : rows[i][j - i]) & 1))
                    ++count;
            p.Links.reserve(count);
            p.LinkCosts.reserve(count);
            p.LinkMarks.assign(count, 0);
            for (uint32_t j = 0; j < n; ++j) {
                if (j == i || !((j < i ? rows[j][i - j] >> 1 : rows[i][j - i]) & 1))
                    continue;
                // Links and LinkCosts are filled together, so entry k of both belongs to the same
                // link, and the links rise by index.
                p.Links.push_back(static_cast<uint16_t>(j));
                p.LinkCosts.push_back(static_cast<uint16_t>(RoundedDistance(p, WalkPoints[j])));
            }
            p.OpenLinkCount = static_cast<int16_t>(count);
        },
        static_cast<uint64_t>(n) * n / 16);
}

// Call it with CurrentFloor set to each floor in turn, 0 first; starting elsewhere would append to
// points left from before. Growing the quads comes last because the earlier steps need the
// originals and supply the grown points.
void BuildWalkGraph() {
    SetErrSite(5119);
    ForgetVisibleWalkPoints();
    if (CurrentFloor == 0) {
        StartWalkGraph();
        TriangulateWalkPolygons();
    }
    CollectBlockCorners();
    PlaceWalkPoints();
    PlacePolygonWalkPoints();
    if (WorldNumber == 3)
        BuildRockWalkSpace();
    GrowBlockQuads();
}

// Belongs after the last floor's BuildWalkGraph. Dropping points settles the indexes, which the
// comparison with the file and the links both depend on.
void PrepareWalkGraph() {
    SetErrSite(5120);
    ForgetVisibleWalkPoints();
    DropWalkPointsOutside();
    CheckFileCellLists();
    SetFloorZoneEdges();
    LinkWalkPoints();
}

void FreeWalkData() {
    SetErrSite(5121);
    ForgetVisibleWalkPoints();
    for (TWalkPolygon &polygon : WalkPolygons)
        polygon.Points = {};
    WalkPolygonCount = 0;
    ClearWalkPointTable();
    WalkPointCount = 0;
    // The cells let go of their pointers before the triangles and lines behind them are discarded.
    ClearCellWalkPointers();
    NWTriangles = {};
    WalkLineListCount = 0;
    for (auto &floor : BaseBlockQuads)
        floor = {};
    FilePointPositions = {};
    FilePointFloors = {};
}

// Returns null for a cell outside the map and for a floor GrowBlockQuads has not handled, which
// shows in the size of its table. The pointer holds only until that floor's table is rebuilt or
// emptied.
const std::vector<TWalkBlockQuad> *BaseBlockQuadsAt(int32_t Floor, int32_t Cx, int32_t Cy) {
    if (Floor < 0 || Floor >= MaxMapLayers || Cx < 0 || Cy < 0 || static_cast<uint32_t>(Cx) >= MapWidth ||
        static_cast<uint32_t>(Cy) >= MapHeight)
        return nullptr;
    const auto &base = BaseBlockQuads[Floor];
    if (base.size() != static_cast<size_t>(MapWidth) * MapHeight)
        return nullptr;
    return &base[static_cast<size_t>(Cx) * MapHeight + static_cast<size_t>(Cy)];
}
