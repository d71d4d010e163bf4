// A small bitmap font for text tests: every glyph of the font set is a solid block of the given texture,
// glyph i being 6 + i % 5 pixels wide and 12 high, 4 pixels below the text's Y.
#pragma once

#include <cstdint>

constexpr int FixtureGlyphTop = 4;
constexpr int FixtureGlyphHeight = 12;
inline int FixtureGlyphWidth(int frame) {
    return 6 + frame % 5;
}

// Fills the font set (and the menu panel's frame) with frames on `texture` and builds the glyph map.
void BuildFixtureFont(uint32_t texture);
// An 8 x 8 opaque white RGBA texture in the current GL context.
uint32_t MakeWhiteTexture();
