// Mana suckers put into containers.
#pragma once

#include <cstdint>

void TickManaSuckerFlights();
void TickManaSuckerShots();
void DrawManaSuckerFlight(int32_t Index);
void DrawManaSuckerShot(int32_t Index);
constexpr int ManaSuckersPerContainer = 10;
// Registers a sucker of Player in Container; false when none was added.
bool AddManaSucker(int16_t Player, int16_t Container);
// Starts the laying flight from Player to the container it uses.
void AddManaSuckerFlight(int16_t Player);
// Player opened a container holding Count mana suckers of another player: they fly out at him.
void FireManaSuckers(int16_t Player, int16_t Count);
