#include "core/sysinfo.h"
#include "platform/clock.h"
#include "platform/cpu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
uint32_t Bit(TCpuFeature f) {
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
    for (TCpuFeature f : {cfCPUID, cfExtCPUID, cfFPU, cfTSC, cfCX8, cfCMOV, cfMMX, cfFXSR, cfSSE})
        EXPECT_TRUE(SysInfo->HasFeature(f)) << f;
    CpuIdRegs vendor;
    ASSERT_TRUE(CpuId(0, vendor));
    char name[13] = {};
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

TEST(SysInfo, StopwatchMeasuresABusyLoop) {
    CreateSysInfo();
    if (CpuCyclesPerSecond == 0)
        GTEST_SKIP() << "no cycle counter";
    const int64_t freq = QueryPerformanceFrequency();
    SysInfo->StartMeasure();
    EXPECT_EQ(StopwatchElapsed, 0u);
    EXPECT_EQ(StopwatchStop, 0u);
    const int64_t t0 = QueryPerformanceCounter();
    while (QueryPerformanceCounter() - t0 < freq / 5) {
    }
    const double seconds = SysInfo->StopMeasure();
    EXPECT_GE(StopwatchStop, StopwatchStart);
    EXPECT_EQ(StopwatchElapsed, StopwatchStop - StopwatchStart);
    EXPECT_DOUBLE_EQ(seconds, static_cast<double>(StopwatchElapsed) / static_cast<double>(CpuCyclesPerSecond));
    // A busy machine may take the loop's thread away at any moment: only the order of magnitude is
    // certain, never the exact figure.
    EXPECT_GT(seconds, 0.2 * 0.5);
    EXPECT_LT(seconds, 0.2 * 3.0);
}

TEST(SysInfo, StopwatchWithoutAClockAnswersZero) {
    CreateSysInfo();
    CpuCyclesPerSecond = 0;
    SysInfo->StartMeasure();
    EXPECT_EQ(SysInfo->StopMeasure(), 0.0);
}
} // namespace
