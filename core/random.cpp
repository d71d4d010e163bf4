#include "core/random.h"

#include "platform/clock.h"

uint32_t RandSeed = 0;

int32_t Random(int32_t n) {
    RandSeed = RandSeed * 134775813u + 1u;
    if (n <= 0)
        return 0;
    return static_cast<int32_t>((static_cast<uint64_t>(static_cast<uint32_t>(n)) * RandSeed) >> 32);
}

double RandomFloat() {
    RandSeed = RandSeed * 134775813u + 1u;
    return static_cast<double>(RandSeed) / 4294967296.0;
}

void Randomize() {
    // A new game's seed is the time of day, to the millisecond.
    RandSeed = LocalMillisecondsOfDay();
}
