// Mana suckers a hero enchants into the container he uses. A sucker waits there unseen; when another
// player opens the container it drains his mana to the hero who put it there (the drain is part of the
// opening). Both events show as a glowing image of a hero flying into the container: bluish for the one
// who lays a sucker, reddish for the opener, one image per sucker.
#pragma once

#include <cstdint>
#include <span>

constexpr int ManaSuckersPerContainer = 10;
// A flight or shot event as a client receives it: the packed start and container points, the animation
// frame (word), floor + 16 x player, the container.
constexpr size_t ManaSuckerEventSize = 10;
// A flight lasts this many steps; the shots leave this many steps apart.
constexpr int16_t ManaSuckerFlightSteps = 60, ManaSuckerShotSpacing = 15;

// Registers a sucker of Player in Container; false when the lid is still opening or it holds ten.
bool AddManaSucker(int16_t Player, int16_t Container);
// Starts the laying flight from Player to the container it uses.
void AddManaSuckerFlight(int16_t Player);
// Player opened a container holding Count mana suckers of another player: they fly out at him.
void FireManaSuckers(int16_t Player, int16_t Count);
// One shot from Player to the container he uses, its timer starting at Delay.
void AddManaSuckerShot(int16_t Player, int16_t Delay);
// Flight and shot events on a network client; events too short, naming a player, floor or container the
// game does not have or a frame beyond the frame table, or beyond the client's bound, are ignored.
void AddManaSuckerNet(std::span<const uint8_t> Event);
void AddManaSuckerShotNet(std::span<const uint8_t> Event);
// Once per tick on every computer.
void TickManaSuckerFlights();
void TickManaSuckerShots();
void DrawManaSuckerFlight(int32_t Index);
void DrawManaSuckerShot(int32_t Index);
