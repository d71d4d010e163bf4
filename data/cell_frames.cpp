/*
 * Sorts the frames within each cell of the current floor, gathers the standing ones into sorted
 * rows, and sets each frame's see-through flag and each cell's covering ground frame.
 * SortCellFrames has to run first, as MAKE_GROUND_FRM_SORT and BindGroundFrames read the index
 * bounds it sets. Both then store pointers to elements of the cells' Frames, so sorting a cell
 * again, or adding or removing frames, leaves those pointers wrong until both are run again.
 * SetSeeThroughFlags changes only a field of the frames and does not depend on their order.
 */
#include "data/cell_frames.h"

#include <algorithm>

#include "core/err_sites.h"
#include "data/map_data.h"
#include "world/floors.h"

namespace {

// Every ordering here compares layers as signed 16-bit numbers, so a layer of 0xFFFF counts as -1
// and sorts first.
int16_t LayerOf(const TPlacedFrame &f) {
    return static_cast<int16_t>(f.Layer);
}

TMapCell *CurrentCell(int32_t x, int32_t y) {
    return MapCellAt(CurrentFloor, x, y);
}

template <typename F> void ForEachCell(F f) {
    for (int32_t x = 0; x <= MapMaxX; ++x)
        for (int32_t y = 0; y <= MapMaxY; ++y)
            if (TMapCell *cell = CurrentCell(x, y))
                f(*cell, x, y);
}

} // namespace

void SortCellFrames() {
    SetErrSite(2431);
    ForEachCell([](TMapCell &cell, int32_t, int32_t) {
        std::stable_sort(cell.Frames.begin(), cell.Frames.end(),
                         [](const TPlacedFrame &a, const TPlacedFrame &b) {
                             if (LayerOf(a) != LayerOf(b))
                                 return LayerOf(a) < LayerOf(b);
                             if (a.Y != b.Y)
                                 return a.Y < b.Y;
                             return a.X < b.X;
                         });
        // Counting from the front works because layer is the first sort key. Layers 2, 2, 5, 7, 9
        // give lower = 3: LowerLast 2, GroundFirst 3, GroundLast 4. Without ground frames
        // GroundFirst is one above GroundLast, so loops over the range do nothing; an empty cell
        // gets 0, -1, -1.
        int16_t lower = 0;
        while (lower < cell.FrameCount() && LayerOf(cell.Frames[lower]) <= 5)
            ++lower;
        cell.GroundFirst = lower;
        cell.GroundLast = static_cast<int16_t>(cell.FrameCount() - 1);
        cell.LowerLast = static_cast<int16_t>(lower - 1);
    });
}

void MAKE_GROUND_FRM_SORT() {
    SetErrSite(2432);
    if (CurrentFloor < 0 || CurrentFloor >= MaxMapLayers || GroundFrameRows[CurrentFloor] == nullptr)
        return;
    TGroundFrameRow *rows = GroundFrameRows[CurrentFloor];
    for (int32_t y = 0; y <= MapMaxY; ++y) {
        // Counts first, so that the row is allocated once; the count also checks the second pass,
        // which goes by GroundLast instead of FrameCount.
        size_t n = 0;
        for (int32_t x = 0; x <= MapMaxX; ++x)
            if (const TMapCell *cell = CurrentCell(x, y);
                cell != nullptr && cell->LowerLast < cell->FrameCount())
                n += static_cast<size_t>(cell->FrameCount() - cell->GroundFirst);
        std::vector<TGroundFramePair> &pairs = rows[y].Pairs;
        pairs.clear();
        pairs.reserve(n);
        for (int32_t x = 0; x <= MapMaxX; ++x)
            if (TMapCell *cell = CurrentCell(x, y))
                for (int32_t i = cell->GroundFirst; i <= cell->GroundLast; ++i)
                    pairs.push_back(TGroundFramePair{static_cast<uint32_t>(x), &cell->Frames[i]});
        if (pairs.size() != n)
            ReportError("MAKE_GROUND_FRM_SORT - frame count difference");
        SortGroundRow(CurrentFloor, y);
    }
}

void SortGroundRow(int32_t Floor, int32_t Row) {
    SetErrSite(2433);
    if (Floor < 0 || Floor >= MaxMapLayers || GroundFrameRows[Floor] == nullptr || Row < 0 ||
        Row >= MaxMapSize)
        return;
    std::vector<TGroundFramePair> &pairs = GroundFrameRows[Floor][Row].Pairs;
    // Unlike the order within a cell, position comes before layer here, so frames from different
    // cells of the row interleave by their y. Full ties keep the order in which the cells were
    // gathered, by ascending column.
    std::stable_sort(pairs.begin(), pairs.end(), [](const TGroundFramePair &a, const TGroundFramePair &b) {
        const TPlacedFrame &fa = *a.Frame, &fb = *b.Frame;
        if (fa.Y != fb.Y)
            return fa.Y < fb.Y;
        if (fa.X != fb.X)
            return fa.X < fb.X;
        return LayerOf(fa) < LayerOf(fb);
    });
}

bool CellHasWallKind(int32_t CellX, int32_t CellY) {
    SetErrSite(2435);
    const TMapCell *cell = CurrentCell(CellX, CellY);
    if (cell == nullptr)
        return false;
    for (const TPlacedFrame &f : cell->Frames)
        if (f.ObjectKind() == 2 || f.ObjectKind() == 5)
            return true;
    return false;
}

void SetSeeThroughFlags() {
    SetErrSite(2434);
    if (WorldNumber == 1) {
        ForEachCell([](TMapCell &cell, int32_t, int32_t) {
            for (TPlacedFrame &f : cell.Frames)
                f.SeeThrough = f.ObjectKind() == 320 ? 1 : 0;
        });
    } else if (WorldNumber == 0) {
        ForEachCell([](TMapCell &cell, int32_t x, int32_t y) {
            for (TPlacedFrame &f : cell.Frames) {
                const uint16_t kind = f.ObjectKind();
                // The wall tests below read object kinds and never this flag, so the result does
                // not depend on the order in which cells are visited.
                f.SeeThrough =
                    (kind >= 1 && kind <= 3) || (kind >= 10 && kind <= 13) || (kind >= 20 && kind <= 23);
                // A wall seen over another wall two rows up, or a corner piece in a wall's own cell,
                // stays solid.
                if (kind == 2 && CellHasWallKind(x, y - 2))
                    f.SeeThrough = 0;
                else if (kind == 3 && CellHasWallKind(x, y))
                    f.SeeThrough = 0;
            }
        });
    }
}

void BindGroundFrames() {
    SetErrSite(2436);
    // Cells are visited row by row, and a later frame overwrites an earlier one: where two ground
    // frames overlap, the one from the lower row wins, and within a row the one further right.
    for (int32_t y = 0; y <= MapMaxY; ++y)
        for (int32_t x = 0; x <= MapMaxX; ++x) {
            TMapCell *cell = CurrentCell(x, y);
            if (cell == nullptr)
                continue;
            const TPlacedFrame *ground = nullptr;
            // Layer 2 lies among the lower frames, so the search ends at LowerLast. The first
            // match is the layer's frame with the smallest y, then x.
            for (int32_t i = 0; i <= cell->LowerLast && i < cell->FrameCount(); ++i)
                if (LayerOf(cell->Frames[i]) == 2) {
                    ground = &cell->Frames[i];
                    break;
                }
            if (ground == nullptr || ground->FrameRec == nullptr)
                continue;
            const TFrameRec &r = *ground->FrameRec;
            // The number of further columns covered beyond the cell's own, cut at the map edge: a
            // width just below CellSize gives 0, exactly CellSize gives 1. The loops below include
            // both ends.
            const int64_t w =
                std::min<int64_t>((static_cast<int64_t>(r.Right) - r.Left) / CellSize, MapMaxX - x);
            const int64_t h =
                std::min<int64_t>((static_cast<int64_t>(r.Bottom) - r.Top) / CellSize, MapMaxY - y);
            for (int32_t cx = x; cx <= x + w; ++cx)
                for (int32_t cy = y; cy <= y + h; ++cy)
                    if (TMapCell *covered = CurrentCell(cx, cy))
                        covered->GroundFrame = ground;
        }
}
