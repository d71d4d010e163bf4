// The demo data's bitmap font: real letters rendered from a system TrueType face (DejaVu Sans) into the
// glyph frames of "Font de", one frame per character of the font's character list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/graphics_writers.h"

// Glyph size and placement on the 32 x 32 glyph canvas: rows are offsets from the text line's Y, so
// every glyph sits on the same baseline; the pen starts at column FontGlyphPenX.
constexpr int FontGlyphCanvas = 32;
constexpr int FontGlyphPixelSize = 15;
constexpr int FontGlyphBaseline = 20; // the first row below the letters' feet
constexpr int FontGlyphPenX = 4;
// The letters are drawn narrower than the face (per mille of its width): the game's texts are laid out
// at fixed places for a narrow font (an instruction of the tutorial takes a set number of lines above its
// Continue button), and the face at full width would run them into what lies below.
constexpr int FontGlyphWidthPerMille = 700;

// Renders all glyph frames (white letters with anti-aliased alpha and a soft drop shadow; the text's
// colour comes from the vertex colour). Each frame's box spans from the pen position to the advance so
// that the font's width rule (box width less 3) gives the face's own advance. False, with `frames`
// left empty, when no face could be loaded (no FreeType in this build, or the font file is missing).
bool RenderDemoFontGlyphs(std::vector<TFc3FrameData> &frames);

// One line of text rendered in the face at PixelSize: Width x Height coverage bytes (0..255), row by row,
// with the letters' feet on row Baseline.
struct TTextCoverage {
    int Width = 0;
    int Height = 0;
    int Baseline = 0;
    std::vector<uint8_t> Alpha;
    uint8_t At(int x, int y) const {
        return x < 0 || y < 0 || x >= Width || y >= Height ? 0 : Alpha[static_cast<size_t>(y) * Width + x];
    }
};
// The text's coverage (ASCII); false, with an empty coverage, when no face could be loaded.
bool RenderDemoText(const std::string &text, int pixelSize, TTextCoverage &out);

// One line of text with its shadow, for drawing over pictures: the coverage (0..255) of the letters and
// of their shadow one pixel down and right, Width x Height each, rows from the top. The letters start at
// column 1 and stand on row Baseline. False, with `line` empty, when no face could be loaded.
struct TTextLine {
    int Width = 0;
    int Height = 0;
    int Baseline = 0;
    std::vector<uint8_t> Ink;
    std::vector<uint8_t> Shadow;
};
bool RenderDemoTextLine(const std::string &text, int pixelSize, TTextLine &line);
