// The beast spawners of the map.
#pragma once

#include "creatures/walk_types.h"

// At level set-up of a cave map: moves every beast point onto the walk space, dropping those that
// find none.
void SnapBeastPoints();

extern TBeastSpawner BeastSpawners[BeastSpawnerTableSize]; // count: BeastSpawnerCount (data/map_data.h)

// Right after the spawners are loaded: limits, first delays, live counts and direction counts.
void InitBeastSpawners();
// Once per tick: the spawners give birth to beasts.
void UpdateBeastSpawners();
