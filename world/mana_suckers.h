// Mana suckers put into containers.
#pragma once

#include <cstdint>

void TickManaSuckerFlights();
void TickManaSuckerShots();
