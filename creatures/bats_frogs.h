// Bats rest at beast points and fly between them, diving at players below; frogs sit, hop, swim and
// jump at players.
#pragma once

#include <cstdint>

// Sends a bat towards a random beast point, or lets it rest.
void PlanBatFlight(int32_t Index);
// Plans a frog's next jump, or a rest.
void PlanFrogJump(int32_t Index, bool Force, bool Sideways);
// One game step of a bat or of a frog.
void BatThink(int32_t Index);
void FrogThink(int32_t Index);
