// Windows bitmap files as the screenshots use them: bottom-up rows, 16-bit (5-6-5 bit fields) or
// 32-bit pixels.
#pragma once

#include <cstdint>
#include <vector>

// rgba: width x height pixels of red, green, blue, alpha, rows from the top. bitsPerPixel 16 or 32.
std::vector<uint8_t> EncodeBmp(int width, int height, int bitsPerPixel, const uint8_t *rgba);
