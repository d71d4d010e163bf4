// The computer players' hero items, their uses of containers and switches, and their keys: fire traps
// along long walks, teleport and magnet tricks around the map's traps, mana suckers hidden in the
// containers they search or hide items in, and doors unlocked with the keys they carry.
#pragma once

#include <cstdint>

// Hero items laid by a computer player for their mana price (the teleport's entrance is free); false
// when nothing was laid.
bool AiLayFireTrap(int32_t Player);
bool AiLayMagnet(int32_t Player);
bool AiLayTeleport(int32_t Player);
bool AiPutManaSucker(int32_t Player);

// Once per step for every player (each skips the players it does not drive).
void AiUseKeyStep(int32_t Player);
void AiUseStep(int32_t Player);
// Once per step for a computer player in play, after its fights and skills.
void AiFireTrapStep(int32_t Player);
void AiTrickStep(int32_t Player);
