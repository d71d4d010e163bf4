/*
 * Shrinks a render and holds it against a stored PNG under two limits at once: how many pixels
 * stand out, and how far the picture drifts as a whole. The first catches a small wrong spot, the
 * second a slight shift spread over the picture.
 */
#include "tests/support/picture_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/support/png_file.h"

bool UpdatingPictures() {
    const char *update = std::getenv("DUSKVORTH_UPDATE_PICTURES");
    return update != nullptr && *update == '1';
}

std::vector<uint8_t> DownscaledPicture(const std::vector<uint8_t> &Full, int Width, int Height, int Scale) {
    const int w = Width / Scale, h = Height / Scale;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < Scale; ++dy)
                    for (int dx = 0; dx < Scale; ++dx)
                        sum += Full[((static_cast<size_t>(y) * Scale + dy) * Width + x * Scale + dx) * 4 + c];
                out[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>(sum / (Scale * Scale));
            }
    return out;
}

void ExpectMatchesStoredPicture(const std::vector<uint8_t> &Picture, int Width, int Height,
                                const std::string &StoredPath, const TPictureTolerance &Tolerance,
                                const std::string &ActualPath) {
    int width = 0, height = 0;
    std::vector<uint8_t> stored;
    // Each ASSERT returns from this function on failure, so the loop below runs with equal sizes
    // and can index both pictures by i.
    ASSERT_TRUE(LoadPng(StoredPath, width, height, stored)) << StoredPath;
    ASSERT_EQ(Width, width);
    ASSERT_EQ(Height, height);
    ASSERT_EQ(Picture.size(), stored.size());
    int differing = 0;
    long total = 0;
    for (size_t i = 0; i < Picture.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int d = std::abs(Picture[i + c] - stored[i + c]);
            worst = std::max(worst, d);
            total += d;
        }
        differing += worst > 12;
    }
    const int pixels = Width * Height;
    const double mean = static_cast<double>(total) / (pixels * 3);
    EXPECT_LE(differing, Tolerance.MaxDiffering) << "pixels differing by more than 12";
    EXPECT_LE(mean, Tolerance.MaxMean) << "mean difference per channel";
    // EXPECT lets the function go on after a failure, so the same limits are tested again to
    // decide whether the picture is saved.
    if (differing > Tolerance.MaxDiffering || mean > Tolerance.MaxMean)
        SavePng(ActualPath, Width, Height, Picture.data());
}
