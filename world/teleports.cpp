#include "world/teleports.h"

#include "world/map_objects.h"

// Teleports are not built yet: there are none.
void TickTeleports() {}
void UseTeleports() {}

// Teleports are not drawn yet.
void DrawTeleports(int16_t) {}
bool AddTeleport(int16_t, int16_t, int16_t, int16_t, int16_t, uint8_t) {
    return true;
}

void RemoveTeleport(int16_t Index) {
    if (Index < 0 || Index >= TeleportCount || static_cast<size_t>(Index) >= Teleports.size())
        return;
    Teleports.erase(Teleports.begin() + Index);
    TeleportCount = static_cast<int32_t>(Teleports.size());
}
