#include "creatures/bats_frogs.h"

// Bats and frogs do not move yet: they stay where they were born.
void PlanBatFlight(int32_t) {}
void PlanFrogJump(int32_t, bool, bool) {}
void BatThink(int32_t) {}
void FrogThink(int32_t) {}
