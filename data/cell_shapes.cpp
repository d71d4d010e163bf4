#include "data/cell_shapes.h"

#include <algorithm>
#include <cstdint>

#include "core/err_sites.h"
#include "data/map_data.h"
#include "world/floors.h"

namespace {

// A shape's corners relative to the frame's anchor, as wide integers while they are placed.
struct TCorners {
    int64_t X[4];
    int64_t Y[4];
};

// Door frames: their heights move with the door, so their height quads are left to it.
bool IsDoorKind(uint16_t kind) {
    return (kind >= 22 && kind <= 25) || kind == 331 || kind == 332 || kind == 334 || kind == 335 ||
           kind == 722 || kind == 725;
}

// Quads of the first list that are special ground areas rather than walkable ground, with their code.
int AreaCodeOf(uint16_t kind) {
    switch (kind) {
    case 70:
    case 611:
        return 0;
    case 570:
        return 1;
    case 71:
        return 2;
    default:
        return -1;
    }
}

TCorners Scaled(TCorners c, int16_t scale) {
    if (scale != 256)
        for (int i = 0; i < 4; ++i) {
            c.X[i] = c.X[i] * scale / 256;
            c.Y[i] = c.Y[i] * scale / 256;
        }
    return c;
}

// Calls store(cell) for every cell of the current floor that the box of `range` (moved to the frame's
// point) touches: columns ascending, within a column rows ascending. The first column and row are
// kept inside the map, the last ones only below its far edge: a box wholly left of or above the map
// touches nothing, one wholly right of or below it touches the last column or row.
template <typename Store> void ForCellsOf(const TCorners &range, const TPlacedFrame &f, Store store) {
    const int64_t minX = *std::min_element(range.X, range.X + 4) + f.X;
    const int64_t maxX = *std::max_element(range.X, range.X + 4) + f.X;
    const int64_t minY = *std::min_element(range.Y, range.Y + 4) + f.Y;
    const int64_t maxY = *std::max_element(range.Y, range.Y + 4) + f.Y;
    const int64_t cx1 = std::clamp<int64_t>(minX / CellSize, 0, MapMaxX);
    const int64_t cx2 = std::min<int64_t>(maxX / CellSize, MapMaxX);
    const int64_t cy1 = std::clamp<int64_t>(minY / CellSize, 0, MapMaxY);
    const int64_t cy2 = std::min<int64_t>(maxY / CellSize, MapMaxY);
    for (int64_t cx = cx1; cx <= cx2; ++cx)
        for (int64_t cy = cy1; cy <= cy2; ++cy)
            if (TMapCell *cell = MapCellAt(CurrentFloor, static_cast<int32_t>(cx), static_cast<int32_t>(cy)))
                store(*cell);
}

TQuad32 Moved(const TCorners &c, const TPlacedFrame &f) {
    TQuad32 q;
    for (int i = 0; i < 4; ++i)
        q.P[i] = TMapPoint32{static_cast<int32_t>(c.X[i] + f.X), static_cast<int32_t>(c.Y[i] + f.Y)};
    return q;
}

TCorners FromShape(const TShapeQuad &q, bool negate) {
    TCorners c;
    for (int i = 0; i < 4; ++i) {
        c.X[i] = negate ? -static_cast<int64_t>(q.P[i].X) : q.P[i].X;
        c.Y[i] = q.P[i].Y;
    }
    return c;
}

// One frame's shapes into the cells, in the order sight, block, height, then walk and area quads.
void PlaceFrameShapes(const TPlacedFrame &f) {
    const TFrameRec *r = f.FrameRec;
    if (r == nullptr)
        return;
    const uint16_t kind = FrameObjectKind(*r);
    // Only the rock world mirrors shapes with the frame.
    const bool negate = WorldNumber == 3 && f.Mirrored != 0;

    for (uint16_t i = 0; r->ShapeQuads3 && i < r->ShapeCount3; ++i) {
        const TCorners c = Scaled(FromShape(r->ShapeQuads3[i], negate), f.Scale);
        const TQuad32 q = Moved(c, f);
        ForCellsOf(c, f, [&](TMapCell &cell) { cell.SightQuads.push_back(q); });
    }
    for (uint16_t i = 0; r->ShapeQuads2 && i < r->ShapeCount2; ++i) {
        const TCorners c = Scaled(FromShape(r->ShapeQuads2[i], negate), f.Scale);
        const TQuad32 q = Moved(c, f);
        ForCellsOf(c, f, [&](TMapCell &cell) { cell.BlockQuads.push_back(q); });
    }
    if (!IsDoorKind(kind))
        for (uint16_t i = 0; r->HeightQuads && i < r->HeightQuadCount; ++i) {
            const THeightQuad &src = r->HeightQuads[i];
            TCorners c;
            for (int k = 0; k < 4; ++k) {
                c.X[k] = negate ? -static_cast<int64_t>(src.P[k].X) : src.P[k].X;
                c.Y[k] = src.P[k].Y;
            }
            c = Scaled(c, f.Scale);
            THeightQuad q;
            for (int k = 0; k < 4; ++k)
                q.P[k] =
                    THeightCorner{static_cast<int16_t>(c.X[k] + f.X), static_cast<int16_t>(c.Y[k] + f.Y)};
            q.Height = WorldNumber == 1 && src.Height >= 50 ? 80 : src.Height;
            ForCellsOf(c, f, [&](TMapCell &cell) { cell.HeightQuads.push_back(q); });
        }
    const int code = AreaCodeOf(kind);
    for (uint16_t i = 0; r->ShapeQuads1 && i < r->ShapeCount1; ++i) {
        TCorners c = FromShape(r->ShapeQuads1[i], negate);
        if (code < 0) {
            // Walkable ground keeps its size whatever the frame's scale.
            const TQuad32 q = Moved(c, f);
            ForCellsOf(c, f, [&](TMapCell &cell) { cell.WalkQuads.push_back(q); });
            continue;
        }
        if (f.Mirrored != 0 && WorldNumber != 3) {
            // The other worlds mirror an area by exchanging the x values of its corner pairs.
            std::swap(c.X[0], c.X[1]);
            std::swap(c.X[2], c.X[3]);
        }
        // The cells are those of the unscaled quad; the stored corners are scaled.
        TAreaCode area;
        area.Quad = Moved(Scaled(c, f.Scale), f);
        area.Code = static_cast<uint8_t>(code);
        ForCellsOf(c, f, [&](TMapCell &cell) { cell.AreaCodes.push_back(area); });
    }
}

} // namespace

void BuildCellShapeLists() {
    SetErrSite(2437);
    for (int32_t x = 0; x <= MapMaxX; ++x)
        for (int32_t y = 0; y <= MapMaxY; ++y)
            if (const TMapCell *cell = MapCellAt(CurrentFloor, x, y))
                for (const TPlacedFrame &f : cell->Frames)
                    PlaceFrameShapes(f);
}
