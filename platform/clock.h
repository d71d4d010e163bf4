// Time: a monotonic high-resolution counter, a millisecond tick count, the local time of day, and sleeping.
#pragma once

#include <cstdint>

int64_t QueryPerformanceCounter();
int64_t QueryPerformanceFrequency();
uint32_t GetTickCount(); // milliseconds since an arbitrary start, wrapping
void SleepMs(int32_t ms);
// Milliseconds since the last local midnight (0 to 86,399,999, more over a leap second).
uint32_t LocalMillisecondsOfDay();
