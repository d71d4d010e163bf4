#include "world/pickups.h"

// Pickups are still to come: the level starts without any.
void InitPickups() {}
