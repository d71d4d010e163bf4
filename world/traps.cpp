#include "world/traps.h"

// Traps are still to come: nothing to complete.
void InitTraps() {}

// Traps are not built yet.
void TickAllTraps() {}
