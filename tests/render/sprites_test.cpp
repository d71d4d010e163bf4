/*
 * Exercises the menu and panel sprite calls against a recorder that takes the place of OpenGL. A
 * test puts frames into FrameTable, calls a draw function, then reads the fans and binds kept in
 * Recorded. For an unmirrored sprite the four vertices run top-left, top-right, bottom-right,
 * bottom-left, which is why vertices 0 and 2 are enough to check a rectangle. State starts fresh
 * through SetUp, and a test that wants its fan indices to start at 0 again installs the recorder
 * once more. The expected numbers differ chiefly in how a call uses the frame's box: ignored,
 * placed from an anchor, or turned about its centre.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

#include "core/game_state.h"
#include "core/input.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "render/gl_context.h"
#include "render/menu_sprites.h"
#include "render/panel_sprites.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/game_state_test.h"

namespace {
// A frame whose box is Left..Right x Top..Bottom on a page with texture coordinates 0.2..0.6 x 0.1..0.5.
TFrameRec *PutFrame(int set, int index, int left, int top, int right, int bottom, uint32_t texture = 5) {
    // The bounds are inclusive, so 0..30 is 31 pixels wide. FrameTable takes ownership, and the
    // returned pointer stays good only until the same slot is filled again or cleared.
    auto f = std::make_unique<TFrameRec>();
    f->Left = left, f->Top = top, f->Right = right, f->Bottom = bottom;
    f->Width = static_cast<int16_t>(right - left + 1);
    f->Height = static_cast<int16_t>(bottom - top + 1);
    f->Texture = texture;
    f->U0 = 0.2f, f->V0 = 0.1f, f->U1 = 0.6f, f->V1 = 0.5f;
    FrameTable[set][index] = std::move(f);
    return FrameTable[set][index].get();
}

// EXPECT is used because gtest's ASSERT macros need a function that returns void. With no fan
// recorded, at(0) throws and the test fails instead of reading past the end; with several, the
// count is reported and the first is returned.
const TRecordedFan &OnlyFan() {
    EXPECT_EQ(Recorded.Fans.size(), 1u);
    return Recorded.Fans.at(0);
}

// BoundTexture outlives a test, so it is set back to -1 here. Left at 5 by an earlier test, it
// could make the first draw skip the bind that the tests count.
class Sprites : public GameStateTest {
protected:
    void SetUp() override {
        InstallGlRecorder();
        BoundTexture = -1;
    }
};
} // namespace

TEST_F(Sprites, MenuSpritePlacementAndBinding) {
    PutFrame(SetMenu, 1, 0, 0, 30, 19); // 31 x 20
    PutFrame(SetMenu, 2, 0, 0, 9, 9);
    DrawSprite(SetMenu, 3, 10, 10, 255, 255, 255, 255, 0); // absent
    EXPECT_TRUE(Recorded.Fans.empty());
    EXPECT_EQ(BoundTexture, -1);

    // The last argument, 1, centres the sprite across x only: 100 - 15 = 85, while y stays at 50.
    // The far corner is one past the last pixel, 85 + 31 and 50 + 20.
    DrawSprite(SetMenu, 1, 100, 50, 1, 2, 3, 4, 1);
    const auto &v = OnlyFan().Vertices;
    EXPECT_EQ(v[0].X, 85); // 31 div 2 = 15
    EXPECT_EQ(v[0].Y, 50);
    EXPECT_EQ(v[2].X, 85 + 31);
    EXPECT_EQ(v[2].Y, 70);
    EXPECT_FLOAT_EQ(v[1].U, 0.6f);
    EXPECT_FLOAT_EQ(v[1].V, 0.1f);
    EXPECT_FLOAT_EQ(v[3].U, 0.2f);
    EXPECT_FLOAT_EQ(v[3].V, 0.5f);
    EXPECT_TRUE(v[0].Integer);
    // Centring works in both directions here: a height of 10 gives 50 - 5 = 45.
    DrawSpriteCentered(SetMenu, 2, 100, 50, 1, 2, 3, 4);
    EXPECT_EQ(Recorded.Fans[1].Vertices[0].Y, 45);
    EXPECT_EQ(Recorded.Binds.size(), 1u); // one page, one bind
    EXPECT_EQ(BoundTexture, 5);
}

TEST_F(Sprites, InRectClipsTextureCoordinates) {
    PutFrame(SetMenu, 1, 0, 0, 19, 9);                                             // 20 x 10
    DrawSpriteInRect(SetMenu, 1, 100, 0, 1, 1, 1, 1, 0, TClipRect{0, 0, 99, 100}); // entirely right
    EXPECT_TRUE(Recorded.Fans.empty());
    DrawSpriteInRect(SetMenu, 1, 90, 0, 1, 1, 1, 1, 0,
                     TClipRect{100, 0, 200, 100}); // half under the left edge
    // The sprite spans 90..110 and the rectangle starts at 100, so 10 of 20 pixels are cut. U
    // moves by the same half, 0.2 + 0.4 * 10 / 20 = 0.4, and the uncut right edge keeps 0.6.
    const auto &v = OnlyFan().Vertices;
    EXPECT_EQ(v[0].X, 100);
    EXPECT_EQ(v[1].X, 110);
    EXPECT_FLOAT_EQ(v[0].U, 0.4f);
    EXPECT_FLOAT_EQ(v[1].U, 0.6f);
}

TEST_F(Sprites, ZoomStretchAndAnchorScale) {
    TFrameRec *f = PutFrame(SetMenu, 1, 300, 260, 319, 269); // 20 x 10
    DrawSpriteZoomF(SetMenu, 1, 100, 50, 1, 1, 1, 1, 0, 1.0f);
    DrawSpriteZoomF(SetMenu, 1, 100, 50, 1, 1, 1, 1, 0, 2.0f);
    DrawSpriteStretchF(SetMenu, 1, 100, 50, 1, 1, 1, 1, 0, 2.0f, 3.0f);
    DrawSpriteScaledF(SetMenu, 1, 100, 50, 1, 1, 1, 1, 1.0f);
    ASSERT_EQ(Recorded.Fans.size(), 4u);
    // Zoom grows about the sprite's middle: at 2.0 the centre (110, 55) stays put and 20 x 10
    // becomes 40 x 20, giving 90..130 and 45..65.
    const auto &z1 = Recorded.Fans[0].Vertices, &z2 = Recorded.Fans[1].Vertices;
    EXPECT_FALSE(z1[0].Integer);
    EXPECT_EQ(z1[0].X, 100);
    EXPECT_EQ(z1[2].X, 120);
    EXPECT_EQ(z2[0].X, 90);
    EXPECT_EQ(z2[2].X, 130);
    EXPECT_EQ(z2[0].Y, 45);
    EXPECT_EQ(z2[2].Y, 65);
    // Stretch instead keeps the top-left corner: 100 + 20 * 2 = 140 and 50 + 10 * 3 = 80.
    EXPECT_EQ(Recorded.Fans[2].Vertices[2].X, 140);
    EXPECT_EQ(Recorded.Fans[2].Vertices[2].Y, 80);
    // This call places the box from an anchor at 255, so the left edge is 100 + 300 - 255 = 145.
    // Its width is Right - Left = 19, one less than the frame's Width.
    const auto &s = Recorded.Fans[3].Vertices;
    EXPECT_EQ(s[0].X, 100 + f->Left - 255);
    EXPECT_EQ(s[2].X - s[0].X, f->Right - f->Left);
}

TEST_F(Sprites, SubFrameBindsOneTextureAndDrawsAnother) {
    PutFrame(SetMenu, 1, 0, 0, 9, 9, 5);
    PutFrame(SetMenuHeroes, 2, 4, 6, 13, 15, 9); // K = 3
    // Page 5 of the named menu frame is bound, but the shape comes from SetMenuHeroes at index 3 -
    // 1 = 2. That frame's box is added to the position, 100 + 4 and 100 + 6, and its own page 9 is
    // never bound.
    DrawSubFrame(SetMenu, 1, 100, 100, 1, 1, 1, 1, 3);
    EXPECT_EQ(Recorded.Binds, (std::vector<GLuint>{5}));
    const auto &v = OnlyFan().Vertices;
    EXPECT_EQ(v[0].X, 104);
    EXPECT_EQ(v[0].Y, 106);
    EXPECT_EQ(v[2].X, 114);
    DrawSubFrame(SetMenu, 1, 100, 100, 1, 1, 1, 1, 0); // no frame -1
    EXPECT_EQ(Recorded.Fans.size(), 1u);
}

TEST_F(Sprites, PanelFillAndBands) {
    DrawPanel(0, 0, 100, 50, 10); // no menu frame 16: nothing
    EXPECT_TRUE(Recorded.Fans.empty());
    PutFrame(SetMenu, 16, 0, 0, 31, 31);
    // One fan fills the panel and four more follow it. The alpha of 77 reaches the fill; the band
    // checked below starts at 255 and fades to 0 whatever the fill's alpha is.
    DrawPanelAlpha(0, 0, 100, 50, 0, 77);
    ASSERT_EQ(Recorded.Fans.size(), 5u);
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].A, 77);
    const auto &top = Recorded.Fans[1].Vertices;
    EXPECT_EQ(top[0].A, 255);
    EXPECT_EQ(top[2].A, 0);
    EXPECT_EQ(top[2].R, 229);
    // U comes from the panel's width at 256 pixels to the unit, not from the frame's own 0.2..0.6.
    EXPECT_FLOAT_EQ(top[1].U, 100 / 256.0f);
}

TEST_F(Sprites, PointerTests) {
    MouseState.X = 10, MouseState.Y = 10, MouseState.PrevX = 0, MouseState.PrevY = 0;
    EXPECT_TRUE(MouseInRect(10, 10, 20, 20));
    EXPECT_FALSE(MouseInRect(11, 10, 20, 20));
    // Entering needs the previous position outside and the present one inside: (0, 0) to (10, 10)
    // counts.
    EXPECT_TRUE(MouseEnteredRect(5, 5, 20, 20));
    MouseState.PrevX = 12, MouseState.PrevY = 12;
    EXPECT_FALSE(MouseEnteredRect(5, 5, 20, 20)); // resting inside
}

TEST_F(Sprites, PanelSpritesTintFlipAndScale) {
    TFrameRec *f = PutFrame(SetGameMenuSingle, 1, 240, 250, 259, 259); // 20 x 10
    // World 1 tints a panel sprite 240, 220, 200, while world 3 leaves it at 255. The box's Left
    // of 240 plays no part in the placing: x runs from 5 to 5 + 20.
    WorldNumber = 1;
    DrawPanelSprite(*f, 5, 6, true, false, 99);
    WorldNumber = 3;
    DrawPanelSprite(*f, 5, 6, false, false, 99);
    ASSERT_EQ(Recorded.Fans.size(), 2u);
    const auto &tinted = Recorded.Fans[0].Vertices;
    EXPECT_EQ(tinted[0].R, 240);
    EXPECT_EQ(tinted[0].G, 220);
    EXPECT_EQ(tinted[0].B, 200);
    EXPECT_FLOAT_EQ(tinted[0].U, 0.6f); // flipped
    EXPECT_EQ(tinted[2].X, 25);
    EXPECT_EQ(Recorded.Fans[1].Vertices[0].R, 255);

    InstallGlRecorder();
    // Full scale is 256 for this call but 255 for DrawSpriteScaledCentered below. The anchor is
    // 256, so the left edge is 100 + 240 - 256 = 84.
    DrawSpriteScaled(*f, 100, 100, 1, 1, 1, 1, 256);
    DrawSpriteTinted(*f, 100, 100, 1, 1, 1);
    const auto &a = Recorded.Fans[0].Vertices, &b = Recorded.Fans[1].Vertices;
    EXPECT_EQ(a[0].X, b[0].X); // full scale is the anchor-placed sprite
    EXPECT_EQ(a[0].Y, b[0].Y);
    EXPECT_EQ(a[2].X, b[2].X);
    EXPECT_EQ(a[0].X, 100 - 16);

    InstallGlRecorder();
    DrawSpriteScaledCentered(*f, 100, 100, 1, 1, 1, 1, 255);
    DrawSpriteRotated(*f, 100, 100, 1, 1, 1, 1, 0.0f);
    DrawSpriteFlip(*f, 0, 0, true, false, 1, 1, 1, 1);
    const auto &c = Recorded.Fans[0].Vertices, &r = Recorded.Fans[1].Vertices;
    EXPECT_FLOAT_EQ(c[0].X, 100 - 9); // centre (249, 254)
    EXPECT_FLOAT_EQ(c[2].X, 100 + 10);
    EXPECT_FLOAT_EQ(r[0].X, c[0].X);
    EXPECT_FLOAT_EQ(r[2].Y, c[2].Y);
    const auto &m = Recorded.Fans[2].Vertices;
    EXPECT_EQ(m[0].X, -240);
    EXPECT_EQ(m[1].X, -260);
    EXPECT_FLOAT_EQ(m[0].U, 0.2f); // mirrored by position, not by texture

    InstallGlRecorder();
    DrawSpriteWhite(nullptr, 0, 0);
    EXPECT_TRUE(Recorded.Fans.empty());
}

// A frame's bounds come from a graphics file and may lie anywhere in 32 bits: a box wider than an int
// holds still gives a rectangle from its left to its right (at the ends of the int range), never one
// that wraps to the wrong side.
TEST_F(Sprites, BoxesWiderThanAnIntDoNotWrap) {
    TFrameRec *f = PutFrame(SetGameMenuSingle, 2, -10, -10, INT32_MAX - 5, INT32_MAX - 5);
    // INT32_MAX rounds to 2147483648 as a float, so the small offsets of 5 and 6 vanish at the far
    // edge.
    const float far = static_cast<float>(INT32_MAX), farLeft = static_cast<float>(INT32_MIN);
    const struct {
        const char *what;
        std::function<void()> draw;
        float left, right; // of the first vertex and the third
    } rows[] = {
        {"panel sprite", [&] { DrawPanelSprite(*f, 5, 6, false, false, 255); }, 5, far},
        {"panel sprite scaled", [&] { DrawPanelSpriteScaled(*f, 5, 6, false, false, 255, 1.0f); }, 5, far},
        {"colour flip", [&] { DrawSpriteColorFlip(*f, 5, 6, true, false, 1, 1, 1, 1); }, -5, far},
        {"flip", [&] { DrawSpriteFlip(*f, 5, 6, false, false, 1, 1, 1, 1); }, -5, far},
        {"flip mirrored", [&] { DrawSpriteFlip(*f, 5, 6, true, false, 1, 1, 1, 1); }, 15, farLeft},
        {"tinted", [&] { DrawSpriteTinted(*f, 5, 6, 1, 1, 1); }, -261, far},
        {"shifted", [&] { DrawSpriteShifted(*f, 5, 6); }, -15, far},
    };
    // Left edges follow from Left = -10 and x = 5: added gives -5, mirrored 5 + 10 = 15, with the
    // 256 anchor -261, and the shifted sprite lies 10 further left at -15.
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        InstallGlRecorder();
        r.draw();
        const auto &v = OnlyFan().Vertices;
        ASSERT_EQ(v.size(), 4u);
        EXPECT_FLOAT_EQ(v[0].X, r.left);
        EXPECT_FLOAT_EQ(v[2].X, r.right);
    }
    // Centred and rotated sprites find the box's centre without overflow: half way between the bounds.
    InstallGlRecorder();
    // The centre is (-10 + 2147483642) / 2 = 1073741816, which puts the left edge near
    // -1073741826. Floats of that size lie 64 or 128 apart, hence the tolerance of 200.
    DrawSpriteScaledCentered(*f, 0, 0, 1, 1, 1, 1, 255);
    DrawSpriteRotated(*f, 0, 0, 1, 1, 1, 1, 0.0f);
    ASSERT_EQ(Recorded.Fans.size(), 2u);
    for (const TRecordedFan &fan : Recorded.Fans) {
        EXPECT_LT(fan.Vertices[0].X, 0.0f);
        EXPECT_GT(fan.Vertices[2].X, 0.0f);
        EXPECT_NEAR(fan.Vertices[0].X, -1073741828.0f, 200.0f);
    }
}

TEST_F(Sprites, ManaGaugeAndItsCap) {
    PutFrame(SetGameMenuSingle, 7, 0, 0, 13, 7);
    NetGame = 0;
    // An empty gauge is a fan of no height at 380. The second fan is frame 7, whose height of 8
    // sets it 4 higher, at 376.
    DrawPanelBar(10, 100, 7, 0.0f);
    ASSERT_EQ(Recorded.Fans.size(), 2u);
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].Y, 380);
    EXPECT_EQ(Recorded.Fans[0].Vertices[2].Y, 380);
    EXPECT_EQ(Recorded.Fans[1].Vertices[0].Y, 376);
    InstallGlRecorder();
    DrawPanelBar(10, 100, 7, 150.0f);
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].Y, 100 - 125);
    EXPECT_EQ(Recorded.Fans[1].Vertices[0].Y, 100 - 129);
    EXPECT_EQ(BoundTexture, 5);
    InstallGlRecorder();
    // A negative amount draws like zero, so the bar never extends below its base.
    DrawPanelBar(10, 100, 7, -5.0f);
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].Y, 380);
}
