// The view of a player: zoom, view rectangle and fade, and the view state of the view being drawn.
#pragma once

#include <cstdint>

// The view being drawn: map position of its top-left corner, its size in map units and the clip bounds
// of the map primitives (size less 1), its brightness and the alpha table built from it.
extern float Zoom;
extern int32_t ViewX, ViewY;
extern int16_t ViewWidth, ViewHeight;
extern int16_t ClipWidth, ClipHeight;
extern uint16_t FadeLevel; // 0..255, 255 = no fade
// AlphaTable[i] = FadeLevel * i div 255: every alpha of the map drawing goes through it.
extern uint8_t AlphaTable[256];

// Recomputes the player's zoom, view rectangle and ViewFade.
void UpdatePlayerView(uint16_t player);
