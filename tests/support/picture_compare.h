// Comparing a headless render with a stored picture within a tolerance, and storing it again on demand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// DUSKVORTH_UPDATE_PICTURES=1 asks the picture tests to store their pictures again.
bool UpdatingPictures();

// How far a picture may stray: at most MaxDiffering pixels whose worst channel differs by more than 12,
// and at most MaxMean as the mean difference per channel. Rasterizers may differ on the odd edge pixel;
// the picture as a whole must not.
struct TPictureTolerance {
    int MaxDiffering;
    double MaxMean;
};

// The RGBA picture (Width x Height, rows from the top) shrunk Scale times: each pixel the mean of a
// Scale x Scale block, opaque.
std::vector<uint8_t> DownscaledPicture(const std::vector<uint8_t> &Full, int Width, int Height, int Scale);

// Expects the RGBA picture (rows from the top, alpha ignored) to match the PNG at StoredPath; on a
// mismatch writes the picture to ActualPath for a look.
void ExpectMatchesStoredPicture(const std::vector<uint8_t> &Picture, int Width, int Height,
                                const std::string &StoredPath, const TPictureTolerance &Tolerance,
                                const std::string &ActualPath);
