// Text drawn with the bitmap font: measuring, aligned and hover-sensitive items, input lines with a caret,
// clipped text and word-wrapped blocks. Texts are 8-bit Windows-1250 strings; each glyph is one quad.
#pragma once

#include <cstdint>
#include <string>

#include "render/clip_rect.h"

// Font metrics: a glyph advances by its width value less 4, a blank by 10; a line is 16 pixels high.
constexpr int FontBlankAdvance = 10;
constexpr int FontLineHeight = 16;

// Triangles sent by the glyph routines (two per glyph), for the statistics display.
extern int32_t GlyphTriangles;

// Every routine here draws and measures a text as FontShownText shows it (a UTF-8 letter as one stand-in).
int16_t TextWidth(const std::string &Text);

void DrawGlyph(int16_t Frame, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t Alpha);
void DrawGlyphClipped(int16_t Frame, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                      uint8_t Alpha, const TClipRect &Clip);

void DrawText(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
              uint8_t Alpha);
void DrawTextRight(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                   uint8_t Alpha);
void DrawTextCentered(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                      uint8_t Alpha);
void DrawTextCaret(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                   uint8_t Alpha, bool CaretOn);
// Centred as if the caret were always there, so the text does not move when it blinks.
void DrawTextCenteredCaret(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green,
                           uint8_t Blue, uint8_t Alpha, bool CaretOn);
void DrawTextCenteredMark(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green,
                          uint8_t Blue, uint8_t Alpha, bool Mark);
// Draws the end of the text that fits MaxWidth, then the caret.
void DrawTextTail(const std::string &Text, int16_t X, int16_t Y, int16_t MaxWidth, uint8_t Red, uint8_t Green,
                  uint8_t Blue, uint8_t Alpha, bool CaretOn);

// Hover items: drawn with HotAlpha while the pointer is in the item's box (its width, Y + 7 .. Y + 22).
bool DrawTextHover(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                   uint8_t HotAlpha, uint8_t Alpha);
bool DrawTextRightHover(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green,
                        uint8_t Blue, uint8_t HotAlpha, uint8_t Alpha);
bool TextButton(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                uint8_t HotAlpha, uint8_t Alpha);
// Returns clicked and not Selected.
bool DrawTextHoverSel(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                      uint8_t HotAlpha, uint8_t Alpha, bool Selected);
// Returns clicked.
bool DrawTextCenteredHoverSel(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green,
                              uint8_t Blue, uint8_t HotAlpha, uint8_t Alpha, bool Marker);
// Away from the pointer a text wider than MaxWidth is cut and ends in "...".
bool DrawTextFit(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                 uint8_t HotAlpha, uint8_t Alpha, int32_t MaxWidth);

void DrawTextClipped(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                     uint8_t Alpha, const TClipRect &Clip);
void DrawTextCenteredClipped(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green,
                             uint8_t Blue, uint8_t Alpha, const TClipRect &Clip);

// Five texts joined and centred on X, each part in colour set 1 when its flag is set, else colour set 2;
// with Lines 2 split at the last blank of the first half.
void DrawTextParts(const std::string &Text1, const std::string &Text2, const std::string &Text3,
                   const std::string &Text4, const std::string &Text5, bool Flag1, bool Flag2, bool Flag3,
                   bool Flag4, bool Flag5, int16_t X, int16_t Y, uint8_t Red1, uint8_t Green1, uint8_t Blue1,
                   uint8_t Alpha1, uint8_t Red2, uint8_t Green2, uint8_t Blue2, uint8_t Alpha2,
                   uint8_t Lines);

// Word-wrapped into X1..X2, Y1..Y2: left-aligned at X1, or each line centred.
void DrawTextBlock(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, uint8_t Red, uint8_t Green, uint8_t Blue,
                   uint8_t Alpha, const std::string &Text);
void DrawTextBlockCentered(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, uint8_t Red, uint8_t Green,
                           uint8_t Blue, uint8_t Alpha, const std::string &Text);
// The beginning of Text that a block into X1..X2 from Y1 draws in whole lines above Y2: the first line whose
// glyphs would reach Y2 and all after it left out, so that a block cut short by its bottom edge (a panel
// that slides) ends on a whole line instead of half a one.
std::string WholeBlockLines(const std::string &Text, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);

// The text as it fits in MaxWidth pixels: whole when it fits, else its longest beginning (without
// trailing blanks) followed by "..." that fits, or nothing when not even "..." does. Names and numbers
// that come from files, saves and peers are drawn this way inside their panels. A UTF-8 text that is cut
// comes back as it is shown (its letters of more than one byte as stand-ins).
std::string FitTextToWidth(const std::string &Text, int32_t MaxWidth);

// The next line of a word-wrapped block of this width. Position is 1-based into Text and moves past the
// line taken; an empty result ends the block.
std::string TakeWrappedLine(const std::string &Text, int &Position, int Width);
