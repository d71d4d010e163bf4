#pragma once

#include <cstdint>

// The map position of the top-left corner of the view being drawn: map point (x, y) is drawn at
// (x - ViewX, y - ViewY).
extern int32_t ViewX;
extern int32_t ViewY;

// Draws one frame of the game for every view and swaps the buffers.
void Draw_Game();
