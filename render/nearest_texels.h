// Sprites drawn texel for pixel, sampled nearest. Where a frame is drawn unscaled at whole units in a space
// that maps one unit to one window pixel with pixel borders at whole units, every pixel centre falls on a
// texel centre: linear filtering returns exactly that texel, and so does nearest sampling, which a
// software rasterizer does for markedly less. While a TNearestTexels scope is open, the sprite primitives
// that draw such a frame set its atlas page to nearest sampling before they draw, and every other draw
// that binds a page through BindSpriteTexture sets it back to linear first; the filter changes only where
// the kind of draw from a page changes, and every page is linear again when the scope closes. Atlas pages
// are all loaded linear.
#pragma once

#include <cstdint>

struct TFrameRec;

class TNearestTexels {
public:
    // Samples nothing nearest unless On and the current 2-D space maps one unit to one window pixel with
    // pixel borders at whole units (read from the GL state when the scope opens). A scope opened while
    // another is open leaves everything to the outer one.
    explicit TNearestTexels(bool On);
    ~TNearestTexels();
    TNearestTexels(const TNearestTexels &) = delete;
    TNearestTexels &operator=(const TNearestTexels &) = delete;

private:
    bool outer_ = false;
};

// Whether the quad with corners (X0, Y0) and (X1, Y1) of the 2-D space (in either order on each axis)
// showing the frame's whole box of texels is drawn texel for pixel under an open scope: its corners at
// whole units and as many units across and down as the box spans texels, on texel borders of its page.
bool DrawnTexelForPixel(const TFrameRec &Frame, double X0, double Y0, double X1, double Y1);

// Binds the frame's page as BindSpriteTexture does, sampled nearest when Nearest, linearly otherwise.
void BindFramePage(const TFrameRec &Frame, bool Nearest);

// Set while some page is sampled nearest; BindSpriteTexture then calls SampleLinearly on what it binds.
inline bool SomePageNearest = false;
// Sets the bound texture back to linear sampling if the scope set it nearest.
void SampleLinearly(uint32_t Texture);
