// Fire traps laid by heroes.
#pragma once

#include <cstdint>

// Arms the fire traps and springs them on a victim (once per step).
void TickFireTraps();
// The centre and one small flame of a burning trap.
void DrawFireTrap(int32_t Index);
void DrawFireTrapFlame(int32_t Index, int32_t Flame);
// The plates of the traps on the current floor, as the view's player sees them.
void DrawFireTraps(int16_t ViewPlayer);
// Lays a fire trap of Owner (hidden from the others); false when the point lies in water.
bool AddFireTrap(int16_t Owner, int16_t Floor, int16_t X, int16_t Y);
