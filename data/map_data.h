// The loaded map: its size and world, one cell grid per floor, the per-floor vertex and cell grids,
// and the map's object tables, with their allocation and release.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "data/map_types.h"
#include "render/light_types.h"

extern uint32_t WorldNumber; // 0 Prisons, 1 Caves, 2 Forest, 3 Rocks
extern std::string CurrentMapFile;
extern uint32_t MapLayerCount; // floors; 0 when no map is loaded
extern uint32_t MapWidth;      // cells
extern uint32_t MapHeight;
extern int32_t MapMaxX;
extern int32_t MapMaxY;
extern uint8_t MapHasHeights;
extern uint8_t MapHasCellLists;

// Per floor a grid of 200 x 200 cell pointers, cell (x, y) at x * 200 + y; slots outside the map are
// empty. The grid owns its cells.
extern TMapCell **MapCells[MaxMapLayers];
extern TMapCell **CurMapCells;
// Per floor 200 rows of ground frames.
extern TGroundFrameRow *GroundFrameRows[MaxMapLayers];
extern TGroundFrameRow *CurGroundFrameRows;

// Per-floor grids: vertex (x, y) at y * (MapWidth + 1) + x, cell (x, y) at y * MapWidth + x.
extern std::vector<uint16_t> FloorHeights[MaxMapLayers];
extern std::vector<uint8_t> FloorShades[MaxMapLayers];
extern std::vector<uint8_t> FloorAlphas[MaxMapLayers];
extern std::vector<uint8_t> FloorBlocked[MaxMapLayers];
extern std::vector<uint8_t> FloorCellFlags[MaxMapLayers];
extern int32_t FloorStaticLightCounts[StaticLightFloorSlots];
// Per floor the static lights (count: FloorStaticLightCounts) and the light grid (one vertex per grid
// vertex, as FloorHeights).
extern std::vector<TLightRec> FloorStaticLights[StaticLightFloorSlots];
extern std::vector<TLightGridVertex> LightGrid[MaxMapLayers];

// Object tables with their counts.
extern TStartPoint StartPoints[StartPointCapacity];
extern uint32_t StartPointCount;
extern TContainer Containers[ContainerCapacity];
extern int16_t ContainerCount;
extern TSwitch Switches[SwitchCapacity];
extern uint32_t SwitchCount;
extern TMapItem MapItems[MapItemCapacity];
extern uint32_t MapItemCount;
extern TForestGate ForestGates[ForestGateCapacity];
extern uint32_t ForestGateCount;
extern TBeastPoint BeastPoints[BeastPointCapacity];
extern uint32_t BeastPointCount;
extern TPickupSpawn PickupSpawns[PickupSpawnCapacity];
extern uint32_t PickupSpawnCount;
// Tables whose records belong to other parts of the game; only their counts live here.
extern uint32_t WaterAreaCount;
extern uint32_t BeastSpawnerCount;
extern uint32_t RiverCount;
extern uint32_t WalkPolygonCount;
extern uint32_t EmitterCount;
extern uint32_t WalkPointCount;

// The records of each table the loaded map uses: its count, as far as the table holds it. Every walk over
// one of these tables runs below its helper.
inline int32_t FloorsInMap() {
    return static_cast<int32_t>(std::min<uint32_t>(MapLayerCount, MaxMapLayers));
}
inline int32_t StartPointsInMap() {
    return static_cast<int32_t>(std::min<uint32_t>(StartPointCount, StartPointCapacity));
}
inline int32_t ContainersInMap() {
    return std::clamp<int32_t>(ContainerCount, 0, ContainerCapacity);
}
inline int32_t SwitchesInMap() {
    return static_cast<int32_t>(std::min<uint32_t>(SwitchCount, SwitchCapacity));
}
inline int32_t MapItemsInMap() {
    return static_cast<int32_t>(std::min<uint32_t>(MapItemCount, MapItemCapacity));
}
inline int32_t ForestGatesInMap() {
    return static_cast<int32_t>(std::min<uint32_t>(ForestGateCount, ForestGateCapacity));
}
inline int32_t BeastPointsInMap() {
    return static_cast<int32_t>(std::min<uint32_t>(BeastPointCount, BeastPointCapacity));
}
inline int32_t PickupSpawnsInMap() {
    return static_cast<int32_t>(std::min<uint32_t>(PickupSpawnCount, PickupSpawnCapacity));
}

extern uint32_t ManaPickupQuota;
extern uint32_t ShieldPickupQuota;
extern uint32_t SwordPickupQuota;
extern uint32_t BootsPickupQuota;
extern uint32_t VisionPickupQuota;

// Allocates the cell grid of every floor 0..MapLayerCount-1 with a fresh cell for every (x, y) inside
// MapWidth x MapHeight. Refuses (false, nothing allocated) a size beyond 21 floors or 200 cells a side.
bool AllocMapCells();
// The storage of one floor's cells and ground rows, moved out of the loaded map: the cell slots (200 x 200,
// cell (x, y) at x * 200 + y), the 200 ground rows and the cells they point to. Freeing the map then
// leaves them alone; the next load allocates new storage.
struct TTakenFloor {
    std::unique_ptr<TMapCell *[]> Slots;
    std::unique_ptr<TGroundFrameRow[]> Rows;
    std::unique_ptr<TMapCell[]> Cells;
};
TTakenFloor TakeFloorStorage(int Floor);
// Every cell of a floor's grid, in slot order (x outer, y inner), as the grid was allocated (whatever a
// load that failed half way left in the size globals); empty for a floor without cells. A small map
// costs its own cells, not the 200 x 200 slots.
std::span<TMapCell> FloorCells(int Floor);
// Releases the loaded map and resets the per-map state. Safe with no map loaded, and twice in a row.
void FreeMap();

// The cell (x, y) of a floor, or nullptr for a floor, cell or slot outside the loaded map.
inline TMapCell *MapCellAt(int32_t floor, int32_t x, int32_t y) {
    if (floor < 0 || static_cast<uint32_t>(floor) >= MapLayerCount || x < 0 || y < 0 ||
        static_cast<uint32_t>(x) >= MapWidth || static_cast<uint32_t>(y) >= MapHeight)
        return nullptr;
    TMapCell **grid = MapCells[floor];
    return grid == nullptr ? nullptr : grid[x * MaxMapSize + y];
}
