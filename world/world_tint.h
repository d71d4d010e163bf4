// The forest's world tint: white, with a colour ramp built from it. Nothing draws with either; they are
// kept up as the game always has.
#pragma once

#include <cstdint>

extern uint8_t WorldTint[3];
extern uint8_t WorldTintRamp[256][3];

// Once per tick (game step, menu frame and a client's frame): in the forest, the tint becomes white and
// the ramp is rebuilt from it.
void UpdateWorldTint();
