/*
 * Fills in the height and the brightness of every frame standing on the map in one pass, so the
 * map's cells and vertex data must be loaded before it runs.
 */
#include "world/object_heights.h"

#include <algorithm>

#include "core/err_sites.h"
#include "data/map_data.h"
#include "world/floors.h"

void InitObjectHeights() {
    SetErrSite(2605);
    const uint32_t floors = FloorsInMap();
    for (uint32_t floor = 0; floor < floors; ++floor) {
        const auto f = static_cast<int32_t>(floor);
        CurMapCells = MapCells[floor];
        for (uint32_t x = 0; x < MapWidth; ++x)
            for (uint32_t y = 0; y < MapHeight; ++y) {
                TMapCell *cell = MapCellAt(f, static_cast<int32_t>(x), static_cast<int32_t>(y));
                if (cell == nullptr)
                    continue;
                for (TPlacedFrame &frame : cell->Frames) {
                    frame.Lift = GetFloorHeight(f, frame.X, frame.Y);
                    int32_t shade = GetVertexShade(f, frame.X, frame.Y);
                    const uint16_t kind = frame.ObjectKind();
                    // The cap comes before the cast to a byte: a tree's shade of 150 doubles to
                    // 300 and is stored as 255, not wrapped to 44.
                    if (WorldNumber == 2 && (kind == 500 || kind == 501))
                        shade = std::min(shade * 2, 255);
                    frame.State = static_cast<uint8_t>(shade);
                }
            }
    }
}
