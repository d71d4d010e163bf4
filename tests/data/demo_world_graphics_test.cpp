#include <gtest/gtest.h>

#include "core/game_state.h"
#include "data/graphics_files.h"
#include "data/graphics_names.h"
#include "data/graphics_sets.h"
#include "data/map_format.h"
#include "data/paks.h"
#include "data/world_graphics.h"
#include "platform/files.h"
#include "tests/support/game_state_test.h"
#include "tests/support/graphics_fixture.h"
#include "tools/lib/demo_maps.h"
#include "tools/lib/demo_paks.h"
#include "tools/lib/demo_world_graphics.h"

namespace {

struct TMapFrames {
    uint32_t World = 0, Width = 0, Height = 0;
    std::vector<TPlacedFrameFile> Frames; // all floors
};

// The header and the placed frames of every floor, skipping the floors' lights and their links.
TMapFrames ReadMapFrames(const std::vector<uint8_t> &bytes) {
    TMapFrames m;
    BinReader r(bytes);
    m.World = r.U32();
    const uint32_t names = r.U32();
    for (uint32_t i = 0; i < names && r.Ok(); ++i)
        r.Skip(r.U8());
    const uint32_t floors = r.U32();
    m.Width = r.U32();
    m.Height = r.U32();
    for (uint32_t f = 0; f < floors && r.Ok(); ++f) {
        const uint32_t n = r.U32();
        for (uint32_t i = 0; i < n && r.Ok(); ++i)
            ReadPlacedFrame(r, m.Frames.emplace_back());
        const uint32_t lights = r.U32();
        r.Skip(static_cast<size_t>(lights) * LightRecFileSize);
        for (uint32_t l = 0; l < lights && r.Ok(); ++l)
            r.Skip(static_cast<size_t>(r.U32()) * LightLinkFileSize);
    }
    EXPECT_TRUE(r.Ok());
    return m;
}

// Loads the world's sets into 30.. from the paks, as a map load does before its atlas is built.
void LoadWorldSets(unsigned world) {
    FreeWorldGraphicsSets();
    const TWorldGraphics &row = WorldGraphics[world];
    for (int i = 0; i < row.SetCount; ++i) {
        SCOPED_TRACE(row.Sets[i]);
        ASSERT_TRUE(LoadFrameSet(row.Sets[i], WorldGraphicsFirstSet + i, 0, 1));
        EXPECT_EQ(static_cast<uint32_t>(DemoWorldFrameCount(row.Sets[i])),
                  GraphicsSets[WorldGraphicsFirstSet + i].FrameCount);
    }
}

class DemoWorldGraphics : public GameStateTest {
protected:
    void SetUp() override {
        // The demo data beside the build, written by the same generator.
        ClearGraphicsState();
        DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
        PakPath = DataPath;
        OpenDataPaks();
    }
    void TearDown() override { CloseDataPaks(); }
};

TEST_F(DemoWorldGraphics, EveryFrameADemoMapPlacesResolvesWithItsRole) {
    DemoPakContents maps;
    AddDemoMaps(maps);
    for (const PakFile &file : maps.Pak01) {
        if (file.Name == "MENU03.MPK")
            continue; // the menu scene draws from the menu's own set
        SCOPED_TRACE(file.Name);
        const TMapFrames m = ReadMapFrames(file.Bytes);
        ASSERT_LT(m.World, 4u);
        LoadWorldSets(m.World);
        ASSERT_FALSE(m.Frames.empty());
        std::vector<bool> seen(WorldRoleCount, false);
        for (const TPlacedFrameFile &pf : m.Frames) {
            SCOPED_TRACE(pf.SetName + " " + pf.FrameName);
            const int32_t set = FindGraphicsSet(pf.SetName);
            ASSERT_EQ(WorldGraphicsFirstSet, set);
            const int32_t index = FindFrameInSet(set, pf.FrameName);
            const TFrameRec *f = GetFrame(set, index);
            ASSERT_NE(nullptr, f);
            // No map places a switched-on lever: those frames are drawn over the levers that are on.
            const int32_t role = index - DemoWorldLeverFrames;
            ASSERT_GE(role, 0);
            ASSERT_LT(role, WorldRoleCount);
            seen[static_cast<size_t>(role)] = true;
            const TDemoFrameProps want = DemoWorldRoleProps(m.World, role);
            EXPECT_EQ(want.Layer, FrameLayer(*f));
            EXPECT_EQ(want.ObjectKind, FrameObjectKind(*f));
        }
        EXPECT_TRUE(seen[WorldRoleGround] && seen[WorldRoleWall] && seen[WorldRoleExitGate]);
    }
}

TEST_F(DemoWorldGraphics, FramesCarryTheShapesPlayAndLightingNeed) {
    // The object kinds map preparation knows for each world (the forest has no doors).
    const uint16_t kinds[4][4] = {
        {5, 100, 200, 22}, {0, 330, 347, 331}, {0, 100, 600, 0}, {0, 700, 740, 720}};
    for (unsigned world = 0; world < 4; ++world) {
        SCOPED_TRACE(world);
        LoadWorldSets(world);
        for (int role : {WorldRoleWall, WorldRoleExitGate, WorldRoleContainer, WorldRoleDoor})
            EXPECT_EQ(kinds[world][role - 1],
                      FrameObjectKind(*GetFrame(WorldGraphicsFirstSet, DemoWorldFrame(role))))
                << role;
        EXPECT_EQ(101, FrameObjectKind(*GetFrame(WorldGraphicsFirstSet, DemoWorldFrame(WorldRoleManaPool))));
        EXPECT_EQ(2, FrameLayer(*GetFrame(WorldGraphicsFirstSet, DemoWorldFrame(WorldRoleGround))));
        const TFrameRec *ground = GetFrame(WorldGraphicsFirstSet, DemoWorldFrame(WorldRoleGround));
        ASSERT_NE(nullptr, ground);
        // A ground tile fills its cell around the anchor (in the forest, right of and below it) and all of
        // it is walkable.
        const int32_t first = world == 2 ? 0 : -32;
        EXPECT_EQ(64, ground->Width);
        EXPECT_EQ(64, ground->Height);
        EXPECT_EQ(256 + first, ground->Left);
        ASSERT_EQ(1, ground->ShapeCount1);
        EXPECT_EQ(first, ground->ShapeQuads1[0].P[0].X);
        EXPECT_EQ(first + 64, ground->ShapeQuads1[0].P[2].Y);
        const TFrameRec *wall = GetFrame(WorldGraphicsFirstSet, DemoWorldFrame(WorldRoleWall));
        ASSERT_NE(nullptr, wall);
        EXPECT_EQ(1, wall->ShapeCount2);
        EXPECT_EQ(1, wall->ShapeCount3);
        const TFrameRec *container = GetFrame(WorldGraphicsFirstSet, DemoWorldFrame(WorldRoleContainer));
        ASSERT_NE(nullptr, container);
        EXPECT_EQ(1, container->ShapeCount2);
        EXPECT_EQ(1, container->HeightQuadCount);
        // Every frame of the main set is drawn lit, so each has a small mesh.
        for (int role = 0; role < WorldRoleCount; ++role) {
            const TFrameRec *f = GetFrame(WorldGraphicsFirstSet, DemoWorldFrame(role));
            ASSERT_NE(nullptr, f) << role;
            EXPECT_GT(f->QuadCount, 0) << role;
            EXPECT_LE(f->QuadCount, 51) << role;
        }
    }
    // A switched-on lever of kind 50..55 draws frame kind - 50 of the caves' and the forest's main set
    // over itself: a standing picture of no object kind and no block quad, never a ground or wall tile.
    for (unsigned world : {1u, 2u}) {
        LoadWorldSets(world);
        for (int kind = 50; kind <= 55; ++kind) {
            const TFrameRec *f = GetFrame(WorldGraphicsFirstSet, kind - 50);
            ASSERT_NE(nullptr, f) << world << " " << kind;
            EXPECT_EQ(0, FrameObjectKind(*f));
            EXPECT_EQ(8, FrameLayer(*f));
            EXPECT_EQ(0, f->ShapeCount1 + f->ShapeCount2);
        }
    }
    // The forest's trees sway and their shadow lies on layer 0.
    LoadWorldSets(2);
    EXPECT_EQ(500, FrameObjectKind(*GetFrame(WorldGraphicsFirstSet + 1, 0)));
    EXPECT_EQ(501, FrameObjectKind(*GetFrame(WorldGraphicsFirstSet + 1, 1)));
    EXPECT_EQ(0, FrameLayer(*GetFrame(WorldGraphicsFirstSet + 1, 2)));
}

TEST_F(DemoWorldGraphics, TheDataFolderStaysSmall) {
    int64_t total = 0;
    for (const char *pak : {"01", "21", "25"}) {
        const int64_t size = FileSize(DataPath + pak);
        ASSERT_GT(size, 0) << pak;
        total += size;
    }
    EXPECT_LT(total, 60ll * 1024 * 1024);
}

} // namespace
