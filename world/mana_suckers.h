// Mana suckers put into containers.
#pragma once

#include <cstdint>

void TickManaSuckerFlights();
void TickManaSuckerShots();
void DrawManaSuckerFlight(int32_t Index);
void DrawManaSuckerShot(int32_t Index);
