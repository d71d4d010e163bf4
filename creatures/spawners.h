// The beast spawners of the map.
#pragma once

#include "creatures/walk_types.h"

extern TBeastSpawner BeastSpawners[BeastSpawnerTableSize]; // count: BeastSpawnerCount (data/map_data.h)

// Right after the spawners are loaded: limits, first delays, live counts and direction counts.
void InitBeastSpawners();
