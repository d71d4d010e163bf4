// Teleports laid by heroes.
#pragma once

#include <cstdint>

void TickTeleports();
// Carries a player near an armed teleport to its exit (once per step).
void UseTeleports();
// The teleports of the current floor, as the view's player sees them.
void DrawTeleports(int16_t ViewPlayer);
// Lays the exit of a new teleport of Owner (Second 0) or the entrance of its newest one (Second 1).
// False only when the tutorial refuses the entrance.
bool AddTeleport(int16_t X, int16_t Y, int16_t Height, int16_t Floor, int16_t Owner, uint8_t Second);
// Removes teleport Index (the later ones move down); nothing for a negative index.
void RemoveTeleport(int16_t Index);
