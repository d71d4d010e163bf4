#include "platform/gamma.h"

#include "platform/sdl_window.h"
#include "platform/window.h"

#include <SDL.h>

namespace {
// The ramp is the game window's, and only while the window's OpenGL context lives: the game saves the
// display's ramp as it makes the context and puts it back as it closes it (also when it makes a new one,
// at a colour depth switch, or on a window made anew).
SDL_Window *RampWindow() {
    return GlContextExists() ? GameSdlWindow() : nullptr;
}
} // namespace

bool ReadDisplayGammaRamp(GammaRamp3 &ramp) {
    SDL_Window *w = RampWindow();
    if (w == nullptr)
        return false;
    return SDL_GetWindowGammaRamp(w, ramp.Red, ramp.Green, ramp.Blue) == 0;
}

bool WriteDisplayGammaRamp(const GammaRamp3 &ramp) {
    SDL_Window *w = RampWindow();
    if (w == nullptr)
        return false;
    return SDL_SetWindowGammaRamp(w, ramp.Red, ramp.Green, ramp.Blue) == 0;
}
