// The first frame of demo levels, drawn as the game starts them (the start-up's graphics, the level
// screen's start, the first game step) on a real offscreen context, and compared with stored pictures
// reduced four times. A single player's start for one level of each world, and a split screen of two
// local players. Set DUSKVORTH_UPDATE_PICTURES=1 to store them again after a deliberate change; the
// full-size frames are then written beside the build as first_frame_<name>.png, to be looked at first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_frame.h"
#include "core/game_state.h"
#include "core/play_aid.h"
#include "core/players.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/window_layout.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/paks.h"
#include "data/screenshots.h"
#include "data/texture_list.h"
#include "frontend/level_roster.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "frontend/texts.h"
#include "render/draw_game.h"
#include "tests/render/gl_window.h"
#include "tests/support/demo_play.h"
#include "tests/support/picture_compare.h"
#include "tests/support/png_file.h"
#include "tests/support/temp_dir.h"
#include "world/world_tint.h"

namespace {

constexpr int Scale = 4;
constexpr int PictureW = 800 / Scale, PictureH = 600 / Scale;

std::string PicturePath(const std::string &name) {
    return std::string(DUSKVORTH_SOURCE_DIR) + "/tests/render/fixtures/first_frames/" + name + ".png";
}

class FirstFrame : public GlWindowTest {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        NetGame = IsServer = SplitScreen = 0;
        StartDemoMenus(dir.File("game.ini"));
    }
    void TearDown() override {
        FreeMap();
        FreePlayers();
        EndDemoMenus();
        NetGame = IsServer = SplitScreen = 0;
        GlWindowTest::TearDown();
    }

    // The frame left in the back buffer (the first frame of a game is captured, not shown), compared
    // with the stored picture.
    void CheckPicture(const std::string &name) {
        ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
        ASSERT_EQ(InMenu, 0);
        std::vector<uint8_t> full = ReadBackBufferTopLeft(800, 600);
        for (size_t i = 3; i < full.size(); i += 4)
            full[i] = 255;
        const std::vector<uint8_t> picture = DownscalePicture(full, 800, 600, Scale);
        if (UpdatingPictures()) {
            SavePng(std::string(DUSKVORTH_BINARY_DIR) + "/first_frame_" + name + ".png", 800, 600,
                    full.data());
            ASSERT_TRUE(SavePng(PicturePath(name), PictureW, PictureH, picture.data()));
            GTEST_SKIP() << "stored " << PicturePath(name);
        }
        ExpectMatchesStoredPicture(
            picture, PictureW, PictureH, PicturePath(name), {PictureW * PictureH / 400, 1.0},
            std::string(DUSKVORTH_BINARY_DIR) + "/first_frame_" + name + "_actual.png");
    }
    TempDir dir;
};

class FirstFrameOfALevel : public FirstFrame, public ::testing::WithParamInterface<int> {};

TEST_P(FirstFrameOfALevel, MatchesTheStoredPicture) {
    // The level screen's start of a single-player level, as --play does it.
    RequestPlayLevel(GetParam());
    MenuFrame();
    CheckPicture(BuiltInMapFiles[GetParam()]);
}

// The first level of each world: prisons, forest, caves, rocks.
INSTANTIATE_TEST_SUITE_P(EachWorld, FirstFrameOfALevel, ::testing::Values(0, 5, 10, 15));

TEST_F(FirstFrame, OfASplitScreenShowsBothHalvesWithTheirPanels) {
    // A host with two players at its own computer, started as the lobby's players.
    NetGame = IsServer = SplitScreen = 1;
    ViewPortWidth = SplitViewWidth;
    ViewPortHeight = SplitViewHeight;
    LobbySlotCount = 2;
    LobbySlots[0] = tPlayers_List_Player{"Ash", 2, 0};
    LobbySlots[1] = tPlayers_List_Player{"Bryn", 6, 1};
    FreeMenuSetTextures();
    TextureList.LoadTextures("Game_Menu_Split", GL_LINEAR, 1.0f, 1.0f, PakGraphics);
    ASSERT_TRUE(LoadMap(DataPath + std::string(BuiltInMapFiles[5]) + ".mpk", true, true, false));
    CreateLobbyPlayers();
    ASSERT_EQ(PlayerCount, 2);
    InMenu = 0;
    FrameTicks = 1;
    MenuNeedsInit = 1;
    UpdateWorldTint();
    GameFrame();
    Draw_Game();
    CheckPicture("split_" + std::string(BuiltInMapFiles[5]));
}

} // namespace
