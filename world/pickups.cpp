#include "world/pickups.h"

TPickup Pickups[PickupCapacity];
uint16_t PickupCount = 0;

// Pickups are not built yet: the level starts without any, and none is drawn.
void InitPickups() {}
void TickPickups() {}
void TickPickupRespawn() {}
void PickUpPickups() {}
void DrawPickup(int32_t, uint8_t) {}
void DrawPickups(uint8_t) {}
