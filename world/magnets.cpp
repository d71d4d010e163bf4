#include "world/magnets.h"

// Magnets are not built yet: there are none, so nothing pulls.
void TickMagnets() {}
bool FindMagnetPull(int32_t, int32_t &, float &, float &, float &) {
    return false;
}
void ApplyMagnetPull(int16_t, float &, float &) {}

// Magnets are not drawn yet.
void DrawMagnets(int16_t) {}
