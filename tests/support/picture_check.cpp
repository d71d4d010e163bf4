/*
 * Shrinks RGBA pictures by averaging blocks and measures how far two pictures differ, leaving the
 * verdict to the caller. Alpha takes no part in either step.
 */
#include "tests/support/picture_check.h"

#include <algorithm>
#include <cstdlib>

bool UpdatingPictures() {
    const char *update = std::getenv("DUSKVORTH_UPDATE_PICTURES");
    return update != nullptr && *update == '1';
}

std::vector<uint8_t> DownscalePicture(const std::vector<uint8_t> &rgba, int width, int height, int scale) {
    // Integer division drops leftover columns and rows: width 10 at scale 4 gives 2 pixels, and
    // source columns 8 and 9 are not read.
    const int w = width / scale, h = height / scale;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        sum += rgba[((static_cast<size_t>(y) * scale + dy) * width + x * scale + dx) * 4 + c];
                out[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>(sum / (scale * scale));
            }
    return out;
}

TPictureDifference ComparePictures(const std::vector<uint8_t> &actual, const std::vector<uint8_t> &stored,
                                   int threshold) {
    TPictureDifference d;
    // Just the shared length is compared, so the caller checks the sizes first.
    const size_t n = std::min(actual.size(), stored.size());
    long total = 0;
    for (size_t i = 0; i + 3 < n; i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int diff = std::abs(actual[i + c] - stored[i + c]);
            worst = std::max(worst, diff);
            total += diff;
        }
        // A pixel counts once, by its worst channel: differences 3, 14 and 5 at threshold 12 add 1
        // here and 22 to the total.
        d.Differing += worst > threshold;
    }
    d.MeanChannel = n == 0 ? 0.0 : static_cast<double>(total) / (n / 4 * 3);
    return d;
}
