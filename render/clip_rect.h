// A clip rectangle of the text and sprite routines, by its edges: what is drawn is cut at them, to the
// pixels from Left to Right - 1 and from Top to Bottom - 1.
#pragma once

#include <cstdint>

struct TClipRect {
    int16_t Left = 0;
    int16_t Top = 0;
    int16_t Right = 0;
    int16_t Bottom = 0;
};
