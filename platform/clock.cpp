#include "platform/clock.h"

#include <ctime>

int64_t QueryPerformanceCounter() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t QueryPerformanceFrequency() { return 1000000000; }

uint32_t GetTickCount() { return static_cast<uint32_t>(QueryPerformanceCounter() / 1000000); }

void SleepMs(int32_t ms) {
    if (ms <= 0)
        return;
    timespec ts{};
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000;
    while (nanosleep(&ts, &ts) != 0) {
    }
}
