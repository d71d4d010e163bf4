#include "tests/support/png_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

uint32_t GetU32BE(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

} // namespace

bool DecodePng(const std::vector<uint8_t> &png, int &width, int &height, std::vector<uint8_t> &rgba) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || !std::equal(signature, signature + 8, png.begin()))
        return false;
    std::vector<uint8_t> z;
    width = height = 0;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = GetU32BE(&png[at]);
        if (length > png.size() - at - 12)
            return false;
        const uint8_t *type = &png[at + 4], *body = &png[at + 8];
        if (std::equal(type, type + 4, "IHDR")) {
            if (length != 13 || body[8] != 8 || body[9] != 6 || body[12] != 0)
                return false;
            width = static_cast<int>(GetU32BE(body));
            height = static_cast<int>(GetU32BE(body + 4));
        } else if (std::equal(type, type + 4, "IDAT")) {
            z.insert(z.end(), body, body + length);
        }
        at += 12 + length;
    }
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || z.size() < 2)
        return false;
    std::vector<uint8_t> raw;
    size_t at = 2;
    for (bool last = false; !last;) {
        if (at + 5 > z.size() || (z[at] & 0x06) != 0) // stored blocks only
            return false;
        last = (z[at] & 1) != 0;
        const size_t n = static_cast<size_t>(z[at + 1] | z[at + 2] << 8);
        at += 5;
        if (n > z.size() - at)
            return false;
        raw.insert(raw.end(), z.begin() + static_cast<ptrdiff_t>(at),
                   z.begin() + static_cast<ptrdiff_t>(at + n));
        at += n;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (raw.size() != (rowBytes + 1) * static_cast<size_t>(height))
        return false;
    rgba.clear();
    for (int y = 0; y < height; ++y) {
        const uint8_t *row = raw.data() + static_cast<size_t>(y) * (rowBytes + 1);
        if (row[0] != 0)
            return false;
        rgba.insert(rgba.end(), row + 1, row + 1 + rowBytes);
    }
    return true;
}

bool LoadPng(const std::string &path, int &width, int &height, std::vector<uint8_t> &rgba) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodePng(png, width, height, rgba);
}
