// The back buffer compared with a picture stored under tests/render/fixtures, or stored there again.
#pragma once

#include <string>

// Reads the top-left Width x Height of the back buffer (its alpha made opaque), reduces it by Scale and
// expects it to match fixtures/<Name>.png: at most one pixel in DifferingOneIn may differ, with at most
// MaxMean as the mean difference. A mismatch is written beside the build as <Name>_actual.png. With
// DUSKVORTH_UPDATE_PICTURES=1 the picture is stored instead (a reduced one also beside the build at full
// size, as <Name>_full.png, to be looked at first) and the test skipped.
void ExpectBackBufferMatchesStored(const std::string &Name, int Width, int Height, int Scale,
                                   int DifferingOneIn, double MaxMean);
