#include "core/sysinfo.h"

#include "platform/clock.h"
#include "platform/cpu.h"

uint64_t StopwatchStart = 0;
uint64_t StopwatchStop = 0;
uint64_t StopwatchElapsed = 0;
uint64_t CpuCyclesPerSecond = 0;
StopwatchCounterSource ReadStopwatchCounter = &ReadCycleCounter;

CGlobalSys *SysInfo = nullptr;

namespace {
struct FlagBit {
    TCpuFeature Feature;
    uint32_t Bit;
};

constexpr FlagBit StandardBits[] = {
    {cfFPU, 0},   {cfVME, 1},  {cfDE, 2},     {cfPSE, 3},  {cfTSC, 4},   {cfMSR, 5},  {cfPAE, 6},
    {cfMCE, 7},   {cfCX8, 8},  {cfAPIC, 9},   {cfSEP, 11}, {cfMTRR, 12}, {cfPGE, 13}, {cfMCA, 14},
    {cfCMOV, 15}, {cfPAT, 16}, {cfPSE36, 17}, {cfMMX, 23}, {cfFXSR, 24}, {cfSSE, 25},
};
constexpr FlagBit ExtendedBits[] = {{cf3DNow, 31}, {cfExt3DNow, 30}, {cfAmdMMX, 22}};

// The clock is measured against the monotonic clock over a short window and scaled to one second.
constexpr int64_t MeasureWindowDivisor = 10; // 100 ms

// One reading of the cycle counter paired with the monotonic clock. The pair is taken between two
// clock readings and kept only when they lie close together, so that the thread being put aside
// between the two counters (a busy machine) cannot skew the measurement.
struct ClockPair {
    int64_t Time;
    uint64_t Cycles;
};

ClockPair ReadClockPair() {
    ClockPair best{QueryPerformanceCounter(), ReadCycleCounter()};
    int64_t bestGap = INT64_MAX;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int64_t before = QueryPerformanceCounter();
        const uint64_t cycles = ReadCycleCounter();
        const int64_t after = QueryPerformanceCounter();
        if (after - before < bestGap) {
            bestGap = after - before;
            best = {before + (after - before) / 2, cycles};
        }
    }
    return best;
}

uint64_t MeasureCyclesPerSecond() {
    const int64_t freq = QueryPerformanceFrequency();
    const int64_t window = freq / MeasureWindowDivisor;
    const ClockPair start = ReadClockPair();
    while (QueryPerformanceCounter() - start.Time < window) {
    }
    const ClockPair stop = ReadClockPair();
    if (stop.Cycles <= start.Cycles || stop.Time <= start.Time)
        return 0;
    return static_cast<uint64_t>(static_cast<double>(stop.Cycles - start.Cycles) * static_cast<double>(freq) /
                                 static_cast<double>(stop.Time - start.Time));
}
} // namespace

uint32_t CpuFeaturesFromFlags(uint32_t standardEdx, bool extended, uint32_t extendedEdx) {
    uint32_t set = 1u << cfCPUID;
    for (const FlagBit &f : StandardBits)
        if ((standardEdx >> f.Bit) & 1u)
            set |= 1u << f.Feature;
    if (extended) {
        set |= 1u << cfExtCPUID;
        for (const FlagBit &f : ExtendedBits)
            if ((extendedEdx >> f.Bit) & 1u)
                set |= 1u << f.Feature;
    }
    // The extended 3DNow! instructions are never tried out by running one (today's processors lack
    // 3DNow! altogether and would fault); they count as usable only when the processor reports them.
    if ((set & (1u << cf3DNow)) && (set & (1u << cfExt3DNow)))
        set |= 1u << cfExt3DNowUsable;
    return set;
}

CGlobalSys::CGlobalSys() {
    CpuFeatures = 0;
    if (!CpuIdAvailable())
        return;
    CpuIdRegs standard, ext;
    CpuId(1, standard);
    bool extended = CpuIdMaxFunction(0x80000000u) >= 0x80000001u && CpuId(0x80000001u, ext);
    CpuFeatures = CpuFeaturesFromFlags(standard.Edx, extended, ext.Edx);
    if (HasFeature(cfTSC) && CycleCounterSupported() && CpuCyclesPerSecond == 0)
        CpuCyclesPerSecond = MeasureCyclesPerSecond();
}

void CGlobalSys::StartMeasure() {
    StopwatchStart = ReadStopwatchCounter();
    StopwatchStop = 0;
    StopwatchElapsed = 0;
}

double CGlobalSys::StopMeasure() {
    StopwatchStop = ReadStopwatchCounter();
    StopwatchElapsed = StopwatchStop - StopwatchStart;
    if (CpuCyclesPerSecond == 0)
        return 0.0;
    return static_cast<double>(StopwatchElapsed) / static_cast<double>(CpuCyclesPerSecond);
}

CGlobalSys *GlobalSysCreate() {
    return new CGlobalSys();
}

void CreateSysInfo() {
    if (SysInfo == nullptr)
        SysInfo = GlobalSysCreate();
}

void FreeSysInfo() {
    delete SysInfo;
    SysInfo = nullptr;
}
