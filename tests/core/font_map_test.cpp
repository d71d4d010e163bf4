#include <gtest/gtest.h>

#include <iconv.h>
#include <memory>
#include <string>

#include "core/font_map.h"
#include "data/graphics_sets.h"

namespace {
// The font's characters, written as a person reads them; converted to Windows-1250 by the C library.
const char *const FontCharsUtf8 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                  "-+*=()[];',./\\`:\"|<>?!@#$%^&_~"
                                  "ěéřŕťýúůíôóáäšďľĺžčň"
                                  "ĚÉŘŔŤÝÚŮÍÓÁÄŠĎĽĹŽČŇ"
                                  "üÜöÖäÄß";

std::string ToCp1250(const std::string &utf8) {
    iconv_t cd = iconv_open("CP1250", "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string in = utf8, out(in.size() * 2, '\0');
    char *src = in.data(), *dst = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    EXPECT_NE(iconv(cd, &src, &inLeft, &dst, &outLeft), static_cast<size_t>(-1));
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

void PutGlyph(int index, int left, int right) {
    auto f = std::make_unique<TFrameRec>();
    f->Left = left;
    f->Right = right;
    FrameTable[SetFont][index] = std::move(f);
}
} // namespace

TEST(FontMap, ListIsTheFontsCharactersInOrder) {
    const std::string expected = ToCp1250(FontCharsUtf8);
    ASSERT_EQ(expected.size(), static_cast<size_t>(FontCharCount));
    for (int i = 0; i < FontCharCount; ++i)
        EXPECT_EQ(FontCharList[i], static_cast<uint8_t>(expected[i])) << "position " << i;
}

TEST(FontMap, EveryListedCharacterMapsToItsFirstGlyph) {
    for (int i = 0; i < FontCharCount; ++i)
        PutGlyph(i, 256, 256 + i % 7);
    BuildFontMap();
    const std::string chars = ToCp1250(FontCharsUtf8);
    for (int i = 0; i < FontCharCount; ++i) {
        auto c = static_cast<uint8_t>(chars[i]);
        int first = static_cast<int>(chars.find(chars[i]));
        EXPECT_EQ(CharGlyph[c], first) << "position " << i;
        EXPECT_EQ(CharWidths[c], first % 7 + 2) << "position " << i;
    }
    EXPECT_EQ(CharGlyph[0xE4], 104); // a-umlaut, listed twice
    EXPECT_EQ(CharGlyph[0xC4], 123);
    // Not in the font: the blank, o with double acute.
    for (uint8_t c : {uint8_t{' '}, uint8_t{0xF5}, uint8_t{0}}) {
        EXPECT_EQ(CharGlyph[c], 0);
        EXPECT_EQ(CharWidths[c], 20);
    }
}

TEST(FontMap, WidthFromTheLowBytesOfTheBounds) {
    PutGlyph(0, 3, 12);
    PutGlyph(1, 0x1FE, 0x203); // low bytes 254 and 3: (3 - 254 + 2) kept as a byte
    FrameTable[SetFont][2].reset();
    BuildFontMap();
    EXPECT_EQ(CharWidths[uint8_t{'A'}], 11);
    EXPECT_EQ(CharWidths[uint8_t{'B'}], static_cast<uint8_t>(3 - 254 + 2));
    EXPECT_EQ(CharWidths[uint8_t{'C'}], 20); // no glyph frame: the default
}

// Text typed in the window arrives in UTF-8 and is kept in the game's own encoding; file names take it back
// to UTF-8.
TEST(FontMap, TypedTextBecomesWindows1250) {
    EXPECT_EQ(Utf8ToCp1250(FontCharsUtf8), ToCp1250(FontCharsUtf8));
    // Every character of the code page, encoded by the C library, comes back as its code.
    for (int c = 0x80; c < 0x100; ++c) {
        iconv_t cd = iconv_open("UTF-8", "CP1250");
        ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
        char in[1] = {static_cast<char>(c)}, out[8] = {};
        char *src = in, *dst = out;
        size_t inLeft = 1, outLeft = sizeof(out);
        const bool held = iconv(cd, &src, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1);
        iconv_close(cd);
        const std::string utf8(out, sizeof(out) - outLeft);
        EXPECT_EQ(held, Cp1250ToUnicode(static_cast<uint8_t>(c)) != 0) << c;
        if (held) {
            EXPECT_EQ(Utf8ToCp1250(utf8), std::string(1, static_cast<char>(c))) << c;
            // and back, as file names on disk take the game's text
            EXPECT_EQ(Cp1250ToUtf8(std::string(1, static_cast<char>(c))), utf8) << c;
        }
    }
    EXPECT_EQ(Cp1250ToUtf8(ToCp1250(FontCharsUtf8)), FontCharsUtf8);
    EXPECT_EQ(Utf8ToCp1250("a\xF0\x9F\x98\x80z\xCE\xA9", '?'), "a?z?") << "letters outside the code page";
    const struct {
        std::string utf8, cp1250;
    } cases[] = {
        {"Aldric Stormwind", "Aldric Stormwind"},
        {"\xE2\x82\xAC", "\x80"},     // the euro sign
        {"a\xF0\x9F\x98\x80z", "az"}, // not in the code page
        {"\xC5\xBE\xC3", "\x9E"},     // a letter cut short
        {"\xC3\xA9\xE9", "\xE9"},     // a byte that is no UTF-8
        {"\xE0\x80\xAF/", "/"},       // overlong
        {"\xC1\xA9", ""},             // overlong, two bytes
        {"\xED\xA0\x80", ""},         // surrogate
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Utf8ToCp1250(c.utf8), c.cp1250) << c.utf8;
}
