// A clip rectangle of the text and sprite routines: left, top, right, bottom, all inclusive.
#pragma once

#include <cstdint>

struct TClipRect {
    int16_t Left = 0;
    int16_t Top = 0;
    int16_t Right = 0;
    int16_t Bottom = 0;
};
