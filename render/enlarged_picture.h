// A repeating picture that a drawing magnifies about three times (the menu scene's fog), kept a second
// time at twice its size, each new texel the linear filtering of the picture at its centre. Drawn from
// that copy with nearest sampling, a pixel shows the picture's linear filtering a quarter of a texel from
// its own point at most, while a software rasterizer fetches one texel for it instead of four and mixes
// none: the fog, a full screen of blended pixels, costs about half.
#pragma once

#include <cstdint>
#include <vector>

struct TFrameRec;

// The picture's texels (RGBA, Width x Height, rows in texture order) at twice the size, as linear
// filtering with repeating edges samples them at the new texels' centres; empty for an empty picture.
std::vector<uint8_t> EnlargeTwice(const std::vector<uint8_t> &Rgba, int32_t Width, int32_t Height);

class TEnlargedPicture {
public:
    // The texture of the enlarged copy of Frame's atlas page (a picture with a page of its own), made
    // from the page's texels when first asked for in a context; the page's own texture when no copy can
    // be made. The copy repeats at its edges and is sampled nearest.
    uint32_t TextureOf(const TFrameRec &Frame);
    // Frees the copy (when it is still the context's).
    void Forget();

private:
    uint32_t texture_ = 0;
    uint32_t source_ = 0;
    uint32_t generation_ = 0;
    int32_t width_ = 0, height_ = 0;
};
