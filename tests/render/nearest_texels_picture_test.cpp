// The status panel drawn with its texel-for-pixel pieces sampled nearest gives the same pixels as drawn all
// linear, byte for byte, over a background of many colours: the single view, and both split-screen halves.
// A page is sampled nearest only while such pieces are drawn from it in a space that maps a unit to a
// pixel, and is linear again for anything drawn otherwise and once the panel is done.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/window_layout.h"
#include "data/graphics_sets.h"
#include "data/screenshots.h"
#include "data/texture_list.h"
#include "render/kept_picture.h"
#include "render/nearest_texels.h"
#include "render/panel.h"
#include "render/panel_sprites.h"
#include "render/quad.h"
#include "tests/render/panel_picture.h"

namespace {

class NearestTexelsPicture : public PanelPictureTest {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        InitWindowLayout();
        ASSERT_NO_FATAL_FAILURE(LoadPanelGraphics({{"Game_Menu_Single", SetGameMenuSingle},
                                                   {"Game_Menu_Split", SetGameMenuSplit},
                                                   {"MapKeys", SetMapKeys},
                                                   {"Game_Menu_Xixty", SetGameMenuXixty}}));
        TextureList.LoadTextures("Game_Menu_Single", GL_LINEAR, 1.0f, 1.0f, PakGraphics);
        TextureList.LoadTextures("Game_Menu_Split", GL_LINEAR, 1.0f, 1.0f, PakGraphics);
        LevelOver = 0;
        TutorialMode = 0;
    }
    void TearDown() override {
        ::FrameSavings = true;
        NetGame = SplitScreen = IsServer = 0;
        PanelPictureTest::TearDown();
    }

    // Stripes of colours across the window.
    static void Background() {
        gl.Disable(GL_TEXTURE_2D);
        for (int i = 0; i < 40; ++i)
            FillRect(static_cast<float>(i * 20), 0, static_cast<float>(i * 20 + 20), 600,
                     static_cast<GLubyte>(i * 53 % 256), static_cast<GLubyte>(i * 97 % 256),
                     static_cast<GLubyte>(255 - i * 31 % 256));
        gl.Enable(GL_TEXTURE_2D);
        BoundTexture = -1;
    }

    template <typename Draw> std::vector<uint8_t> Picture(Draw draw) {
        StartPanelFrame(2);
        Background();
        draw();
        EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
        return ReadBackBufferTopLeft(800, 600);
    }

    static size_t Differing(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
        size_t n = a.size() != b.size() ? 1 : 0;
        for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
            n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
        return n;
    }

    // The frame drawn a third of a pixel off the pixel grid from whatever page is bound, bypassing the
    // sprite primitives: linear filtering mixes neighbouring texels, nearest sampling does not.
    static void DrawOffGrid(const TFrameRec &f) {
        const float x = 100.33f, y = 50.33f;
        EmitQuadF(x, y, x + static_cast<float>(f.Width), y + static_cast<float>(f.Height), f.U0, f.V0, f.U1,
                  f.V1, 255, 255, 255, 255);
    }
};

TEST_F(NearestTexelsPicture, TheSingleViewPanelIsTheSameWithTheSavings) {
    const auto panel = [] {
        // As the game draws it: the window's own space.
        gl.Viewport(0, 0, ScreenWidth, ScreenHeight);
        DrawGamePanelSingle();
    };
    ::FrameSavings = false;
    const std::vector<uint8_t> before = Picture(panel);
    ::FrameSavings = true;
    const std::vector<uint8_t> now = Picture(panel);
    EXPECT_EQ(Differing(before, now), 0u);
}

TEST_F(NearestTexelsPicture, TheSplitScreenHalvesAreTheSameWithTheSavings) {
    struct TCase {
        bool Top;
        int ViewX; // the window's 800 columns show the half's left or right part
    };
    for (const TCase c : {TCase{true, 0}, TCase{true, -224}, TCase{false, 0}, TCase{false, -224}}) {
        // A half's space, 1024 x 384 units, one to a pixel as on a 1024 x 768 window.
        const auto half = [&] {
            NetGame = SplitScreen = IsServer = 1;
            LocalPlayer2 = 1;
            gl.Viewport(c.ViewX, 100, 1024, 384);
            gl.MatrixMode(GL_PROJECTION);
            gl.LoadIdentity();
            gl.Ortho(0, 1024, 384, 0, 0, 1000);
            gl.MatrixMode(GL_MODELVIEW);
            gl.LoadIdentity();
            DrawGamePanel(c.Top, c.Top ? 0 : 1);
        };
        ::FrameSavings = false;
        const std::vector<uint8_t> before = Picture(half);
        ::FrameSavings = true;
        const std::vector<uint8_t> now = Picture(half);
        EXPECT_EQ(Differing(before, now), 0u) << (c.Top ? "top" : "bottom") << " half at " << c.ViewX;
    }
}

TEST_F(NearestTexelsPicture, APageIsSampledNearestOnlyWhileTexelForPixelPiecesAreDrawn) {
    const TFrameRec *f = GetFrame(SetGameMenuSingle, 3);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->InAtlas);
    const auto offGrid = [&] {
        BindSpriteTexture(f->Texture);
        DrawOffGrid(*f);
    };
    const std::vector<uint8_t> linear = Picture(offGrid);
    // Drawn after a texel-for-pixel piece in an open scope, the page still sampled nearest.
    const auto afterPiece = [&] {
        TNearestTexels nearest(true);
        DrawPanelSprite(*f, 500, 300, false, false, 0);
        DrawOffGrid(*f);
    };
    EXPECT_NE(Differing(Picture(afterPiece), linear), 0u);
    struct TCase {
        const char *Name;
        bool On;
        bool ShiftedSpace;
        bool ScaledBetween; // a scaled piece from the page drawn after the texel-for-pixel one
        bool AfterScope;    // drawn off the grid once the scope has closed
    };
    const TCase cases[] = {
        {"savings off", false, false, false, false},
        {"a space shifted by half a pixel", true, true, false, false},
        {"after a scaled piece", true, false, true, false},
        {"after the scope", true, false, false, true},
    };
    for (const TCase &c : cases) {
        const auto draw = [&] {
            if (c.ShiftedSpace)
                gl.Translatef(0.5f, 0, 0);
            {
                TNearestTexels nearest(c.On);
                DrawPanelSprite(*f, 500, 300, false, false, 0);
                if (c.ScaledBetween)
                    DrawPanelSpriteScaled(*f, 500, 300, false, false, 0, 1.5f);
                if (c.ShiftedSpace)
                    gl.LoadIdentity();
                if (!c.AfterScope)
                    DrawOffGrid(*f);
            }
            if (c.AfterScope) {
                BindSpriteTexture(f->Texture);
                DrawOffGrid(*f);
            }
        };
        EXPECT_EQ(Differing(Picture(draw), linear), 0u) << c.Name;
    }
}

} // namespace
