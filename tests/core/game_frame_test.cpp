#include <gtest/gtest.h>

#include "core/player_movement.h"
#include "tests/core/play_fixture.h"

namespace {

// A keyboard hero walking right with a turbo running, after `ticks` frames of `steps` steps each.
struct TWalkResult {
    double X;
    int16_t Turbo;
    double Budget;
    int32_t Frame;
};
TWalkResult WalkWithTurbo(int ticks, int steps) {
    PlayFixture play;
    play.OpenFloor();
    TPlayerRec &p = play.AddHero(1000, 1000, DeviceKeybOnly, 3);
    play.Hold(CtrlRight);
    p.TurboTime = 60;
    FrameTicks = steps;
    play.Tick(ticks);
    return {p.ExactX, p.TurboTime, p.MoveBudget, p.AnimFrame};
}

} // namespace

TEST(GameFrame, ATickOfThreeStepsRunsTheStepWorkThreeTimes) {
    const TWalkResult three = WalkWithTurbo(1, 3), ones = WalkWithTurbo(3, 1);
    EXPECT_EQ(three.Turbo, 57);
    EXPECT_EQ(ones.Turbo, 57);
    EXPECT_DOUBLE_EQ(three.X, ones.X);
    EXPECT_DOUBLE_EQ(three.Budget, ones.Budget);
    EXPECT_EQ(three.Frame, ones.Frame);
    // The turbo ran at about three times the walking speed.
    EXPECT_GT(three.X - 1000, 3 * 2.5 * HeroWalkSpeed[3]);
}

TEST(GameFrame, TheTurboDarkensTheViewWhileMoreThanFiftyStepsAreLeft) {
    PlayFixture play;
    play.OpenFloor();
    TPlayerRec &p = play.AddHero(1000, 1000, DeviceKeybOnly);
    p.TurboTime = 53;
    play.Tick();
    EXPECT_EQ(p.ViewFade, 40);
    play.Tick(3);
    EXPECT_EQ(p.TurboTime, 49);
    // It brightens by 5 a step again and darkens while the turbo is above 50.
    EXPECT_EQ(p.ViewFade, 45);
}

TEST(GameFrame, AHeroWhoseTeleportEndsInATickWalksOnlyTheStepsLeft) {
    PlayFixture play;
    play.OpenFloor();
    TPlayerRec &p = play.AddHero(1000, 1000, DeviceKeybOnly);
    play.Hold(CtrlRight);
    p.Teleporting = 1;
    p.TeleportTime = 98;
    p.SavedZoom = 0.1f;
    FrameTicks = 3;
    play.Tick();
    EXPECT_FALSE(p.Teleporting);
    EXPECT_FLOAT_EQ(p.ZoomFraction, 0.1f);
    // Two of the three steps went to the transition: the budget of one step is walked.
    const double cost = 0.5 / HeroWalkSpeed[1];
    EXPECT_DOUBLE_EQ(p.ExactX - 1000, 0.5 * static_cast<int>(1 / cost));
}

TEST(GameFrame, TheVisionBoostPulsesAndBootsSpeedUp) {
    PlayFixture play;
    play.OpenFloor();
    TPlayerRec &p = play.AddHero(1000, 1000, DeviceKeybOnly);
    struct Case {
        uint16_t time;
        int16_t pulse;
    };
    for (const Case &c : {Case{1, 0}, Case{11, 102}, Case{26, 255}, Case{36, 153}, Case{51, 0}}) {
        p.VisionTime = c.time;
        play.Tick();
        EXPECT_EQ(p.VisionPulse, c.pulse) << c.time;
    }
    p.BootsTime = 10;
    play.Tick();
    EXPECT_DOUBLE_EQ(p.StepSpeed, p.WalkSpeed * 1.3);
    EXPECT_EQ(p.BootsTime, 9);
}

TEST(GameFrame, PlayersRememberTheTickBeforeTheyAct) {
    PlayFixture play;
    play.OpenFloor();
    TPlayerRec &p = play.AddHero(1000, 1000, DeviceKeybOnly, 5);
    play.Hold(CtrlDown);
    p.ThrowRecharge = 2;
    play.Tick();
    EXPECT_EQ(p.ThrowRecharge, 1);
    EXPECT_EQ(p.PrevPosition[1], 1000);
    EXPECT_TRUE(p.Moving);
    const int32_t frame = p.AnimFrame;
    play.Tick();
    EXPECT_EQ(p.PrevAnimFrame, frame);
    EXPECT_TRUE(p.MovedLastStep);
    EXPECT_EQ(p.ThrowRecharge, 0);
    EXPECT_EQ(p.SinceTeleport, 1002);
}

// The steady drain and the death test run in the same tick: a hero drained to nothing is out at once,
// and nobody is credited.
TEST(GameFrame, AHeroDrainedToNothingDiesInThatTick) {
    struct Case {
        float mana;
        int32_t steps;
        bool dies;
    };
    // A Beast Master loses about 0.0028 a step.
    for (const Case c :
         {Case{0.002f, 1, true}, Case{0.004f, 1, false}, Case{0.01f, 4, true}, Case{0.012f, 4, false}}) {
        PlayFixture play;
        play.OpenFloor();
        TPlayerRec &p = play.AddHero(1000, 1000, DeviceKeybOnly);
        p.Mana = c.mana;
        FrameTicks = c.steps;
        play.Tick();
        EXPECT_EQ(p.IsOut != 0, c.dies) << c.mana << " x" << c.steps;
        EXPECT_EQ(p.Deaths, c.dies ? 1 : 0) << c.mana << " x" << c.steps;
        EXPECT_EQ(p.Kills, 0);
    }
}
