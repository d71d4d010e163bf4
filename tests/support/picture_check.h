// Pictures kept as references for rendering tests: reduced in size, compared within a tolerance, and
// stored again on request (DUSKVORTH_UPDATE_PICTURES=1) after a deliberate change.
#pragma once

#include <cstdint>
#include <vector>

bool UpdatingPictures();
// The mean of each scale x scale block of an RGBA picture, opaque.
std::vector<uint8_t> DownscalePicture(const std::vector<uint8_t> &rgba, int width, int height, int scale);

struct TPictureDifference {
    int Differing = 0;      // pixels with a channel off by more than the threshold
    double MeanChannel = 0; // mean difference per colour channel
};
// Both pictures RGBA of the same size; alpha is not compared.
TPictureDifference ComparePictures(const std::vector<uint8_t> &actual, const std::vector<uint8_t> &stored,
                                   int threshold);
