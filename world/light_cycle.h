// The world's slow day-like light cycle: a glow level that is full, fades out, stays dark and comes
// back every 30000 game steps, and the ambient brightness of the light ramp derived from it.
#pragma once

#include <cstdint>

constexpr int32_t LightCycleLength = 30000;

extern int32_t LightCycleTime; // 0..29999; back to 0 whenever a map is released
extern uint8_t LightCycleLevel;

// Once per tick, first in the game frame (host and single computer) and early in a client's frame:
// advances the cycle by FrameTicks, sets the glow level and AmbientLight and rebuilds the light ramp.
void TickLightCycle();
