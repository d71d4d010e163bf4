#pragma once

#include <cstdint>

// Base brightness of the light ramp; 180 until the light cycle first runs.
extern uint8_t AmbientLight;
// LightRamp[i] = AmbientLight + (255 - AmbientLight) * i / 255.
extern uint8_t LightRamp[256];

// Rebuilds LightRamp from AmbientLight.
void BuildLightRamp();
// The colour the current floor's dynamic lights give a point on flat ground.
void GetDynamicLightAt(int16_t X, int16_t Y, int16_t Z, uint8_t &Red, uint8_t &Green, uint8_t &Blue);
