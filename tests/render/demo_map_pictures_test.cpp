// The first view of demo maps, a hero on the first start point, drawn on a real (offscreen) GL context as
// a game frame draws the map of a single view, and compared with stored pictures downscaled six times;
// the same view once the map's machinery has run for a while; the prisons opened; the forest level after
// its river has flowed and splashes have rippled its pond. Set
// DUSKVORTH_UPDATE_PICTURES=1 to store them again after a deliberate change; the full-size views are then
// written beside the build as demo_view_<name>.png, to be looked at before the pictures are committed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/random.h"
#include "core/window_layout.h"
#include "data/game_graphics.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/paks.h"
#include "data/screenshots.h"
#include "data/texture_list.h"
#include "render/gl_context.h"
#include "render/lights.h"
#include "tests/render/gl_window.h"
#include "tests/support/picture_compare.h"
#include "tests/support/png_file.h"
#include "world/doors.h"
#include "world/draw_list.h"
#include "world/emitters.h"
#include "world/flying_objects.h"
#include "world/item_bags.h"
#include "world/map_objects.h"
#include "world/pickups.h"
#include "world/exit_gate.h"
#include "world/floors.h"
#include "world/keys_containers.h"
#include "world/light_cycle.h"
#include "world/level_effects.h"
#include "world/map_view.h"
#include "world/traps.h"
#include "world/world_tables.h"
#include "world/rivers.h"
#include "world/water.h"

namespace {

constexpr int ViewW = 720, ViewH = 534;
constexpr int Scale = 6;
constexpr int PictureW = ViewW / Scale, PictureH = ViewH / Scale;

std::string PicturePath(const std::string &map) {
    return std::string(DUSKVORTH_SOURCE_DIR) + "/tests/render/fixtures/demo_views/" + map + ".png";
}

// A Knight at a point of the map, the player of this computer, with the view the game gives him there.
void PlaceHeroAt(int32_t x, int32_t y, int32_t floor, int32_t facing) {
    ASSERT_TRUE(
        AddPlayer("Hero", false, 0, 6, 0, static_cast<uint8_t>(floor), x, y, facing, true, false, false));
    LocalPlayer1 = 0;
    UpdatePlayerView(0);
    LoadPlayerView(0);
}

// A Knight on the map's first start point, the player of this computer, with the view the game gives
// him when the level begins.
void PlaceHero() {
    const TStartPoint &s = StartPoints[0];
    PlaceHeroAt(s.X, s.Y, s.Floor, s.Facing);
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

// Reads the drawn view back and compares it, downscaled, with the stored picture `name` (or stores it).
void CompareView(const std::string &name) {
    const std::vector<uint8_t> full = ReadBackBufferTopLeft(ViewW, ViewH);
    const std::vector<uint8_t> picture = DownscalePicture(full, ViewW, ViewH, Scale);
    if (UpdatingPictures()) {
        std::vector<uint8_t> opaque = full;
        for (size_t i = 3; i < opaque.size(); i += 4)
            opaque[i] = 255;
        SavePng(std::string(DUSKVORTH_BINARY_DIR) + "/demo_view_" + name + ".png", ViewW, ViewH,
                opaque.data());
        ASSERT_TRUE(SavePng(PicturePath(name), PictureW, PictureH, picture.data()));
        GTEST_SKIP() << "stored " << PicturePath(name);
    }
    ExpectMatchesStoredPicture(picture, PictureW, PictureH, PicturePath(name),
                               {PictureW * PictureH / 400, 1.0},
                               std::string(DUSKVORTH_BINARY_DIR) + "/demo_view_" + name + "_actual.png");
}

class DemoMapView : public GlWindowTest {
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

class DemoMapPictures : public DemoMapView, public ::testing::WithParamInterface<const char *> {};

TEST_P(DemoMapPictures, TheFirstViewMatchesTheStoredPicture) {
    const std::string map = GetParam();
    ASSERT_TRUE(LoadMap(DataPath + map + ".mpk", true, false, false)) << map;
    ASSERT_GT(StartPointCount, 0u);
    FrameTicks = 0;
    TickLightCycle(); // the level's first glow and ambient light
    PlaceHero();
    DrawFirstView();
    ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    CompareView(map);
}

// The prisons' first level once searched and unlocked: the lidded chest open, both doors open, the key's
// marker gone, and the gate's light streaks under way; the hero stands in the middle of the room.
class OpenedObjectsPicture : public DemoMapView {};

TEST_F(OpenedObjectsPicture, OpenLidDoorsAndTheGateGlow) {
    ASSERT_TRUE(LoadMap(DataPath + "map01_01.mpk", true, false, false));
    FrameTicks = 0;
    TickLightCycle();
    for (int32_t c = 0; c < ContainerCount; ++c)
        if (Containers[c].HasLid) {
            Containers[c].LidOpen = 1;
            Containers[c].OpenProgress = LidOpenPhase;
        }
    for (uint32_t i = 0; i < MapItemCount; ++i)
        if (!MapItems[i].DoorLinks.empty())
            UnlockKeyDoors(static_cast<int32_t>(i), 0);
    for (int32_t d = 0; d < DoorCount; ++d) {
        ASSERT_FALSE(Doors[d].Locked);
        Doors[d].OpenStep = 40;
        Doors[d].Closed = 0.0f;
    }
    FrameTicks = 17;
    TickExitGate();
    PlaceHeroAt(static_cast<int32_t>(MapWidth) * 32, static_cast<int32_t>(MapHeight) * 32 + 40, 0, 0);
    DrawFirstView();
    ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    CompareView("map01_01_opened");
}

// The forest level's river after it has flowed for a while, and its pond with the ripples of three
// splashes: one widening and fading, one in its prime, one still fading in.
class WaterPicture : public DemoMapView {};

TEST_F(WaterPicture, TheForestRiverFlowsAndThePondRipples) {
    const std::string map = "map02_01";
    ASSERT_TRUE(LoadMap(DataPath + map + ".mpk", true, false, false));
    ASSERT_EQ(1u, RiverCount);
    ASSERT_EQ(1u, WaterAreaCount);
    struct Splash {
        int tick;
        int16_t x, y;
    };
    const Splash splashes[] = {{40, 150, 505}, {110, 215, 520}, {170, 250, 500}};
    FrameTicks = 1;
    for (int t = 0; t < 180; ++t) {
        TickRivers();
        for (const Splash &s : splashes)
            if (s.tick == t) {
                uint16_t depth = 0, area = 0;
                ASSERT_TRUE(IsWaterAt(0, s.x, s.y, depth, area)) << s.x << ", " << s.y;
                AddWaterSplash(s.x, s.y, static_cast<int16_t>(area), false, depth);
            }
        TickWaterRipples();
    }
    ASSERT_EQ(3u, WaterAreas[0].Ripples.size());
    FrameTicks = 0;
    TickLightCycle();
    PlaceHero();
    DrawFirstView();
    ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    CompareView(map + "_water");
}

// Half a second into the level: the switch's lamp is lit, the jets burn (the forest's blow dust), the
// trap it works is in its cycle and the rocks' launchers have fired.
TEST_P(DemoMapPictures, TheMachineryAtWorkMatchesTheStoredPicture) {
    const std::string map = GetParam();
    ASSERT_TRUE(LoadMap(DataPath + map + ".mpk", true, false, false)) << map;
    FrameTicks = 0;
    TickLightCycle();
    // In the middle of the room: the trap, the lever and the jets in view.
    PlaceHeroAt(420, 330, StartPoints[0].Floor, StartPoints[0].Facing);
    FrameTicks = 1;
    for (int step = 0; step < 50; ++step) {
        TickEmitters();
        TickFlyingObjects();
        TickAllTraps();
    }
    DrawFirstView();
    ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    CompareView("machinery_" + map);
}

// The weather a little into a level: the forest's mist after some drift over its gate, closed; the rocks'
// clouds (a picture of their own on this map) under a quake's shake.
class WeatherPicture : public DemoMapView {};

TEST_F(WeatherPicture, TheWeatherOfTheForestAndTheRocks) {
    for (const char *map : {"map02_01", "map04_02"}) {
        ASSERT_TRUE(LoadMap(DataPath + std::string(map) + ".mpk", true, false, false)) << map;
        FrameTicks = 0;
        TickLightCycle();
        PlaceHero();
        if (WorldNumber == 2) {
            ASSERT_EQ(DoorCount, 2); // the gate in view and the locked one in the strip's wall
            for (int32_t d = 0; d < DoorCount; ++d)
                Doors[d].Closed = 1.0f;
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
        ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
        CompareView(std::string("weather_") + map);
        FreeMap();
    }
}

// Boosts lying on the prisons' first level, one of each kind on the first spawn points, faded in and
// mid-pulse, and the bag a fallen hero left.
class PickupsPicture : public DemoMapView {};

TEST_F(PickupsPicture, BoostsAndABagOnTheFloor) {
    // The panel's pages, with the pickups and the bag, as a game start loads them.
    TextureList.LoadTextures("Game_Menu_Single", GL_LINEAR, 1.0f, 1.0f, PakGraphics);
    ASSERT_TRUE(LoadMap(DataPath + "map01_01.mpk", true, false, false));
    ASSERT_GE(PickupSpawnCount, static_cast<uint32_t>(PickupKindCount));
    FrameTicks = 0;
    TickLightCycle();
    PickupCount = 0;
    for (int k = 0; k < PickupKindCount; ++k) {
        const TPickupSpawn &s = PickupSpawns[k];
        Pickups[PickupCount++] = TPickup{static_cast<uint8_t>(k), s.X, s.Y, 0, static_cast<uint8_t>(s.Floor), 0,
                                         static_cast<int16_t>(10 * k), static_cast<uint16_t>(k)};
    }
    // The hero below their row, clear of them.
    PlaceHeroAt(420, 470, StartPoints[0].Floor, StartPoints[0].Facing);
    TPlayerRec &fallen = PlayerRecords[0];
    fallen.X = 560;
    fallen.Y = 420;
    fallen.Inventory[0] = 1;
    fallen.InventoryCount = 1;
    DropPlayerItems(0);
    fallen.X = 420;
    fallen.Y = 470;
    ASSERT_EQ(ItemBagCount, 1);
    FrameTicks = 64;
    TickPickups();
    TickItemBags();
    DrawFirstView();
    ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    CompareView("pickups_map01_01");
}

// The first level of each world (prisons, forest, caves, rocks) and a level with sloped ground and a
// bridge.
INSTANTIATE_TEST_SUITE_P(FirstLevels, DemoMapPictures,
                         ::testing::Values("map01_01", "map02_01", "map03_01", "map04_01", "map01_02"));

} // namespace
