#include "world/object_heights.h"

#include "core/err_sites.h"
#include "data/map_data.h"
#include "world/floors.h"

void InitObjectHeights() {
    SetErrSite(2605);
    for (uint32_t floor = 0; floor < MapLayerCount; ++floor)
        for (uint32_t x = 0; x < MapWidth; ++x)
            for (uint32_t y = 0; y < MapHeight; ++y)
                if (TMapCell *cell = MapCellAt(static_cast<int32_t>(floor), static_cast<int32_t>(x),
                                               static_cast<int32_t>(y)))
                    for (TPlacedFrame &f : cell->Frames)
                        f.Lift = GetFloorHeight(static_cast<int32_t>(floor), f.X, f.Y);
}
