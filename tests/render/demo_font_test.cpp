#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/font_map.h"
#include "core/game_state.h"
#include "data/game_graphics.h"
#include "data/graphics_files.h"
#include "data/graphics_sets.h"
#include "data/paks.h"
#include "data/screenshots.h"
#include "render/font_text.h"
#include "render/gl_context.h"
#include "tests/render/gl_window.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/png_file.h"
#include "tools/lib/demo_font.h"

namespace {

const TFc3FrameData &GlyphOf(const std::vector<TFc3FrameData> &frames, char c) {
    for (int i = 0; i < FontCharCount; ++i)
        if (FontCharList[i] == static_cast<uint8_t>(c))
            return frames.at(static_cast<size_t>(i));
    throw std::runtime_error("no glyph");
}

int WidthValue(const TFc3FrameData &f) {
    return static_cast<uint8_t>(f.Right) - static_cast<uint8_t>(f.Left) + 2;
}

} // namespace

TEST(DemoFont, Cp1250LettersMapToUnicode) {
    const struct {
        uint8_t code;
        uint32_t unicode;
    } cases[] = {{'A', 'A'},    {'~', '~'},    {0x8A, 0x160}, {0x9E, 0x17E}, {0xEC, 0x11B},
                 {0xF9, 0x16F}, {0xBC, 0x13D}, {0xDF, 0xDF},  {0xA5, 0x104}, {0x81, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(Cp1250ToUnicode(c.code), c.unicode) << int(c.code);
    for (int i = 0; i < FontCharCount; ++i)
        EXPECT_NE(Cp1250ToUnicode(FontCharList[i]), 0u) << i;
}

TEST(DemoFont, GlyphsShareABaselineAndSpaceLikeTheFace) {
    std::vector<TFc3FrameData> frames;
    if (!RenderDemoFontGlyphs(frames))
        GTEST_SKIP() << "no TrueType face in this build";
    ASSERT_EQ(frames.size(), static_cast<size_t>(FontCharCount));
    // The same bytes every time: the data is generated at build time and must not churn.
    std::vector<TFc3FrameData> again;
    ASSERT_TRUE(RenderDemoFontGlyphs(again));
    EXPECT_EQ(WriteFc3File(frames), WriteFc3File(again));

    // Flat-footed letters end on one row (their shadow one below the ink); descenders and accents reach
    // past it.
    const int foot = GlyphOf(frames, 'H').Bottom;
    for (char c : std::string("ExzAo0"))
        EXPECT_NEAR(GlyphOf(frames, c).Bottom, foot, 1) << c;
    for (char c : std::string("gpyj"))
        EXPECT_GT(GlyphOf(frames, c).Bottom, foot + 2) << c;
    EXPECT_LT(GlyphOf(frames, '\xC9').Top, GlyphOf(frames, 'E').Top); // E-acute
    EXPECT_LT(GlyphOf(frames, 'H').Top, GlyphOf(frames, 'x').Top);
    // Everything sits in the text line's band (the hover box is Y + 7 .. Y + 22).
    for (const TFc3FrameData &f : frames) {
        EXPECT_GE(f.Top, 2) << f.Name;
        EXPECT_LE(f.Bottom, 26) << f.Name;
        EXPECT_LE(f.Left, FontGlyphPenX) << f.Name;
    }
    // Advances follow the letters' widths.
    EXPECT_LT(WidthValue(GlyphOf(frames, 'i')), WidthValue(GlyphOf(frames, 'n')));
    EXPECT_LT(WidthValue(GlyphOf(frames, 'n')), WidthValue(GlyphOf(frames, 'm')));
    EXPECT_LT(WidthValue(GlyphOf(frames, 'I')), WidthValue(GlyphOf(frames, 'W')));
    for (const TFc3FrameData &f : frames) {
        EXPECT_GE(WidthValue(f) - 4, 3) << f.Name;
        EXPECT_LE(WidthValue(f) - 4, 20) << f.Name;
    }
}

namespace {

constexpr int TextR = 230, TextG = 180, TextB = 120;

// A pixel is ink when the text's colour has clearly lifted it off the black background.
bool Ink(const std::vector<uint8_t> &rgba, int x, int y) {
    const uint8_t *p = rgba.data() + (static_cast<size_t>(y) * 800 + x) * 4;
    return p[0] > 60;
}

// The ink of a box as a bit string (for comparing glyphs) and its pixel count.
std::string InkPattern(const std::vector<uint8_t> &rgba, int x0, int y0, int w, int h, int &count) {
    std::string bits;
    count = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const bool ink = Ink(rgba, x, y);
            bits += ink ? '#' : '.';
            count += ink;
        }
    return bits;
}

class DemoFontOnGl : public GlWindowTest {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        ClearGraphicsState();
        // The demo data beside the build, written by the same generator.
        DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
        PakPath = DataPath;
        OpenDataPaks();
        ASSERT_TRUE(LoadFrameSet("Font de", SetFont, 0, PakGraphics));
        LoadMenuFont();
        BuildFontMap();
        for (int i = 0; i < FontCharCount; ++i)
            ASSERT_EQ(GetFrame(SetFont, i)->InAtlas, 1) << i;
        SetMenuProjection();
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        BoundTexture = -1;
    }
    void TearDown() override {
        CloseDataPaks();
        GlWindowTest::TearDown();
    }
};

} // namespace

TEST_F(DemoFontOnGl, TextDrawsRealLettersOnItsLine) {
    std::vector<TFc3FrameData> probe;
    const bool realLetters = RenderDemoFontGlyphs(probe);

    // "Loading... Aę Zażółć" with the Polish letters the font lacks (they fall back to the first glyph).
    const std::string line = "Loading... \xA5\xEA Za\xBF\xF3\xB3\xE6";
    const std::string sample =
        "Kr\xE1sn\xFD \xFA\xE8\xE9t: \xC8\xCD\xD8 \x8A\xDD\xC8, 0123456789 (g/y) [Ok]!";
    DrawText(line, 100, 100, TextR, TextG, TextB, 255);
    DrawText(sample, 100, 140, TextR, TextG, TextB, 255);
    DrawTextCentered("Umbrathorn - Duskvorth", 400, 180, TextR, TextG, TextB, 255);
    // Single glyphs, one per 30-px cell, to compare their shapes.
    const std::string singles = "AaBbOo0Hx1dpqg\xC8\xE8";
    for (size_t i = 0; i < singles.size(); ++i)
        DrawText(std::string(1, singles[i]), static_cast<int16_t>(100 + 30 * i), 240, TextR, TextG, TextB,
                 255);
    std::vector<uint8_t> rgba = ReadBackBufferTopLeft(800, 600);
    ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));

    if (const char *keep = std::getenv("DUSKVORTH_KEEP_CAPTURE"); keep != nullptr && *keep != '\0') {
        EXPECT_TRUE(SavePng(keep, 800, 600, rgba.data())) << keep;
    }

    // The line has ink only in its band and within its measured width.
    const int width = TextWidth(line);
    int inkCount = 0, minY = 600, maxY = -1, minX = 800, maxX = -1;
    for (int y = 80; y < 135; ++y)
        for (int x = 80; x < 500; ++x)
            if (Ink(rgba, x, y)) {
                ++inkCount;
                minY = std::min(minY, y), maxY = std::max(maxY, y);
                minX = std::min(minX, x), maxX = std::max(maxX, x);
            }
    EXPECT_GT(inkCount, 150);
    EXPECT_GE(minY, 100);
    EXPECT_LE(maxY, 100 + 26);
    EXPECT_GE(minX, 100);
    EXPECT_LE(maxX, 100 + width);

    // Longer texts are wider.
    EXPECT_LT(TextWidth("Load"), TextWidth("Loading"));
    EXPECT_LT(TextWidth("Loading"), TextWidth("Loading..."));
    EXPECT_LT(TextWidth("Loading..."), TextWidth(line));

    // The ink takes the text's colour (the glyphs are white, tinted by the vertex colour).
    int best = 0;
    for (int y = 100; y < 130; ++y)
        for (int x = 100; x < 100 + width; ++x) {
            const uint8_t *p = rgba.data() + (static_cast<size_t>(y) * 800 + x) * 4;
            if (p[0] > best) {
                best = p[0];
                EXPECT_NEAR(p[1], p[0] * TextG / TextR, 3);
                EXPECT_NEAR(p[2], p[0] * TextB / TextR, 3);
            }
        }
    EXPECT_NEAR(best, TextR, 3);

    if (!realLetters)
        return; // the block glyphs have no letter shapes to check
    // Distinct characters look different, and every one has ink.
    std::set<std::string> patterns;
    for (size_t i = 0; i < singles.size(); ++i) {
        int count = 0;
        patterns.insert(InkPattern(rgba, static_cast<int>(100 + 30 * i), 240, 26, 28, count));
        EXPECT_GT(count, 6) << singles[i];
    }
    EXPECT_EQ(patterns.size(), singles.size());
    // A shared baseline: the lowest ink row of flat-footed letters matches; descenders go lower.
    auto lowestInk = [&](size_t cell) {
        for (int y = 240 + 27; y >= 240; --y)
            for (int x = static_cast<int>(100 + 30 * cell); x < static_cast<int>(126 + 30 * cell); ++x)
                if (Ink(rgba, x, y))
                    return y;
        return -1;
    };
    const int footA = lowestInk(0);      // 'A'
    EXPECT_EQ(lowestInk(1), footA);      // 'a'
    EXPECT_EQ(lowestInk(2), footA);      // 'B'
    EXPECT_EQ(lowestInk(7), footA);      // 'H'
    EXPECT_GT(lowestInk(11), footA + 2); // 'p'
    EXPECT_GT(lowestInk(13), footA + 2); // 'g'
    EXPECT_GE(footA, 240 + 16);
    EXPECT_LE(footA, 240 + 21);
}
