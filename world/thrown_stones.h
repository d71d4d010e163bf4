// The Stone Golem's stones and the swaying sprites of the forest.
#pragma once

#include <cstdint>

void TickProjectiles();
// Only in the forest world.
void TickSwayAnims();
// The shadows of the stones on the current floor.
void DrawProjectiles();
// One stone of the throw in a slot.
void DrawProjectileElement(int32_t Slot, int32_t Stone);
