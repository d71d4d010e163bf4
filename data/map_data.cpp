#include "data/map_data.h"

#include <algorithm>
#include <memory>

#include "core/err_sites.h"
#include "core/fights.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/players.h"
#include "creatures/beasts.h"
#include "creatures/walk_data.h"
#include "creatures/walk_paths.h"
#include "net/chat.h"
#include "net/network.h"
#include "render/light_lists.h"
#include "world/draw_list.h"
#include "world/flying_objects.h"
#include "world/level_effects.h"
#include "world/light_cycle.h"
#include "world/map_objects.h"
#include "world/pickups.h"
#include "world/ramps.h"
#include "world/rivers.h"
#include "world/traps.h"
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

// The storage behind one floor's grid. The 200 x 200 slot array and the 200 ground rows are kept from
// map to map (emptied, never freed), so a load costs what the map holds rather than the full-size
// tables; the cells of the map live in one block, the slots pointing into it.
struct TFloorStore {
    std::unique_ptr<TMapCell *[]> Slots;
    std::unique_ptr<TGroundFrameRow[]> Rows;
    std::unique_ptr<TMapCell[]> Cells;
    uint32_t Width = 0; // the size the slots were filled for
    uint32_t Height = 0;
};
TFloorStore FloorStores[MaxMapLayers];

// Frees one floor's cells, ground rows and grids and clears its pointers.
void FreeFloor(int floor) {
    FloorStaticLightCounts[floor] = 0;
    TFloorStore &store = FloorStores[floor];
    // The size of the last allocation is used, not the size globals: a loader that failed half way
    // may have changed them.
    if (store.Slots)
        for (uint32_t x = 0; x < store.Width; ++x)
            std::fill_n(store.Slots.get() + x * MaxMapSize, store.Height, nullptr);
    if (store.Rows)
        for (uint32_t y = 0; y < store.Height; ++y)
            store.Rows[y].Pairs = {};
    store.Cells.reset();
    store.Width = store.Height = 0;
    MapCells[floor] = nullptr;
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
    ForgetVisibleWalkPoints();
    if (MapLayerCount > static_cast<uint32_t>(MaxMapLayers) || MapWidth > static_cast<uint32_t>(MaxMapSize) ||
        MapHeight > static_cast<uint32_t>(MaxMapSize)) {
        ReportError("Map size out of range");
        return false;
    }
    for (uint32_t floor = 0; floor < MapLayerCount; ++floor) {
        // A grid left over from an earlier allocation is released rather than leaked.
        FreeFloor(static_cast<int>(floor));
        TFloorStore &store = FloorStores[floor];
        if (!store.Slots)
            store.Slots.reset(new TMapCell *[CellGridSlots]());
        if (!store.Rows)
            store.Rows.reset(new TGroundFrameRow[MaxMapSize]);
        store.Cells.reset(new TMapCell[static_cast<size_t>(MapWidth) * MapHeight]);
        store.Width = MapWidth;
        store.Height = MapHeight;
        TMapCell **grid = store.Slots.get();
        for (uint32_t x = 0; x < MapWidth; ++x)
            for (uint32_t y = 0; y < MapHeight; ++y)
                grid[x * MaxMapSize + y] = &store.Cells[static_cast<size_t>(x) * MapHeight + y];
        MapCells[floor] = grid;
        GroundFrameRows[floor] = store.Rows.get();
        CurMapCells = grid;
        CurGroundFrameRows = GroundFrameRows[floor];
    }
    return true;
}

TTakenFloor TakeFloorStorage(int Floor) {
    TTakenFloor taken;
    if (Floor < 0 || Floor >= MaxMapLayers)
        return taken;
    TFloorStore &store = FloorStores[Floor];
    taken.Slots = std::move(store.Slots);
    taken.Rows = std::move(store.Rows);
    taken.Cells = std::move(store.Cells);
    store.Width = store.Height = 0;
    MapCells[Floor] = nullptr;
    GroundFrameRows[Floor] = nullptr;
    if (CurMapCells == taken.Slots.get())
        CurMapCells = nullptr;
    if (CurGroundFrameRows == taken.Rows.get())
        CurGroundFrameRows = nullptr;
    return taken;
}

std::span<TMapCell> FloorCells(int Floor) {
    if (Floor < 0 || Floor >= MaxMapLayers || MapCells[Floor] == nullptr)
        return {};
    const TFloorStore &store = FloorStores[Floor];
    return {store.Cells.get(), static_cast<size_t>(store.Width) * store.Height};
}

void FreeMap() {
    SetErrSite(2401);
    FreePlayers();
    // Every floor is released, whatever MapLayerCount says, so a half-loaded map leaks nothing; so are
    // the static and dynamic lights of every light slot.
    for (int floor = 0; floor < MaxMapLayers; ++floor)
        FreeFloor(floor);
    for (int floor = 0; floor < StaticLightFloorSlots; ++floor) {
        FloorStaticLights[floor] = {};
        FloorStaticLightCounts[floor] = 0;
    }
    for (int floor = 0; floor < LightListFloors; ++floor) {
        LightLists[floor] = {};
        LightCounts[floor] = 0;
    }
    CurLights = nullptr;
    CurLightCount = 0;

    MapLayerCount = 0;
    StaticLights = nullptr;
    StaticLightCount = 0;

    // The tables' own lists, up to their counts (the loader counts a record before filling it).
    for (int32_t i = 0; i < WaterAreasInMap(); ++i)
        WaterAreas[i] = TWaterArea{};
    WaterAreaCount = 0;
    for (int32_t i = 0; i < RiversInMap(); ++i)
        Rivers[i] = TRiver{};
    RiverCount = 0;
    for (int32_t i = 0; i < WalkPolygonsInMap(); ++i)
        WalkPolygons[i].Points = {};
    WalkPolygonCount = 0;
    for (int32_t i = 0; i < SwitchesInMap(); ++i)
        Switches[i].Targets = {};
    SwitchCount = 0;
    for (int32_t i = 0; i < MapItemsInMap(); ++i) {
        MapItems[i].ContainerLinks = {};
        MapItems[i].DoorLinks = {};
    }
    MapItemCount = 0;
    PlayerCount = 0;
    LevelOver = 0;
    ServerQuitNotice = 0;

    ClearDrawList();
    FreeFlyingObjects();
    ClearMapObjects(); // also drops the emitters
    FreeWalkData();
    ClearBeasts();
    ClearKeyTables();

    ZoneCount = 0;
    DoorCount = 0;
    ContainerCount = 0;
    BeastSpawnerCount = 0;
    WalkPointCount = 0;
    BeastPointCount = 0;
    PickupSpawnCount = 0;
    StartPointCount = 0;
    ForestGateCount = 0;
    InitEarthquake(0, 0, 0, 0, 0, 0);
    CurMapCells = nullptr;
    CurGroundFrameRows = nullptr;
    MapHasHeights = 0;
    RampCount = 0;
    TrapCount = 0;
    PickupCount = 0;
    PickupRespawnTimer = 0;
    AnimClockCount = 0;
    TrapCount = 0;
    PointsOfInterest = {};
    PointOfInterestCount = 0;
    SwaySprites = {};
    SwaySpriteCount = 0;
    // A map without a gate must not keep the last map's.
    ExitGate = TExitGate{};
    FrameEvents = {};
    FrameEventCount = 0;
    LightCycleTime = 0;

    // The level's interface state.
    ClearMessageLines();
    ChatText.clear();
    InGameMenu = 0;
    ChatInput = 0;
    ServerLevelFlag = 0;
    NetBackToMain = 0; // a level quit from the in-game menu goes back to the main menu, not the next one
    ServerFrameReady = 0;
}
