/*
 * Converts between pixel arrays kept in memory from the top row down and Windows bitmap data,
 * whose rows are padded and whose 24-bit colours run blue, green, red. EncodeBmp works out every
 * size first, because the headers hold them, then writes headers, colour masks and rows in one
 * pass through BinWriter. DecodeBmp24 reads the header fields as a group through BinReader, checks
 * them together and only then copies the rows, turned the right way up.
 */
#include "data/bmp_file.h"

#include "data/binio.h"

namespace {
constexpr uint32_t FileHeaderSize = 14;
constexpr uint32_t InfoHeaderSize = 40;
constexpr uint32_t BiRgb = 0;
constexpr uint32_t BiBitfields = 3;
} // namespace

std::vector<uint8_t> EncodeBmp(int width, int height, int bitsPerPixel, const uint8_t *rgba) {
    const bool wide = bitsPerPixel != 16;
    // A depth other than 16 or 24 is written as 32.
    const uint32_t bytesPerPixel = bitsPerPixel == 24 ? 3 : wide ? 4 : 2;
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes, so the
    // stride is 16.
    const uint32_t stride = (static_cast<uint32_t>(width) * bytesPerPixel + 3) & ~3u;
    const uint32_t masksSize = wide ? 0 : 12;
    const uint32_t pixelOffset = FileHeaderSize + InfoHeaderSize + masksSize;
    const uint32_t imageSize = stride * static_cast<uint32_t>(height);

    BinWriter w;
    w.U8('B');
    w.U8('M');
    w.U32(pixelOffset + imageSize);
    w.U32(0);
    w.U32(pixelOffset);
    w.U32(InfoHeaderSize);
    w.I32(width);
    w.I32(height); // positive: rows stored bottom-up
    w.U16(1);
    w.U16(static_cast<uint16_t>(bytesPerPixel * 8));
    w.U32(wide ? BiRgb : BiBitfields);
    w.U32(imageSize);
    w.I32(2835); // 72 dpi
    w.I32(2835);
    w.U32(0);
    w.U32(0);
    if (!wide) {
        w.U32(0xF800);
        w.U32(0x07E0);
        w.U32(0x001F);
    }
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t *row = rgba + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            const uint8_t *p = row + 4 * x;
            if (wide) {
                w.U8(p[2]);
                w.U8(p[1]);
                w.U8(p[0]);
                if (bytesPerPixel == 4)
                    w.U8(0);
            } else {
                // Keeps the top 5, 6 and 5 bits, as the masks above declare: 255, 128, 0 becomes
                // 31, 32, 0 and is stored as 0xFC00.
                w.U16(static_cast<uint16_t>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3)));
            }
        }
        w.Zeros(stride - static_cast<uint32_t>(width) * bytesPerPixel);
    }
    return w.Take();
}

bool DecodeBmp24(const std::vector<uint8_t> &bytes, int maxWidth, int maxHeight, TRgbPicture &out) {
    out = TRgbPicture{};
    BinReader r(bytes);
    const uint8_t b = r.U8(), m = r.U8();
    r.Skip(8);
    const uint32_t pixelOffset = r.U32();
    const uint32_t infoSize = r.U32();
    const int32_t width = r.I32();
    const int32_t height = r.I32();
    const uint16_t planes = r.U16();
    const uint16_t bits = r.U16();
    const uint32_t compression = r.U32();
    // The height is bounded before it is negated below, since the lowest 32-bit value has no
    // positive counterpart.
    if (!r.Ok() || b != 'B' || m != 'M' || infoSize < InfoHeaderSize || planes != 1 || bits != 24 ||
        compression != BiRgb || width < 1 || width > maxWidth || height == 0 || height < -maxHeight ||
        height > maxHeight)
        return false;
    const bool bottomUp = height > 0;
    const int rows = bottomUp ? height : -height;
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    // Checking the room for all rows here refuses a short file before any allocation and lets the
    // loop use Take's pointer without a null test.
    if (pixelOffset < FileHeaderSize + infoSize || !r.Seek(pixelOffset) || r.Remaining() < stride * rows)
        return false;
    out.Width = width;
    out.Height = rows;
    out.Rgb.resize(static_cast<size_t>(width) * rows * 3);
    for (int y = 0; y < rows; ++y) {
        const uint8_t *src = r.Take(stride);
        uint8_t *dst = out.Rgb.data() + static_cast<size_t>(bottomUp ? rows - 1 - y : y) * width * 3;
        for (int x = 0; x < width; ++x) {
            dst[x * 3] = src[x * 3 + 2];
            dst[x * 3 + 1] = src[x * 3 + 1];
            dst[x * 3 + 2] = src[x * 3];
        }
    }
    return true;
}
