// What the atlas builder learns of each frame's alpha on its page, from the page's pixels:
// - whether the frame lies fully opaque: every texel of the frame's box, and the ring of texels around it
//   that linear filtering reaches, has alpha 255 (a drawing may then leave blending off for it);
// - where its ink lies: the box of the texels of the frame's box and ring whose alpha is above 0, for
//   each of a few bands of rows. A sample outside a band's box, widened by a texel, has alpha 0, so that
//   a drawing may leave out the pixels of the frame's quad that show only such samples (the alpha test
//   discards them anyway).
#pragma once

#include <cstdint>

struct TFrameRec;

// Page texels, half-open: X0 <= x < X1, Y0 <= y < Y1. Empty when X0 >= X1 or Y0 >= Y1.
struct TTexelBox {
    int32_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    bool Empty() const { return X0 >= X1 || Y0 >= Y1; }
};

// The ink in bands of rows: the frame's box and ring cut into InkBandCount bands of rows from the top,
// each with the box of its own ink (empty when it has none). Ink is their union.
constexpr int InkBandCount = 8;
struct TInkBands {
    TTexelBox Ink;
    TTexelBox Bands[InkBandCount];
};

void NoteFrameOpacity(const TFrameRec &Frame, bool Opaque, const TInkBands &Ink);
// False for a frame never noted, or noted before it was placed anew.
bool FrameOpaqueInAtlas(const TFrameRec &Frame);

// For each band of the frame's ink that holds any, the box of texture coordinates outside which every
// sample of the band's rows has alpha 0 (its ink box widened by a texel on each side, for linear
// filtering); false when the frame was never noted or was placed anew since.
struct TTextureBox {
    float U0 = 0, V0 = 0, U1 = 0, V1 = 0;
};
bool FrameInkBandsInAtlas(const TFrameRec &Frame, TTextureBox (&Boxes)[InkBandCount], int &Count);
