#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/font_map.h"
#include "core/input.h"
#include "render/font_text.h"
#include "render/gl_context.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/font_fixture.h"
#include "tests/support/game_state_test.h"

// Fixture font: glyph i is 6 + i % 5 pixels wide with width value 7 + i % 5, so 'A' 6 (7), 'B' 7 (8),
// 'C' 8 (9), 'D' 9 (10), 'E' 10 (11), '.' 9 (10), '_' 6 (7), '~' 7 (8).
class FontText : public GameStateTest {
protected:
    void SetUp() override {
        InstallGlRecorder();
        BuildFixtureFont(7);
        BoundTexture = -1;
        MouseState = TMouseState{};
        MouseState.X = MouseState.Y = -1000;
    }
    static std::vector<int> GlyphWidths() {
        std::vector<int> w;
        for (const auto &fan : Recorded.Fans)
            w.push_back(static_cast<int>(fan.Vertices[1].X - fan.Vertices[0].X));
        return w;
    }
    static float FirstX() { return Recorded.Fans.at(0).Vertices.at(0).X; }
    static void PointerAt(int x, int y, bool pressed = false) {
        MouseState.X = static_cast<int16_t>(x);
        MouseState.Y = static_cast<int16_t>(y);
        MouseState.LeftPressed = pressed ? 1 : 0;
    }
};

TEST_F(FontText, Widths) {
    const std::string oAcute2 = "\xF5"; // o with double acute: not in the font, measured as the stand-in '?'
    const struct {
        std::string text;
        int width;
    } cases[] = {
        {"", 0},   {"A", 7},     {"A B", 3 + 10 + 8},    {"A ", 3 + 10}, {"AB", 3 + 8},
        {" ", 10}, {oAcute2, 9}, {oAcute2 + "A", 5 + 7}, {"CD", 15},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextWidth(c.text), c.width) << '"' << c.text << '"';
}

TEST_F(FontText, GlyphQuadAndBlanks) {
    DrawText("A B", 10, 20, 1, 2, 3, 4);
    ASSERT_EQ(Recorded.Fans.size(), 2u); // the blank draws nothing
    const auto &a = Recorded.Fans[0];
    EXPECT_EQ(a.Mode, GL_TRIANGLE_FAN);
    ASSERT_EQ(a.Vertices.size(), 4u);
    EXPECT_EQ(a.Vertices[0].X, 10);
    EXPECT_EQ(a.Vertices[0].Y, 20 + FixtureGlyphTop);
    EXPECT_EQ(a.Vertices[2].X, 16);
    EXPECT_EQ(a.Vertices[2].Y, 20 + FixtureGlyphTop + FixtureGlyphHeight);
    EXPECT_EQ(a.Vertices[1].U, 1.0f);
    EXPECT_EQ(a.Vertices[3].V, 1.0f);
    EXPECT_EQ(a.Vertices[0].R, 1);
    EXPECT_EQ(a.Vertices[0].A, 4);
    EXPECT_EQ(Recorded.Fans[1].Vertices[0].X, 10 + 3 + 10);
    EXPECT_EQ(Recorded.Binds.size(), 1u); // one page binds once
    EXPECT_EQ(GlyphTriangles, 4);
}

TEST_F(FontText, AlignedStarts) {
    const struct {
        void (*draw)(const std::string &, int16_t, int16_t, uint8_t, uint8_t, uint8_t, uint8_t);
        float start;
    } cases[] = {
        {DrawText, 100}, {DrawTextRight, 100 - 15}, {DrawTextCentered, 93}, // 15 div 2 = 7
    };
    for (const auto &c : cases) {
        InstallGlRecorder();
        c.draw("CD", 100, 50, 255, 255, 255, 255);
        EXPECT_EQ(FirstX(), c.start);
    }
    InstallGlRecorder();
    DrawTextCentered("CD", -100, 50, 255, 255, 255, 255);
    EXPECT_EQ(FirstX(), -107); // truncation toward zero
}

TEST_F(FontText, CaretMarkAndTail) {
    DrawTextCenteredCaret("CD", 100, 0, 9, 9, 9, 9, false);
    float without = FirstX();
    InstallGlRecorder();
    DrawTextCenteredCaret("CD", 100, 0, 9, 9, 9, 9, true);
    EXPECT_EQ(FirstX(), without);
    EXPECT_EQ(without, 100 - 18 / 2);
    EXPECT_EQ(GlyphWidths(), (std::vector<int>{8, 9, 6}));

    InstallGlRecorder();
    DrawTextCaret("A", 0, 0, 9, 9, 9, 9, true);
    EXPECT_EQ(GlyphWidths(), (std::vector<int>{6, 6}));

    InstallGlRecorder();
    DrawTextCenteredMark("CD", 100, 0, 9, 9, 9, 9, true);
    ASSERT_EQ(Recorded.Fans.size(), 3u);
    EXPECT_EQ(Recorded.Fans[2].Vertices[0].X, 93 - 15);

    const struct {
        std::string text;
        int maxWidth;
        bool caret;
        std::vector<int> widths;
    } tails[] = {
        {"ABCDE", 12, false, {10}},      // E adds 7, D would make 13 >= 12
        {"ABCDE", 13, true, {10, 6}},    // D would reach 13 exactly: left out
        {"ABCDE", 14, true, {9, 10, 6}}, // D E fit, the caret follows
        {"", 50, true, {6}},
        {"AB", 100, false, {6, 7}},
    };
    for (const auto &t : tails) {
        InstallGlRecorder();
        DrawTextTail(t.text, 0, 0, static_cast<int16_t>(t.maxWidth), 9, 9, 9, 9, t.caret);
        EXPECT_EQ(GlyphWidths(), t.widths) << t.text << " " << t.maxWidth;
    }
}

TEST_F(FontText, HoverBox) {
    // "AB" at (100, 100) is 11 wide: the box is x 100..111, y 107..122.
    const struct {
        int x, y;
        bool hovered;
    } cases[] = {
        {105, 107, true}, {105, 122, true}, {105, 123, false}, {105, 106, false},
        {100, 110, true}, {111, 110, true}, {112, 110, false}, {99, 110, false},
    };
    for (const auto &c : cases) {
        InstallGlRecorder();
        PointerAt(c.x, c.y);
        EXPECT_EQ(DrawTextHover("AB", 100, 100, 1, 1, 1, 200, 50), c.hovered) << c.x << ", " << c.y;
        EXPECT_EQ(Recorded.Fans.at(0).Vertices[0].A, c.hovered ? 200 : 50);
    }
    PointerAt(105, 110);
    InstallGlRecorder();
    EXPECT_FALSE(DrawTextHover("", 100, 100, 1, 1, 1, 200, 50));
    EXPECT_TRUE(Recorded.Fans.empty());
    // Right-aligned and button items measure their box from where the text starts.
    EXPECT_TRUE(DrawTextRightHover("AB", 111, 100, 1, 1, 1, 200, 50));
    EXPECT_FALSE(DrawTextRightHover("AB", 104, 100, 1, 1, 1, 200, 50));
    EXPECT_TRUE(TextButton("AB", 105, 100, 1, 1, 1, 200, 50));
    EXPECT_FALSE(TextButton("AB", 90, 100, 1, 1, 1, 200, 50));
}

TEST_F(FontText, SelectableItems) {
    PointerAt(0, 0);
    EXPECT_FALSE(DrawTextHoverSel("AB", 100, 100, 1, 1, 1, 200, 50, true));
    ASSERT_EQ(Recorded.Fans.size(), 3u);
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].X, 80); // the marker
    for (const auto &fan : Recorded.Fans)
        EXPECT_EQ(fan.Vertices[0].A, 200);

    PointerAt(105, 110, true);
    EXPECT_FALSE(DrawTextHoverSel("AB", 100, 100, 1, 1, 1, 200, 50, true));
    EXPECT_TRUE(DrawTextHoverSel("AB", 100, 100, 1, 1, 1, 200, 50, false));
    PointerAt(105, 110, false);
    EXPECT_FALSE(DrawTextHoverSel("AB", 100, 100, 1, 1, 1, 200, 50, false));

    // Centred with the marker: the box is 20 wider; the marker at its left, the text 20 further right.
    InstallGlRecorder();
    PointerAt(85, 110, true);
    EXPECT_TRUE(DrawTextCenteredHoverSel("AB", 100, 100, 1, 1, 1, 200, 50, true)); // box 85..116
    ASSERT_EQ(Recorded.Fans.size(), 3u);
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].X, 85);
    EXPECT_EQ(Recorded.Fans[1].Vertices[0].X, 105);
    EXPECT_FALSE(DrawTextCenteredHoverSel("AB", 100, 100, 1, 1, 1, 200, 50, false)); // box 95..106
    PointerAt(96, 110, true);
    EXPECT_TRUE(DrawTextCenteredHoverSel("AB", 100, 100, 1, 1, 1, 200, 50, false));
}

TEST_F(FontText, FitCutsOnlyAwayFromThePointer) {
    // "ABCDE" is 29 wide; with 30 it fits, with 28 "AB..." (29) is the longest prefix that fits.
    PointerAt(0, 0);
    EXPECT_FALSE(DrawTextFit("ABCDE", 100, 100, 1, 1, 1, 200, 50, 30));
    EXPECT_EQ(GlyphWidths(), (std::vector<int>{6, 7, 8, 9, 10}));
    InstallGlRecorder();
    EXPECT_FALSE(DrawTextFit("ABCDE", 100, 100, 1, 1, 1, 200, 50, 29));
    EXPECT_EQ(GlyphWidths(), (std::vector<int>{6, 7, 8, 9, 10}));
    InstallGlRecorder();
    DrawTextFit("ABCDE", 100, 100, 1, 1, 1, 200, 50, 28);
    EXPECT_EQ(GlyphWidths(), (std::vector<int>{6, 9, 9, 9})); // "A..." (25); "AB..." is 29
    InstallGlRecorder();
    DrawTextFit("ABCDE", 100, 100, 1, 1, 1, 200, 50, 10); // nothing fits: the whole text
    EXPECT_EQ(GlyphWidths().size(), 5u);

    InstallGlRecorder();
    PointerAt(110, 110);
    EXPECT_TRUE(DrawTextFit("ABCDE", 100, 100, 1, 1, 1, 200, 50, 20));
    EXPECT_EQ(GlyphWidths(), (std::vector<int>{6, 7, 8, 9, 10}));
    PointerAt(121, 110); // the box stops at MaxWidth
    EXPECT_FALSE(DrawTextFit("ABCDE", 100, 100, 1, 1, 1, 200, 50, 20));
}

TEST_F(FontText, PartsOnOneOrTwoLines) {
    DrawTextParts("A", " ", "BCDE", "", "", true, false, false, false, false, 100, 50, 1, 1, 1, 1, 2, 2, 2, 2,
                  2);
    ASSERT_EQ(Recorded.Fans.size(), 5u); // the split blank is not drawn
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].X, 100 - 7 / 2);
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].Y, 50 + FixtureGlyphTop);
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].R, 1);
    EXPECT_EQ(Recorded.Fans[1].Vertices[0].X, 100 - 26 / 2);
    EXPECT_EQ(Recorded.Fans[1].Vertices[0].Y, 66 + FixtureGlyphTop);
    EXPECT_EQ(Recorded.Fans[1].Vertices[0].R, 2);

    // No blank in the first half, or only at the first position: one line.
    for (const char *text : {"AB CD", " ABC"}) {
        InstallGlRecorder();
        DrawTextParts(text, "", "", "", "", false, false, false, false, false, 100, 50, 1, 1, 1, 1, 2, 2, 2,
                      2, 2);
        const int leadingBlank = text[0] == ' ' ? 10 : 0;
        EXPECT_EQ(FirstX(), 100 - TextWidth(text) / 2 + leadingBlank) << text;
        for (const auto &fan : Recorded.Fans)
            EXPECT_EQ(fan.Vertices[0].Y, 50 + FixtureGlyphTop) << text;
    }
    InstallGlRecorder();
    DrawTextParts("", "", "", "", "", true, true, true, true, true, 100, 50, 1, 1, 1, 1, 2, 2, 2, 2, 1);
    EXPECT_TRUE(Recorded.Fans.empty());
}

TEST_F(FontText, WordWrapLines) {
    const struct {
        std::string text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"AB CD EF", 30, {"AB ", "CD ", "EF"}}, // a line broken before a word keeps its blank
        {"  AB", 30, {"AB"}},                   // leading blanks are dropped
        {"ABCDEABCDE EF", 10, {}},              // a first word wider than the box ends it at once
        {"AB ABCDEABCDE EF", 20, {"AB "}},      // so does a later one
        {"AB    ", 11, {"AB    "}},             // blanks never overflow a line
        {"", 30, {}},
    };
    for (const auto &c : cases) {
        std::vector<std::string> lines;
        int position = 1;
        for (int guard = 0; guard < 20; ++guard) {
            std::string line = TakeWrappedLine(c.text, position, c.width);
            if (line.empty())
                break;
            lines.push_back(line);
        }
        EXPECT_EQ(lines, c.lines) << '"' << c.text << '"';
    }
}

TEST_F(FontText, BlockStopsBelowItsBottom) {
    // Three lines, but only the rows at y 0 and 16 lie within 0..20; the second is cut by the bottom.
    DrawTextBlock(0, 0, 30, 20, 1, 1, 1, 1, "AB CD EF");
    ASSERT_FALSE(Recorded.Fans.empty());
    int maxY = 0;
    for (const auto &fan : Recorded.Fans) {
        EXPECT_TRUE(fan.Vertices[0].Y == FixtureGlyphTop || fan.Vertices[0].Y == 16 + FixtureGlyphTop);
        for (const auto &v : fan.Vertices)
            maxY = std::max(maxY, static_cast<int>(v.Y));
    }
    EXPECT_EQ(maxY, 20);
    EXPECT_EQ(Recorded.Fans.size(), 4u);

    // Centred lines are centred with the blank they keep.
    InstallGlRecorder();
    DrawTextBlockCentered(0, 0, 30, 100, 1, 1, 1, 1, "AB CD EF");
    EXPECT_EQ(FirstX(), 15 - TextWidth("AB ") / 2);

    InstallGlRecorder();
    DrawTextBlock(0, 0, 10, 100, 1, 1, 1, 1, "ABCDEABCDE EF");
    EXPECT_TRUE(Recorded.Fans.empty());
}

TEST_F(FontText, ClippedGlyphKeepsItsProportions) {
    // 'A' is 6 wide at x 10..16 and 12 high at y 4..16.
    const TClipRect clip{13, 0, 100, 10};
    DrawGlyphClipped(0, 10, 0, 1, 1, 1, 1, clip);
    ASSERT_EQ(Recorded.Fans.size(), 1u);
    const auto &v = Recorded.Fans[0].Vertices;
    EXPECT_EQ(v[0].X, 13);
    EXPECT_FLOAT_EQ(v[0].U, 0.5f);
    EXPECT_EQ(v[2].Y, 10);
    EXPECT_FLOAT_EQ(v[2].V, 0.5f);
    EXPECT_FLOAT_EQ(v[2].U, 1.0f);

    InstallGlRecorder();
    DrawGlyphClipped(0, 10, 0, 1, 1, 1, 1, TClipRect{17, 0, 100, 100}); // wholly right of the glyph
    DrawGlyphClipped(0, 10, 0, 1, 1, 1, 1, TClipRect{0, 17, 100, 100}); // wholly below
    EXPECT_TRUE(Recorded.Fans.empty());

    InstallGlRecorder();
    DrawTextClipped("A A", 5, 0, 1, 1, 1, 1, TClipRect{0, 0, 20, 100}); // glyphs at 5..11 and 18..24
    ASSERT_EQ(Recorded.Fans.size(), 2u);
    EXPECT_EQ(Recorded.Fans[1].Vertices[1].X, 20);
}

// In a text that is not UTF-8, a byte the font has no glyph for (a Windows-1250 letter outside the font,
// a stray byte of a UTF-8 letter, a control code) is drawn and measured as one stand-in, the question mark,
// never as the first glyph; the font's own accented letters and the blank keep theirs.
TEST_F(FontText, BytesWithoutAGlyphShowOneStandInEach) {
    const int question = FixtureGlyphWidth(82), a = FixtureGlyphWidth(0), eAcute = FixtureGlyphWidth(93);
    DrawText("A\xC3\xA9\x01 \xE9", 0, 0, 255, 255, 255, 255);
    EXPECT_EQ(GlyphWidths(), (std::vector<int>{a, question, question, question, eAcute}));
    EXPECT_EQ(Recorded.Fans.at(1).Vertices.at(0).X, 3) << "after A's advance";
    EXPECT_EQ(TextWidth("\xC3"), TextWidth("?"));
    EXPECT_EQ(TextWidth("\xE9"), eAcute + 1);
    InstallGlRecorder();
    DrawTextClipped("\xF5", 0, 0, 255, 255, 255, 255, TClipRect{0, 0, 100, 100});
    EXPECT_EQ(GlyphWidths(), (std::vector<int>{question}));
}

// A text cut to a width ends in "..." and never reaches past it; a text that fits is left whole, and a
// width too small for "..." leaves nothing.
TEST_F(FontText, FitToWidthCutsWithAnEllipsis) {
    // 'A' advances 3 and is 7 wide; the full stop advances 6 and is 10 wide, so "..." is 22 wide.
    const int ellipsis = TextWidth("...");
    const std::string tenA(10, 'A'); // 9 x 3 + 7 = 34 wide
    const struct {
        std::string text;
        int width;
        std::string fitted;
    } cases[] = {
        {tenA, 34, tenA},
        {tenA, 33, "AAA..."},
        {tenA, ellipsis + 6, "AA..."},
        {tenA, ellipsis, "..."},
        {tenA, ellipsis - 1, ""},
        {"A  AAAAAAAAAAAA", ellipsis + 24, "A..."}, // no blanks before the ellipsis
        {"", 0, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FitTextToWidth(c.text, c.width), c.fitted) << c.text << " in " << c.width;
        EXPECT_LE(TextWidth(FitTextToWidth(c.text, c.width)), c.width);
    }
    // Any text, any width: within the width, and the text itself or a beginning of it with "...".
    for (int width = 0; width < 120; width += 7) {
        const std::string text = "Aldric \xC3\xA9 the Brave of the " + tenA;
        const std::string fitted = FitTextToWidth(text, width);
        EXPECT_LE(TextWidth(fitted), width);
        if (fitted != text && !fitted.empty()) {
            ASSERT_GE(fitted.size(), 3u);
            EXPECT_EQ(fitted.substr(fitted.size() - 3), "...");
            // Cut as shown: the UTF-8 letter is one stand-in, never half of its bytes.
            EXPECT_EQ(FontShownText(text).rfind(fitted.substr(0, fitted.size() - 3), 0), 0u) << fitted;
        }
    }
}

// A name in UTF-8 (a file name, a list service's game) shows each letter of more than one byte as one
// stand-in, whether or not the font has glyphs for its bytes ("\xC4\x8D" would otherwise draw as two
// Windows-1250 capitals); text in the game's own encoding, or bytes that are not well-formed UTF-8, keep
// their glyphs byte by byte.
TEST_F(FontText, Utf8LettersShowOneStandInEach) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"Aldric", "Aldric"},
        {"Zo\xC3\xAB", "Zo?"}, // two bytes
        {"Ve\xC4\x8D"
         "ern\xC3\xAD turnaj",
         "Ve?ern? turnaj"},          // bytes the font has glyphs for
        {"\xE2\x82\xAC 5", "? 5"},   // three bytes
        {"\xF0\x9F\x98\x80!", "?!"}, // four bytes
        {"Ve\xE8"
         "ern\xED turnaj",
         "Ve\xE8"
         "ern\xED turnaj"},                           // Windows-1250
        {"A\xC3\xA9\x01 \xE9", "A\xC3\xA9\x01 \xE9"}, // mixed: not UTF-8
        {"Zo\xC3", "Zo\xC3"},                         // cut letter
        {"\xC0\xAF", "\xC0\xAF"},                     // overlong
        {"\xE0\x80\xAF", "\xE0\x80\xAF"},             // overlong, three bytes
        {"\xE0\x9F\xBF", "\xE0\x9F\xBF"},             // overlong U+07FF
        {"\xE0\xA0\x80", "?"},                        // the first three-byte letter
        {"\xF0\x8F\xBF\xBF", "\xF0\x8F\xBF\xBF"},     // overlong, four bytes
        {"\xED\xA0\x80", "\xED\xA0\x80"},             // surrogate
        {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},     // beyond U+10FFFF
        {"", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FontShownText(c.text), c.shown) << c.text;
        EXPECT_EQ(TextWidth(c.text), TextWidth(c.shown)) << c.text;
    }
    DrawText("Ve\xC4\x8D"
             "ern\xC3\xAD",
             0, 0, 255, 255, 255, 255);
    const std::vector<int> utf8 = GlyphWidths();
    InstallGlRecorder();
    DrawText("Ve?ern?", 0, 0, 255, 255, 255, 255);
    EXPECT_EQ(utf8, GlyphWidths());
    // Cut to a width, the shown text is cut, never inside a letter.
    EXPECT_EQ(FitTextToWidth("\xC3\xAB\xC3\xAB\xC3\xAB\xC3\xAB\xC3\xAB\xC3\xAB", TextWidth("??...")),
              "??...");
}
