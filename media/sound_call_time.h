// The time the game thread spends inside its sound calls (playing, stopping and asking about sounds, the
// sound frame and the stepped device's mixing), for the benchmark that weighs what sound costs the game
// step: that share does not depend on the game that sound on and sound off play differing. Counted only
// while `SoundCallTime.On` is set, in ticks of the processor's time-stamp counter (a read costs some
// nanoseconds, where the system's clocks cost far more); a call made within another counts as part of it.
#pragma once

#include <cstdint>

#include "platform/cpu.h"

inline uint64_t SoundCallTicks() {
    return ReadCycleCounter();
}

struct TSoundCallTime {
    bool On = false;
    int32_t Depth = 0;
    uint64_t Calls = 0; // outermost calls timed
    uint64_t Ticks = 0; // SoundCallTicks inside them
};
inline TSoundCallTime SoundCallTime;

// Times the call it lives in, while counting is on.
class TSoundCallTimer {
public:
    TSoundCallTimer() {
        if (!SoundCallTime.On)
            return;
        counted_ = true;
        if (SoundCallTime.Depth++ == 0)
            start_ = SoundCallTicks();
    }
    ~TSoundCallTimer() {
        if (!counted_ || --SoundCallTime.Depth != 0)
            return;
        SoundCallTime.Ticks += SoundCallTicks() - start_;
        ++SoundCallTime.Calls;
    }
    TSoundCallTimer(const TSoundCallTimer &) = delete;
    TSoundCallTimer &operator=(const TSoundCallTimer &) = delete;

private:
    bool counted_ = false;
    uint64_t start_ = 0;
};
