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
    EXPECT_EQ(CharWidths['A'], 11);
    EXPECT_EQ(CharWidths['B'], static_cast<uint8_t>(3 - 254 + 2));
    EXPECT_EQ(CharWidths['C'], 20); // no glyph frame: the default
}
