// Decoding frames' pixel streams into page buffers (rows from the top, no padding), placed, scaled and
// colour-changed. Every write is clipped to the buffer's W x H, so a frame larger than its page, or
// placed partly outside it, cannot overrun it.
//
// Placement: the frame's box top-left goes to (X0, Y0); with Scale s (percent) a pixel of canvas row y
// and span column x0 + i goes to row Y0 + (y - Top) * s / 100 and column
// X0 + (x0 - Left) * s / 100 + i * s / 100, each source pixel written once.
#pragma once

#include <cstdint>
#include <vector>

#include "data/atlas_format.h"
#include "data/graphics_sets.h"

// Four-byte pixels (red, green, blue, alpha), choosing the decoder by the frame's flags: true colour,
// else 16-bit with alpha, else 16-bit opaque (alpha 255).
void RasterizeFrameRGBA(const TFrameRec &Frame, int32_t X0, int32_t Y0, int32_t W, int32_t H, uint8_t *Page,
                        int32_t Scale, float Brightness, float Saturation);
// Four-byte pixels from a true-colour frame; saturation then brightness change the colours (1.0 leaves
// them); the pixel's own alpha is kept.
void RasterizeTrueColour(const TFrameRec &Frame, int32_t X0, int32_t Y0, int32_t W, int32_t H, uint8_t *Page,
                         int32_t Scale, float Brightness, float Saturation);
// Four-byte pixels from the 16-bit encoding with a 5-bit alpha.
void RasterizeColour16A(const TFrameRec &Frame, int32_t X0, int32_t Y0, int32_t W, int32_t H, uint8_t *Page,
                        int32_t Scale, float Brightness);
// Four-byte pixels from the 16-bit opaque encoding (alpha 255).
void RasterizeColour16(const TFrameRec &Frame, int32_t X0, int32_t Y0, int32_t W, int32_t H, uint8_t *Page,
                       int32_t Scale, float Brightness);
// Three-byte pixels (red, green, blue) from a frame with four-byte pixels; its alpha is dropped.
void RasterizeFrame(const TFrameRec &Frame, int32_t X0, int32_t Y0, int32_t W, int32_t H, uint8_t *Page,
                    int32_t Scale, float Brightness);

// Fills the one-pixel ring around every entry (rectangles already moved in to the frames) with the
// average of the ring pixel's neighbours that lie inside some entry, so that linear filtering at a
// frame's edge does not pull in the empty page. Page holds Size bytes, four a pixel. The work grows
// with the rectangles' box and rings, not with the page.
void BleedAtlasBorders(uint8_t *Page, size_t Size, int32_t W, int32_t H, const TAtlasEntry *Entries,
                       int32_t N);

// The 16-bit colour expansion: red and blue 0..31, green 0..63 to 0..255.
void ExpandColour16(uint16_t Colour, int &Red, int &Green, int &Blue);
