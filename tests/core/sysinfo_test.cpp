/*
 * Checks how processor flag words become a set of features, and how a stopwatch turns cycle counts
 * into seconds. The decoding is tried first on made-up flag words, then on the processor that runs
 * the tests. The stopwatch tests put their own value in the global clock rate and restore it at
 * the end, since later tests share it.
 */
#include "core/sysinfo.h"
#include "platform/clock.h"
#include "platform/cpu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
uint32_t Bit(TCpuFeature f) {
    // A feature's enumerator value is its bit position in the set, so expected sets are built by
    // OR.
    return 1u << f;
}

TEST(SysInfo, FeatureFlagsMapToTheSet) {
    struct Case {
        uint32_t standardEdx;
        bool extended;
        uint32_t extendedEdx;
        uint32_t expected;
    };
    const uint32_t base = Bit(cfCPUID);
    // Bit 30 without bit 31 gives cfExt3DNow alone; cfExt3DNowUsable needs both.
    const Case cases[] = {
        {0, false, 0, base},
        {1u << 0 | 1u << 4 | 1u << 15 | 1u << 23 | 1u << 24 | 1u << 25, false, 0,
         base | Bit(cfFPU) | Bit(cfTSC) | Bit(cfCMOV) | Bit(cfMMX) | Bit(cfFXSR) | Bit(cfSSE)},
        {1u << 10 | 1u << 11 | 1u << 17, false, 0, base | Bit(cfSEP) | Bit(cfPSE36)}, // 10 is reserved
        {0, false, 0xFFFFFFFFu, base}, // extended flags only count when they exist
        {0, true, 0, base | Bit(cfExtCPUID)},
        {0, true, 1u << 31, base | Bit(cfExtCPUID) | Bit(cf3DNow)},
        {0, true, 1u << 30 | 1u << 22, base | Bit(cfExtCPUID) | Bit(cfExt3DNow) | Bit(cfAmdMMX)},
        {0, true, 1u << 31 | 1u << 30,
         base | Bit(cfExtCPUID) | Bit(cf3DNow) | Bit(cfExt3DNow) | Bit(cfExt3DNowUsable)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CpuFeaturesFromFlags(c.standardEdx, c.extended, c.extendedEdx), c.expected)
            << std::hex << c.standardEdx << " " << c.extendedEdx;
}

TEST(SysInfo, FeaturesOfThisProcessor) {
    CreateSysInfo();
    ASSERT_NE(SysInfo, nullptr);
#if defined(__x86_64__)
    // Every x86-64 processor has these, so the list holds on any such machine.
    for (TCpuFeature f : {cfCPUID, cfExtCPUID, cfFPU, cfTSC, cfCX8, cfCMOV, cfMMX, cfFXSR, cfSSE})
        EXPECT_TRUE(SysInfo->HasFeature(f)) << f;
    CpuIdRegs vendor;
    ASSERT_TRUE(CpuId(0, vendor));
    // Twelve letters and a closing zero, which the std::string made from it needs.
    char name[13] = {};
    // CPUID leaf 0 spreads the vendor name over EBX, EDX, ECX in that order: "Genu", "ineI",
    // "ntel".
    std::memcpy(name, &vendor.Ebx, 4);
    std::memcpy(name + 4, &vendor.Edx, 4);
    std::memcpy(name + 8, &vendor.Ecx, 4);
    if (std::string(name) == "GenuineIntel") {
        EXPECT_FALSE(SysInfo->HasFeature(cf3DNow));
        EXPECT_FALSE(SysInfo->HasFeature(cfExt3DNowUsable));
    }
    EXPECT_GT(CpuCyclesPerSecond, 0u);
#else
    if (!CpuIdAvailable())
        EXPECT_EQ(SysInfo->CpuFeatures, 0u);
#endif
    FreeSysInfo();
    EXPECT_EQ(SysInfo, nullptr);
}

// The stopwatch counts the cycles between its start and its stop, in seconds of the measured clock.
uint64_t FakeCycles = 0;
uint64_t ReadFakeCycles() {
    return FakeCycles;
}

TEST(SysInfo, StopwatchCountsTheCyclesBetweenStartAndStop) {
    CreateSysInfo();
    const uint64_t measured = CpuCyclesPerSecond; // the process's own measure, kept for the tests after
    CpuCyclesPerSecond = 2'000'000'000;
    ReadStopwatchCounter = &ReadFakeCycles;
    // Above 32 bits, so a start value cut to 32 bits would fail the check below.
    FakeCycles = 7'000'000'000;
    SysInfo->StartMeasure();
    EXPECT_EQ(StopwatchStart, 7'000'000'000u);
    EXPECT_EQ(StopwatchElapsed, 0u);
    EXPECT_EQ(StopwatchStop, 0u);
    FakeCycles += 400'000'000; // a fifth of a second
    const double seconds = SysInfo->StopMeasure();
    EXPECT_EQ(StopwatchStop, 7'400'000'000u);
    EXPECT_EQ(StopwatchElapsed, 400'000'000u);
    EXPECT_DOUBLE_EQ(seconds, 0.2);
    CpuCyclesPerSecond = measured;
}

TEST(SysInfo, StopwatchWithoutAClockAnswersZero) {
    CreateSysInfo();
    const uint64_t measured = CpuCyclesPerSecond;
    // With a rate of zero, dividing the cycles by it would give infinity or NaN, not 0.0.
    CpuCyclesPerSecond = 0;
    SysInfo->StartMeasure();
    EXPECT_EQ(SysInfo->StopMeasure(), 0.0);
    CpuCyclesPerSecond = measured;
}
} // namespace
