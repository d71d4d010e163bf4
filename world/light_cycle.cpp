/*
 * Steps a wrapping counter, turns it into a glow level through a piecewise linear ramp and maps
 * that level to the ambient brightness.
 */
#include "world/light_cycle.h"

#include "core/err_sites.h"
#include "core/game_state.h"
#include "render/lights.h"

int32_t LightCycleTime = 0;
uint8_t LightCycleLevel = 0;

namespace {

constexpr int32_t FadeLength = 5000;

int32_t GlowLevel(int32_t t) {
    if (t < 5000)
        return 255;
    // Multiplying before dividing keeps the fraction: t = 7500 gives 255 - 637500 / 5000 = 128.
    if (t < 10000)
        return 255 - (t - 5000) * 255 / FadeLength;
    if (t < 20000)
        return 0;
    if (t < 25000)
        return (t - 20000) * 255 / FadeLength;
    return 255;
}

} // namespace

void TickLightCycle() {
    SetErrSite(2663);
    LightCycleTime = (LightCycleTime + FrameTicks) % LightCycleLength;
    // Steps never run backwards; a negative value can only come from a damaged state.
    if (LightCycleTime < 0)
        LightCycleTime += LightCycleLength;
    LightCycleLevel = static_cast<uint8_t>(GlowLevel(LightCycleTime));
    // Maps 0..255 to 50..160, so the dark phase keeps some light.
    AmbientLight = static_cast<uint8_t>(LightCycleLevel * 110 / 255 + 50);
    BuildLightRamp();
}
