// A strict reader of uncompressed Windows bitmaps (16-bit 5-6-5 bit fields, 24- and 32-bit), for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TBmpPicture {
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 0;
    std::vector<uint8_t> Rgb; // rows from the top, 3 bytes per pixel
    uint8_t R(int x, int y) const { return Rgb[(static_cast<size_t>(y) * Width + x) * 3]; }
    uint8_t G(int x, int y) const { return Rgb[(static_cast<size_t>(y) * Width + x) * 3 + 1]; }
    uint8_t B(int x, int y) const { return Rgb[(static_cast<size_t>(y) * Width + x) * 3 + 2]; }
};

// False with a reason in `error` when the bytes are not a valid bitmap of a supported kind.
bool ReadBmp(const std::vector<uint8_t> &bytes, TBmpPicture &out, std::string &error);
