// The light at map points for tinting sprites: the light grid of a floor interpolated like the heights,
// and the static and dynamic lights summed with a distance-and-direction factor.
#pragma once

#include <cstdint>

// The light-grid colour of a floor at a map point; white without heights or outside the map.
void GetLightGridColor(int32_t Floor, int32_t X, int32_t Y, uint8_t &Red, uint8_t &Green, uint8_t &Blue);
// The same query, the entry the light sum uses.
void GetLightGridColorOfFloor(int32_t Floor, int32_t X, int32_t Y, uint8_t &Red, uint8_t &Green,
                              uint8_t &Blue);
// The light at a point of the current floor: the grid in the caves; elsewhere the static lights of the
// point's cell and the dynamic lights of the floor (black where the cell has no ground frame).
void GetLightColorAt(int32_t X, int32_t Y, uint8_t &Red, uint8_t &Green, uint8_t &Blue);
// The share 0..1 of a light at (LightX, LightY, LightZ) with the given radius that reaches (X, Y) on a
// surface with that normal (three values) and direction (four values).
float SpotLightFactor(int32_t X, int32_t Y, const float Normal[3], const float Dir[4], int32_t LightX,
                      int32_t LightY, int32_t LightZ, int32_t Radius);
// SpotLightFactor for a mirrored surface: the third direction value negated.
float SpotLightFactorMirrored(int32_t X, int32_t Y, const float Normal[3], const float Dir[4], int32_t LightX,
                              int32_t LightY, int32_t LightZ, int32_t Radius);
