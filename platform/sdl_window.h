// The game's window as the window system's library knows it, for the platform layer's own use and its
// tests.
#pragma once

struct SDL_Window;

// The window the window layer made (the new one once it made the window anew, whose id is new too), or
// nullptr before it is made (and after it is destroyed).
SDL_Window *GameSdlWindow();
