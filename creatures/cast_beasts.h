// The Beast Master's cast beasts.
#pragma once

#include <cstdint>

// Turns every cast beast of the player into a corpse and frees the player's list.
void FreeCastBeasts(uint16_t player);
