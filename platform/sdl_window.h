// The game's window as the window system's library knows it, for the platform layer's own use.
#pragma once

struct SDL_Window;

// The game's window, or nullptr before it is made (and after it is destroyed).
SDL_Window *GameSdlWindow();
