// The bitmap font's glyph map: for every 8-bit Windows-1250 character code, the frame of its glyph in
// the font set and its advance width value.
#pragma once

#include <cstdint>
#include <string>

// The code page's conversions, which the font's users take with it.
#include "platform/text_encoding.h"

constexpr int FontCharCount = 138;

extern uint8_t CharGlyph[256];
extern uint8_t CharWidths[256];
// The font set's characters as Windows-1250 codes; position = frame index of the glyph.
extern const uint8_t FontCharList[FontCharCount];

// Fills both tables from the glyph frames of the font set (after the set has been loaded and placed
// in its atlas). Characters outside the list keep glyph 0 and width 20.
void BuildFontMap();

// The text drawing shows a character the font has no glyph for as this one stand-in, so that a name
// typed in another encoding (UTF-8 from a file name or a peer) shows where its unknown letters are
// instead of a capital A for each byte.
constexpr uint8_t FontStandInChar = '?';
// Whether the font has a glyph of its own for the character (the blank has none: it is never drawn).
bool FontHasGlyph(uint8_t c);
// The character whose glyph and width the text drawing uses for c: c itself when the font has it (and
// for the blank), else the stand-in.
uint8_t FontShownChar(uint8_t c);
// The text as it is drawn and measured. A text in UTF-8 (a file name, a peer's or a list service's name)
// shows each letter of more than one byte as one stand-in, so "Zo\xC3\xAB" shows as "Zo?" rather than as
// two letters of the game's own one-byte encoding, or two stand-ins. A text is taken as UTF-8 when it is
// well-formed UTF-8 and holds such a letter; any other text (the game's own encoding, or bytes that are
// not UTF-8) is returned as it is, each byte without a glyph then showing as one stand-in.
std::string FontShownText(const std::string &Text);
// Whether FontShownText changes the text: whether the text drawing takes it as UTF-8.
inline bool FontTextIsUtf8(const std::string &Text) {
    return IsUtf8Text(Text);
}
