// A repeating picture kept at twice its size: each new texel is what linear filtering of the picture,
// its edges repeating, gives at the new texel's centre, so that nearest sampling of the copy shows the
// picture as linear filtering does, to within a quarter of a texel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "render/enlarged_picture.h"

namespace {

// Linear filtering of an RGBA picture with repeating edges at texture point (s, t), channel c.
double Filtered(const std::vector<uint8_t> &rgba, int w, int h, double s, double t, int c) {
    const double x = s * w - 0.5, y = t * h - 0.5;
    const int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y));
    const double fx = x - i, fy = y - j;
    const auto texel = [&](int tx, int ty) {
        tx = ((tx % w) + w) % w;
        ty = ((ty % h) + h) % h;
        return static_cast<double>(rgba[(static_cast<size_t>(ty) * w + tx) * 4 + c]);
    };
    return (texel(i, j) * (1 - fx) + texel(i + 1, j) * fx) * (1 - fy) +
           (texel(i, j + 1) * (1 - fx) + texel(i + 1, j + 1) * fx) * fy;
}

TEST(EnlargeTwice, GivesLinearFilteringAtEachNewTexelsCentre) {
    const struct { int W, H; } sizes[] = {{1, 1}, {2, 1}, {1, 3}, {4, 4}, {5, 3}, {16, 8}};
    std::srand(7);
    for (const auto &size : sizes) {
        std::vector<uint8_t> picture(static_cast<size_t>(size.W) * size.H * 4);
        for (uint8_t &v : picture)
            v = static_cast<uint8_t>(std::rand() % 256);
        const std::vector<uint8_t> big = EnlargeTwice(picture, size.W, size.H);
        ASSERT_EQ(big.size(), picture.size() * 4) << size.W << " x " << size.H;
        const int w = 2 * size.W, h = 2 * size.H;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    const double want = Filtered(picture, size.W, size.H, (x + 0.5) / w, (y + 0.5) / h, c);
                    EXPECT_NEAR(big[(static_cast<size_t>(y) * w + x) * 4 + c], want, 0.51)
                        << size.W << " x " << size.H << ", texel " << x << ", " << y << ", channel " << c;
                }
    }
}

// One lit texel in a row of four: its light spreads a quarter into the new texels beside it, the row's
// far end included (the edges repeat), and an opaque picture stays opaque.
TEST(EnlargeTwice, SpreadsALitTexelOverItsRepeatingNeighbours) {
    std::vector<uint8_t> row(4 * 4, 0);
    for (int x = 0; x < 4; ++x)
        row[x * 4 + 3] = 255;
    row[0] = 255;
    const std::vector<uint8_t> big = EnlargeTwice(row, 4, 1);
    ASSERT_EQ(big.size(), 8u * 2 * 4);
    const int red[8] = {191, 191, 64, 0, 0, 0, 0, 64};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(big[(y * 8 + x) * 4], red[x]) << x << ", " << y;
            EXPECT_EQ(big[(y * 8 + x) * 4 + 3], 255) << x << ", " << y;
        }
}

TEST(EnlargeTwice, MakesNothingOfAnEmptyOrShortPicture) {
    const std::vector<uint8_t> three(3 * 4, 9);
    EXPECT_TRUE(EnlargeTwice({}, 0, 0).empty());
    EXPECT_TRUE(EnlargeTwice(three, 0, 3).empty());
    EXPECT_TRUE(EnlargeTwice(three, 2, 2).empty()) << "fewer texels than the size says";
}

} // namespace
