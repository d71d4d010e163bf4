// The dynamic light sums are not built yet: a point gets no dynamic light.
#include "render/lights.h"

uint8_t AmbientLight = 180;
uint8_t LightRamp[256] = {};

void BuildLightRamp() {
    for (int i = 0; i < 256; ++i)
        LightRamp[i] = static_cast<uint8_t>(AmbientLight + (255 - AmbientLight) * i / 255);
}

void GetDynamicLightAt(int16_t, int16_t, int16_t, uint8_t &Red, uint8_t &Green, uint8_t &Blue) {
    Red = Green = Blue = 0;
}
