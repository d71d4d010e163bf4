#pragma once

#include <cstdint>

// The view state of the view being drawn (ViewX, ViewY and the rest) belongs to the players' views.
#include "core/player_view.h"

// The pointer image the menus and the game show (0 the plain arrow).
extern uint16_t CursorKind;

// Draws one frame of the game for every view and swaps the buffers.
void Draw_Game();
