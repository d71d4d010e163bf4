/*
 * Checks that the light cycle turns its time into a glow level and an ambient light, advances by
 * FrameTicks and wraps. Time, level and ambient are globals, so each test sets the time before it
 * ticks.
 */
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "data/map_data.h"
#include "render/lights.h"
#include "world/light_cycle.h"

namespace {

TEST(LightCycle, GlowLevelAndAmbientAtTheBoundaries) {
    // Falling, the level is 255 less the truncated share: 5020 gives 255 - 1 = 254. Ambient
    // follows between 50 and 160.
    const struct {
        int32_t Time;
        int Level, Ambient;
    } rows[] = {
        {0, 255, 160},    {4999, 255, 160},  {5000, 255, 160},  {5001, 255, 160},  {5020, 254, 159},
        {7500, 128, 105}, {9999, 1, 50},     {10000, 0, 50},    {19999, 0, 50},    {20000, 0, 50},
        {20020, 1, 50},   {24999, 254, 159}, {25000, 255, 160}, {29999, 255, 160},
    };
    FrameTicks = 1;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Time);
        LightCycleTime = row.Time == 0 ? LightCycleLength - 1 : row.Time - 1;
        TickLightCycle();
        EXPECT_EQ(row.Time, LightCycleTime);
        EXPECT_EQ(row.Level, LightCycleLevel);
        EXPECT_EQ(row.Ambient, AmbientLight);
    }
}

TEST(LightCycle, AdvancesByTheTicksStepsAndWraps) {
    LightCycleTime = 29990;
    FrameTicks = 20;
    TickLightCycle();
    EXPECT_EQ(10, LightCycleTime);
    // Whole cycles drop out: 10 + 7 = 17.
    FrameTicks = 2 * LightCycleLength + 7;
    TickLightCycle();
    EXPECT_EQ(17, LightCycleTime);
    FrameTicks = 0;
    TickLightCycle();
    EXPECT_EQ(17, LightCycleTime);
    // Every level starts at the beginning of the cycle.
    FreeMap();
    EXPECT_EQ(0, LightCycleTime);
}

} // namespace
