#include "data/frame_raster.h"

#include "data/pixel_streams.h"

#include <cmath>

void RasterizeTrueColour(const TFrameRec &Frame, int32_t X0, int32_t Y0, int32_t W, int32_t H, uint8_t *Page,
                         int32_t Scale, float Brightness, float Saturation) {
    if (Page == nullptr || W <= 0 || H <= 0 || !Frame.Pixels)
        return;
    const int kb = static_cast<int>(std::lround(Brightness * 256.0));
    const int ks = static_cast<int>(std::lround(Saturation * 256.0));
    const TFrameRec &f = Frame;
    WalkPixelStream(TPixelEncoding::TrueColour, f.Pixels.get(), f.PixelSize, f.RowCount, f.Left, f.Top,
                    f.Right, f.Bottom, [&](const TPixelSpan &span) {
                        const int32_t row = Y0 + (span.Y - f.Top) * Scale / 100;
                        if (row < 0 || row >= H)
                            return;
                        for (int32_t i = 0; i < span.Count; ++i) {
                            const int32_t col = X0 + (span.X - f.Left) * Scale / 100 + i * Scale / 100;
                            if (col < 0 || col >= W)
                                continue;
                            const uint8_t *src = span.Body + 4 * i; // blue, green, red, alpha
                            int r = src[2], g = src[1], b = src[0];
                            if (ks != 256) {
                                int grey = (r + g + b) / 3;
                                r = (r - grey) * ks / 255 + grey;
                                g = (g - grey) * ks / 255 + grey;
                                b = (b - grey) * ks / 255 + grey;
                            }
                            if (kb != 256) {
                                r = (r * kb) >> 8;
                                g = (g * kb) >> 8;
                                b = (b * kb) >> 8;
                            }
                            // Clamped both ways: a strong saturation can push a channel below zero.
                            auto clamp = [](int c) {
                                return static_cast<uint8_t>(c < 0 ? 0 : (c > 255 ? 255 : c));
                            };
                            uint8_t *dst = Page + (static_cast<size_t>(row) * W + col) * 4;
                            dst[0] = clamp(r);
                            dst[1] = clamp(g);
                            dst[2] = clamp(b);
                            dst[3] = src[3];
                        }
                    });
}
