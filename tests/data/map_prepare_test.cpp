#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/map_prepare.h"
#include "tests/support/prep_fixture.h"
#include "tools/lib/demo_maps.h"
#include "world/floors.h"

namespace {

std::vector<std::string> PreparationOf(uint32_t world, uint32_t floors, bool menuScene) {
    SetTestFrames({{"tile", 2}});
    MapBuilder b(world, 5, 4, floors);
    for (uint32_t f = 0; f < floors; ++f)
        b.PlaceFrame(f, "x.fc3", "tile", 100, 100);
    std::vector<std::string> log;
    PrepareMapLog = &log;
    const bool loaded = LoadBuiltMap(b, menuScene);
    PrepareMapLog = nullptr;
    EXPECT_TRUE(loaded);
    return log;
}

// The order of the passes: per floor, then the level set-up after the last floor.
std::vector<std::string> Expected(uint32_t world, uint32_t floors, bool menuScene) {
    std::vector<std::string> out;
    for (uint32_t f = 0; f < floors; ++f) {
        out.push_back("SelectFloor " + std::to_string(f));
        if (world == 1) {
            out.push_back("BuildVertexLightLists");
            out.push_back("BuildMeshVerts");
        }
        if (!menuScene)
            out.push_back("BuildCellShapeLists");
        out.push_back("SortCellFrames");
        if (!menuScene)
            out.push_back("BuildWalkGraph");
        for (const char *pass : {"MAKE_GROUND_FRM_SORT", "SetSeeThroughFlags", "CreateContainers",
                                 "CreateMapObjects", "BindGroundFrames"})
            out.push_back(pass);
    }
    if (!menuScene) {
        out.push_back("PrepareWalkGraph");
        if (world == 2)
            out.push_back("BindForestGates");
        if (world == 1)
            out.push_back("SnapBeastPoints");
        for (const char *step : {"BindEmitterCells", "InitTraps", "ApplySwitchStates", "BindKeysToContainers",
                                 "LockKeyDoors", "CloseWalkLinks", "ComputeMapUsedRect", "BuildRamps",
                                 "InitPickups", "UpdateContainerReach", "InitFlyingObjectLanes"})
            out.push_back(step);
    }
    out.push_back("SelectFloor 0");
    return out;
}

} // namespace

TEST(MapPrepare, PassesRunInTheirOrder) {
    for (uint32_t world = 0; world < 4; ++world)
        for (bool menuScene : {false, true}) {
            SCOPED_TRACE(testing::Message() << "world " << world << (menuScene ? ", menu scene" : ""));
            EXPECT_EQ(PreparationOf(world, 3, menuScene), Expected(world, 3, menuScene));
            EXPECT_EQ(CurrentFloor, 0);
        }
}

// The world-object set-up of a level follows the order the world objects rely on: the walk graph
// first, keys before key doors, walk links closed after the doors, container reach last but one.
TEST(MapPrepare, LevelSetUpMatchesTheWorldObjectsOrder) {
    const std::vector<std::string> log = PreparationOf(2, 1, false);
    const std::vector<std::string> worldOrder = {
        "PrepareWalkGraph",  "BindForestGates",      "BindEmitterCells",     "InitTraps",
        "ApplySwitchStates", "BindKeysToContainers", "LockKeyDoors",         "CloseWalkLinks",
        "BuildRamps",        "InitPickups",          "UpdateContainerReach", "InitFlyingObjectLanes"};
    std::vector<std::string> setUp;
    for (const std::string &step : log)
        if (std::find(worldOrder.begin(), worldOrder.end(), step) != worldOrder.end())
            setUp.push_back(step);
    EXPECT_EQ(setUp, worldOrder);
}

namespace {

// Floors of 16 x 12 cells; `used` lists per floor the cells given a ground frame of `layer`.
struct UsedCase {
    const char *name;
    std::vector<std::vector<std::pair<int, int>>> used;
    int16_t layer;
    bool heights;
    std::array<int16_t, 4> rect;
};

} // namespace

TEST(MapPrepare, UsedRectSpansTheGroundOfAllFloors) {
    // With heights, vertex row y of floor f holds (y + 1) * 3 + f at column y and 100 + y + f elsewhere.
    const UsedCase cases[] = {
        {"columns 3..9, rows 2..8", {{{3, 5}, {9, 2}, {5, 8}}}, 2, false, {192, 128, 640, 576}},
        {"layer 1 counts", {{{3, 5}, {9, 2}, {5, 8}}}, 1, false, {192, 128, 640, 576}},
        {"a standing frame does not", {{{3, 5}}}, 6, false, {0, 0, 1024, 768}},
        {"layer 3 does not", {{{3, 5}}}, 3, false, {0, 0, 1024, 768}},
        {"over several floors", {{{3, 5}}, {{1, 7}}, {{12, 2}}}, 2, false, {64, 128, 832, 512}},
        {"lifts", {{{3, 2}, {4, 8}}}, 2, true, {192, 128 - 9, 320, 576 - 108}},
        {"lifts of the floor that set the extreme",
         {{{3, 2}}, {{4, 2}, {5, 8}}},
         2,
         true,
         {192, 128 - 9, 384, 576 - 109}},
        // No ground anywhere: the whole map rather than a rectangle turned inside out.
        {"no ground", {{}}, 2, false, {0, 0, 1024, 768}},
    };
    for (const UsedCase &c : cases) {
        SCOPED_TRACE(c.name);
        SetTestFrames({{"ground", c.layer}});
        const uint32_t floors = static_cast<uint32_t>(c.used.size());
        MapBuilder b(0, 16, 12, floors);
        for (uint32_t f = 0; f < floors; ++f)
            for (auto [x, y] : c.used[f])
                b.PlaceFrame(f, "x.fc3", "ground", x * 64 + 32, y * 64 + 32);
        if (c.heights) {
            b.FlatGrids();
            for (uint32_t f = 0; f < floors; ++f)
                for (uint32_t vy = 0; vy <= 12; ++vy)
                    for (uint32_t vx = 0; vx <= 16; ++vx)
                        (*b.Def().Heights)[f][vy * 17 + vx] =
                            static_cast<uint16_t>(vx == vy ? (vy + 1) * 3 + f : 100 + vy + f);
        }
        MapUsedRect[0] = 7;
        ASSERT_TRUE(LoadBuiltMap(b));
        EXPECT_EQ((std::array<int16_t, 4>{MapUsedRect[0], MapUsedRect[1], MapUsedRect[2], MapUsedRect[3]}),
                  c.rect);
    }
    // A menu scene leaves it as it was.
    MapUsedRect[2] = 1234;
    MapBuilder b(0, 4, 4);
    b.PlaceFrame(0, "x.fc3", "ground", 32, 32);
    ASSERT_TRUE(LoadBuiltMap(b, true));
    EXPECT_EQ(MapUsedRect[2], 1234);
}

// Every demo level map prepares with its world's own frames: ground under every cell but the walls, walls in
// the ground rows, the used rectangle inside the walls, and on the caves lit vertices and meshes that
// follow the ground.
TEST(MapPrepare, DemoLevelMapsPrepare) {
    ForEachDemoLevelMap([](const PakFile &file, unsigned world, unsigned level) {
        ASSERT_TRUE(LoadMapFromBytes(file.Name, file.Bytes, false, false));
        const int32_t w = static_cast<int32_t>(MapWidth), h = static_cast<int32_t>(MapHeight);
        for (int32_t x = 1; x < w - 1; ++x)
            for (int32_t y = 1; y < h - 1; ++y) {
                if (world == 3 && ((x <= 1 && y <= 1) || (x >= w - 2 && y >= h - 2)))
                    continue; // the rocks' corner cells hold nothing
                if (DemoMapWallCell(world, level, x, y))
                    continue;
                const TMapCell *cell = MapCellAt(0, x, y);
                EXPECT_NE(cell->GroundFrame, nullptr) << x << "," << y;
                EXPECT_FALSE(cell->WalkQuads.empty()) << x << "," << y;
            }
        EXPECT_FALSE(GroundFrameRows[0][0].Pairs.empty());
        // The rows of the walls' inner edge, lifted by the lowest and the highest ground of their vertices.
        const auto row = [&](int32_t vy) {
            const auto first = FloorHeights[0].begin() + static_cast<long>(vy) * (w + 1);
            return std::pair{*std::min_element(first, first + w + 1),
                             *std::max_element(first, first + w + 1)};
        };
        // The caves' walls stand on ground tiles too (the light grid lights them), so there the used
        // rectangle is the whole map.
        const int32_t edge = world == 1 ? 0 : 1;
        EXPECT_EQ((std::array<int16_t, 4>{MapUsedRect[0], MapUsedRect[1], MapUsedRect[2], MapUsedRect[3]}),
                  (std::array<int16_t, 4>{static_cast<int16_t>(edge * 64),
                                          static_cast<int16_t>(edge * 64 - row(edge).first),
                                          static_cast<int16_t>((w - edge) * 64),
                                          static_cast<int16_t>((h - edge) * 64 - row(h - edge - 1).second)}));
        if (world != 1)
            return;
        const size_t stride = MapWidth + 1;
        EXPECT_GT(LightGrid[0][static_cast<size_t>(h / 2) * stride + static_cast<size_t>(w / 2)].LightCount,
                  0);
        EXPECT_GT(LightGrid[0][stride + 1].LightCount, 0); // a corner of the walls
        EXPECT_EQ(LightGrid[0][0].LightCount, -1);         // the map's edge
        // The level with a bridge has sloped ground: its meshes rise with it.
        const bool sloped = DemoMapBridge(level).has_value();
        const TPlacedFrame &middle = MapCellAt(0, w / 2, h / 2)->Frames[0];
        ASSERT_FALSE(middle.MeshVerts.empty());
        EXPECT_EQ(middle.MeshVerts[0].Z[0] > middle.FrameRec->Quads[0].Space[0].Z, sloped);
    });
}
