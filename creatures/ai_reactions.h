// The computer players' reactions and step checks.
#pragma once

#include <cstdint>

// Whether the player may step from (X0, Y0) on Floor0 to (X1, Y1) on Floor1; always true for a human.
bool AiStepAllowed(int32_t Player, int32_t X0, int32_t Y0, int32_t Floor0, int32_t X1, int32_t Y1,
                   int32_t Floor1);
// A computer player was bitten by a cast beast.
void AiOnBitten(int16_t Player);
