// The light records: one coloured point light (static lights come with the map, dynamic lights are
// gathered per view) and one vertex of a floor's 64-unit light grid. Types only.
#pragma once

#include <cstdint>
#include <vector>

struct TLightRec {
    int32_t BaseX = 0, BaseY = 0, BaseZ = 0; // rest position; Z above the floor plane
    uint8_t Red = 0, Green = 0, Blue = 0;
    int32_t Radius = 0; // the light reaches nothing farther away
    uint8_t IntensityMin = 0, IntensityMax = 0;
    uint8_t IntensityFrom = 0, IntensityTo = 0;    // previous and current intensity targets
    int32_t Intensity = 0;                         // 255 = full; may exceed 255
    int32_t IntensityTimer = 0;                    // steps left in the intensity period (0..19)
    int32_t JitterX = 0, JitterY = 0, JitterZ = 0; // largest drift from the rest position
    int32_t X = 0, Y = 0, Z = 0;                   // current position
    int32_t FromX = 0, FromY = 0, FromZ = 0;       // previous position target
    int32_t ToX = 0, ToY = 0, ToZ = 0;             // current position target
    int32_t MoveTimer = 0;                         // steps left in the position period (0..19)
    float IntensityScale = 1.0f;                   // applied when the frame's intensities are finalised
};

// One light-grid vertex. LightCount -1 marks a vertex that takes no light at all.
struct TLightGridVertex {
    float Orientation[4] = {0.0f, 1.0f, 0.0f, 1.0f}; // (sin a, cos a, sin b, cos b); flat ground
    uint8_t Red = 0, Green = 0, Blue = 0;
    int8_t LightCount = 0;
    std::vector<uint16_t> LightIndexes; // into the floor's static lights; built by map preparation
};
