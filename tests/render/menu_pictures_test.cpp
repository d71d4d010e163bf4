// The menu screens drawn with the demo data on a real offscreen context, each compared with a stored
// picture reduced twice: the main menu with the pointer over a row, and the quit question. The frame
// compared is the one a screen change keeps for its transition, so the pointer is not in it. Set
// DUSKVORTH_UPDATE_PICTURES=1 to store them again; the full-size frames are then written beside the build
// as menu_<name>_full.png, to be looked at first.
#include <gtest/gtest.h>

#include <string>

#include "core/game_state.h"
#include "core/input.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/startup.h"
#include "data/paks.h"
#include "frontend/menu.h"
#include "frontend/menu_widgets.h"
#include "tests/render/gl_window.h"
#include "tests/render/stored_picture.h"
#include "tests/support/temp_dir.h"

namespace {

class MenuPicture : public GlWindowTest {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
        PakPath = DataPath;
        GameIniPath = dir.File("game.ini");
        GameStartup();
        ReloadMenuFont(false);
        RandSeed = 1;
        InMenu = 1;
        FrameTicks = 1;
    }
    void TearDown() override {
        CloseDataPaks();
        GlWindowTest::TearDown();
    }

    // The screen after its buttons have settled, with the pointer at (x, y).
    void Show(uint16_t state, int x, int y) {
        MenuState = state;
        ResetMenuGlow();
        MouseState = TMouseState{};
        MouseState.X = MouseState.PrevX = static_cast<int16_t>(x);
        MouseState.Y = MouseState.PrevY = static_cast<int16_t>(y);
        for (int i = 0; i < 30; ++i)
            MenuFrame();
        MenuNeedsInit = 1;
        MenuFrame();
        ASSERT_EQ(MenuState, state);
    }
    void Check(const std::string &name) {
        ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
        ExpectBackBufferMatchesStored("menu_" + name, 800, 600, 2, 400, 1.0);
    }
    TempDir dir;
};

} // namespace

TEST_F(MenuPicture, MainMenuWithARowLit) {
    Show(msMainMenu, 400, 460);
    Check("main");
}

TEST_F(MenuPicture, QuitQuestion) {
    Show(msQuitConfirm, 459, 455);
    Check("quit");
}
