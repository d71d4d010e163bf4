// The frame savings change no pixel. On a real offscreen context, with the clocks stopped (no game step
// between the frames), the same frame is drawn the way the game drew it before its savings and the way it
// draws it now, and the two back buffers are the same byte for byte: the main menu over its scene (whose
// still part is kept in a texture, both in the frame that keeps it and in the next one that draws it
// back), and the first frame of a level of each world (solid ground drawn without blending; in the rock
// world the clouds drawn after the solid ground that hides them). The frames of now are written beside
// the build as frame_savings_<name>.png, to be looked at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/play_aid.h"
#include "core/players.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/paks.h"
#include "data/screenshots.h"
#include "frontend/menu.h"
#include "frontend/texts.h"
#include "frontend/transitions.h"
#include "render/draw_game.h"
#include "render/kept_picture.h"
#include "tests/render/gl_window.h"
#include "tests/support/demo_play.h"
#include "tests/support/png_file.h"
#include "tests/support/temp_dir.h"

namespace {

class FrameSavings : public GlWindowTest {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        NetGame = IsServer = SplitScreen = 0;
        StartDemoMenus(dir.File("game.ini"));
    }
    void TearDown() override {
        ::FrameSavings = true;
        FreeMap();
        FreePlayers();
        EndDemoMenus();
        GlWindowTest::TearDown();
    }

    // The frame `draw` leaves in the back buffer (it is captured for a transition, not shown), its
    // colours only: the window's alpha is not part of the picture.
    template <typename Draw> std::vector<uint8_t> Frame(bool savings, Draw draw) {
        ::FrameSavings = savings;
        MenuNeedsInit = 1;
        draw();
        DeleteTransitionTextures();
        EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
        std::vector<uint8_t> picture = ReadBackBufferTopLeft(800, 600);
        for (size_t i = 3; i < picture.size(); i += 4)
            picture[i] = 255;
        return picture;
    }

    // Counts the pixels that differ, and keeps the frame of now to be looked at.
    static size_t Differing(const std::vector<uint8_t> &before, const std::vector<uint8_t> &now,
                            const std::string &name) {
        SavePng(std::string(DUSKVORTH_BINARY_DIR) + "/frame_savings_" + name + ".png", 800, 600, now.data());
        size_t n = 0;
        for (size_t i = 0; i + 3 < before.size() && i + 3 < now.size(); i += 4)
            n += before[i] != now[i] || before[i + 1] != now[i + 1] || before[i + 2] != now[i + 2];
        return n + (before.size() != now.size() ? 1 : 0);
    }

    TempDir dir;
};

TEST_F(FrameSavings, LeaveTheMenuOverItsSceneAsItWas) {
    InMenu = 1;
    MenuState = msMainMenu;
    // The scene's starting fog thins out; then its clocks stop.
    FrameTicks = 10;
    for (int i = 0; i < 40; ++i)
        MenuFrame();
    FrameTicks = 0;
    const std::vector<uint8_t> before = Frame(false, MenuFrame);
    const std::vector<uint8_t> keeping = Frame(true, MenuFrame);
    const std::vector<uint8_t> kept = Frame(true, MenuFrame);
    EXPECT_EQ(Differing(before, keeping, "menu_keeping"), 0u) << "the frame that keeps the still part";
    EXPECT_EQ(Differing(before, kept, "menu"), 0u) << "a frame that draws the kept part back";
}

class FrameSavingsOfALevel : public FrameSavings, public ::testing::WithParamInterface<int> {};

TEST_P(FrameSavingsOfALevel, LeaveItsFrameAsItWas) {
    RequestPlayLevel(GetParam());
    MenuFrame();
    ASSERT_EQ(InMenu, 0);
    FrameTicks = 0;
    const std::vector<uint8_t> before = Frame(false, Draw_Game);
    const std::vector<uint8_t> now = Frame(true, Draw_Game);
    EXPECT_EQ(Differing(before, now, BuiltInMapFiles[GetParam()]), 0u);
}

// The first level of each world (prisons, forest, caves, rocks) and the last, the largest.
INSTANTIATE_TEST_SUITE_P(EachWorld, FrameSavingsOfALevel, ::testing::Values(0, 5, 10, 15, 19));

} // namespace
