#include "core/startup_timeline.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {
using Clock = std::chrono::steady_clock;

// Taken while the program's globals are made, before main runs.
const Clock::time_point ProgramStart = Clock::now();
Clock::time_point LastMark = ProgramStart;
std::clock_t LastCpu = 0;
bool FirstPictureShown = false;
bool TimelineEnded = false;

double MsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}
} // namespace

bool StartupTimesOn() {
    static const bool on = [] {
        const char *v = std::getenv("DUSKVORTH_STARTUP_TIMES");
        return v != nullptr && *v != 0 && std::strcmp(v, "0") != 0;
    }();
    return on;
}

void MarkStartupStage(const char *Stage) {
    if (TimelineEnded || !StartupTimesOn())
        return;
    const Clock::time_point now = Clock::now();
    // The processor time the stage took beside its wall time: on a busy machine the wall time grows, the
    // processor time much less.
    const std::clock_t cpu = std::clock();
    std::fprintf(stderr, "startup: %9.1f ms %+9.1f ms (cpu %+8.1f ms)  %s\n", MsBetween(ProgramStart, now),
                 MsBetween(LastMark, now), 1000.0 * static_cast<double>(cpu - LastCpu) / CLOCKS_PER_SEC,
                 Stage);
    LastMark = now;
    LastCpu = cpu;
}

void MarkFirstPicture(const char *What) {
    if (FirstPictureShown)
        return;
    MarkStartupStage(What);
    FirstPictureShown = true;
}

void MarkStartupEnd(const char *Stage) {
    MarkStartupStage(Stage);
    TimelineEnded = true;
}
