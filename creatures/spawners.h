// The beast spawners of the map and the beast points bats fly between; SpawnBeast, which makes a
// beast of any kind with its first values. Only the host (or a single-player game) gives birth.
#pragma once

#include <algorithm>
#include <cstdint>

#include "creatures/walk_types.h"
#include "data/map_data.h"

extern TBeastSpawner BeastSpawners[BeastSpawnerTableSize]; // count: BeastSpawnerCount (data/map_data.h)

// The spawners of the loaded map: BeastSpawnerCount, as far as the table holds them.
inline int32_t BeastSpawnersInMap() {
    return static_cast<int32_t>(std::min<uint32_t>(BeastSpawnerCount, BeastSpawnerTableSize));
}

// Right after the spawners are loaded: limits, first delays, live counts and direction counts.
void InitBeastSpawners();
// At level set-up of a cave map: moves every beast point onto the walk space, dropping those that
// find none (and those of floors the map lacks).
void SnapBeastPoints();
// Once per tick: the spawners' timers run down by FrameTicks and give birth to beasts.
void UpdateBeastSpawners();
// Appends a beast of the kind at the point; false (nothing added) when 255 beasts live, for a kind
// outside 0..7 or a floor the map lacks. Direction is 8-way, 16-way for rats.
bool SpawnBeast(int32_t Floor, int32_t X, int32_t Y, int32_t Kind, int32_t Direction, int32_t SpawnerIndex);
// The steps until a spawner's next birth: MinDelay plus a random share of the range; a range that is
// empty or reversed gives MinDelay.
int32_t NextSpawnDelay(const TBeastSpawner &Spawner);
