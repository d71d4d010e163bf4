// The display gamma: the desktop's ramp is saved when the game's OpenGL context is made, the game's
// ramp applied, and the desktop's put back when the context is closed.
#pragma once

#include <cstdint>

#include "platform/gamma.h"

extern uint8_t GammaRampSaved;
extern GammaRamp3 SavedGammaRamp;
extern GammaRamp3 GammaRamp;

void SaveGammaRamp();
void RestoreGammaRamp();
// Builds the ramp with the exponent (g - 1) * 0.3 + 1 and sets it on the display.
void SetGammaRamp(float g);
// Clamps value to 0..2 (not a number gives 0), stores it in GammaCorrection and sets the ramp.
void ApplyGamma(float value);
