#include "world/traps.h"

// Traps are still to come: nothing to complete.
void InitTraps() {}
