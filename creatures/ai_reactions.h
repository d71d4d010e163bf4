// The computer players' reactions and step checks: what they answer when something happens to them or
// around them (kills, bites, bags taken, empty containers, bags and pickups gone), what they remember
// (suspected key carriers, the items they hid, bags they heard of), and whether the player motion may
// take a step.
#pragma once

#include <cstdint>

#include "core/player_types.h"

// Whether the player may step from (X0, Y0) on Floor0 to (X1, Y1) on Floor1; always true for a human.
bool AiStepAllowed(int32_t Player, int32_t X0, int32_t Y0, int32_t Floor0, int32_t X1, int32_t Y1,
                   int32_t Floor1);
// Rock world: a step into a launcher's lane while an object flies down it is refused; a player in a
// lane with one coming leaves it (goal: leave lane). True when the step is allowed.
bool AiLaneCheck(int32_t Player, int32_t X0, int32_t Y0, int32_t X1, int32_t Y1);
// The computer players react to a kill: Killer is the killing player or -1, Owner the player whose object
// caused it.
void AiOnPlayerKilled(int32_t Victim, int32_t Killer, int32_t Cause, int32_t Owner);
// A computer player that has emptied a container may taunt.
void AiOnEmptyContainer(int32_t Player);
// A computer player was bitten by a cast beast.
void AiOnBitten(int16_t Player);
// Player Picker took the item bag at (X, Y, Floor) that player Owner had dropped.
void AiOnKeysTaken(int32_t Picker, int32_t X, int32_t Y, int32_t Floor, int32_t Owner);
// An item bag or pickup at the point is gone: computer players heading for it give it up.
void AiDropPointGoal(int32_t X, int32_t Y, int32_t Floor);
// The computer player suspects every other player in its view; whether there was any.
bool AiSuspectVisiblePlayers(int32_t Player);
// A computer player says one of its phrases when no computer player spoke lately.
void AiTaunt(int32_t Player, int32_t Phrase);
// Once per tick: news of item bags reach the computer players.
void TickItemBagNews();
// Once per tick per computer player: hiding records of containers whose items were taken are dropped.
void DropRetakenHideRecords(int32_t Player);

// Hiding records. AddHideRecord replaces the record of the container by one of the carried items in the
// order they go in (last slot first), at most MaxItems and never more than a record holds.
void AddHideRecord(int32_t Player, int32_t Container, int32_t MaxItems = AiHideRecordItems);
void RemoveHideRecord(int32_t Player, int32_t Container);
bool HasHideRecord(int32_t Player, int32_t Container);
// While Player uses the container, the computer players that hid items in it and see Player suspect it.
void AiSuspectContainerOpener(int32_t Player, int32_t Container);
