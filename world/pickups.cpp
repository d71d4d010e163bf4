#include "world/pickups.h"

// Pickups are still to come: the level starts without any.
void InitPickups() {}

// Pickups are not built yet: there are none.
void TickPickups() {}
void TickPickupRespawn() {}
void PickUpPickups() {}
