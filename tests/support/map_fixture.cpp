/*
 * Builds a map in the game's global tables by hand, piece by piece, for tests of walking, doors,
 * floors and shapes. The constructor allocates the cells, and the Add methods then put geometry
 * into the cells its bounding box covers, through ForCells. Zones, doors, start points and players
 * go into global arrays at the next free index instead. Some cells and doors point at objects the
 * fixture owns, so the fixture must outlive their use.
 */
#include "tests/support/map_fixture.h"

#include <algorithm>
#include <stdexcept>

#include "core/players.h"
#include "creatures/walk_paths.h"

// Corners run from the top left to the top right, bottom right and bottom left.
TQuad32 QuadOf(const MapRect &r) {
    TQuad32 q;
    q.P[0] = {r.Left, r.Top};
    q.P[1] = {r.Right, r.Top};
    q.P[2] = {r.Right, r.Bottom};
    q.P[3] = {r.Left, r.Bottom};
    return q;
}

MapFixture::MapFixture(uint32_t floors, uint32_t width, uint32_t height, uint32_t world) {
    FreeMap();
    WorldNumber = world;
    MapLayerCount = floors;
    MapWidth = width;
    MapHeight = height;
    // The largest valid cell indices, not sizes: a width of 8 gives 7.
    MapMaxX = static_cast<int32_t>(width) - 1;
    MapMaxY = static_cast<int32_t>(height) - 1;
    // The allocation takes no arguments, so the world number and sizes above are set before it.
    if (!AllocMapCells())
        throw std::runtime_error("map size refused");
}

// The map is freed in the destructor's body, before the members holding triangles, frames and door
// parts are destroyed.
MapFixture::~MapFixture() {
    FreeMap();
}

// Throws for a missing cell, so a wrong coordinate in a test shows at once, whereas ForCells
// passes over missing cells silently.
TMapCell &MapFixture::Cell(int32_t floor, int32_t cx, int32_t cy) {
    TMapCell *c = MapCellAt(floor, cx, cy);
    if (c == nullptr)
        throw std::out_of_range("no such cell");
    return *c;
}

template <typename F>
void MapFixture::ForCells(int32_t floor, int32_t l, int32_t t, int32_t r, int32_t b, F f) {
    // Edges may come in either order, and the low end is clamped to 0. Both end cells are
    // included: a span from half a cell to two and a half cells visits 0, 1 and 2.
    const int32_t x0 = std::max(std::min(l, r), 0) / CellSize, x1 = std::max(l, r) / CellSize;
    const int32_t y0 = std::max(std::min(t, b), 0) / CellSize, y1 = std::max(t, b) / CellSize;
    for (int32_t cx = x0; cx <= x1; ++cx)
        for (int32_t cy = y0; cy <= y1; ++cy)
            if (TMapCell *c = MapCellAt(floor, cx, cy))
                f(*c);
}

MapRect BoundsOf(const TQuad32 &q) {
    // Starting from the first corner keeps the result right for negative coordinates too. For a
    // slanted quad the box can cover cells that the quad itself doesn't touch.
    MapRect r{q.P[0].X, q.P[0].Y, q.P[0].X, q.P[0].Y};
    for (const auto &p : q.P) {
        r.Left = std::min(r.Left, p.X);
        r.Top = std::min(r.Top, p.Y);
        r.Right = std::max(r.Right, p.X);
        r.Bottom = std::max(r.Bottom, p.Y);
    }
    return r;
}

void MapFixture::AddWalkQuad(int32_t floor, const TQuad32 &q) {
    const MapRect b = BoundsOf(q);
    // Each cell gets its own copy of the quad, so changing the caller's quad afterwards has no
    // effect on the map.
    ForCells(floor, b.Left, b.Top, b.Right, b.Bottom, [&](TMapCell &c) { c.WalkQuads.push_back(q); });
}

void MapFixture::AddBlockQuad(int32_t floor, const TQuad32 &q) {
    const MapRect b = BoundsOf(q);
    ForCells(floor, b.Left, b.Top, b.Right, b.Bottom, [&](TMapCell &c) { c.BlockQuads.push_back(q); });
    ForgetVisibleWalkPoints(); // the walk space changed
}

void MapFixture::AddWallQuad(int32_t floor, const TQuad32 &q) {
    const MapRect b = BoundsOf(q);
    ForCells(floor, b.Left, b.Top, b.Right, b.Bottom, [&](TMapCell &c) { c.WallQuads.push_back(q); });
}

void MapFixture::AddBlockTriangle(int32_t gridFloor, uint16_t tagFloor, TMapPoint16 a, TMapPoint16 b,
                                  TMapPoint16 c) {
    // The cells share this one triangle by pointer, so triangles_ must not move its elements when
    // it grows. gridFloor picks the cells, while tagFloor is only the value stored in the
    // triangle; the two may differ.
    TBlockTriangle &t = triangles_.emplace_back();
    t.P[0] = a;
    t.P[1] = b;
    t.P[2] = c;
    t.Floor = tagFloor;
    const int32_t l = std::min({a.X, b.X, c.X}), r = std::max({a.X, b.X, c.X});
    const int32_t top = std::min({a.Y, b.Y, c.Y}), bot = std::max({a.Y, b.Y, c.Y});
    ForCells(gridFloor, l, top, r, bot, [&](TMapCell &cell) { cell.BlockTriangles.push_back(&t); });
    ForgetVisibleWalkPoints(); // the walk space changed
}

void MapFixture::AddHeightRect(int32_t floor, const MapRect &r, int16_t height) {
    THeightQuad hq;
    const TQuad32 q = QuadOf(r);
    // Height quads hold 16-bit corners, so the rectangle has to lie within -32768 to 32767.
    for (int i = 0; i < 4; ++i)
        hq.P[i] = {static_cast<int16_t>(q.P[i].X), static_cast<int16_t>(q.P[i].Y)};
    hq.Height = height;
    ForCells(floor, r.Left, r.Top, r.Right, r.Bottom, [&](TMapCell &c) { c.HeightQuads.push_back(hq); });
}

void MapFixture::AddAreaCode(int32_t floor, const MapRect &r, uint8_t code) {
    TAreaCode a;
    a.Quad = QuadOf(r);
    a.Code = code;
    ForCells(floor, r.Left, r.Top, r.Right, r.Bottom, [&](TMapCell &c) { c.AreaCodes.push_back(a); });
}

int32_t MapFixture::AddZone(bool up, int32_t floor, const MapRect &area, const MapRect &crossing) {
    TFloorZone &z = FloorZones[ZoneCount];
    // Wipes what an earlier user of this slot may have left before the fields are filled in.
    z = TFloorZone{};
    z.Up = up ? 1 : 0;
    z.Floor = floor;
    const int32_t a[4] = {area.Left, area.Top, area.Right, area.Bottom};
    const int32_t c[4] = {crossing.Left, crossing.Top, crossing.Right, crossing.Bottom};
    std::copy(a, a + 4, z.Area);
    std::copy(c, c + 4, z.Crossing);
    // Returns the new zone's index: the first one gets 0 and the count becomes 1.
    return ZoneCount++;
}

int32_t MapFixture::AddDoor(int32_t floor, const MapRect &closed, float closedFraction) {
    TDoor &d = Doors[DoorCount];
    d = TDoor{};
    d.Floor = floor;
    // The door stands at the middle of its closed rectangle: edges 100 and 140 give 120.
    d.X = (closed.Left + closed.Right) / 2;
    d.Y = (closed.Top + closed.Bottom) / 2;
    d.WalkBlock = QuadOf(closed);
    d.Closed = closedFraction;
    return DoorCount++;
}

TFrameRec &MapFixture::NewFrame(uint16_t kind) {
    // The list holds owning pointers, so the returned frame keeps its address as more frames are
    // added.
    auto &f = frames_.emplace_back(std::make_unique<TFrameRec>());
    SetFramePropertyWord(*f, 1, kind);
    return *f;
}

TPlacedFrame &MapFixture::AddDoorPart(int32_t door, uint16_t kind, int16_t x, int16_t y, const MapRect &quad,
                                      int16_t height) {
    TFrameRec &f = NewFrame(kind);
    f.HeightQuads = std::make_unique<THeightQuad[]>(1);
    const TQuad32 q = QuadOf(quad);
    for (int i = 0; i < 4; ++i)
        f.HeightQuads[0].P[i] = {static_cast<int16_t>(q.P[i].X), static_cast<int16_t>(q.P[i].Y)};
    f.HeightQuads[0].Height = height;
    f.HeightQuadCount = 1;
    // The door keeps a pointer to this part, so doorParts_ must keep its elements in place. The
    // kind is written to both the frame and the placed part.
    TPlacedFrame &pf = doorParts_.emplace_back();
    pf.FrameRec = &f;
    pf.X = x;
    pf.Y = y;
    pf.SetPropWord(1, kind);
    TDoor &d = Doors[door];
    // The door must come from an earlier AddDoor call, which starts its part count afresh.
    d.Parts[d.PartCount++] = &pf;
    return pf;
}

TPlacedFrame &MapFixture::PlaceShapeFrame(int32_t floor, uint16_t kind, int16_t x, int16_t y,
                                          const MapRect &shape) {
    TFrameRec &f = NewFrame(kind);
    f.ShapeQuads1 = std::make_unique<TShapeQuad[]>(1);
    const TQuad32 q = QuadOf(shape);
    // The shape's corners are stored as given; the frame's x and y are not added to them here.
    for (int i = 0; i < 4; ++i)
        f.ShapeQuads1[0].P[i] = {q.P[i].X, q.P[i].Y};
    f.ShapeCount1 = 1;
    // Only the cell under (x, y) receives the frame, even if the shape reaches into others.
    TMapCell &c = Cell(floor, x / CellSize, y / CellSize);
    TPlacedFrame &pf = c.Frames.emplace_back();
    pf.FrameRec = &f;
    pf.X = x;
    pf.Y = y;
    pf.SetPropWord(1, kind);
    // Holds the index of the last frame, not a count: after the second frame in a cell it is 1.
    c.GroundLast = static_cast<int16_t>(c.Frames.size() - 1);
    return pf;
}

void MapFixture::AddStartPoint(int32_t x, int32_t y, int32_t floor, int32_t facing) {
    TStartPoint &s = StartPoints[StartPointCount++];
    s = TStartPoint{x, y, floor, 0, facing};
}

TPlayerRec &MapFixture::AddTestPlayer(int32_t x, int32_t y, uint8_t floor) {
    TPlayerRec &p = PlayerRecords[PlayerCount];
    p = TPlayerRec{};
    // The index equals the slot in PlayerRecords, and the count grows in the same step. The
    // fixture's destructor doesn't take players out itself.
    p.Index = PlayerCount++;
    p.X = x;
    p.Y = y;
    // The exact position starts equal to the whole-number one, so the two agree before the first
    // move.
    p.ExactX = x;
    p.ExactY = y;
    p.Floor = floor;
    p.ViewFade = 255;
    return p;
}
