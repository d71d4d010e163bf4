// The Beast Master's cast beasts.
#pragma once

#include <cstdint>

// Turns every cast beast of the player into a corpse and frees the player's list.
void FreeCastBeasts(uint16_t player);
// Once per tick: the cast beasts' work, FrameTicks times.
void UpdateCastBeasts();
// The player's beasts still appearing, the group behind the caster (Behind) or in front of it.
void DrawCastingBeasts(uint16_t player, bool Behind);
