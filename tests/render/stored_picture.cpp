/*
 * Compares the back buffer with a stored PNG or stores it anew. Alpha is made opaque before
 * scaling, so that it cannot disturb the reduced picture.
 */
#include "tests/render/stored_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/screenshots.h"
#include "tests/support/picture_compare.h"
#include "tests/support/png_file.h"

void ExpectBackBufferMatchesStored(const std::string &Name, int Width, int Height, int Scale,
                                   int DifferingOneIn, double MaxMean) {
    std::vector<uint8_t> full = ReadBackBufferTopLeft(Width, Height);
    for (size_t i = 3; i < full.size(); i += 4)
        full[i] = 255; // the window's alpha is not part of the picture
    const std::vector<uint8_t> picture = Scale > 1 ? DownscalePicture(full, Width, Height, Scale) : full;
    const int w = Width / Scale, h = Height / Scale;
    const std::string stored = std::string(DUSKVORTH_SOURCE_DIR) + "/tests/render/fixtures/" + Name + ".png";
    const std::string beside = std::string(DUSKVORTH_BINARY_DIR) + "/" + Name;
    // GTEST_SKIP returns from this function alone; the calling test's body runs on.
    if (UpdatingPictures()) {
        if (Scale > 1)
            SavePng(beside + "_full.png", Width, Height, full.data());
        ASSERT_TRUE(SavePng(stored, w, h, picture.data()));
        GTEST_SKIP() << "stored " << stored;
    }
    // Integer division sets the allowance: 320 x 240 with one in 1000 lets 76 pixels differ.
    // DifferingOneIn must not be zero.
    ExpectMatchesStoredPicture(picture, w, h, stored, {w * h / DifferingOneIn, MaxMean},
                               beside + "_actual.png");
}
