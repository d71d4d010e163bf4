// The first view of demo maps, a hero on the first start point, drawn on a real (offscreen) GL context as
// a game frame draws the map of a single view, and compared with stored pictures downscaled six times;
// the same view once the map's machinery has run for a while; the prisons opened; the forest level after
// its river has flowed and splashes have rippled its pond. Set
// DUSKVORTH_UPDATE_PICTURES=1 to store them again after a deliberate change; the full-size views are then
// written beside the build as demo_view_<name>.png, to be looked at before the pictures are committed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
#include "tools/lib/demo_maps.h"
#include "tools/lib/demo_world_graphics.h"
#include "world/doors.h"
#include "world/draw_list.h"
#include "world/emitters.h"
#include "world/exit_gate.h"
#include "world/floors.h"
#include "world/flying_objects.h"
#include "world/item_bags.h"
#include "world/keys_containers.h"
#include "world/level_effects.h"
#include "world/light_cycle.h"
#include "world/map_objects.h"
#include "world/map_view.h"
#include "world/pickups.h"
#include "world/rivers.h"
#include "world/traps.h"
#include "world/water.h"
#include "world/world_tables.h"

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
void CompareView(const std::string &name, const std::vector<uint8_t> &full) {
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
void CompareView(const std::string &name) {
    CompareView(name, ReadBackBufferTopLeft(ViewW, ViewH));
}

// The mean colour of a rectangle of the view, in view coordinates (left and top inside, right and bottom
// outside), clipped to the view; its brightness is the mean of its red, green and blue (0..255).
struct TMeanColour {
    double R = 0, G = 0, B = 0;
    double Brightness() const { return (R + G + B) / 3; }
    double Distance(const TMeanColour &o) const {
        return std::sqrt((R - o.R) * (R - o.R) + (G - o.G) * (G - o.G) + (B - o.B) * (B - o.B));
    }
};
TMeanColour MeanColour(const std::vector<uint8_t> &view, int left, int top, int right, int bottom) {
    TMeanColour c;
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, ViewH); ++y)
        for (int x = std::max(left, 0); x < std::min(right, ViewW); ++x, ++n) {
            const uint8_t *p = &view[(static_cast<size_t>(y) * ViewW + static_cast<size_t>(x)) * 4];
            c.R += p[0], c.G += p[1], c.B += p[2];
        }
    if (n > 0)
        c.R /= n, c.G /= n, c.B /= n;
    return c;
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
        Pickups[PickupCount++] = TPickup{static_cast<uint8_t>(k),
                                         s.X,
                                         s.Y,
                                         0,
                                         static_cast<uint8_t>(s.Floor),
                                         0,
                                         static_cast<int16_t>(10 * k),
                                         static_cast<uint16_t>(k)};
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

// What a person must make out on the first level of each world, measured in the view that is stored: a
// hero 200 units right of a chest, an opponent below him and the wall across the gate's strip in view.
// The view is lit (its mean brightness); the chest stands out from the floor beside it; the opponent is
// lit as the floor around him; and a wall's top is lighter, its face darker, than the floor in front of
// it (the forest's hedges are green against grass).
class ReadableViews : public DemoMapView, public ::testing::WithParamInterface<const char *> {};

TEST_P(ReadableViews, TheChestTheOpponentAndTheWallsStandOut) {
    const std::string map = GetParam();
    ASSERT_TRUE(LoadMap(DataPath + map + ".mpk", true, false, false)) << map;
    FrameTicks = 0;
    TickLightCycle();
    PickupCount = 0; // no boost lying by chance on what is measured
    const int32_t chestX = static_cast<int32_t>(MapWidth) * 32, chestY = 400;
    PlaceHeroAt(chestX + 200, chestY, 0, 6);
    ASSERT_TRUE(AddPlayer("Opponent", true, 1, 5, 1, 0, chestX + 110, chestY + 90, 2, false, false, false));
    DrawFirstView();
    ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::vector<uint8_t> view = ReadBackBufferTopLeft(ViewW, ViewH);
    auto at = [&](int32_t mapX, int32_t mapY, int left, int top, int right, int bottom) {
        const int x = mapX - ViewX, y = mapY - ViewY;
        return MeanColour(view, x + left, y + top, x + right, y + bottom);
    };
    const double whole = MeanColour(view, 0, 0, ViewW, ViewH).Brightness();
    // The chest's picture, and the floor a little to its right.
    const TFrameRec *chest =
        GetFrame(WorldSetFirst, static_cast<int16_t>(DemoWorldFrame(WorldRoleContainer)));
    ASSERT_NE(chest, nullptr);
    const TMeanColour chestSeen =
        at(chestX, chestY, chest->Left - 256, chest->Top - 256, chest->Right - 256, chest->Bottom - 256);
    const TMeanColour floorBeside = at(chestX, chestY, 70, -20, 110, 20);
    // The opponent's body, and the floor beside him.
    const double opponent = at(chestX + 110, chestY + 90, -8, -50, 8, -20).Brightness();
    const double floorByOpponent = at(chestX + 110, chestY + 90, 24, -40, 50, -10).Brightness();
    std::printf("%s: view %.1f, chest %.1f (%.1f from the floor's colour), opponent %.1f by floor %.1f",
                map.c_str(), whole, chestSeen.Brightness(), chestSeen.Distance(floorBeside), opponent,
                floorByOpponent);
    EXPECT_GE(whole, 60.0);
    EXPECT_GE(chestSeen.Brightness(), 45.0);
    EXPECT_GE(chestSeen.Distance(floorBeside), 30.0);
    EXPECT_GE(opponent, floorByOpponent * 0.4);
    // The wall left of the key door in the wall across the strip: its top drawn over the cell above, its
    // face over its own cell, and the floor of the cell in front of it (clear of the exit gate's arch).
    const int cx = static_cast<int>(MapWidth) - 4, cy = 6;
    if (WorldNumber != 2) {
        ASSERT_TRUE(DemoMapWallCell(WorldNumber, 1, cx, cy));
        ASSERT_FALSE(DemoMapWallCell(WorldNumber, 1, cx, cy + 1));
        const int32_t x = cx * CellSize, y = cy * CellSize;
        const double top = at(x, y, 6, -44, 44, -4).Brightness(), face = at(x, y, 6, 20, 44, 60).Brightness();
        const double floor = at(x, y, 6, 80, 44, 120).Brightness();
        std::printf(", wall top %.1f face %.1f by floor %.1f", top, face, floor);
        EXPECT_GE(top - floor, 12.0);
        EXPECT_GE(floor - face, 12.0);
    }
    std::printf("\n");
    CompareView("readable_" + map, view);
}

INSTANTIATE_TEST_SUITE_P(FirstLevels, ReadableViews,
                         ::testing::Values("map01_01", "map02_01", "map03_01", "map04_01"));

// The first level of each world (prisons, forest, caves, rocks) and a level with sloped ground and a
// bridge.
INSTANTIATE_TEST_SUITE_P(FirstLevels, DemoMapPictures,
                         ::testing::Values("map01_01", "map02_01", "map03_01", "map04_01", "map01_02"));

} // namespace
