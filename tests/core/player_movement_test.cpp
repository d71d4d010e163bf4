#include <gtest/gtest.h>

#include <cmath>

#include "core/player_movement.h"
#include "creatures/walk_data.h"
#include "tests/core/play_fixture.h"

namespace {

// Sub-steps of half a unit, each costing `cost`, that `steps` steps of one unit of budget pay for.
double DistanceForBudget(int steps, double cost) {
    double budget = 0, walked = 0;
    for (int s = 0; s < steps; ++s) {
        budget += 1;
        while (cost <= budget) {
            budget -= cost;
            walked += 0.5;
        }
    }
    return walked;
}

} // namespace

TEST(PlayerMovement, DirectionTowardCountsSixteenthsClockwiseFromUp) {
    struct Case {
        double dx, dy;
        int32_t dir;
    };
    for (const Case &c : {Case{0, -5, 0}, Case{5, 0, 4}, Case{0, 5, 8}, Case{-5, 0, 12}, Case{5, -5, 2},
                          Case{-5, -5, 14}, Case{0, 0, 8}, Case{100, -1, 4}, Case{-1, -100, 0}})
        EXPECT_EQ(DirectionToward(c.dx, c.dy), c.dir) << c.dx << ", " << c.dy;
}

TEST(PlayerMovement, AKeyboardHeroWalksTheDistanceItsSpeedGives) {
    InitHeroTables();
    const double speed = HeroWalkSpeed[1]; // the Beast Master's 1.3904
    struct Case {
        TCtrlKey key;
        double cost;    // of one half-unit sub-step
        double perStep; // about
        bool vertical;
    };
    const Case cases[] = {{CtrlRight, 0.5 / speed, 1.39, false},
                          {CtrlDown, std::sqrt(0.25 / YScale) / speed, 1.32, true}};
    for (const Case &c : cases) {
        PlayFixture play;
        play.OpenFloor();
        TPlayerRec &p = play.AddHero(1000, 1000, DeviceKeybOnly);
        play.Hold(c.key);
        play.Tick(100);
        const double walked = c.vertical ? p.ExactY - 1000 : p.ExactX - 1000;
        EXPECT_DOUBLE_EQ(walked, DistanceForBudget(100, c.cost)) << c.key;
        EXPECT_NEAR(walked / 100, c.perStep, 0.01) << c.key;
        EXPECT_DOUBLE_EQ(c.vertical ? p.ExactX : p.ExactY, 1000.0);
        EXPECT_EQ(p.X, static_cast<int32_t>(p.ExactX));
        // Walking right (direction 4) or down (8) shows the walking frames of that facing.
        EXPECT_EQ(p.FacingDir16, c.vertical ? 8 : 4);
        EXPECT_GE(p.AnimFrame, 16 + 16 * p.FacingDir16);
        EXPECT_LT(p.AnimFrame, 32 + 16 * p.FacingDir16);
    }
}

TEST(PlayerMovement, AHeroSlidesAlongAShallowWall) {
    PlayFixture play;
    play.OpenFloor();
    // Everything above the line from (0, 400) to (1000, 600) is wall; the hero walks right below it.
    TQuad32 wall;
    wall.P[0] = {0, 0}, wall.P[1] = {1000, 0}, wall.P[2] = {1000, 600}, wall.P[3] = {0, 400};
    play.Map().AddBlockQuad(0, wall);
    TPlayerRec &p = play.AddHero(100, 450, DeviceKeybOnly);
    play.Hold(CtrlRight);
    play.Tick(150);
    // It met the wall near x 250 and went on along it, pushed downwards.
    EXPECT_GT(p.X, 280);
    EXPECT_GT(p.Y, 455);
    EXPECT_GT(p.Y, 400 + p.X / 5);
    EXPECT_TRUE(p.Moving);
}

TEST(PlayerMovement, AHeroStopsHeadOnAtTheEndOfAWalk) {
    PlayFixture play;
    // A corridor one unit wide ending at x 511, the edge of a cell.
    play.Map().AddWalkRect(0, {0, 500, 511, 500});
    TPlayerRec &p = play.AddHero(100, 500, DeviceKeybOnly);
    play.Hold(CtrlRight);
    play.Tick(400);
    EXPECT_EQ(p.X, 511);
    EXPECT_EQ(p.Y, 500);
    const double x = p.ExactX, y = p.ExactY;
    play.Tick(20);
    EXPECT_EQ(p.ExactX, x);
    EXPECT_EQ(p.ExactY, y);
    EXPECT_FALSE(p.Moving);
    EXPECT_EQ(p.MoveBudget, 0);
}

TEST(PlayerMovement, AWalkFollowsItsPathPointsToTheEnd) {
    PlayFixture play;
    play.OpenFloor();
    TPlayerRec &p = play.AddHero(100, 100, DeviceKeybOnly);
    WalkPointCount = 3;
    WalkPoints[2].X = 110, WalkPoints[2].Y = 130;
    p.WalkPath = {2};
    p.PathEntry = 0;
    p.WalkingToUse = 1;
    p.Waypoint[0] = 110, p.Waypoint[1] = 130;
    p.WalkToUseEnd[0] = 140, p.WalkToUseEnd[1] = 130;
    // Reaching the walk point snaps onto it, so the second leg runs exactly along y 130.
    bool onSecondLeg = false;
    for (int t = 0; t < 80 && p.WalkingToUse; ++t) {
        play.Tick();
        onSecondLeg = onSecondLeg || (p.ExactY == 130.0 && p.ExactX > 110.0);
    }
    EXPECT_TRUE(onSecondLeg);
    EXPECT_FALSE(p.WalkingToUse);
    EXPECT_EQ(p.ExactX, 140.0);
    EXPECT_EQ(p.ExactY, 130.0);
    WalkPointCount = 0;
}

TEST(PlayerMovement, AHeroCloseToItsWaypointStaysPut) {
    PlayFixture play;
    play.OpenFloor();
    TPlayerRec &p = play.AddHero(100, 100, DeviceKeybOnly);
    p.ExactX = 100.3;
    p.Waypoint[0] = 101;
    p.MoveBudget = 1;
    uint8_t stopped = 0;
    StepPlayer(0, stopped, 0);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(p.ExactX, 100.3);
    EXPECT_EQ(p.MoveBudget, 1);
}

TEST(PlayerMovement, StepCostWeighsVerticalStepsAndStairs) {
    PlayFixture play;
    play.OpenFloor();
    play.AddHero(100, 100, DeviceKeybOnly);
    play.Map().AddZone(true, 0, {500, 500, 600, 600}, {550, 550, 560, 560});
    struct Case {
        double fx, fy, tx, ty, speed, cost, length;
    };
    const Case cases[] = {
        {100, 100, 100.5, 100, 2, 0.25, 0.5},
        {100, 100, 100, 100.5, 0, std::sqrt(0.25 / 0.9), std::sqrt(0.25 / 0.9)},
        {500, 520, 500, 520.5, 1, std::sqrt(0.25 / 0.45), std::sqrt(0.25 / 0.45)},
        {100, 100, 103, 104, 5, std::sqrt(9 + 16 / 0.9) / 5, std::sqrt(9 + 16 / 0.9)},
    };
    for (const Case &c : cases) {
        double length = 0;
        uint16_t depth = 7;
        EXPECT_DOUBLE_EQ(StepCost(0, 0, length, depth, c.speed, c.fx, c.fy, c.tx, c.ty), c.cost) << c.fy;
        EXPECT_DOUBLE_EQ(length, c.length);
    }
}

TEST(PlayerMovement, TheIdleCycleShowsTheStandingFrameTwice) {
    PlayFixture play;
    play.OpenFloor();
    TPlayerRec &p = play.AddHero(300, 300, DeviceKeybOnly);
    const int32_t d = p.FacingDir16;
    for (int32_t t = 0; t < 90; ++t) {
        p.IdleTime = t - 1; // the animation adds the tick's step
        UpdatePlayerAnimations();
        const bool standing = (t >= 21 && t <= 27) || (t >= 70 && t <= 76);
        EXPECT_EQ(p.AnimFrame == d, standing) << t;
        if (!standing) {
            EXPECT_GE(p.AnimFrame, 300 + 6 * d) << t;
            EXPECT_LE(p.AnimFrame, 305 + 6 * d) << t;
        }
    }
    // The second half of the cycle: frames 5, 5, 4, 3 at phases 6..9, then 2, 1 after the stand.
    const int32_t tail[][2] = {{45, 5}, {49, 5}, {56, 4}, {63, 3}, {80, 2}, {89, 1}};
    for (const auto &c : tail) {
        p.IdleTime = c[0] - 1;
        UpdatePlayerAnimations();
        EXPECT_EQ(p.AnimFrame, 300 + 6 * d + c[1]) << c[0];
    }
}

TEST(PlayerMovement, TheStepRingGivesTheFacingAndTheFootprintAngle) {
    TPlayerRec p;
    for (int i = 0; i < FootstepRingSize; ++i)
        RecordStepVector(p, 3, 4, 3, 5); // a step up the screen each time
    EXPECT_EQ(p.FootstepIndex, 0);
    EXPECT_EQ(AverageStepDirection(p), 0);
    p.KnockBack = p.HardKnock = 1;
    RecordStepVector(p, 9, 0, 0, 0);
    EXPECT_EQ(p.FootstepIndex, 0); // not during a hard knock-back
}
