// The ghost: it floats through walls towards players or to wandering points and strikes once.
#pragma once

#include <cstdint>

// Starts the ghost's next flight.
void PlanGhostFlight(int32_t Index);
// One game step of a ghost.
void GhostThink(int32_t Index);
