// The computer players' reactions and step checks.
#pragma once

#include <cstdint>

// Whether the player may step from (X0, Y0) on Floor0 to (X1, Y1) on Floor1; always true for a human.
bool AiStepAllowed(int32_t Player, int32_t X0, int32_t Y0, int32_t Floor0, int32_t X1, int32_t Y1,
                   int32_t Floor1);
// The computer players react to a kill: Killer is the killing player or -1, Owner the player whose object
// caused it.
void AiOnPlayerKilled(int32_t Victim, int32_t Killer, int32_t Cause, int32_t Owner);
// A computer player that has emptied a container may taunt.
void AiOnEmptyContainer(int32_t Player);
// A computer player was bitten by a cast beast.
void AiOnBitten(int16_t Player);
// A computer player says one of its phrases when no computer player spoke lately.
void AiTaunt(int32_t Player, int32_t Phrase);
// Once per tick: news of item bags reach the computer players.
void TickItemBagNews();
// Once per tick per computer player: hiding records of containers whose items were taken are dropped.
void DropRetakenHideRecords(int32_t Player);
