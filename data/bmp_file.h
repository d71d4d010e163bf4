// Windows bitmap files as the screenshots use them: bottom-up rows, 16-bit (5-6-5 bit fields), 24-bit or
// 32-bit pixels; and the plain 24-bit pictures of the subtitle lines.
#pragma once

#include <cstdint>
#include <vector>

// rgba: width x height pixels of red, green, blue, alpha, rows from the top. bitsPerPixel 16, 24 or 32.
std::vector<uint8_t> EncodeBmp(int width, int height, int bitsPerPixel, const uint8_t *rgba);

// A picture: Width x Height pixels of red, green and blue, rows from the top.
struct TRgbPicture {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Rgb;
};
// Reads an uncompressed 24-bit bitmap (rows bottom-up or top-down) of 1 .. maxWidth x 1 .. maxHeight
// pixels. False, with `out` empty, for anything else or a file too short for its pixels.
bool DecodeBmp24(const std::vector<uint8_t> &bytes, int maxWidth, int maxHeight, TRgbPicture &out);
