#include "frontend/gamma_ramp.h"

#include "core/settings.h"

#include <cmath>
#include <cstring>

uint8_t GammaRampSaved = 0;
GammaRamp3 SavedGammaRamp;
GammaRamp3 GammaRamp;

void SaveGammaRamp() {
    std::memset(&SavedGammaRamp, 0, sizeof SavedGammaRamp);
    GammaRampSaved = ReadDisplayGammaRamp(SavedGammaRamp) ? 1 : 0;
}

void RestoreGammaRamp() {
    // A display that refuses ramps keeps whatever it has; never an error.
    if (GammaRampSaved)
        WriteDisplayGammaRamp(SavedGammaRamp);
}

void SetGammaRamp(float g) {
    float exponent = (g - 1.0f) * 0.3f + 1.0f;
    for (int i = 0; i < 256; ++i) {
        double v = std::nearbyint(255.0 * std::pow(i / 255.0, static_cast<double>(exponent)));
        if (v > 255)
            v = 255;
        uint16_t entry = static_cast<uint16_t>(static_cast<int>(v) * 256);
        GammaRamp.Red[i] = GammaRamp.Green[i] = GammaRamp.Blue[i] = entry;
    }
    // Only a display whose own ramp we could save gets ours, so it can always be put back.
    if (GammaRampSaved)
        WriteDisplayGammaRamp(GammaRamp);
}

void ApplyGamma(float value) {
    if (!(value >= 0.0f))
        value = 0.0f;
    if (value > 2.0f)
        value = 2.0f;
    GammaCorrection = value;
    SetGammaRamp(2.0f - GammaCorrection);
}
