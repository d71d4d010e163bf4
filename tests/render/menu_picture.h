// Menu screens drawn with the demo data on a real offscreen context and compared with stored pictures:
// the screen is shown after its buttons have settled, and the frame compared is the one a screen change
// keeps for its transition, so the pointer is not in it.
#pragma once

#include <string>

#include "core/game_state.h"
#include "core/input.h"
#include "data/paks.h"
#include "frontend/menu.h"
#include "frontend/menu_widgets.h"
#include "tests/render/gl_window.h"
#include "tests/render/stored_picture.h"
#include "tests/support/demo_play.h"
#include "tests/support/temp_dir.h"

class MenuPicture : public GlWindowTest {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        StartDemoMenus(dir.File("game.ini"));
        InMenu = 1;
        FrameTicks = 1;
    }
    void TearDown() override {
        EndDemoMenus();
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
