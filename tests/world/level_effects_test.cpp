// The rocks' earthquakes and the forest's lightning: timers, the shake's swell and fade, the flashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "render/gl_context.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/game_state_test.h"
#include "world/level_effects.h"

namespace {

constexpr int32_t RockQuake[6] = {6, 10, 800, 1000, 3000, 9000};

class Weather : public GameStateTest {
protected:
    void SetUp() override {
        RandSeed = 777;
        FrameTicks = 1;
        LocalPlayer1 = -1;
        InstallGlRecorder();
    }
    void TearDown() override {
        InitEarthquake(0, 0, 0, 0, 0, 0);
        InitLightning(0, 0);
    }
};

// One quake of the rocks as the steps see it.
struct QuakeSeen {
    int32_t Wait = 0;     // steps armed before it started
    int32_t Duration = 0; // steps it shook
    uint16_t PeakLevel = 0;
    uint16_t FirstLevel = 0, LastLevel = 0;
    int32_t MaxShake = 0;
    bool ShakeWithinEnvelope = true;
};

QuakeSeen RunOneQuake() {
    QuakeSeen q;
    while (Earthquake.Armed) {
        TickEarthquake();
        ++q.Wait;
    }
    const int32_t duration = Earthquake.Duration;
    bool first = true;
    while (!Earthquake.Armed) {
        const int32_t counter = Earthquake.ShakeCounter;
        TickEarthquake();
        ++q.Duration;
        if (Earthquake.Armed || counter + FrameTicks < 3)
            continue;
        // A shake moment: the offsets are a 6..9 shake scaled by the swell.
        const float e = Earthquake.Timer <= duration / 2
                            ? static_cast<float>(Earthquake.Timer) / static_cast<float>(duration / 2)
                            : 1.0f - static_cast<float>(Earthquake.Timer - duration / 2) /
                                         static_cast<float>(duration / 2);
        const int32_t shake = std::max(std::abs(Earthquake.ShakeX), std::abs(Earthquake.ShakeY));
        q.MaxShake = std::max(q.MaxShake, shake);
        if (shake > static_cast<int32_t>(9.0f * e) ||
            std::abs(Earthquake.ShakeY) < static_cast<int32_t>(6.0f * e))
            q.ShakeWithinEnvelope = false;
        q.PeakLevel = std::max(q.PeakLevel, Earthquake.Level);
        if (first)
            q.FirstLevel = Earthquake.Level;
        first = false;
        q.LastLevel = Earthquake.Level;
    }
    EXPECT_EQ(Earthquake.Level, 0);
    return q;
}

TEST_F(Weather, RockQuakesLastAndComeAsTheirRangesSay) {
    InitEarthquake(RockQuake[0], RockQuake[1], RockQuake[2], RockQuake[3], RockQuake[4], RockQuake[5]);
    for (int i = 0; i < 12; ++i) {
        const QuakeSeen q = RunOneQuake();
        EXPECT_GE(q.Wait, 3000);
        EXPECT_LE(q.Wait, 8999);
        EXPECT_GE(q.Duration, 800);
        EXPECT_LE(q.Duration, 999);
        EXPECT_TRUE(q.ShakeWithinEnvelope);
        // The swell peaks in the middle and is nothing at both ends.
        EXPECT_GE(q.PeakLevel, 253);
        EXPECT_LE(q.FirstLevel, 2);
        EXPECT_LE(q.LastLevel, 2);
        EXPECT_GE(q.MaxShake, 8);
        EXPECT_LE(q.MaxShake, 9);
    }
}

TEST_F(Weather, ShakesMoveOnlyEveryThirdStepAndTheViewStillsBetweenQuakes) {
    InitEarthquake(RockQuake[0], RockQuake[1], RockQuake[2], RockQuake[3], RockQuake[4], RockQuake[5]);
    Earthquake.Timer = 1;
    TickEarthquake();
    ASSERT_EQ(Earthquake.Armed, 0);
    EXPECT_EQ(Earthquake.ShakeX, 1);
    EXPECT_EQ(Earthquake.ShakeY, 1);
    for (int step = 1; step <= 30; ++step) {
        const uint32_t seed = RandSeed;
        TickEarthquake();
        // Draws (and changes) happen only at the 3-step moments.
        EXPECT_EQ(RandSeed != seed, step % 3 == 0) << step;
    }
    // Many steps in one tick end the quake at once and arm the next.
    FrameTicks = 2000;
    TickEarthquake();
    EXPECT_EQ(Earthquake.Armed, 1);
    EXPECT_EQ(Earthquake.Level, 0);
    EXPECT_GE(Earthquake.Timer, 3000);
}

TEST_F(Weather, MapsWithoutQuakesNeverShake) {
    InitEarthquake(0, 0, 0, 0, 0, 0);
    Earthquake.ShakeX = 4; // left over from an earlier map
    for (int i = 0; i < 20000; i += 500) {
        FrameTicks = 500;
        TickEarthquake();
        EXPECT_EQ(Earthquake.Armed, 1);
        EXPECT_EQ(Earthquake.ShakeX, 0);
        EXPECT_EQ(Earthquake.ShakeY, 0);
        EXPECT_EQ(Earthquake.Level, 0);
    }
}

TEST_F(Weather, EveryMapLoadDrawsOneQuakeWaitAndOneFlashWait) {
    // The loader sets both up for every world; the generator moves the same way whatever the world.
    uint32_t seeds[2];
    for (int world : {2, 3}) {
        RandSeed = 99;
        InitEarthquake(world == 3 ? 6 : 0, world == 3 ? 10 : 0, world == 3 ? 800 : 0, world == 3 ? 1000 : 0,
                       world == 3 ? 3000 : 0, world == 3 ? 9000 : 0);
        InitLightning(world == 2 ? 2000 : 0, world == 2 ? 4000 : 0);
        seeds[world - 2] = RandSeed;
    }
    EXPECT_EQ(seeds[0], seeds[1]);
    RandSeed = 99;
    Random(1);
    Random(1);
    EXPECT_EQ(RandSeed, seeds[0]);
}

// Frames of the lightning with one step each: which of them flash, and how long the waits are.
TEST_F(Weather, LightningFlashesAfterItsWaitForTwentyToTwentyNineSteps) {
    InitLightning(2000, 4000);
    ASSERT_GE(Lightning.Next, 2000);
    ASSERT_LT(Lightning.Next, 4000);
    int quick = 0, slow = 0;
    int32_t wait = Lightning.Next, sinceFlash = 0;
    for (int flash = 0; flash < 30; ++flash) {
        int frames = 0;
        do {
            ++frames;
            Recorded.Fans.clear();
            TickLightning();
        } while (Recorded.Fans.empty());
        EXPECT_EQ(frames + sinceFlash, wait) << flash;
        EXPECT_GE(Lightning.Flash + 1, 20);
        EXPECT_LE(Lightning.Flash + 1, 29);
        // The flash lasts as many frames as its steps.
        int flashing = 1 + Lightning.Flash;
        const int32_t next = Lightning.Next;
        (next < 100 ? quick : slow) += 1;
        EXPECT_TRUE((next >= 40 && next < 100) || (next >= 2000 && next < 4000)) << next;
        for (int f = 1; f < flashing; ++f) {
            Recorded.Fans.clear();
            TickLightning();
            EXPECT_EQ(Recorded.Fans.size(), 1u);
        }
        EXPECT_EQ(Lightning.Flash, 0);
        wait = next;
        sinceFlash = flashing - 1;
    }
    EXPECT_GT(quick, 0);
    EXPECT_GT(slow, 0);
}

TEST_F(Weather, AFlashIsAWhiteBlueScreenWithoutTexture) {
    InitLightning(2000, 4000);
    Lightning.Elapsed = Lightning.Next - 1;
    BoundTexture = 12;
    std::vector<std::pair<GLenum, bool>> toggles;
    static std::vector<std::pair<GLenum, bool>> *seen;
    seen = &toggles;
    gl.Enable = [](GLenum cap) { seen->push_back({cap, true}); };
    gl.Disable = [](GLenum cap) { seen->push_back({cap, false}); };
    TickLightning();
    ASSERT_EQ(Recorded.Fans.size(), 1u);
    const TRecordedFan &fan = Recorded.Fans[0];
    EXPECT_EQ(fan.Mode, static_cast<GLenum>(GL_TRIANGLE_FAN));
    ASSERT_EQ(fan.Vertices.size(), 4u);
    const float corners[4][2] = {{0, 0}, {800, 0}, {800, 600}, {0, 600}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fan.Vertices[i].X, corners[i][0]);
        EXPECT_EQ(fan.Vertices[i].Y, corners[i][1]);
        EXPECT_EQ(fan.Vertices[i].R, 250);
        EXPECT_EQ(fan.Vertices[i].B, 255);
        EXPECT_LT(fan.Vertices[i].A, 60);
    }
    const std::vector<std::pair<GLenum, bool>> expected = {{GL_TEXTURE_2D, false}, {GL_TEXTURE_2D, true}};
    EXPECT_EQ(toggles, expected);
    EXPECT_EQ(BoundTexture, -1);
}

TEST_F(Weather, WorldsWithoutLightningNeitherFlashNorDraw) {
    InitLightning(0, 0);
    const uint32_t seed = RandSeed;
    for (int i = 0; i < 50; ++i) {
        FrameTicks = 100;
        TickLightning();
    }
    EXPECT_TRUE(Recorded.Fans.empty());
    EXPECT_EQ(RandSeed, seed);
    EXPECT_EQ(Lightning.Elapsed, 0);
}

// The client gets the strength from the host: every level, 0 to stop, leaves the quake's own state alone
// and draws nothing from the generator (the client does not shake by itself).
TEST_F(Weather, ClientRumbleFollowsTheHostsLevelOnly) {
    InitEarthquake(RockQuake[0], RockQuake[1], RockQuake[2], RockQuake[3], RockQuake[4], RockQuake[5]);
    Earthquake.Timer = 1;
    TickEarthquake();
    std::vector<uint16_t> levels;
    for (int i = 0; i < 600; ++i) {
        TickEarthquake();
        levels.push_back(Earthquake.Level);
    }
    levels.push_back(0);
    const TEarthquake before = Earthquake;
    const uint32_t seed = RandSeed;
    for (uint16_t level : levels)
        StartEarthquake(static_cast<uint8_t>(level));
    EXPECT_EQ(RandSeed, seed);
    EXPECT_EQ(Earthquake.Timer, before.Timer);
    EXPECT_EQ(Earthquake.ShakeX, before.ShakeX);
}

} // namespace
