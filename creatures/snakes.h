// Snakes slide over the ground of floor 0 along walk paths; the body follows the head as a ring of
// segments.
#pragma once

#include <cstdint>

#include "creatures/beast_types.h"

// A new snake's body: a random body picture, every segment at the spawn point.
void MakeSnakeBody(TBeastRec &Beast);
// One game step of a snake.
void SnakeThink(int32_t Index);
// A footstep of the player at (X, Y) on dry ground: snakes near it take fright.
void AlertSnakes(int16_t Player, int32_t X, int32_t Y);
