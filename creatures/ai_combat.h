// The computer players' fights, bombs, turbo and hero skills.
#pragma once

#include <cstdint>

// Starts a turbo when the player may run one.
void AiUseTurbo(int32_t Player);
// Once per step for a computer player that is in play, in this order.
void AiTurboStep(int32_t Player);
void AiBombStep(int32_t Player);
void AiFightStep(int32_t Player);
void AiSpecialStep(int32_t Player);
