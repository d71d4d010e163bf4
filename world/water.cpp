#include "world/water.h"

#include "core/err_sites.h"

TWaterArea WaterAreas[WaterAreaTableSize];

void ClearWaterRipples() {
    SetErrSite(2600);
    for (TWaterArea &area : WaterAreas)
        area.Ripples.clear();
}
