// The display's gamma ramp behind the game window. Many displays (Wayland, some X servers, remote
// sessions) refuse ramps; a refusal is reported as false and is never an error.
#pragma once

#include <cstdint>

struct GammaRamp3 {
    uint16_t Red[256];
    uint16_t Green[256];
    uint16_t Blue[256];
};

// Reads the ramp in force on the game window's display; false when the system does not tell (and while
// the window has no OpenGL context).
bool ReadDisplayGammaRamp(GammaRamp3 &ramp);
// Sets a ramp on the game window's display; false when the system refuses (and while the window has no
// OpenGL context).
bool WriteDisplayGammaRamp(const GammaRamp3 &ramp);
