#include "world/fire_traps.h"

// Fire traps are not built yet.
void TickFireTraps() {}

// Fire traps are not drawn yet.
void DrawFireTrap(int32_t) {}
void DrawFireTrapFlame(int32_t, int32_t) {}
void DrawFireTraps(int16_t) {}
bool AddFireTrap(int16_t, int16_t, int16_t, int16_t) {
    return true;
}
