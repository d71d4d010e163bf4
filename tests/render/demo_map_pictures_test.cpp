// The first view of demo maps, a hero on the first start point, drawn on a real (offscreen) GL context as
// a game frame draws the map of a single view, and compared with stored pictures downscaled six times. Set DUSKVORTH_UPDATE_PICTURES=1
// to store them again after a deliberate change; the full-size views are then written beside the build
// as demo_view_<map>.png, to be looked at before the pictures are committed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/players.h"
#include "core/player_view.h"
#include "core/random.h"
#include "core/window_layout.h"
#include "data/game_graphics.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/paks.h"
#include "data/screenshots.h"
#include "render/gl_context.h"
#include "render/lights.h"
#include "tests/render/gl_window.h"
#include "tests/support/picture_compare.h"
#include "tests/support/png_file.h"
#include "world/draw_list.h"
#include "world/floors.h"
#include "world/level_effects.h"
#include "world/world_tables.h"
#include "world/light_cycle.h"
#include "world/map_view.h"

namespace {

constexpr int ViewW = 720, ViewH = 534;
constexpr int Scale = 6;
constexpr int PictureW = ViewW / Scale, PictureH = ViewH / Scale;

std::string PicturePath(const std::string &map) {
    return std::string(DUSKVORTH_SOURCE_DIR) + "/tests/render/fixtures/demo_views/" + map + ".png";
}

// A Knight on the map's first start point, the player of this computer, with the view the game gives
// him when the level begins.
void PlaceHero() {
    const TStartPoint &s = StartPoints[0];
    ASSERT_TRUE(AddPlayer("Hero", false, 0, 6, 0, static_cast<uint8_t>(s.Floor), s.X, s.Y, s.Facing, true,
                          false, false));
    LocalPlayer1 = 0;
    UpdatePlayerView(0);
    LoadPlayerView(0);
}

// The map of one single view, with the GL state a game frame sets for it.
void DrawFirstView() {
    gl.Viewport(0, 0, ScreenWidth, ScreenHeight);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.DepthFunc(GL_ALWAYS);
    gl.Enable(GL_ALPHA_TEST);
    gl.AlphaFunc(GL_GREATER, 0.0f);
    if (WorldNumber == 3)
        gl.Enable(GL_DEPTH_TEST);
    else
        gl.Disable(GL_DEPTH_TEST);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.Ortho(0, ScreenWidth, ScreenHeight, 0, 0, 1000);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.Disable(GL_DITHER);
    gl.Enable(GL_TEXTURE_2D);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    BoundTexture = -1;
    SelectFloor(PlayerRecords[0].Floor);
    GatherLights(0);
    UpdateLightFlicker();
    BuildDrawList(0);
    SetViewFade(0);
    DrawMapView(0);
}

std::vector<uint8_t> Downscaled(const std::vector<uint8_t> &full) {
    std::vector<uint8_t> out(static_cast<size_t>(PictureW) * PictureH * 4, 255);
    for (int y = 0; y < PictureH; ++y)
        for (int x = 0; x < PictureW; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < Scale; ++dy)
                    for (int dx = 0; dx < Scale; ++dx)
                        sum += full[((static_cast<size_t>(y) * Scale + dy) * ViewW + x * Scale + dx) * 4 + c];
                out[(static_cast<size_t>(y) * PictureW + x) * 4 + c] = static_cast<uint8_t>(sum / (Scale * Scale));
            }
    return out;
}

class DemoMapPictures : public GlWindowTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        InitWindowLayout();
        DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
        PakPath = DataPath;
        OpenDataPaks();
        LoadStartupGraphics();
        RandSeed = 12345;
        InMenu = 0;
        NetGame = 0;
    }
    void TearDown() override {
        FreeMap();
        CloseDataPaks();
        GlWindowTest::TearDown();
    }
};

// Reads the view drawn and compares it with the stored picture Name, or stores it when asked to.
void CompareWithStoredPicture(const std::string &name) {
    ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::vector<uint8_t> full = ReadBackBufferTopLeft(ViewW, ViewH);
    const std::vector<uint8_t> picture = Downscaled(full);
    if (UpdatingPictures()) {
        std::vector<uint8_t> opaque = full;
        for (size_t i = 3; i < opaque.size(); i += 4)
            opaque[i] = 255;
        SavePng(std::string(DUSKVORTH_BINARY_DIR) + "/demo_view_" + name + ".png", ViewW, ViewH, opaque.data());
        ASSERT_TRUE(SavePng(PicturePath(name), PictureW, PictureH, picture.data()));
        GTEST_SKIP() << "stored " << PicturePath(name);
    }
    ExpectMatchesStoredPicture(picture, PictureW, PictureH, PicturePath(name), {PictureW * PictureH / 400, 1.0},
                               std::string(DUSKVORTH_BINARY_DIR) + "/demo_view_" + name + "_actual.png");
}

TEST_P(DemoMapPictures, TheFirstViewMatchesTheStoredPicture) {
    const std::string map = GetParam();
    ASSERT_TRUE(LoadMap(DataPath + map + ".mpk", true, false, false)) << map;
    ASSERT_GT(StartPointCount, 0u);
    FrameTicks = 0;
    TickLightCycle(); // the level's first glow and ambient light
    PlaceHero();
    DrawFirstView();
    CompareWithStoredPicture(map);
}

// The first level of each world (prisons, forest, caves, rocks) and a level with sloped ground and a
// bridge.
INSTANTIATE_TEST_SUITE_P(FirstLevels, DemoMapPictures,
                         ::testing::Values("map01_01", "map02_01", "map03_01", "map04_01", "map01_02"));

// The weather a little into a level: the forest's mist after some drift over its gate, closed; the rocks'
// clouds (a picture of their own on this map) under a quake's shake.
TEST_F(DemoMapPictures, TheWeatherOfTheForestAndTheRocks) {
    for (const char *map : {"map02_01", "map04_02"}) {
        ASSERT_TRUE(LoadMap(DataPath + std::string(map) + ".mpk", true, false, false)) << map;
        FrameTicks = 0;
        TickLightCycle();
        PlaceHero();
        if (WorldNumber == 2) {
            ASSERT_EQ(DoorCount, 1);
            Doors[0].Closed = 1.0f;
        } else {
            Earthquake.Armed = 0;
            Earthquake.ShakeX = 9;
            Earthquake.ShakeY = -7;
            UpdatePlayerView(0);
            LoadPlayerView(0);
        }
        // The layers move once for every view drawn: as after 300 views of one step.
        FrameTicks = 1;
        for (int view = 0; view < 300; ++view) {
            TickFogLayerWorld2(FogLayerWorld2);
            TickFogLayerWorld3(FogLayerWorld3, 0.8f);
        }
        FrameTicks = 0;
        DrawFirstView();
        CompareWithStoredPicture(std::string("weather_") + map);
        FreeMap();
    }
}

} // namespace
