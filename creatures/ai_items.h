// The computer players' hero items, their uses of containers and switches, and their keys.
#pragma once

#include <cstdint>

// Once per step for every player (each skips the players it does not drive).
void AiUseKeyStep(int32_t Player);
void AiUseStep(int32_t Player);
// Once per step for a computer player in play, after its fights and skills.
void AiFireTrapStep(int32_t Player);
void AiTrickStep(int32_t Player);
