/*
 * Checks how a frame's encoded pixel stream becomes pixels on a page, and how an atlas page gets
 * its borders filled around each entry. The drawing tests encode rows of pixel bytes with
 * StreamFrame, hand the frame to a rasterizer with a target position, a page size, a scale in
 * percent and colour factors, then read the page back through Px and ExpectPixel. Pages are packed
 * without row padding and start at zero, so a zero pixel means nothing was drawn there. The bleed
 * tests need no frame: they write page pixels directly and describe the entries by rectangles.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "data/binio.h"
#include "data/frame_raster.h"
#include "data/pixel_streams.h"

namespace {

// A frame of rows of pixels; each row one span starting at the box's left edge plus `skip` columns.
struct TRow {
    // In the same coordinates as the frame's top and bottom, not counted from the top of the box.
    int32_t Y;
    int32_t Skip;
    // The outer size becomes the span's pixel count; the inner size must suit the encoding: 2
    // bytes for Rgb565, 3 with alpha, 4 for true colour.
    std::vector<std::vector<uint8_t>> Pixels; // stored bytes of each pixel
};

// Writes the rows as one stream of 16-bit fields, each followed by its pixels, then fills in a
// frame record around it. The box is the caller's, so it must enclose every row and span or the
// validation at the end reports a failure.
TFrameRec StreamFrame(TPixelEncoding encoding, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      const std::vector<TRow> &rows) {
    BinWriter w;
    for (const TRow &row : rows) {
        w.U16(static_cast<uint16_t>(row.Y));
        w.U16(1);
        w.U16(0);
        // Columns are stored in frame coordinates: left 10 with a skip of 2 is written as 12.
        w.U16(static_cast<uint16_t>(left + row.Skip));
        w.U16(static_cast<uint16_t>(row.Pixels.size()));
        for (const auto &p : row.Pixels)
            w.Bytes(p.data(), p.size());
    }
    TFrameRec f;
    f.Left = left, f.Top = top, f.Right = right, f.Bottom = bottom;
    f.RowCount = static_cast<uint16_t>(rows.size());
    // These two flags are how the rasterizers learn the encoding; the stream itself carries no
    // mark of it.
    f.IsTrueColour = encoding == TPixelEncoding::TrueColour;
    f.HasAlpha = encoding == TPixelEncoding::Rgb565Alpha || encoding == TPixelEncoding::TrueColour;
    std::vector<uint8_t> bytes = w.Take();
    f.PixelSize = static_cast<uint32_t>(bytes.size());
    f.Pixels = std::make_unique<uint8_t[]>(bytes.size());
    std::memcpy(f.Pixels.get(), bytes.data(), bytes.size());
    // Needs the box, row count, flags and size set first, since the stream is checked against
    // them.
    EXPECT_TRUE(ValidatePixelStream(f));
    return f;
}

// Takes the channels in the order the expectations use and returns them in stored order, blue
// first.
std::vector<uint8_t> Bgra(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return {b, g, r, a};
}
// Low byte first: 0x8410 is stored as 0x10, 0x84.
std::vector<uint8_t> C16(uint16_t c) {
    return {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)};
}
// The alpha here runs from 0 to 31, not to 255.
std::vector<uint8_t> C16A(uint16_t c, uint8_t a) {
    return {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), a};
}

// With w = 4 and 4 bytes per pixel, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
const uint8_t *Px(const std::vector<uint8_t> &page, int w, int x, int y, int bpp = 4) {
    return page.data() + (static_cast<size_t>(y) * w + x) * bpp;
}

// Compares as many channels as `want` holds, so a three-byte page needs three values and bpp 3.
void ExpectPixel(const std::vector<uint8_t> &page, int w, int x, int y, std::vector<int> want, int bpp = 4) {
    const uint8_t *p = Px(page, w, x, y, bpp);
    for (size_t c = 0; c < want.size(); ++c)
        EXPECT_EQ(want[c], p[c]) << "pixel " << x << "," << y << " channel " << c;
}

// The expected values spread the channels around a grey of 100 for the input 200, 100, 0.
// Saturation 2 gives 300, 100, -100, and brightness 0.5 then gives 150, 50 and a clamped 0. The
// 150 shows that 300 is not cut to 255 halfway, which would have left 127.
TEST(FrameRaster, TrueColourColourChanges) {
    const struct {
        float brightness, saturation;
        std::vector<uint8_t> in;
        std::vector<int> out;
    } cases[] = {
        {1.0f, 1.0f, Bgra(200, 100, 0, 77), {200, 100, 0, 77}}, // unchanged, alpha included
        {1.7f, 0.5f, Bgra(200, 100, 0, 128), {254, 169, 84, 128}},
        {2.0f, 1.0f, Bgra(200, 100, 10, 255), {255, 200, 20, 255}},
        // A strong saturation drives blue below zero: it stays 0 instead of wrapping.
        {1.0f, 2.0f, Bgra(200, 100, 0, 255), {255, 100, 0, 255}},
        {0.5f, 2.0f, Bgra(200, 100, 0, 255), {150, 50, 0, 255}},
    };
    for (const auto &c : cases) {
        // The box is the single pixel (10, 20), which must land on the target (1, 2): the position
        // given is where the box's corner goes.
        TFrameRec f = StreamFrame(TPixelEncoding::TrueColour, 10, 20, 10, 20, {{20, 0, {c.in}}});
        std::vector<uint8_t> page(4 * 4 * 4, 0);
        RasterizeTrueColour(f, 1, 2, 4, 4, page.data(), 100, c.brightness, c.saturation);
        ExpectPixel(page, 4, 1, 2, c.out);
        // Through the flag dispatch too.
        std::vector<uint8_t> again(4 * 4 * 4, 0);
        RasterizeFrameRGBA(f, 1, 2, 4, 4, again.data(), 100, c.brightness, c.saturation);
        // Comparing whole pages also catches a stray write beside the pixel.
        EXPECT_EQ(page, again);
    }
}

TEST(FrameRaster, SixteenBitExpansionAndAlpha) {
    int r, g, b;
    // Red and blue are 16 of 31 and green is 32 of 63: 16 * 255 / 31 = 131 and 32 * 255 / 63 =
    // 129, both rounded down.
    ExpandColour16(0x8410, r, g, b);
    EXPECT_EQ(131, r);
    EXPECT_EQ(129, g);
    EXPECT_EQ(131, b);
    ExpandColour16(0xFFFF, r, g, b);
    EXPECT_EQ(255, r);
    EXPECT_EQ(255, g);
    EXPECT_EQ(255, b);

    TFrameRec opaque = StreamFrame(TPixelEncoding::Rgb565, 0, 0, 1, 0, {{0, 0, {C16(0x8410), C16(0xFFFF)}}});
    std::vector<uint8_t> page(2 * 1 * 4, 0);
    // Saturation 0.3 must have no effect on 16-bit pixels: 131, 129, 131 comes out unchanged.
    // Without stored alpha the pixel is written as opaque.
    RasterizeFrameRGBA(opaque, 0, 0, 2, 1, page.data(), 100, 1.0f, 0.3f);
    ExpectPixel(page, 2, 0, 0, {131, 129, 131, 255});
    ExpectPixel(page, 2, 1, 0, {255, 255, 255, 255});

    TFrameRec alpha =
        StreamFrame(TPixelEncoding::Rgb565Alpha, 0, 0, 1, 0, {{0, 0, {C16A(0x8410, 31), C16A(0x8410, 16)}}});
    std::fill(page.begin(), page.end(), 0);
    // Brightness halves the colours but leaves alpha alone, so full alpha 31 still becomes 255.
    RasterizeFrameRGBA(alpha, 0, 0, 2, 1, page.data(), 100, 0.5f, 1.0f);
    ExpectPixel(page, 2, 0, 0, {65, 64, 65, 255}); // K = 128: c * 128 / 255
    ExpectPixel(page, 2, 1, 0, {65, 64, 65, 131}); // 16 * 255 / 31
}

TEST(FrameRaster, ScaledPlacement) {
    std::vector<std::vector<uint8_t>> four;
    for (uint8_t i = 1; i <= 4; ++i)
        four.push_back(Bgra(i, i, i, 255));
    {
        TFrameRec f =
            StreamFrame(TPixelEncoding::TrueColour, 5, 5, 7, 5, {{5, 0, {four[0], four[1], four[2]}}});
        std::vector<uint8_t> page(8 * 2 * 4, 0);
        // At 200 percent column i lands on 1 + 2 * i, that is 1, 3 and 5. Pixels are spread out,
        // not enlarged, so the columns between stay empty.
        RasterizeTrueColour(f, 1, 0, 8, 2, page.data(), 200, 1.0f, 1.0f);
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(x == 1 ? 1 : x == 3 ? 2 : x == 5 ? 3 : 0, Px(page, 8, x, 0)[0]) << x;
    }
    {
        TFrameRec f = StreamFrame(TPixelEncoding::TrueColour, 5, 5, 8, 5, {{5, 0, four}});
        std::vector<uint8_t> page(4 * 2 * 4, 0);
        // At 50 percent the offsets 0, 1, 2, 3 become 0, 0, 1, 1, so two pixels share each column
        // and the later write stays.
        RasterizeTrueColour(f, 1, 0, 4, 2, page.data(), 50, 1.0f, 1.0f);
        EXPECT_EQ(2, Px(page, 4, 1, 0)[0]); // the second pixel wins over the first
        EXPECT_EQ(4, Px(page, 4, 2, 0)[0]); // the fourth over the third
        EXPECT_EQ(0, Px(page, 4, 3, 0)[0]);
        EXPECT_EQ(0, Px(page, 4, 0, 0)[0]);
    }
}

TEST(FrameRaster, ThreeBytePixelsWithBrightness) {
    TFrameRec f =
        StreamFrame(TPixelEncoding::TrueColour, 0, 0, 1, 1,
                    {{0, 0, {Bgra(100, 50, 200, 9), Bgra(1, 2, 3, 9)}}, {1, 1, {Bgra(10, 20, 30, 0)}}});
    std::vector<uint8_t> page(3 * 2 * 3, 0);
    // The three-byte output has no alpha channel and the stored alpha does not hide a pixel: the
    // one with alpha 0 is drawn too. Blue 200 doubled is held at 255.
    RasterizeFrame(f, 1, 0, 3, 2, page.data(), 100, 2.0f);
    ExpectPixel(page, 3, 1, 0, {200, 100, 255}, 3);
    ExpectPixel(page, 3, 2, 0, {2, 4, 6}, 3);
    ExpectPixel(page, 3, 2, 1, {20, 40, 60}, 3);
    ExpectPixel(page, 3, 0, 0, {0, 0, 0}, 3);
}

TEST(FrameRaster, WritesAreClippedToTheBuffer) {
    std::vector<std::vector<uint8_t>> row(6, Bgra(9, 9, 9, 255));
    std::vector<TRow> rows;
    for (int y = 0; y < 6; ++y)
        rows.push_back({y, 0, row});
    TFrameRec f = StreamFrame(TPixelEncoding::TrueColour, 0, 0, 5, 5, rows);
    // The page sits inside a larger block whose guard bytes must stay untouched.
    const int w = 4, h = 4;
    // Covers frames hanging over each side, one far off the left, and scales that are large or
    // negative. With 2000000000 percent, column 5 times the scale no longer fits in 32 bits.
    for (const auto &[x0, y0, scale] : {std::tuple{-3, -3, 100},
                                        {2, 2, 100},
                                        {-100000, 3, 100},
                                        {0, 0, 400},
                                        {3, 3, 2000000000},
                                        {1, 1, -300}}) {
        std::vector<uint8_t> block(64 + w * h * 4 + 64, 0xEE);
        uint8_t *page = block.data() + 64;
        std::memset(page, 0, w * h * 4);
        RasterizeTrueColour(f, x0, y0, w, h, page, scale, 1.0f, 1.0f);
        RasterizeColour16(f, x0, y0, w, h, page, scale, 1.0f);
        RasterizeFrame(f, x0, y0, w, h, page, scale, 1.0f);
        for (int i = 0; i < 64; ++i) {
            ASSERT_EQ(0xEE, block[i]) << x0 << "," << y0;
            ASSERT_EQ(0xEE, block[64 + w * h * 4 + i]) << x0 << "," << y0;
        }
    }
    // A frame without pixels (world frames after their atlas is built) draws nothing.
    f.Pixels.reset();
    std::vector<uint8_t> page(w * h * 4, 0);
    RasterizeFrameRGBA(f, 0, 0, w, h, page.data(), 100, 1.0f, 1.0f);
    EXPECT_EQ(std::vector<uint8_t>(w * h * 4, 0), page);
}

TEST(FrameRaster, BorderBleed) {
    const int w = 8, h = 6;
    std::vector<uint8_t> page(w * h * 4, 0);
    auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t *p = page.data() + (y * w + x) * 4;
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    };
    // Entry A: one pixel at (1, 1). Entry B: 2 x 2 at (0, 4)..(1, 5) on the page's edge.
    // Entry C: (4, 0)..(6, 1).
    set(1, 1, 100, 40, 20, 200);
    set(0, 4, 10, 20, 30, 40);
    set(1, 4, 30, 40, 50, 60);
    set(0, 5, 50, 60, 70, 80);
    set(1, 5, 70, 80, 90, 100);
    for (int y = 0; y <= 1; ++y)
        for (int x = 4; x <= 6; ++x)
            set(x, y, 7, 7, 7, 7);
    // Rectangles include their last column and row: X0 = 4 and X1 = 6 cover three columns.
    std::vector<TAtlasEntry> entries(3);
    entries[0].X0 = 1, entries[0].Y0 = 1, entries[0].X1 = 1, entries[0].Y1 = 1;
    entries[1].X0 = 0, entries[1].Y0 = 4, entries[1].X1 = 1, entries[1].Y1 = 5;
    entries[2].X0 = 4, entries[2].Y0 = 0, entries[2].X1 = 6, entries[2].Y1 = 1;
    const std::vector<uint8_t> before = page;
    // Each pixel on the one-pixel ring around an entry takes the average of the entry pixels
    // touching it, diagonals included. At (0, 3) red is (10 + 30) / 2 = 20 and alpha is (40 + 60)
    // / 2 = 50.
    BleedAtlasBorders(page.data(), page.size(), w, h, entries.data(), 3);

    // Next to A only: its four bytes exactly.
    ExpectPixel(page, w, 0, 0, {100, 40, 20, 200});
    ExpectPixel(page, w, 2, 2, {100, 40, 20, 200});
    // (0, 3) lies on B's ring at the page's left edge: it counts B's (1, 4) and (0, 4) only.
    ExpectPixel(page, w, 0, 3, {20, 30, 40, 50});
    // (2, 5): neighbours (1, 4) and (1, 5) of B; row 6 is outside the page.
    ExpectPixel(page, w, 2, 5, {50, 60, 70, 80});
    // (3, 0) on C's ring: (4, 0) and (4, 1).
    ExpectPixel(page, w, 3, 0, {7, 7, 7, 7});
    // Pixels inside entries never change; pixels off every ring stay empty.
    for (int y = 0; y <= 1; ++y)
        for (int x = 4; x <= 6; ++x)
            ExpectPixel(page, w, x, y, {7, 7, 7, 7});
    ExpectPixel(page, w, 1, 1, {100, 40, 20, 200});
    ExpectPixel(page, w, 5, 4, {0, 0, 0, 0});
}

TEST(FrameRaster, BleedIgnoresRectanglesOffThePage) {
    const int w = 4, h = 4;
    std::vector<uint8_t> page(w * h * 4, 5);
    std::vector<TAtlasEntry> entries(2);
    // This rectangle is wider than a 32-bit int can hold, and its ring ends at row -2, still above
    // the page.
    entries[0].X0 = -2000000000, entries[0].Y0 = -5, entries[0].X1 = 2000000000, entries[0].Y1 = -3;
    entries[1].X0 = 10, entries[1].Y0 = 10, entries[1].X1 = 20, entries[1].Y1 = 20;
    BleedAtlasBorders(page.data(), page.size(), w, h, entries.data(), 2);
    EXPECT_EQ(std::vector<uint8_t>(w * h * 4, 5), page);
}

} // namespace
