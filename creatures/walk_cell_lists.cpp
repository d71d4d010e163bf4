/*
 * Builds, for each map cell, the list of walk points that a walk from the cell might reach in a
 * straight line. TListBuilder first gathers the block quads that no door can take away, then
 * splits the map into ever smaller boxes for each point and drops a box once a single quad edge is
 * proven to stop all walks to it. What cannot be proven stays listed, so a list may hold too many
 * points but not lose one through doubt. BuildCellWalkPointLists runs this search in parallel, one
 * task per point, and merges the results afterwards on its own thread.
 */
#include "creatures/walk_cell_lists.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "creatures/walk_data.h"
#include "creatures/walk_paths.h"
#include "creatures/walk_probe.h"
#include "creatures/walk_space.h"
#include "creatures/walk_threads.h"
#include "data/map_data.h"
#include "world/world_tables.h"

namespace {

// A block quad that stays in the map for good, with the rectangle of cells that all hold it.
struct TFixedQuad {
    int32_t X[4], Y[4]; // corners as the crossing rule reads them (low 16 bits)
    // Inclusive bounds, widened with each cell found to hold the quad. They may enclose cells
    // without it; usable_ tells whether they are filled completely.
    int32_t Cx0, Cy0, Cx1, Cy1;
};

// Corners are compared in order at full 32 bits, so the same shape listed from another corner
// counts as a different quad.
struct TQuadKey {
    int32_t Floor;
    TQuad32 Quad;
    bool operator==(const TQuadKey &o) const {
        if (Floor != o.Floor)
            return false;
        for (int k = 0; k < 4; ++k)
            if (Quad.P[k].X != o.Quad.P[k].X || Quad.P[k].Y != o.Quad.P[k].Y)
                return false;
        return true;
    }
};

// Reads the same fields as the comparison, so equal keys hash alike; the unsigned casts make the
// overflow well defined.
struct TQuadKeyHash {
    size_t operator()(const TQuadKey &k) const {
        uint64_t h = static_cast<uint32_t>(k.Floor);
        for (const TMapPoint32 &p : k.Quad.P)
            h = (h * 1000003u) ^ (static_cast<uint32_t>(p.X) * 65537u + static_cast<uint32_t>(p.Y));
        return static_cast<size_t>(h);
    }
};

// A rectangle of cells, both ends inclusive.
struct TBox {
    int32_t Cx0, Cy0, Cx1, Cy1;
};

// All members are filled in the constructor and only read afterwards. The scratch array comes from
// the caller, so several workers can share one builder.
class TListBuilder {
public:
    TListBuilder() { CollectFixedQuads(); }

    // The cells of the point's own floor whose lists keep it, as x * height + y.
    void CellsSeeing(uint32_t point, std::vector<uint8_t> &tried, std::vector<uint32_t> &cells) const {
        const TWalkPoint &p = WalkPoints[point];
        cells.clear();
        // One mark per fixed quad. Hidden relies on finding them all zero and clears the ones it
        // sets.
        std::fill(tried.begin(), tried.end(), 0);
        int32_t lastProof = -1;
        Visit(p, {0, 0, MapMaxX, MapMaxY}, tried, lastProof, cells);
    }

    size_t FixedQuadCount() const { return quads_.size(); }

private:
    void CollectFixedQuads() {
        std::unordered_map<TQuadKey, int32_t, TQuadKeyHash> ids;
        std::vector<int64_t> cellsHolding, lastCell;
        std::vector<uint8_t> removable;
        // Door quads go in first with id -1, so an equal quad met in a cell later finds that entry
        // and is passed over.
        for (int32_t d = 0; d < DoorsInMap(); ++d)
            ids.emplace(TQuadKey{Doors[d].Floor, Doors[d].WalkBlock}, -1);
        cellIds_.assign(MapLayerCount, {});
        for (uint32_t f = 0; f < MapLayerCount; ++f) {
            cellIds_[f].assign(static_cast<size_t>(MapWidth) * MapHeight, {});
            for (int32_t cx = 0; cx <= MapMaxX; ++cx)
                for (int32_t cy = 0; cy <= MapMaxY; ++cy) {
                    const TMapCell *cell = MapCellAt(static_cast<int32_t>(f), cx, cy);
                    if (cell == nullptr)
                        continue;
                    // Numbers the cells across all floors: with width and height 50, cell (2, 3)
                    // of floor 1 is 2603.
                    const int64_t here = (static_cast<int64_t>(f) * MapWidth + cx) * MapHeight + cy;
                    for (const TWalkBlockQuad &q : cell->BlockQuads) {
                        // Inserts only when the key is new, and then the id is the index the quad
                        // is about to get in quads_.
                        auto [at, added] = ids.emplace(TQuadKey{static_cast<int32_t>(f), q},
                                                       static_cast<int32_t>(quads_.size()));
                        if (at->second < 0)
                            continue; // a door's quad, or one equal to it: it may leave
                        const int32_t id = at->second;
                        if (added) {
                            TFixedQuad fq{};
                            for (int k = 0; k < 4; ++k)
                                fq.X[k] = static_cast<int16_t>(q.P[k].X),
                                fq.Y[k] = static_cast<int16_t>(q.P[k].Y);
                            fq.Cx0 = fq.Cx1 = cx;
                            fq.Cy0 = fq.Cy1 = cy;
                            quads_.push_back(fq);
                            cellsHolding.push_back(0);
                            lastCell.push_back(-1);
                        }
                        // A cell may list the same quad twice. Counting it again would spoil the
                        // comparison with the rectangle's area below and could hide a gap.
                        if (lastCell[static_cast<size_t>(id)] == here)
                            continue;
                        lastCell[static_cast<size_t>(id)] = here;
                        ++cellsHolding[static_cast<size_t>(id)];
                        TFixedQuad &fq = quads_[static_cast<size_t>(id)];
                        fq.Cx0 = std::min(fq.Cx0, cx), fq.Cx1 = std::max(fq.Cx1, cx);
                        fq.Cy0 = std::min(fq.Cy0, cy), fq.Cy1 = std::max(fq.Cy1, cy);
                        cellIds_[f][static_cast<size_t>(cx) * MapHeight + static_cast<size_t>(cy)].push_back(
                            id);
                    }
                }
        }
        // Only a quad held by every cell of a rectangle can vouch for the cells a walk visits.
        usable_.assign(quads_.size(), 0);
        for (size_t i = 0; i < quads_.size(); ++i) {
            const TFixedQuad &q = quads_[i];
            // A quad spanning columns 3 to 5 and rows 2 to 3 needs 6 holding cells; with 5 there
            // is a hole, and it proves nothing.
            usable_[i] = cellsHolding[i] == static_cast<int64_t>(q.Cx1 - q.Cx0 + 1) * (q.Cy1 - q.Cy0 + 1);
        }
    }

    // True when one edge of the quad stops every walk between the point and any point of the box.
    bool Shadows(const TFixedQuad &q, int32_t px, int32_t py, const int64_t bx[4],
                 const int64_t by[4]) const {
        for (int k = 0; k < 4; ++k) {
            const int64_t cx = q.X[k], cy = q.Y[k], dx = q.X[(k + 1) & 3], dy = q.Y[(k + 1) & 3];
            const int64_t ex = dx - cx, ey = dy - cy;
            if (ex == 0 && ey == 0)
                continue;
            // The sign of this cross product tells on which side of the edge's line a point lies,
            // and 0 means on it. 64-bit values keep the products from overflowing.
            auto side = [&](int64_t x, int64_t y) { return ex * (y - cy) - ey * (x - cx); };
            const int64_t sp = side(px, py);
            if (sp == 0)
                continue;
            bool across = true;
            // All four corners must lie strictly across the line from the point. The box is
            // convex, so each point in it then lies across as well.
            for (int c = 0; c < 4 && across; ++c) {
                const int64_t sc = side(bx[c], by[c]);
                across = (sp > 0 && sc < 0) || (sp < 0 && sc > 0);
            }
            if (!across)
                continue;
            // Where the walks to the box's corners meet the edge's line, as fractions of the edge: all
            // other walks meet it between them.
            double tLow = 2, tHigh = -1;
            for (int c = 0; c < 4; ++c) {
                const double rx = static_cast<double>(bx[c] - px), ry = static_cast<double>(by[c] - py);
                const double wx = static_cast<double>(cx - px), wy = static_cast<double>(cy - py);
                // For the edge (0, 0) to (100, 0), a point at (50, -50) and a corner at (70, 50)
                // this gives -6000 / -10000 = 0.6, a crossing at (60, 0). The divisor cannot be 0,
                // since point and corner lie strictly on opposite sides.
                const double t =
                    (wx * ry - wy * rx) / (rx * static_cast<double>(ey) - ry * static_cast<double>(ex));
                tLow = std::min(tLow, t);
                tHigh = std::max(tHigh, t);
            }
            // Half a unit as a fraction of the edge's length, 0.01 for a length of 50. Crossings
            // so close to a corner are not accepted as proof.
            const double margin = 0.5 / std::sqrt(static_cast<double>(ex * ex + ey * ey));
            if (!(tLow > margin && tHigh < 1 - margin))
                continue;
            // The crossing points' cells: the column is the one the walk visits; the visited rows may be
            // off by one where a crossing lies within a unit of a row's side. Every such cell must hold
            // the quad.
            const double x0 = cx + tLow * ex, x1 = cx + tHigh * ex, y0 = cy + tLow * ey, y1 = cy + tHigh * ey;
            const double xLow = std::min(x0, x1), xHigh = std::max(x0, x1);
            const double yLow = std::min(y0, y1), yHigh = std::max(y0, y1);
            // Absorbs rounding in the computed crossing points, so a doubtful case counts as not
            // shadowed.
            constexpr double Slack = 0.01;
            if (xLow - Slack >= CellSize * q.Cx0 && xHigh + Slack < CellSize * (q.Cx1 + 1) &&
                yLow - 1 - Slack >= CellSize * q.Cy0 && yHigh + 1 + Slack < CellSize * (q.Cy1 + 1))
                return true;
        }
        return false;
    }

    bool Hidden(const TWalkPoint &p, const TBox &b, std::vector<uint8_t> &tried, int32_t &lastProof) const {
        const int64_t x0 = CellSize * b.Cx0, x1 = CellSize * b.Cx1 + CellSize - 1;
        const int64_t y0 = CellSize * b.Cy0, y1 = CellSize * b.Cy1 + CellSize - 1;
        // A box that contains the point cannot be cut off from it, so the search goes straight on
        // to splitting.
        if (p.X >= x0 && p.X <= x1 && p.Y >= y0 && p.Y <= y1)
            return false;
        const int64_t bx[4] = {x0, x1, x1, x0}, by[4] = {y0, y0, y1, y1};
        auto proves = [&](int32_t id) {
            return usable_[static_cast<size_t>(id)] &&
                   Shadows(quads_[static_cast<size_t>(id)], p.X, p.Y, bx, by);
        };
        // A quad that hid one box often hides its neighbour too; trying it first can save the walk
        // over the cells.
        if (lastProof >= 0 && proves(lastProof))
            return true;
        // Candidates: the fixed quads in the cells of the walk to the box's middle. The quad that
        // shadows the whole box lies across every walk to it, this one too.
        const std::vector<std::vector<int32_t>> &floorIds = cellIds_[p.Floor];
        std::vector<int32_t> candidates;
        ForWalkCells(
            static_cast<int16_t>(p.X), static_cast<int16_t>(p.Y), static_cast<int16_t>((x0 + x1) / 2),
            static_cast<int16_t>((y0 + y1) / 2), [&](int32_t c, int32_t r) {
                for (int32_t id : floorIds[static_cast<size_t>(c) * MapHeight + static_cast<size_t>(r)])
                    if (!tried[static_cast<size_t>(id)]) {
                        tried[static_cast<size_t>(id)] = 1;
                        candidates.push_back(id);
                    }
            });
        bool hidden = false;
        // Runs to the end even after a proof, because each candidate's mark has to be cleared for
        // the next box.
        for (int32_t id : candidates) {
            if (!hidden && proves(id)) {
                hidden = true;
                lastProof = id;
            }
            tried[static_cast<size_t>(id)] = 0;
        }
        return hidden;
    }

    // Halves the box until it is hidden as a whole or down to one cell. One proof thus removes all
    // cells of a box at once, and a single cell without proof is kept.
    void Visit(const TWalkPoint &p, const TBox &b, std::vector<uint8_t> &tried, int32_t &lastProof,
               std::vector<uint32_t> &cells) const {
        if (Hidden(p, b, tried, lastProof))
            return;
        const int32_t w = b.Cx1 - b.Cx0 + 1, h = b.Cy1 - b.Cy0 + 1;
        if (w == 1 && h == 1) {
            cells.push_back(static_cast<uint32_t>(b.Cx0) * MapHeight + static_cast<uint32_t>(b.Cy0));
            return;
        }
        // Splits the longer side, which is at least 2 here, so neither half is empty: columns 0 to
        // 4 become 0 to 1 and 2 to 4.
        if (w >= h) {
            const int32_t mid = b.Cx0 + w / 2;
            Visit(p, {b.Cx0, b.Cy0, mid - 1, b.Cy1}, tried, lastProof, cells);
            Visit(p, {mid, b.Cy0, b.Cx1, b.Cy1}, tried, lastProof, cells);
        } else {
            const int32_t mid = b.Cy0 + h / 2;
            Visit(p, {b.Cx0, b.Cy0, b.Cx1, mid - 1}, tried, lastProof, cells);
            Visit(p, {b.Cx0, mid, b.Cx1, b.Cy1}, tried, lastProof, cells);
        }
    }

    std::vector<TFixedQuad> quads_;
    // Runs parallel to quads_, with the same index.
    std::vector<uint8_t> usable_;
    std::vector<std::vector<std::vector<int32_t>>> cellIds_; // per floor, per cell x * height + y
};

} // namespace

void BuildCellWalkPointLists() {
    const uint32_t n = WalkPointsInMap();
    const size_t cellsPerFloor = static_cast<size_t>(MapWidth) * MapHeight;
    // Without floors or cells there is nothing to list, and the divisions by MapHeight below would
    // fail on 0.
    if (MapLayerCount == 0 || cellsPerFloor == 0)
        return;
    const TListBuilder builder;
    // Each task writes only the entry of its own point, so the workers need no lock.
    std::vector<std::vector<uint32_t>> seeing(n);
    // One scratch array per worker, reused from point to point.
    std::vector<std::vector<uint8_t>> tried(WalkWorkerCount(),
                                            std::vector<uint8_t>(builder.FixedQuadCount()));
    ParallelWalkJob(
        n,
        [&](uint32_t i, uint32_t worker) {
            // The builder indexes its cell table by floor, so a point on a floor the map lacks
            // must not get there. Its entry stays empty, and the merge adds it to the cells of all
            // floors.
            if (WalkPoints[i].Floor < MapLayerCount)
                builder.CellsSeeing(i, tried[worker], seeing[i]);
        },
        static_cast<uint64_t>(n) * 1000);
    // Empties the old lists first, so a second build does not append to them.
    for (uint32_t f = 0; f < MapLayerCount; ++f)
        for (int32_t cx = 0; cx <= MapMaxX; ++cx)
            for (int32_t cy = 0; cy <= MapMaxY; ++cy)
                if (TMapCell *cell = MapCellAt(static_cast<int32_t>(f), cx, cy))
                    cell->VisibleWalkPoints.clear();
    // Merging on one thread is needed because many points append to the same cell. Going through
    // the points in order also leaves each list in ascending order.
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t own = WalkPoints[i].Floor;
        for (uint32_t f = 0; f < MapLayerCount; ++f) {
            if (f == own) {
                // Undoes the x * height + y numbering: with height 64, cell 130 is column 2, row
                // 2.
                for (uint32_t c : seeing[i])
                    MapCellAt(static_cast<int32_t>(f), static_cast<int32_t>(c / MapHeight),
                              static_cast<int32_t>(c % MapHeight))
                        ->VisibleWalkPoints.push_back(static_cast<uint16_t>(i));
                continue;
            }
            // The search covers only the point's own floor, so on the other floors it is listed in
            // all cells, unproven.
            for (int32_t cx = 0; cx <= MapMaxX; ++cx)
                for (int32_t cy = 0; cy <= MapMaxY; ++cy)
                    MapCellAt(static_cast<int32_t>(f), cx, cy)
                        ->VisibleWalkPoints.push_back(static_cast<uint16_t>(i));
        }
    }
    // Set only now that the lists are complete.
    MapHasCellLists = 1;
    ForgetVisibleWalkPoints();
}
