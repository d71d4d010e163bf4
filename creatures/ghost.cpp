#include "creatures/ghost.h"

// Ghosts do not fly yet: a ghost hovers where it was born.
void PlanGhostFlight(int32_t) {}
void GhostThink(int32_t) {}
