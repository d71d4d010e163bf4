// A cave level in play with its bats and frogs, and a ghost and a snake let loose beside the player:
// the game frame runs until a bat flies, a frog is in mid-hop and the ghost hovers in view, then the
// frame is drawn as the game draws it and compared with a stored picture. Set
// DUSKVORTH_UPDATE_PICTURES=1 to store it again after a deliberate change; the full-size picture is
// then written beside the build (beasts_in_motion_full.png), to be looked at before the stored one
// (downscaled) is committed.
#include <gtest/gtest.h>

#include <string>

#include "core/game_frame.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/random.h"
#include "core/window_layout.h"
#include "creatures/beasts.h"
#include "creatures/spawners.h"
#include "data/game_graphics.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/paks.h"
#include "data/screenshots.h"
#include "render/draw_game.h"
#include "render/gl_context.h"
#include "tests/render/gl_window.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/picture_compare.h"
#include "tests/support/png_file.h"
#include "world/draw_list.h"
#include "world/light_cycle.h"

namespace {

std::string PicturePath(const std::string &name) {
    return std::string(DUSKVORTH_SOURCE_DIR) + "/tests/render/fixtures/" + name + ".png";
}

class BeastsInMotion : public GlWindowTest {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        InitWindowLayout();
        InitEaseTable();
        DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
        PakPath = DataPath;
        OpenDataPaks();
        RandSeed = 33;
        InMenu = 0;
        NetGame = IsServer = 0;
    }
    void TearDown() override {
        FreePlayers();
        PlayerCount = 0;
        FreeMap();
        ClearGraphicsState();
        CloseDataPaks();
        GlWindowTest::TearDown();
    }
};

// Well inside the player's view; `top` leaves room for a tall picture.
bool InView(const TBeastRec &b, const TPlayerRec &p, int32_t top = 60) {
    return b.X > p.ViewOrigin[0] + 40 && b.X < p.ViewOrigin[0] + p.ViewSize[0] - 40 && b.Y > p.ViewOrigin[1] + top &&
           b.Y < p.ViewOrigin[1] + p.ViewSize[1] - 60;
}

TEST_F(BeastsInMotion, ACaveLevelShowsItsFlyingHoppingAndSlidingBeasts) {
    LoadStartupGraphics();
    ASSERT_TRUE(LoadMap(DataPath + "map03_01.mpk", true, false, false));
    FreePlayers();
    PlayerCount = 0;
    FrameTicks = 0;
    TickLightCycle();
    ASSERT_TRUE(AddPlayer("Knight", false, 0, 6, 0, 0, 420, 330, 4, true, false, false));
    LocalPlayer1 = 0;
    LocalPlayer2 = -1;
    UpdatePlayerView(0);
    LoadPlayerView(0);
    ASSERT_TRUE(SpawnBeast(0, 330, 250, BeastGhost, 3, -1));
    ASSERT_TRUE(SpawnBeast(0, 560, 300, BeastSnake, 2, -1));

    FrameTicks = 1;
    TPlayerRec &p = PlayerRecords[0];
    bool ready = false;
    for (int step = 0; step < 12000 && !ready; ++step) {
        p.Mana = p.MaxMana;
        GameFrame();
        GameTime += FrameTicks;
        bool bat = false, frog = false, ghost = false;
        for (const TBeastRec &b : Beasts) {
            bat = bat || (b.Kind == BeastBat && b.Moving && InView(b, p));
            frog = frog || (b.Kind == BeastFrog && b.Moving && !b.InWater && b.Anim * 3 > b.Timer && InView(b, p));
            ghost = ghost || (b.Kind == BeastGhost && InView(b, p, 130));
        }
        ready = step > 800 && bat && frog && ghost;
    }
    ASSERT_TRUE(ready) << "no moment with a bat, a hopping frog and a ghost in view";

    MenuNeedsInit = 1; // keeps the frame in the back buffer
    Draw_Game();
    ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    int32_t airborne = 0;
    for (const TDrawNode *n = DrawList; n != nullptr; n = n->Next)
        airborne += n->Kind == DrawKindBat || n->Kind == DrawKindFrog || n->Kind == DrawKindGhost;
    EXPECT_GE(airborne, 3) << "bats, hopping frogs and ghosts are drawn from the draw list";

    constexpr int FrameW = 720, FrameH = 534, FrameScale = 6;
    std::vector<uint8_t> full = ReadBackBufferTopLeft(FrameW, FrameH);
    for (size_t i = 3; i < full.size(); i += 4)
        full[i] = 255;
    const std::vector<uint8_t> picture = DownscalePicture(full, FrameW, FrameH, FrameScale);
    constexpr int W = FrameW / FrameScale, H = FrameH / FrameScale;
    if (UpdatingPictures()) {
        SavePng(std::string(DUSKVORTH_BINARY_DIR) + "/beasts_in_motion_full.png", FrameW, FrameH, full.data());
        ASSERT_TRUE(SavePng(PicturePath("beasts_in_motion"), W, H, picture.data()));
        GTEST_SKIP() << "stored " << PicturePath("beasts_in_motion");
    }
    ExpectMatchesStoredPicture(picture, W, H, PicturePath("beasts_in_motion"), {W * H / 300, 1.0},
                               std::string(DUSKVORTH_BINARY_DIR) + "/beasts_in_motion_actual.png");
}

} // namespace
