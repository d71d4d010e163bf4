// The computer players' fights, bombs, turbo and hero skills: they run to get away or to catch up, lay
// bombs where others are about to walk, strike at players within reach and use their heroes' skills,
// through the same routines a human's keys reach.
#pragma once

#include <cstdint>

// Skip S: an Easy player does nothing while AiCycle mod Period is below EasyBelow, a Medium one below
// MediumBelow; Hard is never skipped.
bool AiSkipS(int32_t Player, int32_t Period, int32_t EasyBelow, int32_t MediumBelow);
// The player stands in the fire of a burning bomb.
bool AiInBombFire(int32_t Player);

// Starts a turbo when the player may run one.
void AiUseTurbo(int32_t Player);
// A bomb at the player's feet for 5 mana; false when none was laid.
bool AiLayBomb(int32_t Index);
// A blow in Direction (0..15, 0 up, clockwise), off by the player's aim error.
void AiStrike(int32_t Index, int32_t Direction);
// Once per step for a computer player that is in play, in this order.
void AiTurboStep(int32_t Player);
void AiBombStep(int32_t Player);
void AiFightStep(int32_t Player);
void AiSpecialStep(int32_t Player);
