#include "world/magnets.h"

#include "world/map_objects.h"

// Magnets are not built yet: there are none, so nothing pulls.
void TickMagnets() {}
bool FindMagnetPull(int32_t, int32_t &, float &, float &, float &) {
    return false;
}
void ApplyMagnetPull(int16_t, float &, float &) {}

// Magnets are not drawn yet.
void DrawMagnets(int16_t) {}
void AddMagnet(int16_t, int16_t, int16_t, int16_t, int16_t, uint8_t) {}

void RemoveMagnet(int16_t Index) {
    if (Index < 0 || Index >= MagnetCount || static_cast<size_t>(Index) >= Magnets.size())
        return;
    Magnets.erase(Magnets.begin() + Index);
    MagnetCount = static_cast<int32_t>(Magnets.size());
}
