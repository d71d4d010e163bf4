#pragma once

#include <cstdint>

// The view state of the view being drawn (ViewX, ViewY and the rest) belongs to the players' views.
#include "core/player_view.h"

// The look of the pointer: 0 plain, 1 over a container, 2 over a switch, 3 over an inventory slot.
extern uint16_t CursorKind;

// Draws one frame of the game for every view and swaps the buffers.
void Draw_Game();
