// The game's window on an X server, which another program may destroy (a window manager's or a tool's
// XDestroyWindow, not a close request): the X server's errors about the window are then expected and must
// not end the program, and the window system says nothing of it. This watch tells the window layer, which
// ends the game as a close request does. Nothing happens on other window systems.
#pragma once

#include <SDL.h>

// Starts watching the window (the one game window; a new window replaces the old).
void WatchX11Window(SDL_Window *window);
// The game has destroyed the window itself: nothing more is watched.
void ForgetX11Window();
// The X server's notice of the event that the watched window was destroyed.
bool IsX11WindowDestroyedEvent(const SDL_Event &event);
// The watched window is gone: destroyed from outside, as the X server's notice or its errors said.
bool X11WindowGone();
// The window system was closed (with its display): nothing is watched any more.
void StopWatchingX11();
