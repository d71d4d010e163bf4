// The bitmap font's glyph map: for every 8-bit Windows-1250 character code, the frame of its glyph in
// the font set and its advance width value.
#pragma once

#include <cstdint>

constexpr int FontCharCount = 138;

extern uint8_t CharGlyph[256];
extern uint8_t CharWidths[256];
// The font set's characters as Windows-1250 codes; position = frame index of the glyph.
extern const uint8_t FontCharList[FontCharCount];

// Fills both tables from the glyph frames of the font set (after the set has been loaded and placed
// in its atlas). Characters outside the list keep glyph 0 and width 20.
void BuildFontMap();
