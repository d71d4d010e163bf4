/*
 * Computes the two logo pictures and the tunnel tile pixel by pixel, without any image or font
 * file. DemoEffectPicture is the way in: it picks Logo or Tunnel by set name and index and hands
 * back a named frame. A logo is built from back to front, first a shaded background, then two
 * border lines, then the word and its ornament. The words are spelled from the small letter table
 * here, through Word and GlyphOf. Each picture is centred on (256, 256) of the canvas coordinates.
 */
#include "tools/lib/demo_effect_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/lib/demo_graphics.h"
#include "tools/lib/frame_canvas.h"

namespace {

constexpr float Tau = 6.2831853f;
constexpr int TunnelSide = 256;

// Capital letters of 5 x 7 cells, row by row from the top.
struct TGlyph {
    // GlyphOf searches by this character, so lower-case text finds nothing.
    char Letter;
    const char *Rows[7];
};

// Holds just the letters that the two logo words need. A new word may need new entries, each with
// seven rows of five characters, since Word reads exactly that many.
constexpr TGlyph Glyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
};

const TGlyph *GlyphOf(char c) {
    for (const TGlyph &g : Glyphs)
        if (g.Letter == c)
            return &g;
    // Word skips an unknown character but still counts its place, which leaves a gap one letter
    // wide.
    return nullptr;
}

// Rounds, then limits to 0..255, so the shading formulas may overshoot: 240 * 1.15 is 276 and
// becomes 255.
uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
}

// The word in letters of `cell`-pixel squares, centred on (cx, cy), in a shaded ink with a dark rim.
void Word(TFrameCanvas &c, const char *word, int cx, int cy, int cell, TInk ink) {
    const int n = static_cast<int>(std::strlen(word));
    // Each letter takes six cells, five drawn and one as a gap, and the last gap is taken off
    // again. Ten letters at cell 7 come to 420 - 7 = 413 pixels, which fits the 480 of a logo.
    const int width = n * 6 * cell - cell;
    const int left = cx - width / 2, top = cy - 7 * cell / 2;
    for (int k = 0; k < n; ++k) {
        const TGlyph *g = GlyphOf(word[k]);
        if (g == nullptr)
            continue;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                if (g->Rows[row][col] != '#')
                    continue;
                const int x0 = left + (k * 6 + col) * cell, y0 = top + row * cell;
                for (int y = y0; y < y0 + cell; ++y)
                    for (int x = x0; x < x0 + cell; ++x) {
                        // Fades from 1.15 in the top row to about 0.66 in the bottom one. It is
                        // measured from the top of the whole word, so the shading runs smoothly
                        // across the cells.
                        const float light = 1.15f - 0.5f * static_cast<float>(y - top) / (7 * cell);
                        c.Set(x, y, TInk::Rgb(Byte(ink.R * light), Byte(ink.G * light), Byte(ink.B * light)));
                    }
            }
    }
}

TFc3FrameData Logo(int index) {
    const int left = 256 - DemoLogoWidth / 2, top = 256 - DemoLogoHeight / 2;
    TFrameCanvas c(DemoLogoWidth, DemoLogoHeight, left, top);
    for (int y = 0; y < DemoLogoHeight; ++y)
        for (int x = 0; x < DemoLogoWidth; ++x) {
            const float fy = static_cast<float>(y) / DemoLogoHeight,
                        fx = static_cast<float>(x) / DemoLogoWidth;
            // Two waves across the width, slanted by the fy term, kept within 0..1.
            const float glow = 0.5f + 0.5f * std::sin(Tau * fx * 2.0f + fy * 3.0f);
            const TInk ink =
                index == 0
                    ? TInk::Rgb(Byte(70 + 50 * fy + 20 * glow), Byte(14 + 10 * glow), Byte(20 + 12 * fy))
                    : TInk::Rgb(Byte(12 + 10 * glow), Byte(24 + 20 * fy), Byte(60 + 60 * fy + 20 * glow));
            c.Set(left + x, top + y, ink);
        }
    c.FrameRect(left, top, left + DemoLogoWidth - 1, top + DemoLogoHeight - 1, TInk::Rgb(230, 180, 120));
    // The second border lies three pixels inside the first on all four sides.
    c.FrameRect(left + 3, top + 3, left + DemoLogoWidth - 4, top + DemoLogoHeight - 4,
                TInk::Rgb(120, 80, 50));
    if (index == 0) {
        // With the centre four pixels higher, the letters cover rows 228 to 276 and leave room for
        // the line at row 290.
        Word(c, "UMBRATHORN", 256, 256 - 4, 7, TInk::Rgb(240, 190, 90));
        c.Line(left + 40, top + DemoLogoHeight - 16, left + DemoLogoWidth - 41, top + DemoLogoHeight - 16,
               TInk::Rgb(240, 190, 90));
    } else {
        c.FillCircle(left + 52, 256, 28, TInk::Rgb(220, 225, 235));
        // A smaller disc in a blue close to the background covers part of the pale one and leaves
        // a crescent.
        c.FillCircle(left + 64, 250, 24, TInk::Rgb(16, 30, 80));
        // Shifted right by 30 to clear the crescent: the pale disc ends at x = 96 and the nine
        // letters, 371 pixels wide, start at 101.
        Word(c, "DUSKVORTH", 256 + 30, 256, 7, TInk::Rgb(200, 210, 235));
    }
    return MakeFc3Frame(DemoFrameName("Logos", index), c);
}

// Swirls of violet and blue whose waves divide the tile, so it repeats without a seam.
TFc3FrameData Tunnel() {
    // fx and fy go from 0 towards 1 over the tile. The factors on them below must stay whole
    // numbers, or the left and right or the top and bottom edges would no longer meet.
    TFrameCanvas c(TunnelSide, TunnelSide, 256 - TunnelSide / 2, 256 - TunnelSide / 2);
    for (int y = 0; y < TunnelSide; ++y)
        for (int x = 0; x < TunnelSide; ++x) {
            const float fx = static_cast<float>(x) / TunnelSide, fy = static_cast<float>(y) / TunnelSide;
            const float v =
                0.5f + 0.25f * std::sin(Tau * (2 * fx + fy)) + 0.25f * std::cos(Tau * (3 * fy - fx) + 1.0f);
            // The sixth power keeps values near 1 and crushes the rest (0.5 becomes about 0.016),
            // which turns a broad wave into thin bright streaks. The inner sine bends them and
            // comes back to its start after one tile width.
            const float streak = std::pow(0.5f + 0.5f * std::sin(Tau * (4 * fy + std::sin(Tau * fx))), 6.0f);
            c.Set(256 - TunnelSide / 2 + x, 256 - TunnelSide / 2 + y,
                  TInk::Rgb(Byte(60 + 120 * v + 60 * streak), Byte(20 + 60 * v + 120 * streak),
                            Byte(120 + 110 * v + 25 * streak)));
        }
    return MakeFc3Frame(DemoFrameName("BH_Eff", 0), c);
}

} // namespace

// On false, the frame is left untouched. BH_Eff has a picture for index 0 alone, and a logo index
// outside 0..DemoLogoCount - 1 is refused.
bool DemoEffectPicture(const std::string &setFile, int index, TFc3FrameData &frame) {
    if (setFile == "Logos" && index >= 0 && index < DemoLogoCount) {
        frame = Logo(index);
        return true;
    }
    if (setFile == "BH_Eff" && index == 0) {
        frame = Tunnel();
        return true;
    }
    return false;
}

// Compares with the same generated name that Tunnel stores, so the set name and index must be
// changed in both places together.
bool IsTunnelPicture(const std::string &frameName) {
    return frameName == DemoFrameName("BH_Eff", 0);
}
