#pragma once

// Draws one frame of the game for every view and swaps the buffers.
void Draw_Game();
