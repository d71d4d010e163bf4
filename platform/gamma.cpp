#include "platform/gamma.h"

#include <SDL.h>

namespace {
// The ramp belongs to the window whose OpenGL context is current: the game sets and restores it
// only while its context exists.
SDL_Window *GameSdlWindow() {
    return SDL_GL_GetCurrentWindow();
}
} // namespace

bool ReadDisplayGammaRamp(GammaRamp3 &ramp) {
    SDL_Window *w = GameSdlWindow();
    if (w == nullptr)
        return false;
    return SDL_GetWindowGammaRamp(w, ramp.Red, ramp.Green, ramp.Blue) == 0;
}

bool WriteDisplayGammaRamp(const GammaRamp3 &ramp) {
    SDL_Window *w = GameSdlWindow();
    if (w == nullptr)
        return false;
    return SDL_SetWindowGammaRamp(w, ramp.Red, ramp.Green, ramp.Blue) == 0;
}
