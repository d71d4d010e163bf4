/*
 * Checks the exact texels and quads that the work-texture sprite functions hand to OpenGL, using
 * recorded calls instead of a drawn picture. A sprite test builds a small frame on a canvas, draws
 * it, then reads the texels from Uploads, filled by a replaced TexSubImage2D, and the quad's
 * corners from Recorded.Fans. Both records are global and grow with each draw, so a test that
 * draws again must first clear the one it is going to read. The softening step is also run by
 * itself on a plain buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/player_view.h"
#include "render/gl_context.h"
#include "render/work_sprites.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/game_state_test.h"
#include "tests/support/graphics_fixture.h"

namespace {

// A copy of one texture upload, rows packed without padding. Rgba is for four-byte texels and
// Alpha for GL_ALPHA uploads of one byte; neither checks Format or the bounds.
struct TUpload {
    GLsizei Width, Height;
    GLenum Format;
    std::vector<uint8_t> Bytes;
    const uint8_t *Rgba(int x, int y) const {
        return Bytes.data() + (static_cast<size_t>(y) * Width + x) * 4;
    }
    uint8_t Alpha(int x, int y) const { return Bytes[static_cast<size_t>(y) * Width + x]; }
};
std::vector<TUpload> Uploads;

// A palette whose entry i is (i, 2i, 3i) (mod 256).
uint8_t TestPalette[PaletteSize];

// One row at canvas y 256 from x 256: (palette index, tag, 8-bit alpha) per pixel.
struct TPx {
    uint8_t Index, Tag, Alpha;
};
// The canvas spans x 240 to 303, so a row can hold up to 48 pixels from 256 on. Pixel 0 lands on
// the drawing position.
std::unique_ptr<TFrameRec> RowFrame(const std::vector<TPx> &pixels) {
    TFrameCanvas c(64, 8, 240, 252);
    for (size_t i = 0; i < pixels.size(); ++i)
        c.Set(256 + static_cast<int>(i), 256,
              TInk::Paletted(pixels[i].Index, pixels[i].Tag, pixels[i].Alpha));
    return FrameFromCanvas(c, false, TestPalette);
}

class WorkSprites : public GameStateTest {
protected:
    void SetUp() override {
        InstallGlRecorder();
        // Installed after the recorder so that this hook is the one in place. The bytes are copied
        // because the caller may reuse its buffer once the call returns, as it does between two
        // draws.
        gl.TexSubImage2D = [](GLenum, GLint, GLint, GLint, GLsizei w, GLsizei h, GLenum format, GLenum,
                              const void *pixels) {
            const size_t n = static_cast<size_t>(w) * h * (format == GL_ALPHA ? 1 : 4);
            const auto *p = static_cast<const uint8_t *>(pixels);
            Uploads.push_back({w, h, format, std::vector<uint8_t>(p, p + n)});
        };
        Uploads.clear();
        CreateWorkTextures();
        BoundTexture = -1;
        // Inclusive limits: 719 and 533 are the last column and row of a 720 x 534 view.
        ClipWidth = 719;
        ClipHeight = 533;
        // With AlphaTable as the identity, a vertex alpha shows directly which index was looked
        // up.
        for (int i = 0; i < 256; ++i) {
            AlphaTable[i] = static_cast<uint8_t>(i);
            TestPalette[i * 4] = static_cast<uint8_t>(i);
            TestPalette[i * 4 + 1] = static_cast<uint8_t>(2 * i);
            TestPalette[i * 4 + 2] = static_cast<uint8_t>(3 * i);
        }
    }
    // A wrong count only marks the test as failed and goes on; at() then throws on an empty list
    // instead of reading past it. The reference dies with the next Uploads.clear().
    const TUpload &OnlyUpload() {
        EXPECT_EQ(Uploads.size(), 1u);
        return Uploads.at(0);
    }
};

} // namespace

TEST_F(WorkSprites, PlainDecodeKeepsOnlyTheTaggedPixelsAndDrawsTheBox) {
    // Alphas 15, 8 and 0 in four bits stand for 255, 143 and 15.
    const auto frame = RowFrame({{10, 2, 255}, {20, 7, 143}, {30, 16, 15}});
    struct Case {
        int tagMin, tagMax;
        uint8_t alphas[3];
    };
    // The row's tags are 2, 7 and 16: the range 5 to 10 keeps only the middle pixel, 100 to 200
    // keeps none and yet uploads and draws, and a negative lower bound is accepted.
    const Case cases[] = {
        {0, 1000, {255, 143, 15}}, {5, 10, {0, 143, 0}}, {100, 200, {0, 0, 0}}, {-500, 500, {255, 143, 15}}};
    for (const Case &c : cases) {
        Uploads.clear();
        Recorded = TGlRecord{};
        DrawSpriteWorkTinted(*frame, 300, 200, 1, 2, 3, 4, c.tagMin, c.tagMax, nullptr);
        const TUpload &u = OnlyUpload();
        // The upload has one spare column and row beyond the 3 x 1 frame, which stay transparent;
        // the quad itself spans only the frame.
        ASSERT_EQ(u.Width, 3 + 1);
        ASSERT_EQ(u.Height, 1 + 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(u.Rgba(i, 0)[3], c.alphas[i]) << c.tagMin << " pixel " << i;
            EXPECT_EQ(u.Rgba(i, 0)[0], (i + 1) * 10) << "the colour is decoded whatever the tag";
        }
        EXPECT_EQ(u.Rgba(3, 0)[3], 0);
        const auto &v = Recorded.Fans.at(0).Vertices;
        EXPECT_EQ(v[0].X, 300);
        EXPECT_EQ(v[0].Y, 200);
        EXPECT_EQ(v[2].X, 303);
        EXPECT_EQ(v[2].Y, 201);
        EXPECT_FLOAT_EQ(v[2].U, 3.0f / 128);
        EXPECT_FLOAT_EQ(v[2].V, 1.0f / 128);
        EXPECT_EQ(v[0].A, 4);
    }
}

// The last flag turns the tint on. A mixed pixel is n fifteenths of its own colour and 15 - n
// fifteenths of (60, 10, 10), and n differs between even and odd columns for the same tag, which
// gives a dither. The even pixel's red is (320 + 420) div 15 = 49.
TEST_F(WorkSprites, TintMixesTheLowTagsTowardsDarkRed) {
    // Pixels 0..3 of one span: tags 16, 7, 10 (even position), 10 (odd position).
    const auto frame = RowFrame({{40, 16, 255}, {40, 7, 255}, {40, 10, 255}, {40, 10, 255}});
    DrawSpriteWorkMode(*frame, 300, 200, 255, 255, 255, 255, true, nullptr);
    const TUpload &u = OnlyUpload();
    const uint8_t *kept = u.Rgba(0, 0), *dark = u.Rgba(1, 0), *even = u.Rgba(2, 0), *odd = u.Rgba(3, 0);
    EXPECT_EQ((std::vector<int>{kept[0], kept[1], kept[2]}), (std::vector<int>{40, 80, 120}));
    EXPECT_EQ((std::vector<int>{dark[0], dark[1], dark[2]}), (std::vector<int>{60, 10, 10}));
    // n = 8 for the even pixel, (10 - 8) x 2 = 4 for the odd one.
    EXPECT_EQ(even[0], (40 * 8 + 7 * 60) / 15);
    EXPECT_EQ(even[2], (120 * 8 + 7 * 10) / 15);
    EXPECT_EQ(odd[1], (80 * 4 + 11 * 10) / 15);
}

// Within the tag range the alpha is first scaled by 160/256, then loses an eighth of that for each
// tag below the upper bound, down to a floor set by the last number. Here 255 gives a floor of 0,
// so the steps show undisturbed: 159, 140 and 60.
TEST_F(WorkSprites, FadingDecodeCapsTheAlphaAndStepsDownBelowTheTopTag) {
    const auto frame = RowFrame({{1, 5, 255}, {1, 4, 255}, {1, 0, 255}, {1, 9, 255}});
    DrawSpriteWorkAlpha(*frame, 300, 200, 9, 9, 9, 200, 0, 5, 255, nullptr);
    const TUpload &u = OnlyUpload();
    EXPECT_EQ(u.Rgba(0, 0)[3], 159);                   // (255 x 160) shr 8 at the top tag
    EXPECT_EQ(u.Rgba(1, 0)[3], 159 - 159 / 8);         // one tag below: an eighth less
    EXPECT_EQ(u.Rgba(2, 0)[3], 60);                    // five below: 159 - (5 x 159) shr 3
    EXPECT_EQ(u.Rgba(3, 0)[3], 0);                     // outside the range
    EXPECT_EQ(Recorded.Fans.at(0).Vertices[0].A, 200); // through AlphaTable

    Uploads.clear();
    DrawSpriteWorkAlpha(*frame, 300, 200, 9, 9, 9, 200, 0, 5, 55, nullptr);
    EXPECT_EQ(OnlyUpload().Rgba(2, 0)[3], 100); // the floor (255 - 55) div 2 wins over 60

    // Equal bounds decode nothing: a fully transparent quad is still drawn.
    Uploads.clear();
    // Recorded is cleared too this time because the number of quads is checked. Every byte must be
    // zero, even for the pixel tagged 5 and despite the two draws before.
    Recorded = TGlRecord{};
    DrawSpriteWorkAlpha(*frame, 300, 200, 9, 9, 9, 200, 5, 5, 0, nullptr);
    for (uint8_t b : OnlyUpload().Bytes)
        ASSERT_EQ(b, 0);
    EXPECT_EQ(Recorded.Fans.size(), 1u);
}

TEST_F(WorkSprites, GlowIsABrightGreySilhouetteWithASoftFringe) {
    const auto frame = RowFrame({{100, 3, 255}, {100, 50, 255}});
    DrawSpriteGlow(*frame, 300, 200, 1, 2, 3, 100, 0, 10, nullptr);
    const TUpload &u = OnlyUpload();
    // Four texels of margin on each side plus the spare one leave room for the fringe, so frame
    // pixel 0 sits at texel (4, 4). The quad covers the whole box and therefore starts at 300 - 4
    // = 296.
    ASSERT_EQ(u.Width, 2 + 9);
    ASSERT_EQ(u.Height, 1 + 9);
    // Colour (100, 200, 300 mod 256 = 44): half the sum 172, 255 - (255 - 172) div 2 = 214.
    const uint8_t *lit = u.Rgba(4, 4);
    EXPECT_EQ(lit[0], 214);
    EXPECT_EQ(lit[2], 214);
    EXPECT_EQ(lit[3], 255); // alpha 255 raised to 255 - 0 div 8
    // The untagged pixel gets no alpha of its own, so the first softening pass fills it.
    EXPECT_EQ(u.Rgba(5, 4)[3], 255 / 2);
    EXPECT_GT(u.Rgba(3, 4)[3], 0); // one texel out: first pass
    EXPECT_GT(u.Rgba(2, 4)[3], 0); // two out: second pass
    EXPECT_EQ(u.Rgba(1, 4)[3], 0); // three out: untouched
    const auto &v = Recorded.Fans.at(0).Vertices;
    EXPECT_EQ(v[0].X, 296);
    EXPECT_EQ(v[2].X, 296 + 11);
    EXPECT_FLOAT_EQ(v[2].U, 11.0f / 128);
    EXPECT_EQ(v[0].A, 50); // AlphaTable[100 div 2]
}

// A scale of 128 out of 256 halves the quad, not the texels, which are uploaded at full size with
// the same margin of four. The last pixel's offset of 2 becomes 1. The vertex alpha is passed on
// whole, where the unscaled glow halves it.
TEST_F(WorkSprites, ScaledGlowCoversTheScaledFrame) {
    const auto frame = RowFrame({{100, 3, 143}, {100, 3, 143}, {100, 3, 143}});
    DrawSpriteGlowScaled(*frame, 300, 200, 7, 7, 7, 80, 128, nullptr);
    const TUpload &u = OnlyUpload();
    EXPECT_EQ(u.Rgba(4, 4)[3], 143); // the plain alpha, no softening
    EXPECT_EQ(u.Rgba(3, 4)[3], 0);
    const auto &v = Recorded.Fans.at(0).Vertices;
    EXPECT_EQ(v[0].X, 300); // 300 - (256 - 256) x 128 div 256
    EXPECT_EQ(v[2].X, 300 + 2 * 128 / 256);
    EXPECT_EQ(v[0].A, 80);
}

// A shade s becomes alpha s x 16 + 15, so shade 0 still gives 15 and differs from the 0 outside
// the frame. OpenGL's default unpack alignment is four bytes; with one byte a texel, a width that
// is a multiple of four needs no row padding.
TEST_F(WorkSprites, MaskUploadsShadowsFourTexelsAligned) {
    TFrameCanvas c(16, 8, 250, 252);
    for (int x = 0; x < 5; ++x)
        c.Set(256 + x, 256, TInk::Shade(static_cast<uint8_t>(x * 3)));
    const auto frame = FrameFromCanvas(c, true, nullptr);
    DrawSpriteWorkMask(*frame, 300, 200, 77, nullptr);
    const TUpload &u = OnlyUpload();
    EXPECT_EQ(u.Format, GL_ALPHA);
    EXPECT_EQ(u.Width, 8); // 5 + 1, rounded up to 8
    EXPECT_EQ(u.Alpha(0, 0), 15);
    EXPECT_EQ(u.Alpha(4, 0), 12 * 16 + 15);
    EXPECT_EQ(u.Alpha(5, 0), 0);
    const auto &v = Recorded.Fans.at(0).Vertices;
    EXPECT_EQ(v[0].R, 0);
    EXPECT_EQ(v[0].A, 77);
    EXPECT_EQ(v[2].X, 300 + 7);
}

TEST_F(WorkSprites, FramesOutsideTheViewOrTooBigAreNotDrawn) {
    const auto frame = RowFrame({{1, 1, 255}});
    DrawSpriteWorkMode(*frame, 720 + 256, 200, 1, 1, 1, 1, false, nullptr); // x0 = 720 > ClipWidth
    DrawSpriteWorkMode(*frame, 300, 534 + 256, 1, 1, 1, 1, false, nullptr);
    DrawSpriteWorkMode(*frame, -3, 200, 1, 1, 1, 1, false, nullptr); // x0 + 2 < 0
    TFrameCanvas wide(140, 4, 200, 255);
    // Placed well inside the view, this frame can be refused only for its size: the box must fit a
    // work texture 128 texels across.
    wide.FillRect(200, 256, 327, 256, TInk::Paletted(1, 1));
    const auto big = FrameFromCanvas(wide, false, TestPalette); // 128 wide: a box of 129
    DrawSpriteWorkMode(*big, 300, 200, 1, 1, 1, 1, false, nullptr);
    // Refusal has to come before the upload, not just before the quad, so both records stay empty
    // after all four calls.
    EXPECT_TRUE(Uploads.empty());
    EXPECT_TRUE(Recorded.Fans.empty());
}

TEST(SoftenWorkBuffer, GrowsAFringeAndLeavesTheRestAlone) {
    const int w = 9, h = 3;
    std::vector<uint8_t> box(static_cast<size_t>(w) * h * 4, 0);
    auto at = [&](int x, int y) { return box.data() + (static_cast<size_t>(y) * w + x) * 4; };
    uint8_t *solid = at(1, 1);
    // Three different colour values show which channel the fringe takes its grey from.
    solid[0] = 10, solid[1] = 20, solid[2] = 200, solid[3] = 240;
    SoftenWorkBuffer(box.data(), w, h);
    EXPECT_EQ(at(1, 1)[3], 240);
    EXPECT_EQ(at(1, 1)[2], 200);
    // First ring: the neighbour's blue as grey, half its alpha.
    EXPECT_EQ(at(2, 1)[0], 200);
    EXPECT_EQ(at(2, 1)[3], 120);
    // Second ring from the first ring's texels.
    EXPECT_GT(at(3, 1)[3], 0);
    EXPECT_EQ(at(6, 1)[3], 0);
    EXPECT_EQ(at(8, 2)[3], 0);
}
