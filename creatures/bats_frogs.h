// Bats rest at beast points and fly walk paths between them, diving at players below on the way;
// frogs sit, hop, swim when they land in water and now and then jump at a player. Only the host (or a
// single-player game) moves them.
#pragma once

#include <cstdint>

#include "creatures/beast_types.h"

// Gives a new bat its flight record, its exact position at the spawn point.
void MakeBatFlight(TBeastRec &Beast);
// Sends a bat along a walk path towards a random beast point; a bat that finds no path, or a map
// without beast points, rests 400 to 799 steps.
void PlanBatFlight(int32_t Index);
// Now and then a player to dive at, below the bat on its floor (10 to 100 units off on both axes);
// sets TargetPlayer.
bool BatPickTarget(int32_t Index);
// Plans a frog's next jump or a rest. Force: a jump must be tried (a swim); Sideways: to the side of
// the last heading (after an attack jump).
void PlanFrogJump(int32_t Index, bool Force, bool Sideways);
// The walk from the beast to the point Dist units away at Angle degrees (0 up) is free.
bool BeastRayFree(int32_t Angle, int32_t Dist, const TBeastRec &Beast);
// One game step of a bat or of a frog.
void BatThink(int32_t Index);
void FrogThink(int32_t Index);
