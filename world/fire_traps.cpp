#include "world/fire_traps.h"

// Fire traps are not built yet.
void TickFireTraps() {}
