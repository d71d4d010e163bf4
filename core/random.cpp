#include "core/random.h"

#include <ctime>
#include <sys/time.h>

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
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm local{};
    time_t secs = tv.tv_sec;
    localtime_r(&secs, &local);
    // Milliseconds since midnight, as the original seeded from the time of day.
    RandSeed = static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 +
                                     tv.tv_usec / 1000);
}
