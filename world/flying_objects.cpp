#include "world/flying_objects.h"

// Launchers are still to come: no lanes.
void InitFlyingObjectLanes() {}
