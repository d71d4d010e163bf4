#include "world/mana_suckers.h"

// Mana suckers are not built yet.
void TickManaSuckerFlights() {}
void TickManaSuckerShots() {}

// Mana suckers are not drawn yet.
void DrawManaSuckerFlight(int32_t) {}
void DrawManaSuckerShot(int32_t) {}
