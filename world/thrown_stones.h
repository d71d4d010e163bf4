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
// A Stone Golem's throw from (X, Y) facing Direction (0..15) toward (TargetX, TargetY).
void LaunchProjectile(int32_t X, int32_t Y, int32_t Floor, int32_t Direction, int32_t TargetX, int32_t TargetY,
                      uint16_t Owner);
