#include "creatures/spawners.h"

#include <bit>

#include "core/err_sites.h"
#include "core/random.h"
#include "data/map_data.h"

TBeastSpawner BeastSpawners[BeastSpawnerTableSize];

// The walk space that beast points snap to is still to come: the points stay where the map puts them.
void SnapBeastPoints() {}

void InitBeastSpawners() {
    SetErrSite(2620);
    const uint32_t count =
        BeastSpawnerCount <= static_cast<uint32_t>(BeastSpawnerTableSize) ? BeastSpawnerCount : 0;
    for (uint32_t i = 0; i < count; ++i) {
        TBeastSpawner &s = BeastSpawners[i];
        if (s.Kind == 2)
            s.Limit = s.Limit / 2 < 1 ? 1 : s.Limit / 2;
        const int64_t span = static_cast<int64_t>(s.MaxDelay) - s.MinDelay;
        s.Timer = s.MinDelay + (span > 0 && span <= INT32_MAX ? Random(static_cast<int32_t>(span)) : 0);
        s.Live = 0;
        if (s.DirMask == 0)
            s.DirMask = 1 << 4;
        s.DirCount = static_cast<uint8_t>(std::popcount(s.DirMask));
    }
}

// Spawning is not built yet: no beast is born.
void UpdateBeastSpawners() {}
