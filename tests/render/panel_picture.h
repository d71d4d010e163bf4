// The set-up the status panel's picture tests share: the demo data's font and panel graphics on a GL
// window, a black frame in the menus' projection and players of the test's own making.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/font_map.h"
#include "core/game_state.h"
#include "core/players.h"
#include "data/game_graphics.h"
#include "data/graphics_files.h"
#include "data/graphics_sets.h"
#include "data/paks.h"
#include "tests/render/gl_window.h"
#include "tests/support/graphics_fixture.h"

class PanelPictureTest : public GlWindowTest {
protected:
    // The demo data's paks open with nothing loaded before, then its font and the frame sets named.
    void LoadPanelGraphics(std::initializer_list<std::pair<const char *, int32_t>> sets) {
        ClearGraphicsState();
        DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
        PakPath = DataPath;
        OpenDataPaks();
        ASSERT_TRUE(LoadFrameSet("Font de", SetFont, 0, PakGraphics));
        LoadMenuFont();
        BuildFontMap();
        for (const auto &[name, set] : sets)
            ASSERT_TRUE(LoadFrameSet(name, set, 0, PakGraphics)) << name;
    }
    // A black frame in the menus' projection, and `players` blank players in a game at this computer
    // alone, the first of them the local player.
    void StartPanelFrame(int32_t players) {
        SetMenuProjection();
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        BoundTexture = -1;
        FreePlayers();
        PlayerCount = players;
        NetGame = SplitScreen = 0;
        LocalPlayer1 = 0;
        LocalPlayer2 = -1;
    }
    void TearDown() override {
        FreePlayers();
        PlayerCount = 0;
        CloseDataPaks();
        GlWindowTest::TearDown();
    }
};
