/*
 * Decodes 8-bit RGBA PNG data in three passes: walk the chunks to gather the size and the
 * compressed data, inflate it in one call, then undo the row filters from top to bottom. LoadPng
 * reads the file and hands its bytes to the same decoder. On failure the output arguments may
 * already have been changed.
 */
#include "tests/support/png_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <zlib.h>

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
    // A chunk is a 4-byte length, a 4-byte type, the body and a 4-byte CRC, hence 12 bytes besides
    // the body.
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = GetU32BE(&png[at]);
        // The loop condition keeps the right side from wrapping below zero; adding to length
        // instead could overflow.
        if (length > png.size() - at - 12)
            return false;
        const uint8_t *type = &png[at + 4], *body = &png[at + 8];
        if (std::equal(type, type + 4, "IHDR")) {
            // The header must give bit depth 8, colour type 6 (RGBA) and no interlacing.
            if (length != 13 || body[8] != 8 || body[9] != 6 || body[12] != 0)
                return false;
            width = static_cast<int>(GetU32BE(body));
            height = static_cast<int>(GetU32BE(body + 4));
        } else if (std::equal(type, type + 4, "IDAT")) {
            // The IDAT bodies are pieces of one zlib stream and have to be joined before
            // inflating.
            z.insert(z.end(), body, body + length);
        }
        at += 12 + length;
    }
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || z.size() < 2)
        return false;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // Each row is led by its filter byte, so a picture 2 pixels wide takes 9 bytes a row.
    std::vector<uint8_t> raw((rowBytes + 1) * static_cast<size_t>(height));
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, z.data(), static_cast<uLong>(z.size())) != Z_OK ||
        rawSize != raw.size())
        return false;
    rgba.assign(rowBytes * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t *in = raw.data() + static_cast<size_t>(y) * (rowBytes + 1);
        uint8_t *row = rgba.data() + static_cast<size_t>(y) * rowBytes;
        const uint8_t *up = y > 0 ? row - rowBytes : nullptr;
        const uint8_t filter = in[0];
        if (filter > 4)
            return false;
        for (size_t i = 0; i < rowBytes; ++i) {
            // Neighbours are the decoded bytes one pixel left, above, and above left; outside the
            // picture they count as 0. This is why rows and bytes are restored in order.
            const int a = i >= 4 ? row[i - 4] : 0, b = up ? up[i] : 0, c = i >= 4 && up ? up[i - 4] : 0;
            const int predicted = filter == 1   ? a
                                  : filter == 2 ? b
                                  : filter == 3 ? (a + b) / 2
                                  : filter == 4 ? PaethPredictor(a, b, c)
                                                : 0;
            // The sum wraps modulo 256, as PNG filters require: 200 + 100 gives 44.
            row[i] = static_cast<uint8_t>(in[1 + i] + predicted);
        }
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
