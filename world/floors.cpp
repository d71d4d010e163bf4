#include "world/floors.h"

#include "core/err_sites.h"
#include "data/map_data.h"
#include "render/light_lists.h"

void SelectFloor(int32_t Floor) {
    SetErrSite(2603);
    CurrentFloor = Floor;
    const bool inMap = Floor >= 0 && Floor < MaxMapLayers;
    CurMapCells = inMap ? MapCells[Floor] : nullptr;
    CurGroundFrameRows = inMap ? GroundFrameRows[Floor] : nullptr;
    if (Floor >= 0 && Floor < StaticLightFloorSlots) {
        std::vector<TLightRec> &lights = FloorStaticLights[Floor];
        StaticLights = lights.empty() ? nullptr : lights.data();
        StaticLightCount = static_cast<int32_t>(lights.size());
    } else {
        StaticLights = nullptr;
        StaticLightCount = 0;
    }
    if (Floor >= 0 && Floor < LightListFloors) {
        CurLights = LightLists[Floor].empty() ? nullptr : LightLists[Floor].data();
        CurLightCount = LightCounts[Floor];
    } else {
        CurLights = nullptr;
        CurLightCount = 0;
    }
}

uint16_t GetFloorHeight(int32_t Floor, int32_t X, int32_t Y) {
    SetErrSite(2604);
    if (!MapHasHeights || Floor < 0 || static_cast<uint32_t>(Floor) >= MapLayerCount || X < 0 || Y < 0)
        return 0;
    const std::vector<uint16_t> &heights = FloorHeights[Floor];
    const int32_t cx = X / CellSize, cy = Y / CellSize;
    if (static_cast<uint32_t>(cx) >= MapWidth || static_cast<uint32_t>(cy) >= MapHeight)
        return 0;
    const size_t stride = MapWidth + 1;
    const size_t v = static_cast<size_t>(cy) * stride + static_cast<size_t>(cx);
    if (v + stride + 1 >= heights.size())
        return 0;
    // Bilinear between the cell's four corner heights.
    const int64_t fx = X % CellSize, fy = Y % CellSize;
    const int64_t top = heights[v] * (CellSize - fx) + heights[v + 1] * fx;
    const int64_t bottom = heights[v + stride] * (CellSize - fx) + heights[v + stride + 1] * fx;
    return static_cast<uint16_t>((top * (CellSize - fy) + bottom * fy) / (CellSize * CellSize));
}
