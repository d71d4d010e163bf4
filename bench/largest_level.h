// The campaign level whose map has the most cells over all its floors (the benchmarks' scene).
#pragma once

#include <cstdint>

#include "core/game_state.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "frontend/texts.h"

inline int LargestLevel() {
    int best = 0;
    uint64_t most = 0;
    for (int level = 0; level < CampaignLevelCount; ++level) {
        if (!LoadMap(DataPath + BuiltInMapFiles[level] + ".mpk", false, false, false))
            continue;
        const uint64_t cells = static_cast<uint64_t>(MapWidth) * MapHeight * MapLayerCount;
        if (cells > most)
            most = cells, best = level;
    }
    FreeMap();
    return best;
}
