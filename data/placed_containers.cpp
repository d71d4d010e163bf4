#include "data/placed_containers.h"

#include <algorithm>

#include "core/err_sites.h"
#include "core/walk_tests.h"
#include "data/map_data.h"
#include "world/floors.h"

namespace {

// Where a container of a kind is used: at the centre of its frame's first block quad, at a fixed
// offset, or (kind 210) in the middle of its frame's width.
enum class TUseAt : uint8_t { ShapeCentre, Offset, FrameMiddle };

struct TContainerShape {
    uint16_t Kind;
    uint8_t Count;
    int16_t Points[ContainerApproachCapacity][2]; // approach points, relative to the container
    TUseAt UseAt;
    int16_t Use[2];
};

// The kinds drawn at natural size. The points of the box-shaped kinds (up to 216) lie
// ApproachDistance outside the box.
constexpr TUseAt Centre = TUseAt::ShapeCentre;
constexpr TUseAt Fixed = TUseAt::Offset;
constexpr TContainerShape PlainShapes[] = {
    {200,
     8,
     {{-22, 15}, {16, -22}, {54, 15}, {16, 52}, {-22, -22}, {54, -22}, {-22, 52}, {54, 52}},
     Centre,
     {0, 0}},
    {202, 4, {{-22, 11}, {22, -22}, {66, 11}, {22, 44}}, Centre, {0, 0}},
    {203, 4, {{-22, 19}, {17, -22}, {56, 19}, {17, 60}}, Centre, {0, 0}},
    {204, 4, {{-22, 19}, {17, -22}, {56, 19}, {17, 60}}, Centre, {0, 0}},
    {210, 1, {{0, 46}}, TUseAt::FrameMiddle, {0, 0}},
    {215, 6, {{21, 48}, {21, -22}, {63, 48}, {63, -22}, {-22, 13}, {106, 13}}, Centre, {0, 0}},
    {216, 6, {{50, 16}, {-22, 16}, {50, 46}, {-22, 46}, {14, 84}, {14, -22}}, Centre, {0, 0}},
    {347, 4, {{-20, -14}, {22, 17}, {22, -18}, {-26, 27}}, Fixed, {0, 0}},
    {348, 4, {{-20, -14}, {22, 17}, {35, -40}, {-3, 3}}, Fixed, {0, 0}},
    {349, 4, {{-20, -14}, {22, 17}, {35, -40}, {-37, 33}}, Fixed, {0, 0}},
    {350, 4, {{0, -23}, {25, 0}, {0, 23}, {-25, 0}}, Fixed, {0, 0}},
    {351,
     8,
     {{18, -18}, {55, 14}, {18, 46}, {-19, 14}, {55, -18}, {55, 46}, {-19, 46}, {-19, -18}},
     Fixed,
     {18, 14}},
    {352, 3, {{0, 40}, {-15, 40}, {15, 40}}, Fixed, {0, 0}},
    {353, 4, {{61, 0}, {-33, 0}, {14, -44}, {14, 40}}, Fixed, {14, 0}},
    {354, 4, {{10, 37}, {75, 37}, {47, 8}, {47, 64}}, Fixed, {47, 37}},
    {355, 4, {{0, -22}, {0, 27}, {-33, 0}, {38, 0}}, Fixed, {0, 0}},
    {356, 4, {{0, -36}, {0, 27}, {-38, 0}, {38, 0}}, Fixed, {0, 0}},
    {357, 4, {{0, -28}, {0, 28}, {-42, 0}, {38, 0}}, Fixed, {0, 0}},
    {358, 4, {{0, -28}, {0, 28}, {-32, 0}, {38, 0}}, Fixed, {0, 0}},
    {359, 4, {{0, -26}, {0, 25}, {-28, 0}, {30, 0}}, Fixed, {0, 0}},
    {360, 3, {{0, 18}, {-32, 0}, {38, 5}}, Fixed, {0, 0}},
    {361, 3, {{0, 22}, {-32, 4}, {38, 9}}, Fixed, {0, 0}},
    {600, 2, {{0, 21}, {0, -39}}, Fixed, {0, 0}},
    {601, 2, {{-6, 22}, {0, -37}}, Fixed, {0, 0}},
    {602, 2, {{-6, 22}, {0, -37}}, Fixed, {0, 0}},
    {603, 2, {{-29, 0}, {30, 10}}, Fixed, {0, 2}},
    {604, 2, {{-26, 14}, {37, 14}}, Fixed, {0, 6}},
    {605, 2, {{-6, 24}, {-26, 24}}, Fixed, {-6, 0}},
    {606, 1, {{20, 25}}, Fixed, {0, 0}},
    {607, 1, {{0, 35}}, Fixed, {0, 0}},
    {610, 4, {{0, -23}, {50, 0}, {0, 23}, {-25, 0}}, Fixed, {0, 0}},
    {611, 4, {{0, -14}, {28, 0}, {0, 14}, {-14, 0}}, Fixed, {0, 0}},
};

// The rocks' kinds, drawn scaled and mirrored like their geometry.
constexpr TContainerShape ScaledShapes[] = {
    {740, 3, {{-5, -38}, {-15, -38}, {12, -38}}, Fixed, {-4, -17}},
    {741, 3, {{15, 17}, {-27, 17}, {40, -3}}, Fixed, {11, -12}},
    {742, 3, {{37, 0}, {0, 17}, {20, 17}}, Fixed, {12, -10}},
    {743, 5, {{-42, 0}, {-42, 14}, {-15, 22}, {0, 22}, {15, 22}}, Fixed, {-5, -5}},
    {744, 5, {{45, 0}, {45, 16}, {20, 25}, {0, 25}, {-20, 25}}, Fixed, {7, -3}},
    {745, 4, {{-45, -20}, {-45, 0}, {-25, 18}, {0, 25}}, Fixed, {-6, 0}},
    {746, 3, {{35, -33}, {20, -33}, {7, -22}}, Fixed, {7, -16}},
    {747, 3, {{-41, -33}, {-41, -20}, {-20, -33}}, Fixed, {-8, -12}},
    {748, 3, {{15, 18}, {0, 18}, {-15, 18}}, Fixed, {0, -14}},
    {749, 3, {{-30, 18}, {-20, 18}, {-35, 4}}, Fixed, {-3, -19}},
    {750, 3, {{0, 21}, {-20, 21}, {20, 21}}, Fixed, {0, -25}},
    {751,
     8,
     {{0, -23}, {0, 19}, {-27, 0}, {27, 0}, {-27, -23}, {27, -23}, {-27, 19}, {27, 19}},
     Fixed,
     {0, 0}},
    {752, 3, {{-37, -2}, {-37, 15}, {-15, 20}}, Fixed, {0, -13}},
    {753, 4, {{-45, -15}, {-45, 0}, {-20, 29}, {0, 29}}, Fixed, {-4, -4}},
    {754, 4, {{0, -20}, {0, 20}, {-30, 0}, {30, 0}}, Fixed, {0, 0}},
};

// A chest with its lid marker (a frame of one of these kinds at exactly its point) is used from one
// point only.
struct TLidVariant {
    uint16_t Kind;
    int16_t LidKinds[2];
    int16_t Point[2];
};
constexpr TLidVariant LidVariants[] = {
    {202, {205, 206}, {22, 43}}, {203, {207, 207}, {-22, 19}}, {204, {208, 208}, {55, 19}}};

template <size_t N> const TContainerShape *FindShape(const TContainerShape (&table)[N], uint16_t kind) {
    for (const TContainerShape &s : table)
        if (s.Kind == kind)
            return &s;
    return nullptr;
}

bool StandsOnGround(uint16_t kind) {
    return (kind >= 347 && kind <= 361) || (kind >= 600 && kind <= 611);
}

// Set once the table is full, so a map with too many containers is reported once.
bool TableFullReported = false;

void RefuseFrame(TPlacedFrame &f) {
    f.IsMapObject = 0;
    f.SetPropWord(1, 0);
    f.SetPropWord(2, 0);
}

// Natural size: the pointer rectangle is the frame's box on the map; the points come from the table.
void PlainGeometry(TContainer &c, const TPlacedFrame &f, const TContainerShape &shape) {
    const TFrameRec &r = *f.FrameRec;
    // The frame's box and shapes come from a graphics file: sums are taken wide, results cut to 16 bits.
    const int64_t x = f.X, y = f.Y;
    c.PointerRect[0] = static_cast<int16_t>(x - 256 + r.Left);
    c.PointerRect[1] = static_cast<int16_t>(y - 256 + r.Top);
    c.PointerRect[2] = static_cast<int16_t>(x - 256 + r.Right);
    c.PointerRect[3] = static_cast<int16_t>(y - 256 + r.Bottom);
    int64_t useX = shape.Use[0], useY = shape.Use[1];
    if (shape.UseAt == TUseAt::ShapeCentre && r.ShapeCount2 > 0 && r.ShapeQuads2) {
        const TShapeQuad &q = r.ShapeQuads2[0];
        useX = (int64_t{q.P[0].X} + q.P[1].X + q.P[2].X + q.P[3].X) / 4;
        useY = (int64_t{q.P[0].Y} + q.P[1].Y + q.P[2].Y + q.P[3].Y) / 4;
    }
    int64_t shift = 0; // kind 210 is used in the middle of its frame's width
    if (shape.UseAt == TUseAt::FrameMiddle)
        shift = useX = (int64_t{r.Left} + r.Right) / 2 - 256;
    c.UsePoint = {static_cast<int16_t>(x + useX), static_cast<int16_t>(y + useY)};

    const int16_t(*points)[2] = shape.Points;
    int count = shape.Count;
    for (const TLidVariant &v : LidVariants)
        if (v.Kind == shape.Kind &&
            (HasFrameKindAt(f.X, f.Y, v.LidKinds[0]) || HasFrameKindAt(f.X, f.Y, v.LidKinds[1]))) {
            points = &v.Point;
            count = 1;
        }
    for (int i = 0; i < count; ++i)
        c.ApproachPoints[i] = {static_cast<int16_t>(x + shift + points[i][0]),
                               static_cast<int16_t>(y + points[i][1])};
    c.ApproachPointCount = static_cast<int16_t>(count);
}

// v x factor, truncated; a value from a damaged frame far beyond the map is held at a billion.
int32_t Scaled(int32_t v, float factor) {
    return static_cast<int32_t>(std::clamp(static_cast<float>(v) * factor, -1e9f, 1e9f));
}

// The rocks' kinds: x offsets scale by f (negated on a mirrored frame), y offsets by a.
void ScaledGeometry(TContainer &c, const TPlacedFrame &f, const TContainerShape &shape) {
    const TFrameRec &r = *f.FrameRec;
    const int32_t x = f.X, y = f.Y;
    const float a = static_cast<float>(f.Scale) / 256.0f;
    const float m = f.Mirrored ? -a : a;
    const auto side = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, -1000000, 1000000));
    };
    const int32_t l = side(int64_t{r.Left} - 256), t = side(int64_t{r.Top} - 256),
                  b = side(int64_t{r.Bottom} - 256);
    const int32_t rr = side(shape.Kind == 750 ? int64_t{r.Right} - 256 + (int64_t{r.Right} - r.Left)
                                              : int64_t{r.Right} - 256);
    const int32_t rect[4] = {m >= 0 ? x + Scaled(l, m) : x + Scaled(rr, m), y + Scaled(t, m >= 0 ? m : a),
                             m >= 0 ? x + Scaled(rr, m) : x + Scaled(l, m), y + Scaled(b, m >= 0 ? m : a)};
    for (int i = 0; i < 4; ++i)
        c.PointerRect[i] = static_cast<int16_t>(rect[i]);
    // Kind 745's use point moves by a, not by f: it stays left of a mirrored frame.
    const float useFactor = shape.Kind == 745 ? a : m;
    c.UsePoint = {static_cast<int16_t>(x + Scaled(shape.Use[0], useFactor)),
                  static_cast<int16_t>(y + Scaled(shape.Use[1], a))};
    for (int i = 0; i < shape.Count; ++i)
        c.ApproachPoints[i] = {static_cast<int16_t>(x + Scaled(shape.Points[i][0], m)),
                               static_cast<int16_t>(y + Scaled(shape.Points[i][1], a))};
    c.ApproachPointCount = shape.Count;
}

} // namespace

bool IsContainerKind(uint16_t Kind) {
    return Kind == 200 || (Kind >= 202 && Kind <= 204) || Kind == 210 || Kind == 215 || Kind == 216 ||
           (Kind >= 347 && Kind <= 361) || (Kind >= 600 && Kind <= 607) || Kind == 610 || Kind == 611 ||
           (Kind >= 740 && Kind <= 754);
}

bool HasFrameKindAt(int16_t X, int16_t Y, int16_t Kind) {
    SetErrSite(2440);
    if (X < 0 || Y < 0)
        return false;
    const TMapCell *cell = MapCellAt(CurrentFloor, X / CellSize, Y / CellSize);
    if (cell == nullptr)
        return false;
    for (const TPlacedFrame &f : cell->Frames)
        if (f.FrameRec != nullptr && FrameObjectKind(*f.FrameRec) == static_cast<uint16_t>(Kind) &&
            f.X == X && f.Y == Y)
            return true;
    return false;
}

bool DropUnreachableApproachPoints(int16_t Index) {
    SetErrSite(2441);
    if (Index < 0 || Index >= ContainerCapacity)
        return false;
    TContainer &c = Containers[Index];
    int16_t kept = 0;
    for (int16_t i = 0; i < ApproachPointsOf(c); ++i) {
        const TMapPoint16 p = c.ApproachPoints[i];
        if (InWalkSpace(p.X, p.Y, c.Floor))
            c.ApproachPoints[kept++] = p;
    }
    for (int16_t i = kept; i < ContainerApproachCapacity; ++i)
        c.ApproachPoints[i] = TMapPoint16{};
    c.ApproachPointCount = kept;
    return kept > 0;
}

void CreateContainers() {
    SetErrSite(2442);
    if (CurrentFloor == 0)
        TableFullReported = false;
    for (int32_t y = 0; y <= MapMaxY; ++y)
        for (int32_t x = 0; x <= MapMaxX; ++x) {
            TMapCell *cell = MapCellAt(CurrentFloor, x, y);
            if (cell == nullptr)
                continue;
            for (TPlacedFrame &f : cell->Frames) {
                f.IsMapObject = 0;
                const uint16_t kind = f.ObjectKind();
                if (!IsContainerKind(kind) || f.FrameRec == nullptr)
                    continue;
                if (kind == 750 && f.Mirrored)
                    continue; // a mirrored kind 750 is no container; the frame keeps its kind
                if (ContainerCount >= ContainerCapacity) {
                    if (!TableFullReported)
                        ReportError("Too many containers on the map");
                    TableFullReported = true;
                    RefuseFrame(f);
                    continue;
                }
                TContainer &c = Containers[ContainerCount];
                c = TContainer{};
                c.Floor = static_cast<int16_t>(CurrentFloor);
                c.X = f.X;
                c.Y = f.Y;
                c.Kind = static_cast<int16_t>(kind);
                c.Height =
                    StandsOnGround(kind) ? static_cast<int16_t>(GetFloorHeight(CurrentFloor, f.X, f.Y)) : 0;
                if (const TContainerShape *scaled = FindShape(ScaledShapes, kind))
                    ScaledGeometry(c, f, *scaled);
                else
                    PlainGeometry(c, f, *FindShape(PlainShapes, kind));
                if (DropUnreachableApproachPoints(ContainerCount)) {
                    f.IsMapObject = 1;
                    f.SetPropWord(2, static_cast<uint16_t>(ContainerCount));
                    ++ContainerCount;
                } else {
                    // Nobody could reach it: no container, and the frame stops being an object.
                    c = TContainer{};
                    RefuseFrame(f);
                }
            }
        }
}
