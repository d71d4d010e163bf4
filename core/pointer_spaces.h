// The spaces a pointer position is given in, and the one place it is carried from one to another.
//
//  - The window's pixels: what the mouse events give (and an input script's `click` and `mouse` lines),
//    ScreenWidth x ScreenHeight of them.
//  - The menu space, 800 x 600: where the menus lay out and draw their items (and the draw record keeps
//    them), and where MouseState holds the pointer while a menu picture is shown. The 1024 x 768 split
//    screen shows the in-game menu and the results in this layout stretched over the whole window; every
//    other menu picture is drawn in a window of 800 x 600.
//  - The split space, 1024 x 768: where a split-screen game places its two views, their panels and
//    pointers, whatever the window's size.
#pragma once

#include <cstdint>

// The 1024 x 768 split screen: a network game of two players on this computer with "Split_1024" set.
bool SplitScreenIs1024();
// The pointer is held in the menu space stretched over the window: the 1024 x 768 split screen shows the
// in-game menu over the game, or the results.
bool PointerInStretchedMenu();

// The menu space stretched over the window and back: a window pixel in the menu space rounds toward
// zero; a menu point in the window is the first pixel that comes back to it.
void WindowToMenu(int &x, int &y);
void MenuToWindow(int &x, int &y);

// A position of the window's events as MouseState holds it now, and the window pixel that the window's
// handlers take to the position (the same but while PointerInStretchedMenu).
void WindowToPointer(int &x, int &y);
void PointerToWindow(int &x, int &y);

// A window pixel in the split space.
void WindowToSplit(int32_t &x, int32_t &y);
