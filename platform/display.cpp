#include "platform/display.h"

#include "platform/sdl_window.h"

#include <SDL.h>

namespace {
// A window that changes its size is centred on its display again, as it opened, so that growing from its
// corner never takes it off the screen; one that keeps its size stays where the player put it.
void ResizeCentred(SDL_Window *w, int width, int height) {
    int oldWidth = 0, oldHeight = 0;
    SDL_GetWindowSize(w, &oldWidth, &oldHeight);
    if (oldWidth == width && oldHeight == height)
        return;
    SDL_SetWindowSize(w, width, height);
    const int display = SDL_GetWindowDisplayIndex(w);
    SDL_SetWindowPosition(w, SDL_WINDOWPOS_CENTERED_DISPLAY(display < 0 ? 0 : display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display < 0 ? 0 : display));
}

int BitsOf(Uint32 format) {
    int bits = SDL_BITSPERPIXEL(format);
    return bits == 24 ? 32 : bits;
}
} // namespace

std::vector<TDisplayMode> ListDisplayModes() {
    std::vector<TDisplayMode> modes;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return modes;
    int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(0, i, &m) == 0)
            modes.push_back({m.w, m.h, BitsOf(m.format), m.refresh_rate});
    }
    return modes;
}

bool SetFullScreenMode(const TDisplayMode &mode) {
    SDL_Window *w = GameSdlWindow();
    if (w == nullptr)
        return false;
    SDL_DisplayMode m{};
    m.w = mode.Width;
    m.h = mode.Height;
    m.refresh_rate = mode.RefreshRate;
    m.format = mode.BitsPerPixel == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
    if (SDL_SetWindowDisplayMode(w, &m) != 0 || SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(w, 0);
        return false;
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(w, &width, &height);
    if (width != mode.Width || height != mode.Height) {
        // The display kept its own size: the game stays in a window of its size instead.
        SDL_SetWindowFullscreen(w, 0);
        ResizeCentred(w, mode.Width, mode.Height);
        return false;
    }
    return true;
}

void RestoreDesktopMode(int32_t width, int32_t height) {
    SDL_Window *w = GameSdlWindow();
    if (w == nullptr)
        return;
    SDL_SetWindowFullscreen(w, 0);
    ResizeCentred(w, width, height);
}

bool ScreenSaverEnabled() {
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_IsScreenSaverEnabled();
}

void SetScreenSaverEnabled(bool enabled) {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    if (enabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}
