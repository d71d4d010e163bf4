#include "world/mana_suckers.h"

// Mana suckers are not built yet.
void TickManaSuckerFlights() {}
void TickManaSuckerShots() {}
