// Snakes slide over the ground of floor 0 along walk paths; the body follows the head as a ring of
// segments.
#pragma once

#include <cstdint>

#include "creatures/beast_types.h"

// A new snake's body: a random body picture, every segment at the spawn point.
void MakeSnakeBody(TBeastRec &Beast);
// One game step of a snake.
void SnakeThink(int32_t Index);
