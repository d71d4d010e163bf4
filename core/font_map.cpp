#include "core/font_map.h"

#include "data/graphics_sets.h"

uint8_t CharGlyph[256];
uint8_t CharWidths[256];

// clang-format off
const uint8_t FontCharList[FontCharCount] = {
    // A..Z, a..z, 0..9
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T',
    'U', 'V', 'W', 'X', 'Y', 'Z',
    'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't',
    'u', 'v', 'w', 'x', 'y', 'z',
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
    // signs
    '-', '+', '*', '=', '(', ')', '[', ']', ';', '\'', ',', '.', '/', '\\', '`', ':', '"', '|', '<', '>',
    '?', '!', '@', '#', '$', '%', '^', '&', '_', '~',
    // small accented letters: e-caron e-acute r-caron r-acute t-caron y-acute u-acute u-ring i-acute
    // o-circumflex o-acute a-acute a-umlaut s-caron d-caron l-caron l-acute z-caron c-caron n-caron
    0xEC, 0xE9, 0xF8, 0xE0, 0x9D, 0xFD, 0xFA, 0xF9, 0xED, 0xF4, 0xF3, 0xE1, 0xE4, 0x9A,
    0xEF, 0xBE, 0xE5, 0x9E, 0xE8, 0xF2,
    // capitals: E-caron E-acute R-caron R-acute T-caron Y-acute U-acute U-ring I-acute O-acute A-acute
    // A-umlaut S-caron D-caron L-caron L-acute Z-caron C-caron N-caron
    0xCC, 0xC9, 0xD8, 0xC0, 0x8D, 0xDD, 0xDA, 0xD9, 0xCD, 0xD3, 0xC1, 0xC4, 0x8A, 0xCF, 0xBC, 0xC5,
    0x8E, 0xC8, 0xD2,
    // German: u-umlaut U-umlaut o-umlaut O-umlaut a-umlaut A-umlaut sharp s (the two umlauted a's
    // repeat earlier glyphs; the first occurrence wins)
    0xFC, 0xDC, 0xF6, 0xD6, 0xE4, 0xC4, 0xDF,
};
// clang-format on

void BuildFontMap() {
    for (int c = 0; c < 256; ++c) {
        CharGlyph[c] = 0;
        CharWidths[c] = 20;
    }
    // Walked backwards so that a character listed twice keeps its first glyph.
    for (int i = FontCharCount - 1; i >= 0; --i) {
        uint8_t c = FontCharList[i];
        CharGlyph[c] = static_cast<uint8_t>(i);
        // A missing glyph frame keeps the default width rather than failing the font.
        if (const TFrameRec *frame = GetFrame(SetFont, i); frame != nullptr) {
            // On the bounds' low bytes, kept as a byte, as the font was measured.
            int right = static_cast<uint8_t>(frame->Right);
            int left = static_cast<uint8_t>(frame->Left);
            CharWidths[c] = static_cast<uint8_t>(right - left + 2);
        }
    }
}

namespace {
struct TListedChars {
    bool Listed[256] = {};
    TListedChars() {
        for (uint8_t c : FontCharList)
            Listed[c] = true;
    }
};
const TListedChars ListedChars;
} // namespace

bool FontHasGlyph(uint8_t c) {
    return ListedChars.Listed[c];
}

uint8_t FontShownChar(uint8_t c) {
    return c == ' ' || ListedChars.Listed[c] ? c : FontStandInChar;
}

std::string FontShownText(const std::string &Text) {
    if (!IsUtf8Text(Text))
        return Text;
    std::string shown;
    shown.reserve(Text.size());
    for (size_t i = 0; i < Text.size();) {
        const size_t length = Utf8LetterLength(Text, i);
        if (length == 0) {
            shown += Text[i++];
        } else {
            shown += static_cast<char>(FontStandInChar);
            i += length;
        }
    }
    return shown;
}
