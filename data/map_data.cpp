#include "data/map_data.h"

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/players.h"
#include "creatures/walk_data.h"
#include "world/light_cycle.h"
#include "world/map_objects.h"
#include "world/ramps.h"
#include "world/rivers.h"
#include "world/water.h"
#include "world/world_tables.h"

uint32_t WorldNumber = 0;
std::string CurrentMapFile;
uint32_t MapLayerCount = 0;
uint32_t MapWidth = 0;
uint32_t MapHeight = 0;
int32_t MapMaxX = -1;
int32_t MapMaxY = -1;
uint8_t MapHasHeights = 0;
uint8_t MapHasCellLists = 0;

TMapCell **MapCells[MaxMapLayers] = {};
TMapCell **CurMapCells = nullptr;
TGroundFrameRow *GroundFrameRows[MaxMapLayers] = {};
TGroundFrameRow *CurGroundFrameRows = nullptr;

std::vector<uint16_t> FloorHeights[MaxMapLayers];
std::vector<uint8_t> FloorShades[MaxMapLayers];
std::vector<uint8_t> FloorAlphas[MaxMapLayers];
std::vector<uint8_t> FloorBlocked[MaxMapLayers];
std::vector<uint8_t> FloorCellFlags[MaxMapLayers];
int32_t FloorStaticLightCounts[StaticLightFloorSlots] = {};
std::vector<TLightRec> FloorStaticLights[StaticLightFloorSlots];
std::vector<TLightGridVertex> LightGrid[MaxMapLayers];

TStartPoint StartPoints[StartPointCapacity];
uint32_t StartPointCount = 0;
TContainer Containers[ContainerCapacity];
int16_t ContainerCount = 0;
TSwitch Switches[SwitchCapacity];
uint32_t SwitchCount = 0;
TMapItem MapItems[MapItemCapacity];
uint32_t MapItemCount = 0;
TForestGate ForestGates[ForestGateCapacity];
uint32_t ForestGateCount = 0;
TBeastPoint BeastPoints[BeastPointCapacity];
uint32_t BeastPointCount = 0;
TPickupSpawn PickupSpawns[PickupSpawnCapacity];
uint32_t PickupSpawnCount = 0;
uint32_t WaterAreaCount = 0;
uint32_t BeastSpawnerCount = 0;
uint32_t RiverCount = 0;
uint32_t WalkPolygonCount = 0;
uint32_t EmitterCount = 0;
uint32_t WalkPointCount = 0;

uint32_t ManaPickupQuota = 0;
uint32_t ShieldPickupQuota = 0;
uint32_t SwordPickupQuota = 0;
uint32_t BootsPickupQuota = 0;
uint32_t VisionPickupQuota = 0;

namespace {

// Frees one floor's cells, ground rows and grids and clears its pointers.
void FreeFloor(int floor) {
    FloorStaticLightCounts[floor] = 0;
    if (TMapCell **grid = MapCells[floor]) {
        // Every slot is visited, not only those inside the current size: the size globals may have
        // been changed by a loader that failed half way.
        for (int i = 0; i < CellGridSlots; ++i) {
            delete grid[i];
            grid[i] = nullptr;
        }
        delete[] grid;
        MapCells[floor] = nullptr;
    }
    delete[] GroundFrameRows[floor];
    GroundFrameRows[floor] = nullptr;
    FloorHeights[floor] = {};
    FloorShades[floor] = {};
    FloorAlphas[floor] = {};
    FloorBlocked[floor] = {};
    FloorCellFlags[floor] = {};
    FloorStaticLights[floor] = {};
    LightGrid[floor] = {};
}

} // namespace

bool AllocMapCells() {
    SetErrSite(2400);
    if (MapLayerCount > static_cast<uint32_t>(MaxMapLayers) || MapWidth > static_cast<uint32_t>(MaxMapSize) ||
        MapHeight > static_cast<uint32_t>(MaxMapSize)) {
        ReportError("Map size out of range");
        return false;
    }
    for (uint32_t floor = 0; floor < MapLayerCount; ++floor) {
        // A grid left over from an earlier allocation is released rather than leaked.
        FreeFloor(static_cast<int>(floor));
        FloorStaticLightCounts[floor] = 0;
        TMapCell **grid = new TMapCell *[CellGridSlots]();
        MapCells[floor] = grid;
        GroundFrameRows[floor] = new TGroundFrameRow[MaxMapSize];
        CurMapCells = grid;
        CurGroundFrameRows = GroundFrameRows[floor];
        for (uint32_t x = 0; x < MapWidth; ++x)
            for (uint32_t y = 0; y < MapHeight; ++y)
                grid[x * MaxMapSize + y] = new TMapCell();
    }
    return true;
}

void FreeMap() {
    SetErrSite(2401);
    FreePlayers();
    // Every floor slot is released, whatever MapLayerCount says, so a half-loaded map leaks nothing.
    for (int floor = 0; floor < MaxMapLayers; ++floor)
        FreeFloor(floor);
    MapLayerCount = 0;
    CurMapCells = nullptr;
    CurGroundFrameRows = nullptr;

    for (uint32_t i = 0; i < SwitchCapacity; ++i)
        Switches[i].Targets = {};
    SwitchCount = 0;
    for (uint32_t i = 0; i < MapItemCapacity; ++i) {
        MapItems[i].ContainerLinks = {};
        MapItems[i].DoorLinks = {};
    }
    MapItemCount = 0;
    PlayerCount = 0;
    LevelOver = 0;
    ClearKeyTables();

    ZoneCount = 0;
    DoorCount = 0;
    ContainerCount = 0;
    WaterAreaCount = 0;
    RiverCount = 0;
    WalkPolygonCount = 0;
    BeastSpawnerCount = 0;
    WalkPointCount = 0;
    BeastPointCount = 0;
    PickupSpawnCount = 0;
    StartPointCount = 0;
    ForestGateCount = 0;
    MapHasHeights = 0;
    // The loader's object tables own lists of their own.
    for (TWaterArea &area : WaterAreas)
        area = TWaterArea{};
    for (TRiver &river : Rivers)
        river = TRiver{};
    for (TWalkPolygon &polygon : WalkPolygons)
        polygon.Points = {};
    for (TWalkPoint &point : WalkPoints)
        point = TWalkPoint{};
    ClearMapObjects(); // also drops the emitters
    RampCount = 0;
    AnimClockCount = 0;
    LightCycleTime = 0;
}
