// Footsteps and footprints.
#pragma once

#include <cstdint>

void TickFootprints();
// Called as a walking player's stride phase advances by Advance (the caller then adds it); Advance 0
// when the player stops.
void DetectFootsteps(int16_t Player, float &Phase, float Advance);
