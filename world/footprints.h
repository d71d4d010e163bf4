// Footsteps and footprints.
#pragma once

#include <cstdint>

// The tints feet take by ground code: (r, g, b, a) each; entry 1 is the beasts' blood.
extern const uint8_t TintColors[3][4];

void TickFootprints();
// Called as a walking player's stride phase advances by Advance (the caller then adds it); Advance 0
// when the player stops.
void DetectFootsteps(int16_t Player, float &Phase, float Advance);
// The footprints of the current floor.
void DrawFootprints();
// The prints only the Sleuth sees, for his view.
void DrawSeenFootprints(int16_t Viewer, uint8_t Alpha);
