// Inside the walk space: the straight-walk test in a form that touches no shared state besides the
// map it reads (so worker threads may call it), and a probe that answers many walks from one point.
#pragma once

#include <cstdint>
#include <functional>

#include "world/world_types.h"

// One shape of one cell that stopped a walk.
struct TWalkBlocker {
    const void *Shape = nullptr; // a TWalkBlockQuad, TNWTriangle or TWalkLine of the cell's lists
    int16_t Cx = 0, Cy = 0;
    uint8_t Kind = 0; // 0 block quad, 1 non-walk triangle, 2 walk line
};

// WalkLineBlocked without recording an error site.
bool WalkLineBlockedQuiet(int16_t Floor0, int16_t X0, int16_t Y0, int16_t Floor1, int16_t X1, int16_t Y1);

// The cells a quad's bounding box covers, columns and rows limited to the map; false when none.
bool QuadCellRange(const TQuad32 &Quad, int32_t &Cx0, int32_t &Cy0, int32_t &Cx1, int32_t &Cy1);

// Calls visit(cx, cy) for every cell that the cell walk of the segment visits, in walk order.
void ForWalkCells(int16_t XA, int16_t YA, int16_t XB, int16_t YB,
                  const std::function<void(int32_t, int32_t)> &visit);

// The shapes of a floor's cells in the compact form probes read (walk_space.cpp).
struct TWalkShapeCells;

// Answers WalkLineBlocked (Floor, X, Y, floor, x, y) for many ends (x, y) from one start. It keeps,
// per direction sector, the shapes that stopped the last walks, and tries those shapes first: a walk
// is blocked when such a shape's edges cross it and the cell walk visits a cell that holds the shape,
// whatever else lies on the way. The answers are exactly those of WalkLineBlocked; only the work differs. The
// map must not change while a probe is used.
class TWalkProbe {
public:
    TWalkProbe(int16_t Floor, int16_t X, int16_t Y);
    bool Blocked(int16_t Floor1, int16_t X1, int16_t Y1);

private:
    static constexpr int SectorCount = 256;
    static constexpr int CacheWays = 3; // the shapes that stopped the last walks of a sector, latest first
    bool BlockedOnOwnFloor(int16_t X1, int16_t Y1);
    // The ways of a sector, emptied on the sector's first use: a probe starts without filling them all.
    TWalkBlocker *Ways(int sector);
    const TWalkBlocker *UsedWays(int sector) const;

    int16_t floor_, x_, y_;
    const TWalkShapeCells *shapeCells_ = nullptr; // null: the cells themselves are read
    uint64_t used_[SectorCount / 64] = {};        // bit s: sector s's ways hold this probe's shapes
    union TWays {
        TWays() {}
        TWalkBlocker Way[CacheWays];
    } cache_[SectorCount];
};
