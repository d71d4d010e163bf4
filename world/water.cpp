#include "world/water.h"

#include "core/err_sites.h"

TWaterArea WaterAreas[WaterAreaTableSize];

void ClearWaterRipples() {
    SetErrSite(2600);
    for (TWaterArea &area : WaterAreas)
        area.Ripples.clear();
}

// The water test is not built yet: no point is in water.
bool IsWaterAt(int32_t, int32_t, int32_t, uint16_t &, uint16_t &) {
    return false;
}

bool FindWaterArea(int32_t Floor, int32_t X, int32_t Y, uint16_t &AreaIndex) {
    uint16_t depth = 0;
    return IsWaterAt(Floor, X, Y, depth, AreaIndex);
}

void TickPlayersInWater() {}

// Water is not drawn yet.
void DrawWaterAreas() {}
