// The game's one random generator: a linear congruential generator modulo 2^32.
#pragma once

#include <cstdint>

extern uint32_t RandSeed;

// seed := seed * 134775813 + 1; the result is the high 32 bits of n * seed, so 0 .. n-1 (0 for n <= 0).
int32_t Random(int32_t n);
// A float in [0, 1).
double RandomFloat();
void Randomize(); // seeds from the time of day
