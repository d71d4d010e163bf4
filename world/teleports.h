// Teleports laid by heroes.
#pragma once

#include <cstdint>

void TickTeleports();
// Carries a player near an armed teleport to its exit (once per step).
void UseTeleports();
// The teleports of the current floor, as the view's player sees them.
void DrawTeleports(int16_t ViewPlayer);
