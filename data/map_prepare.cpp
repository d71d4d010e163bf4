/*
 * Turns the freshly loaded map into the lists and links that play and drawing use, by running a
 * fixed sequence of passes over shared global map data. The passes take no arguments: per-floor
 * ones work on the floor made current beforehand, so PrepareMap selects each floor before its
 * group of passes, then runs the level-wide group once and ends on floor 0. One level-wide pass
 * scans the cells for ground and stores the bounding rectangle in MapUsedRect.
 */
#include "data/map_prepare.h"

#include <algorithm>

#include "core/err_sites.h"
#include "creatures/nearest_containers.h"
#include "creatures/spawners.h"
#include "creatures/walk_graph.h"
#include "data/cell_frames.h"
#include "data/cell_shapes.h"
#include "data/map_data.h"
#include "data/placed_containers.h"
#include "data/placed_objects.h"
#include "data/vertex_lights.h"
#include "world/doors.h"
#include "world/emitters.h"
#include "world/floors.h"
#include "world/flying_objects.h"
#include "world/forest_gates.h"
#include "world/keys_containers.h"
#include "world/pickups.h"
#include "world/ramps.h"
#include "world/switches.h"
#include "world/traps.h"

// Preparing a menu scene does not recompute this, so the rectangle of an earlier level stays in
// place.
int16_t MapUsedRect[4] = {0, 0, 0, 0};
std::vector<std::string> *PrepareMapLog = nullptr;

namespace {

// The name is logged before the pass starts, so a pass that never returns is the last entry.
void Run(const char *name, void (*pass)()) {
    if (PrepareMapLog != nullptr)
        PrepareMapLog->emplace_back(name);
    pass();
}

void Select(int32_t floor) {
    if (PrepareMapLog != nullptr)
        PrepareMapLog->push_back("SelectFloor " + std::to_string(floor));
    SelectFloor(floor);
}

// A cell counts as used when one of its lower frames is ground (layer 1 or 2).
bool CellUsed(int32_t x, int32_t y) {
    // Cells lie column by column with a fixed stride of MaxMapSize, whatever the map's width: cell
    // (3, 5) is slot 3 * 200 + 5 = 605. A null slot counts as unused.
    const TMapCell *cell = CurMapCells == nullptr ? nullptr : CurMapCells[x * MaxMapSize + y];
    if (cell == nullptr)
        return false;
    // LowerLast is an inclusive index, so its default of -1 gives no iterations; the FrameCount
    // test keeps the index inside Frames.
    for (int32_t i = 0; i <= cell->LowerLast && i < cell->FrameCount(); ++i) {
        const int16_t layer = static_cast<int16_t>(cell->Frames[i].Layer);
        if (layer == 1 || layer == 2)
            return true;
    }
    return false;
}

bool ColumnUsed(int32_t x) {
    for (int32_t y = 0; y <= MapMaxY; ++y)
        if (CellUsed(x, y))
            return true;
    return false;
}

bool RowUsed(int32_t y) {
    for (int32_t x = 0; x <= MapMaxX; ++x)
        if (CellUsed(x, y))
            return true;
    return false;
}

// The lowest (or highest) height of vertex row y of the current floor.
int32_t RowLift(int32_t y, bool highest) {
    const std::vector<uint16_t> &heights = FloorHeights[CurrentFloor];
    // Heights belong to cell corners, so a row has MapWidth + 1 of them: on a map 10 cells wide,
    // row 3 starts at index 33.
    const size_t stride = static_cast<size_t>(MapWidth) + 1;
    int32_t lift = highest ? 0 : 1000;
    for (size_t i = 0; i < stride; ++i) {
        const size_t v = static_cast<size_t>(y) * stride + i;
        if (v >= heights.size())
            break;
        lift = highest ? std::max<int32_t>(lift, heights[v]) : std::min<int32_t>(lift, heights[v]);
    }
    return lift;
}

} // namespace

void ComputeMapUsedRect() {
    SetErrSite(2430);
    // left and top start above the largest cell index, 199, so the first used column or row
    // replaces them.
    int32_t left = 1000, top = 1000, right = 0, bottom = 0, topLift = 0, bottomLift = 0;
    bool any = false;
    for (uint32_t floor = 0; floor < MapLayerCount; ++floor) {
        SelectFloor(static_cast<int32_t>(floor));
        for (int32_t x = 0; x <= MapMaxX; ++x)
            if (ColumnUsed(x)) {
                left = std::min(left, x);
                // Setting this in one scan is enough: a used cell marks both its column and its
                // row, so a floor's four scans all succeed or all fail.
                any = true;
                break;
            }
        for (int32_t x = MapMaxX; x >= 0; --x)
            if (ColumnUsed(x)) {
                right = std::max(right, x);
                break;
            }
        for (int32_t y = 0; y <= MapMaxY; ++y)
            if (RowUsed(y)) {
                // On a tie the earlier floor keeps the row, and topLift stays the one measured on
                // that floor.
                if (y < top) {
                    top = y;
                    topLift = MapHasHeights ? RowLift(y, false) : 0;
                }
                break;
            }
        for (int32_t y = MapMaxY; y >= 0; --y)
            if (RowUsed(y)) {
                if (y > bottom) {
                    bottom = y;
                    bottomLift = MapHasHeights ? RowLift(y, true) : 0;
                }
                break;
            }
    }
    if (!any) {
        // No ground anywhere: the whole map, rather than a rectangle turned inside out.
        MapUsedRect[0] = 0;
        MapUsedRect[1] = 0;
        MapUsedRect[2] = static_cast<int16_t>(MapWidth * CellSize);
        MapUsedRect[3] = static_cast<int16_t>(MapHeight * CellSize);
        return;
    }
    // Lifted ground is drawn higher, so lifts are subtracted from both vertical edges. With top 3
    // and topLift 20 the upper edge is 192 - 20 = 172; with bottom 9 and bottomLift 30 the lower
    // edge is 576 + 64 - 30 = 610.
    MapUsedRect[0] = static_cast<int16_t>(left * CellSize);
    MapUsedRect[1] = static_cast<int16_t>(top * CellSize - topLift);
    MapUsedRect[2] = static_cast<int16_t>(right * CellSize + CellSize);
    MapUsedRect[3] = static_cast<int16_t>(bottom * CellSize + CellSize - bottomLift);
}

void PrepareMap(bool MenuScene) {
    SetErrSite(2643);
    for (uint32_t floor = 0; floor < MapLayerCount; ++floor) {
        Select(static_cast<int32_t>(floor));
        if (WorldNumber == 1) {
            Run("BuildVertexLightLists", BuildVertexLightLists);
            Run("BuildMeshVerts", BuildMeshVerts);
        }
        if (!MenuScene)
            Run("BuildCellShapeLists", BuildCellShapeLists);
        // Sorting later would leave any stored pointer into a cell's Frames, such as GroundFrame,
        // referring to a different frame.
        Run("SortCellFrames", SortCellFrames);
        if (!MenuScene)
            Run("BuildWalkGraph", BuildWalkGraph);
        Run("MAKE_GROUND_FRM_SORT", MAKE_GROUND_FRM_SORT);
        Run("SetSeeThroughFlags", SetSeeThroughFlags);
        Run("CreateContainers", CreateContainers);
        Run("CreateMapObjects", CreateMapObjects);
        Run("BindGroundFrames", BindGroundFrames);
    }
    if (!MenuScene) {
        Run("PrepareWalkGraph", PrepareWalkGraph);
        if (WorldNumber == 2)
            Run("BindForestGates", BindForestGates);
        if (WorldNumber == 1)
            Run("SnapBeastPoints", SnapBeastPoints);
        Run("BindEmitterCells", BindEmitterCells);
        Run("InitTraps", InitTraps);
        Run("ApplySwitchStates", ApplySwitchStates);
        Run("BindKeysToContainers", BindKeysToContainers);
        Run("LockKeyDoors", LockKeyDoors);
        Run("CloseWalkLinks", CloseWalkLinks);
        Run("ComputeMapUsedRect", ComputeMapUsedRect);
        Run("BuildRamps", BuildRamps);
        Run("InitPickups", InitPickups);
        Run("UpdateContainerReach", [] {
            UpdateContainerReach(true);
            // The computer players' container lists follow the reach; they are built when a computer
            // player first thinks on this level.
            ForgetNearestContainerLists();
        });
        Run("InitFlyingObjectLanes", InitFlyingObjectLanes);
    }
    // This is logged too, so a log ends with "SelectFloor 0".
    Select(0);
}
