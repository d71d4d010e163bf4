// Time: a monotonic high-resolution counter, a millisecond tick count, and sleeping.
#pragma once

#include <cstdint>

int64_t QueryPerformanceCounter();
int64_t QueryPerformanceFrequency();
uint32_t GetTickCount(); // milliseconds since an arbitrary start, wrapping
void SleepMs(int32_t ms);
