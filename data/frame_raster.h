// Decoding frames' pixel streams into page buffers (rows from the top, no padding), placed, scaled and
// colour-changed. Every write is clipped to the buffer, so a frame larger than its page cannot
// overrun it.
#pragma once

#include <cstdint>

#include "data/graphics_sets.h"

// Four-byte pixels (red, green, blue, alpha) from a true-colour frame placed with its box's top-left at
// (X0, Y0), Scale in percent; saturation then brightness change the colours (1.0 leaves them).
void RasterizeTrueColour(const TFrameRec &Frame, int32_t X0, int32_t Y0, int32_t W, int32_t H, uint8_t *Page,
                         int32_t Scale, float Brightness, float Saturation);
