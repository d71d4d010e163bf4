/*
 * Turns RGBA pixels into a PNG image in memory, and optionally saves it. EncodePng tries all five
 * row filters on each row, joins the chosen rows into one buffer, deflates that with zlib and
 * wraps the result in chunks. PutChunk adds the length and checksum that surround each chunk.
 */
#include "tools/lib/png_writer.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <zlib.h>

namespace {

// Inverting on entry and exit lets a previous result be passed back as `crc` to continue over more
// data.
uint32_t Crc32(const uint8_t *data, size_t size, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The subtraction makes a mask of all ones when the low bit is set and 0 otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutU32BE(std::vector<uint8_t> &out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void PutChunk(std::vector<uint8_t> &out, const char *type, const std::vector<uint8_t> &body) {
    PutU32BE(out, static_cast<uint32_t>(body.size()));
    // Taken after the length is written because the checksum covers the type and body but not the
    // length.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    PutU32BE(out, Crc32(out.data() + start, out.size() - start));
}

} // namespace

// Picks the neighbour closest to a + b - c. For a = 10, b = 20, c = 10 the estimate is 20, so b is
// returned. Ties must go to a, then b, then c, as PNG decoders resolve them the same way.
int PaethPredictor(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

std::vector<uint8_t> EncodePng(int width, int height, const uint8_t *rgba) {
    // Each row behind the filter that leaves the smallest sum of its bytes taken as signed (the usual
    // guess at what deflates best), the filter's number before it.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<size_t>(height));
    std::vector<uint8_t> filtered[5];
    for (std::vector<uint8_t> &f : filtered)
        f.resize(rowBytes);
    for (int y = 0; y < height; ++y) {
        const uint8_t *row = rgba + y * rowBytes;
        const uint8_t *up = y > 0 ? row - rowBytes : nullptr;
        uint64_t best = UINT64_MAX;
        int bestFilter = 0;
        for (int f = 0; f < 5; ++f) {
            uint64_t cost = 0;
            for (size_t i = 0; i < rowBytes; ++i) {
                // Neighbours are bytes of the same channel, so the left one is 4 bytes back. Those
                // outside the picture count as 0.
                const int a = i >= 4 ? row[i - 4] : 0, b = up ? up[i] : 0, c = i >= 4 && up ? up[i - 4] : 0;
                int predicted = 0;
                if (f == 1)
                    predicted = a;
                else if (f == 2)
                    predicted = b;
                else if (f == 3)
                    predicted = (a + b) / 2;
                else if (f == 4)
                    predicted = PaethPredictor(a, b, c);
                // Differences wrap modulo 256, which a decoder undoes by adding. 200 - 202 is
                // stored as 254 and, read as signed, costs only 2.
                const uint8_t v = static_cast<uint8_t>(row[i] - predicted);
                filtered[f][i] = v;
                cost += static_cast<uint64_t>(std::abs(static_cast<int8_t>(v)));
            }
            // The strict comparison keeps the lowest filter number on a tie.
            if (cost < best)
                best = cost, bestFilter = f;
        }
        raw.push_back(static_cast<uint8_t>(bestFilter));
        raw.insert(raw.end(), filtered[bestFilter].begin(), filtered[bestFilter].end());
    }
    // The worst-case size guarantees that the output fits; compress2 then replaces zSize with the
    // length really used.
    uLongf zSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(zSize);
    if (compress2(z.data(), &zSize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    z.resize(zSize);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutU32BE(header, static_cast<uint32_t>(width));
    PutU32BE(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    return png;
}

bool SavePng(const std::string &path, int width, int height, const uint8_t *rgba) {
    const std::vector<uint8_t> png = EncodePng(width, height, rgba);
    if (png.empty())
        return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}
