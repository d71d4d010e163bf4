// What the processor can do, its clock, and the program's one cycle-counter stopwatch.
#pragma once

#include <cstdint>

// Members of CGlobalSys::CpuFeatures (bit numbers of the set).
enum TCpuFeature : uint32_t {
    cfCPUID = 0,    // the identification instruction exists
    cfExtCPUID = 1, // extended functions up to at least 0x80000001
    cfFPU = 2,
    cfVME = 3,
    cfDE = 4,
    cfPSE = 5,
    cfTSC = 6,
    cfMSR = 7,
    cfPAE = 8,
    cfMCE = 9,
    cfCX8 = 10,
    cfAPIC = 11,
    cfSEP = 12,
    cfMTRR = 13,
    cfPGE = 14,
    cfMCA = 15,
    cfCMOV = 16,
    cfPAT = 17,
    cfPSE36 = 18,
    cfMMX = 19,
    cfFXSR = 20,
    cf3DNow = 21,
    cfExt3DNow = 22,
    cfAmdMMX = 23,
    cfExt3DNowUsable = 24,
    cfSSE = 25,
};

class CGlobalSys {
public:
    uint32_t CpuFeatures = 0;

    // Detects the features and measures the clock once (a short busy wait when a cycle counter exists).
    CGlobalSys();
    virtual ~CGlobalSys() = default;

    bool HasFeature(TCpuFeature f) const { return (CpuFeatures >> f) & 1u; }
    void StartMeasure();
    // Seconds since StartMeasure; 0 when the clock could not be measured.
    double StopMeasure();
};

// Feature flags of the identification instruction turned into the feature set: standard flags of
// function 1 (edx) and, when `extended` is set, extended flags of function 0x80000001 (edx).
uint32_t CpuFeaturesFromFlags(uint32_t standardEdx, bool extended, uint32_t extendedEdx);

extern uint64_t StopwatchStart;
extern uint64_t StopwatchStop;
extern uint64_t StopwatchElapsed;
extern uint64_t CpuCyclesPerSecond;

extern CGlobalSys *SysInfo;

// The counter the stopwatch reads (the processor's cycle counter; tests put a counter of their own).
using StopwatchCounterSource = uint64_t (*)();
extern StopwatchCounterSource ReadStopwatchCounter;

CGlobalSys *GlobalSysCreate();
// Creates SysInfo unless it exists.
void CreateSysInfo();
void FreeSysInfo();
