// Ramps and bridges: sloped quadrilaterals whose heights are fanned into triangles once the map is
// prepared, and read by the height queries before the ground.
#pragma once

#include <algorithm>
#include <cstdint>

#include "world/world_types.h"

extern TRamp Ramps[RampCapacity];
extern uint16_t RampCount;
// The ramps of the map: RampCount, as far as the table holds them.
inline int32_t RampsInMap() {
    return std::min<int32_t>(RampCount, RampCapacity);
}

// Once per map, after the walk graph, traps, switches, keys and doors are prepared: turns every ramp's
// corners into map rows and its two sampled edges (corner 0 to 1, corner 3 to 2) into two fans of
// height triangles. The corners' conversion is not repeatable.
void BuildRamps();
// The samples of one edge from (X0, Y0) to (X1, Y1): both ends and every grid-line crossing, ordered
// along the edge, with the heights of floor 0. At most RampSampleCapacity samples are kept; more is
// reported as a data error.
void SampleRampEdge(int16_t X0, int16_t Y0, int16_t X1, int16_t Y1, TRampSample Samples[RampSampleCapacity],
                    int16_t &Count);
// The debug overlay "Bridge Triangles": every ramp triangle's outline in blue.
void DrawRampOutlines();
