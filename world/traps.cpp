#include "world/traps.h"

#include <algorithm>

#include "core/err_sites.h"
#include "data/map_data.h"

TTrap Traps[TrapCapacity];
uint16_t TrapCount = 0;

// Traps are still to come: nothing to complete, tick or draw.
void InitTraps() {}
void TickAllTraps() {}

int16_t FindTrapByPosition(int16_t Floor, int16_t X, int16_t Y) {
    SetErrSite(2672);
    const int32_t y = WorldNumber == 1 ? Y - 17 : Y;
    const uint16_t count = std::min<uint16_t>(TrapCount, TrapCapacity);
    for (uint16_t i = 0; i < count; ++i)
        if (Traps[i].Floor == static_cast<uint16_t>(Floor) && Traps[i].X == X && Traps[i].Y == y)
            return static_cast<int16_t>(i);
    return -1;
}

void DrawSteamTrap(int16_t) {}
