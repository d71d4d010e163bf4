/*
 * Counter and tick count share the monotonic clock, so wall-clock changes don't move them; the
 * time of day follows the wall clock.
 */
#include "platform/clock.h"

#include <ctime>
#include <sys/time.h>

int64_t QueryPerformanceCounter() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t QueryPerformanceFrequency() {
    return 1000000000;
}

uint32_t GetTickCount() {
    // The cast wraps after 2^32 ms, about 49.7 days.
    return static_cast<uint32_t>(QueryPerformanceCounter() / 1000000);
}

void SleepMs(int32_t ms) {
    if (ms <= 0)
        return;
    timespec ts{};
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000;
    // A signal leaves the unslept remainder in ts, so the retry finishes the wait.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

uint32_t LocalMillisecondsOfDay() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm local{};
    const time_t secs = tv.tv_sec;
    localtime_r(&secs, &local);
    // 01:02:03.456 gives 3,723,456.
    return static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 +
                                 tv.tv_usec / 1000);
}
