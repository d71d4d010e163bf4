// The view of a player: zoom, view rectangle and fade.
#pragma once

#include <cstdint>

// Recomputes the player's zoom, view rectangle and ViewFade.
void UpdatePlayerView(uint16_t player);
