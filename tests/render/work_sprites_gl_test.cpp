// The work-texture sprites on a real OpenGL context: the packed box upload lands where the frame is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/player_view.h"
#include "data/screenshots.h"
#include "render/work_sprites.h"
#include "tests/render/gl_window.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/png_file.h"

namespace {

// Four bytes an entry. SetUp makes entry i the colour (i, 2i, 3i) mod 256, so index 40 is (40, 80,
// 120).
uint8_t Palette[PaletteSize];

// The canvas starts at 252, which leaves four empty pixels on each side of the rectangle, whose
// bounds are inclusive. Canvas point (256, 256) is the one that lands on the drawing position.
std::unique_ptr<TFrameRec> Block(int width, int height, const TInk &ink, bool shadow) {
    TFrameCanvas c(width + 8, height + 8, 252, 252);
    c.FillRect(256, 256, 256 + width - 1, 256 + height - 1, ink);
    return FrameFromCanvas(c, shadow, Palette);
}

class WorkSpritesOnGl : public GlWindowTest {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        SetMenuProjection();
        // The clip limits are the last visible column and row of the 800 x 600 window, not its
        // size.
        ClipWidth = 799, ClipHeight = 599;
        for (int i = 0; i < 256; ++i) {
            AlphaTable[i] = static_cast<uint8_t>(i);
            Palette[i * 4] = static_cast<uint8_t>(i);
            Palette[i * 4 + 1] = static_cast<uint8_t>(2 * i);
            Palette[i * 4 + 2] = static_cast<uint8_t>(3 * i);
        }
        BoundTexture = -1;
    }
};

::testing::AssertionResult Near(const std::vector<uint8_t> &rgba, int x, int y, int r, int g, int b) {
    // Rows run from the top, 800 pixels of four bytes each. Alpha is not compared, and a
    // difference of 3 per channel is let through for rounding in the blending.
    const uint8_t *p = rgba.data() + (static_cast<size_t>(y) * 800 + x) * 4;
    if (std::abs(p[0] - r) <= 3 && std::abs(p[1] - g) <= 3 && std::abs(p[2] - b) <= 3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << int(p[0]) << ", " << int(p[1])
                                         << ", " << int(p[2]) << "; expected " << r << ", " << g << ", " << b;
}

} // namespace

TEST_F(WorkSpritesOnGl, FiguresShadowsAndGlowsLandOnTheirBoxes) {
    gl.ClearColor(1, 1, 1, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // A 20 x 10 figure at (100, 100), lit at half strength in green.
    const auto figure = Block(20, 10, TInk::Paletted(40, 20), false);
    DrawSpriteWorkMode(*figure, 100, 100, 255, 128, 255, 255, false, nullptr);
    // A 30 x 12 shadow of half strength (shade 8: alpha 143) at (100, 200).
    const auto shadow = Block(30, 12, TInk::Shade(8), true);
    DrawSpriteWorkMask(*shadow, 100, 200, 255, nullptr);
    // A glowing 16 x 16 silhouette at (300, 100) on a black patch.
    gl.Enable(GL_SCISSOR_TEST);
    // Scissor counts y from the bottom: 460 to 520 there is 80 to 140 from the top. It confines
    // the clear as well, so the sprites already drawn outside the patch stay.
    gl.Scissor(280, 600 - 140, 60, 60);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.Disable(GL_SCISSOR_TEST);
    const auto glow = Block(16, 16, TInk::Paletted(40, 5), false);
    DrawSpriteGlow(*glow, 300, 100, 255, 255, 255, 255, -10, 1000, nullptr);

    const std::vector<uint8_t> rgba = ReadBackBufferTopLeft(800, 600);
    // The variable names the file to write. Saved ahead of the checks, the picture is there even
    // when one of them fails.
    if (const char *keep = std::getenv("DUSKVORTH_KEEP_CAPTURE"); keep != nullptr && *keep != '\0') {
        EXPECT_TRUE(SavePng(keep, 800, 600, rgba.data()));
    }
    ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_TRUE(Near(rgba, 110, 105, 40, 40, 120)); // palette (40, 80, 120) times (1, 0.5, 1)
    EXPECT_TRUE(Near(rgba, 101, 101, 40, 40, 120));
    // Right of the figure, which covers x 100 to 119 and y 100 to 109; the next check looks below
    // it.
    EXPECT_TRUE(Near(rgba, 125, 105, 255, 255, 255));
    EXPECT_TRUE(Near(rgba, 110, 115, 255, 255, 255));
    EXPECT_TRUE(Near(rgba, 115, 206, 112, 112, 112)); // white under black at alpha 143
    EXPECT_TRUE(Near(rgba, 135, 206, 255, 255, 255));
    // Glow grey 255 - (255 - 240 div 2) div 2 = 188, at alpha 127; softened edges outside the figure.
    EXPECT_TRUE(Near(rgba, 308, 108, 94, 94, 94));
    // The silhouette ends at x 315, so 317 is two pixels out, where only the second softening pass
    // reaches: lit, but dimmer than the 94 inside.
    const uint8_t *fringe = rgba.data() + (static_cast<size_t>(108) * 800 + 317) * 4;
    EXPECT_GT(fringe[0], 0);
    EXPECT_LT(fringe[0], 90);
    EXPECT_TRUE(Near(rgba, 325, 108, 0, 0, 0));
}
