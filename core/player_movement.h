// Player movement and animation frames. A player does not move by velocity: each step gives it a
// movement allowance (MoveBudget += 1), spent in sub-steps of half a map unit towards its Waypoint,
// each costing its length over the speed (more uphill, in water and vertically). A blocked player
// slides along the obstacle by trying neighbouring directions.
#pragma once

#include <cstdint>

#include "core/player_types.h"

// Direction indexes count 22.5-degree steps clockwise from up (negative y).
constexpr int DirectionCount = 16;
// Vertical distances count 1 / 0.9 times, or 1 / 0.45 inside a stairs zone.
constexpr double YScale = 0.9;

// One sub-step of a free player, or one frame of a busy one. Stopped is set when the player cannot or
// need not move further in this step.
void StepPlayer(uint16_t Player, uint8_t &Stopped, int32_t StepTime);
// The cost of moving from (FromX, FromY) to (ToX, ToY); Length is the distance before the speed and
// water factors, WaterDepth the water at the start point (0 when dry).
double StepCost(uint16_t Player, int32_t Floor, double &Length, uint16_t &WaterDepth, double Speed,
                double FromX, double FromY, double ToX, double ToY);
// Stores the vector (FromX - ToX, FromY - ToY) in the player's ring of the last ten steps (not during a
// hard knock-back).
void RecordStepVector(TPlayerRec &p, double FromX, double FromY, double ToX, double ToY);
// The direction of the sum of the ring's vectors.
int32_t AverageStepDirection(const TPlayerRec &p);
// In radians: atan2 of (dy, -dx) of the latest ring vector.
float LastStepAngle(int16_t Player);
int32_t DirectionToward(double dx, double dy);
// The direction from the player to its pointer, the pointer's y taken as ground seen on the screen.
int32_t DirectionTowardPointer(const TPlayerRec &p);
// Chooses every player's animation frame, and the facing of standing players; once per tick.
void UpdatePlayerAnimations();
