#pragma once

#include <cstdint>

// The view state of the view being drawn (ViewX, ViewY and the rest) belongs to the players' views.
#include "core/player_view.h"

// Draws one frame of the game for every view and swaps the buffers.
void Draw_Game();
