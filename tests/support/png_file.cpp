#include "tests/support/png_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

uint32_t Crc32(const uint8_t *data, size_t size, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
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
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    PutU32BE(out, Crc32(out.data() + start, out.size() - start));
}

uint32_t GetU32BE(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

} // namespace

std::vector<uint8_t> EncodePng(int width, int height, const uint8_t *rgba) {
    std::vector<uint8_t> raw; // filter byte 0 before every row
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgba + y * rowBytes, rgba + (y + 1) * rowBytes);
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t at = 0;
    do { // stored blocks of at most 65535 bytes; the last one is flagged
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z.push_back(at + n >= raw.size() ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<ptrdiff_t>(at),
                 raw.begin() + static_cast<ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    PutU32BE(z, b << 16 | a);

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
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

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
