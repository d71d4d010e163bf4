// The menus' background scene without a GL context: the loaded map's first floor taken over (the map state
// left empty, at most six rivers, the fog made dense), the scene's own data used as indexes only where they
// point into the scene, and its clocks: rivers, sways and fog.
#include <gtest/gtest.h>

#include <cmath>

#include "core/game_state.h"
#include "core/random.h"
#include "data/map_data.h"
#include "frontend/menu_scene.h"
#include "tests/support/game_state_test.h"
#include "tests/support/map_fixture.h"
#include "world/fog_layers.h"
#include "world/rivers.h"
#include "world/world_tables.h"

namespace {

class MenuScene : public GameStateTest {
protected:
    void SetUp() override {
        RandSeed = 5;
        MapFixture map(1, 4, 3, 2);
        map.Cell(0, 1, 2).Frames.emplace_back();
        RiverCount = 8;
        for (uint32_t i = 0; i < RiverCount; ++i)
            Rivers[i].Speed = static_cast<float>(i);
        SwaySprites.assign(2, TSwaySprite{});
        SwaySpriteCount = 2;
        FogLayerWorld2 = TFogLayer{};
        FogLayerWorld2.SpanX = 300;
        FogLayerWorld2.CellWidth = 40;
        TakeOverMenuScene();
        EXPECT_EQ(MapCells[0], nullptr) << "the map state is empty again";
    }
    void TearDown() override { UnloadMenuScene(); }
};

TEST_F(MenuScene, TakesTheFirstFloorOverWithAtMostSixRiversAndADenseFog) {
    EXPECT_EQ(MenuSceneWidth, 4);
    EXPECT_EQ(MenuSceneHeight, 3);
    ASSERT_NE(MenuSceneCells, nullptr);
    ASSERT_NE(MenuSceneCells[1 * 200 + 2], nullptr);
    EXPECT_EQ(MenuSceneCells[1 * 200 + 2]->Frames.size(), 1u);
    EXPECT_EQ(MenuSceneHeights.size(), 5u * 4u);
    EXPECT_EQ(MenuSceneLightGrid.size(), 5u * 4u);
    EXPECT_EQ(MenuSceneRiverCount, 6);
    EXPECT_FLOAT_EQ(MenuSceneRivers[5].Speed, 5.0f);
    EXPECT_EQ(RiverCount, 0u);
    EXPECT_EQ(MenuSceneSwayCount, 2);
    EXPECT_EQ(SwaySpriteCount, 0);
    EXPECT_EQ(MenuSceneFog.SpanX, 300);
    for (const auto &column : MenuSceneFog.Cells)
        for (const TFogCell &v : column) {
            EXPECT_EQ(v.Alpha, 255);
            EXPECT_EQ(v.AlphaFrom, 255);
            EXPECT_LT(v.AlphaTo, 150);
            EXPECT_GE(v.AlphaPeriod, 150);
            EXPECT_LT(v.AlphaPeriod, 400);
        }
}

TEST_F(MenuScene, ATileOrSwayIndexOutsideTheSceneIsNotFollowed) {
    // Tiles by their top-left map point: the vertex under it when all four corners lie on the 5 x 4 grid.
    struct {
        int32_t x, y, vertex;
    } const tiles[] = {{0, 0, 0},       {3 * 64, 2 * 64, 13}, {3 * 64 + 63, 0, 3}, {4 * 64, 0, -1},
                       {0, 3 * 64, -1}, {-1, 0, -1},          {0, -64, -1},        {32000, 32000, -1}};
    for (const auto &t : tiles)
        EXPECT_EQ(SceneTileVertex(t.x, t.y), t.vertex) << t.x << "," << t.y;
    TPlacedFrame f;
    for (const uint16_t link : {0, 1, 2, 65535}) {
        f.SetPropWord(2, link);
        EXPECT_EQ(SceneSwayOf(f) != nullptr, link < 2) << link;
    }
}

TEST_F(MenuScene, ItsClocksRunByTheStepsOfTheTick) {
    // Rivers: the offset keeps its fraction, with its sign.
    MenuSceneRivers[0] = TRiver{};
    MenuSceneRivers[0].Speed = 0.3f, MenuSceneRivers[0].Forward = 1;
    MenuSceneRivers[1] = TRiver{};
    MenuSceneRivers[1].Speed = 0.1f, MenuSceneRivers[1].TexOffset = 0.2f;
    // A sway fallen behind by several periods catches up in one tick.
    MenuSceneSway[0].Period1 = MenuSceneSway[0].Period2 = 100;
    MenuSceneFog.OffsetX = 290.0f;
    MenuSceneFog.SpeedX = 3.0f;
    FrameTicks = 5;
    UpdateMenuScene();
    EXPECT_NEAR(MenuSceneRivers[0].TexOffset, 0.5f, 1e-5f);
    EXPECT_NEAR(MenuSceneRivers[1].TexOffset, -0.3f, 1e-5f);
    EXPECT_NEAR(MenuSceneFog.OffsetX, 5.0f, 1e-4f) << "305 wraps at 300";
    FrameTicks = 450;
    UpdateMenuScene();
    const TSwaySprite &w = MenuSceneSway[0];
    EXPECT_LT(w.Timer1, w.Period1);
    EXPECT_GE(w.Period1, 100);
    EXPECT_LT(w.Period1, 140);
    for (int k = 0; k < 4; ++k)
        EXPECT_LE(std::fabs(w.To[k]), 7.0f);
    // A fog vertex whose alpha period ends starts a new one from where it was going.
    const TFogCell &v = MenuSceneFog.Cells[0][0];
    EXPECT_EQ(v.AlphaTimer, 0);
    EXPECT_GE(v.AlphaPeriod, 280);
    EXPECT_LT(v.AlphaPeriod, 460);
}

} // namespace
