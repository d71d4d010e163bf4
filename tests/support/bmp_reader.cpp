/*
 * Decodes a bitmap held in memory into top-down RGB bytes. The header fields are read in file
 * order, then checked one group at a time, and the first mismatch ends the call with a reason in
 * the error string. The output picture is written only after the last check, so a refused file
 * leaves it as it was. On success the error string is not touched.
 */
#include "tests/support/bmp_reader.h"

#include "data/binio.h"

bool ReadBmp(const std::vector<uint8_t> &bytes, TBmpPicture &out, std::string &error) {
    BinReader r(bytes.data(), bytes.size());
    uint8_t b = r.U8(), m = r.U8();
    uint32_t fileSize = r.U32();
    r.U32();
    uint32_t pixelOffset = r.U32();
    uint32_t infoSize = r.U32();
    int32_t width = r.I32();
    int32_t height = r.I32();
    uint16_t planes = r.U16();
    uint16_t bpp = r.U16();
    uint32_t compression = r.U32();
    if (!r.Ok() || b != 'B' || m != 'M')
        return error = "not a bitmap", false;
    if (fileSize != bytes.size())
        return error = "file size field " + std::to_string(fileSize) + " != " + std::to_string(bytes.size()),
               false;
    if (infoSize != 40 || planes != 1 || width <= 0 || height == 0)
        return error = "bad info header", false;
    if (!((bpp == 16 && compression == 3) || (bpp == 24 && compression == 0) ||
          (bpp == 32 && compression == 0)))
        return error = "unsupported pixel format", false;
    if (bpp == 16) {
        BinReader masks(bytes.data() + 54, bytes.size() - 54);
        if (masks.U32() != 0xF800 || masks.U32() != 0x07E0 || masks.U32() != 0x001F || !masks.Ok())
            return error = "unexpected 16-bit masks", false;
    }
    const bool bottomUp = height > 0;
    const int rows = bottomUp ? height : -height;
    // Rows are padded to a multiple of four bytes: 3 pixels at 24 bits take 9 bytes, so the stride
    // is 12.
    const size_t stride = (static_cast<size_t>(width) * bpp / 8 + 3) & ~size_t{3};
    if (pixelOffset + stride * rows > bytes.size())
        return error = "pixel data truncated", false;
    out.Width = width;
    out.Height = rows;
    out.BitsPerPixel = bpp;
    out.Rgb.assign(static_cast<size_t>(width) * rows * 3, 0);
    for (int y = 0; y < rows; ++y) {
        // A positive height means the last picture row is stored first: with 4 rows, y 0 reads
        // stored row 3.
        const uint8_t *row = bytes.data() + pixelOffset + stride * (bottomUp ? rows - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            uint8_t *dst = out.Rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
            if (bpp == 16) {
                uint16_t v = static_cast<uint16_t>(row[2 * x] | row[2 * x + 1] << 8);
                // Scaling by 255 / 31 makes the largest 5-bit value a full 255, and 16 becomes
                // 131.
                dst[0] = static_cast<uint8_t>((v >> 11) * 255 / 31);
                dst[1] = static_cast<uint8_t>(((v >> 5) & 63) * 255 / 63);
                dst[2] = static_cast<uint8_t>((v & 31) * 255 / 31);
            } else {
                const uint8_t *p = row + x * (bpp / 8);
                // The file stores blue first, so the outer two bytes trade places; a fourth byte
                // at 32 bits is ignored.
                dst[0] = p[2];
                dst[1] = p[1];
                dst[2] = p[0];
            }
        }
    }
    return true;
}
