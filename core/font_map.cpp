#include "core/font_map.h"

#include "data/graphics_sets.h"

#include <algorithm>
#include <iterator>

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

namespace {
// The length of the well-formed UTF-8 sequence of more than one byte at Text[i], or 0 when there is none
// (an ASCII byte, or bytes that are not UTF-8: overlong forms, surrogates, beyond U+10FFFF).
size_t Utf8SequenceAt(const std::string &Text, size_t i) {
    // The well-formed lead bytes, each with its sequence's length and its second byte's range.
    struct TLead {
        uint8_t first, last;
        size_t length;
        uint8_t low, high;
    };
    static constexpr TLead Leads[] = {
        {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
        {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
        {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
    };
    const auto at = [&](size_t k) { return static_cast<uint8_t>(Text[k]); };
    const uint8_t lead = at(i);
    const TLead *found = nullptr;
    for (const TLead &l : Leads)
        if (lead >= l.first && lead <= l.last)
            found = &l;
    if (!found)
        return 0;
    const size_t length = found->length;
    const uint8_t low = found->low, high = found->high;
    if (i + length > Text.size() || at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (size_t k = 2; k < length; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF)
            return 0;
    return length;
}
} // namespace

namespace {
// Windows-1250, codes 0x80..0xFF (0 where the code page has no character).
// clang-format off
const uint16_t Cp1250High[128] = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
// clang-format on

// The code point of the well-formed sequence of `length` bytes at Text[i].
uint32_t CodePointAt(const std::string &Text, size_t i, size_t length) {
    static constexpr uint8_t LeadBits[5] = {0, 0, 0x1F, 0x0F, 0x07};
    uint32_t code = static_cast<uint8_t>(Text[i]) & LeadBits[length];
    for (size_t k = 1; k < length; ++k)
        code = (code << 6) | (static_cast<uint8_t>(Text[i + k]) & 0x3F);
    return code;
}
} // namespace

uint32_t Cp1250ToUnicode(uint8_t Code) {
    return Code < 0x80 ? Code : Cp1250High[Code - 0x80];
}

std::string Utf8ToCp1250(const std::string &Text, char Missing) {
    std::string bytes;
    for (size_t i = 0; i < Text.size();) {
        if (static_cast<uint8_t>(Text[i]) < 0x80) {
            bytes += Text[i++];
            continue;
        }
        const size_t length = Utf8SequenceAt(Text, i);
        if (length == 0) {
            ++i;
            continue;
        }
        const uint32_t code = CodePointAt(Text, i, length);
        i += length;
        const uint16_t *held = std::find(std::begin(Cp1250High), std::end(Cp1250High), code);
        if (held != std::end(Cp1250High))
            bytes += static_cast<char>(0x80 + (held - std::begin(Cp1250High)));
        else if (Missing != 0)
            bytes += Missing;
    }
    return bytes;
}

std::string Cp1250ToUtf8(const std::string &Text) {
    std::string utf8;
    utf8.reserve(Text.size() * 2);
    for (const char byte : Text) {
        const auto c = static_cast<uint8_t>(byte);
        const uint32_t code = c < 0x80 ? c : Cp1250High[c - 0x80] != 0 ? Cp1250High[c - 0x80] : c;
        if (code < 0x80) {
            utf8 += static_cast<char>(code);
        } else if (code < 0x800) {
            utf8 += static_cast<char>(0xC0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | (code >> 12));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}

bool FontTextIsUtf8(const std::string &Text) {
    bool multiByte = false;
    for (size_t i = 0; i < Text.size();) {
        if (static_cast<uint8_t>(Text[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t length = Utf8SequenceAt(Text, i);
        if (length == 0)
            return false;
        multiByte = true;
        i += length;
    }
    return multiByte;
}

std::string FontShownText(const std::string &Text) {
    if (!FontTextIsUtf8(Text))
        return Text;
    std::string shown;
    shown.reserve(Text.size());
    for (size_t i = 0; i < Text.size();) {
        const size_t length = Utf8SequenceAt(Text, i);
        if (length == 0) {
            shown += Text[i++];
        } else {
            shown += static_cast<char>(FontStandInChar);
            i += length;
        }
    }
    return shown;
}
