// Light queries at map points for the lit sprites.
#pragma once

#include <cstdint>

// The light-grid colour of a floor at a map point; outputs unchanged for a negative coordinate.
void GetGridLightAt(int32_t Floor, int32_t X, int32_t Y, uint8_t &Red, uint8_t &Green, uint8_t &Blue);
// The colour the static lights of the point's cell give it (Z is not used); outputs unchanged outside
// the map or where the cell has no ground frame.
void GetStaticLightAt(int32_t X, int32_t Y, int32_t Z, uint8_t &Red, uint8_t &Green, uint8_t &Blue);
