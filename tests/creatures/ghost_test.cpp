// The ghost: its turns, the length and reach of its flights, the strike and what breaks it off, and
// its flight straight through walls.
#include <gtest/gtest.h>

#include <cmath>

#include "core/walk_tests.h"
#include "core/window_layout.h"
#include "creatures/beast_steps.h"
#include "creatures/ghost.h"
#include "creatures/snakes.h"
#include "tests/creatures/beast_fixture.h"

namespace {

// The tests call the ghost code with index 0, so the ghost must be the first beast on its map.
class Ghosts : public BeastTest {
protected:
    void SetUp() override {
        BeastTest::SetUp();
        InitEaseTable();
    }
    // A ghost at the point with its flight state as given; no flight planned yet.
    TBeastRec &GhostAt(int32_t x, int32_t y) {
        const int32_t i = Spawn(BeastGhost, x, y, 2);
        TBeastRec &b = Beast(i);
        // The position is kept twice, as exact floats that flights are planned from and as whole
        // units in X and Y, so both are set to the same point.
        b.Ghost->ExactX = static_cast<float>(x);
        b.Ghost->ExactY = static_cast<float>(y);
        b.X = x;
        b.Y = y;
        b.TargetPlayer = -1;
        b.Attacking = 0;
        return b;
    }
};

TEST_F(Ghosts, TurnsTakeTheShorterWay) {
    // The delta runs from -179 to 180. Crossing zero is handled (350 to 10 is 20), exactly half a
    // turn gives +180 from either side, and 0 to 181 becomes 181 - 360 = -179. A delta of 0 has
    // the sign 1.
    const struct {
        int32_t from, to;
        int16_t delta, sign;
    } cases[] = {{350, 10, 20, 1}, {10, 350, -20, -1}, {0, 180, 180, 1},
                 {180, 0, 180, 1}, {0, 181, -179, -1}, {90, 90, 0, 1}};
    for (const auto &c : cases) {
        // The starting value of 99 fits no row, so an output left unwritten shows up.
        int16_t delta = 99;
        EXPECT_EQ(AngleDelta(c.from, c.to, delta), c.sign) << c.from << " to " << c.to;
        EXPECT_EQ(delta, c.delta) << c.from << " to " << c.to;
    }
    EXPECT_EQ(AngleDistance(350, 10), 20);
    // Angles outside 0 to 359 are accepted: -90 counts as 270, half a turn from 90, and 720 counts
    // as 0.
    EXPECT_EQ(AngleDistance(-90, 90), 180);
    EXPECT_EQ(AngleDistance(720, 45), 45);
}

TEST_F(Ghosts, AFlightLastsFourFifthsOfItsLengthAndAtLeastThirtySteps) {
    // At a player 20 units away, or 140; every other flight wanders.
    for (int32_t distance : {20, 140}) {
        MakeMap();
        TBeastRec &b = GhostAt(400, 400);
        Player(400 + distance, 400);
        // Whether a flight goes for the player is drawn at random, so seeds are tried until one
        // does. Fixed seeds make the search the same on every run.
        for (uint32_t seed = 1; b.TargetPlayer < 0 && seed < 50; ++seed) {
            RandSeed = seed;
            PlanGhostFlight(0);
        }
        ASSERT_EQ(b.TargetPlayer, 0);
        // For 20 units the product is 16, so the minimum of 30 applies; for 140 units it is 112.
        EXPECT_EQ(b.Ghost->Duration, std::max(static_cast<int32_t>(0.8 * distance), 30)) << distance;
        EXPECT_EQ(b.Ghost->TargetAngle, 90);
    }
    MakeMap();
    // There is no player on this map, so all thirty flights wander.
    TBeastRec &b = GhostAt(600, 600);
    for (int k = 0; k < 30; ++k) {
        PlanGhostFlight(0);
        const TGhostFlight &g = *b.Ghost;
        const double length = std::hypot(g.TargetX - g.StartX, g.TargetY - g.StartY);
        ASSERT_GE(length, 99.0);
        ASSERT_LT(length, 250.0);
        ASSERT_EQ(g.Duration, std::max(static_cast<int32_t>(0.8 * length), 30));
        b.Ghost->ExactX = 600, b.Ghost->ExactY = 600;
    }
}

TEST_F(Ghosts, NearTheMapsCornerAFlightAimsAtMostAHundredUnitsBeyondTheEdge) {
    TBeastRec &b = GhostAt(20, 20);
    int32_t beyond = 0;
    for (int k = 0; k < 200; ++k) {
        // Each plan writes a new target angle, so the heading out of the map and the starting
        // point are set again every time.
        b.Ghost->TargetAngle = 315; // up and to the left, out of the map
        b.Ghost->ExactX = b.Ghost->ExactY = 20;
        PlanGhostFlight(0);
        ASSERT_GE(b.Ghost->TargetX, -100);
        ASSERT_GE(b.Ghost->TargetY, -100);
        beyond += b.Ghost->TargetX == -100 || b.Ghost->TargetY == -100;
    }
    // At least one flight must have been stopped exactly at -100. Otherwise the bounds above could
    // hold without the limit ever being used.
    EXPECT_GT(beyond, 0);
}

TEST_F(Ghosts, ItFliesStraightThroughWallsAndStrikesOnceAtStepThirteen) {
    // A wall of blocked ground between the ghost and the player.
    map_->AddBlockQuad(0, QuadOf({440, 300, 470, 700}));
    // Makes sure that the wall really blocks walking, so that crossing it proves the flight
    // ignores it.
    ASSERT_FALSE(BeastInWalkSpace(455, 500, 0));
    TBeastRec &b = GhostAt(380, 500);
    TPlayerRec &p = Player(520, 500);
    int steps = 0;
    bool crossed = false;
    while (!b.Attacking && steps < 400) {
        // Held two steps short of its end, a flight never finishes, so the ghost keeps its target
        // until it is close enough to strike.
        b.Ghost->Progress = std::min(b.Ghost->Progress, b.Ghost->Duration - 2); // no wandering off
        if (b.TargetPlayer < 0)
            PlanGhostFlight(0);
        GhostThink(0);
        crossed = crossed || (b.X > 440 && b.X < 470);
        ++steps;
    }
    ASSERT_TRUE(b.Attacking);
    EXPECT_TRUE(crossed);
    EXPECT_LE(std::hypot(b.Ghost->ExactX - p.X, b.Ghost->ExactY - p.Y), 20.0);
    // Duration serves the strike as well as the flight: once the ghost attacks, it holds the 25
    // steps of the strike.
    EXPECT_EQ(b.Ghost->Duration, 25);
    // The player steps away at once: he is struck at step 13 of the strike all the same.
    p.X += 300;
    for (int k = 1; k <= 25; ++k) {
        GhostThink(0);
        EXPECT_EQ(Bites.size(), k >= 13 ? 1u : 0u) << "strike step " << k;
        if (k < 25) {
            // Adding 22.5 rounds the angle to the nearest of eight directions, and the remainder
            // turns 8 back into 0. An angle of 90 gives direction 2, so the frames run from 134 +
            // 10 = 144 to 148, a new one every five steps. Step 25 is left out because the strike
            // is over by then.
            const int32_t d = static_cast<int32_t>((b.Ghost->TargetAngle + 22.5) / 45) % 8;
            EXPECT_EQ(b.Frame, 134 + 5 * d + std::min(5 * k / 25, 4)) << "strike step " << k;
        }
    }
    ASSERT_EQ(Bites.size(), 1u);
    // Player 0 is bitten, and -1 means that no player is credited.
    EXPECT_EQ(Bites[0], (TBite{0, -1, 3.0f, 8}));
    // The strike is over: it flies off the other way and hunts nobody.
    EXPECT_FALSE(b.Attacking);
    EXPECT_EQ(b.TargetPlayer, -1);
}

TEST_F(Ghosts, WhatBreaksOffAStrike) {
    // The player stands right of the ghost; facing 12 (16 directions) looks left, at the ghost.
    const struct {
        const char *what;
        uint8_t heroClass;
        bool busy;
        int facing;
        int16_t castTime, throwTime;
        int32_t ringTime;
        bool out, teleporting;
        bool threatened;
    } cases[] = {
        {"facing it, idle", 6, false, 12, 0, 0, 0, false, false, false},
        {"swinging at it", 6, true, 12, 0, 0, 0, false, false, true},
        {"swinging two directions off", 6, true, 10, 0, 0, 0, false, false, true},
        {"swinging three directions off", 6, true, 9, 0, 0, 0, false, false, false},
        {"swinging away from it", 6, true, 4, 0, 0, 0, false, false, false},
        {"a knight's ring, facing away", 6, true, 4, 0, 0, 30, false, false, true},
        {"a beast master casting, facing it", 1, true, 12, 20, 0, 0, false, false, false},
        {"a golem throwing, facing it", 5, true, 12, 0, 20, 0, false, false, false},
        {"out of the game", 6, false, 4, 0, 0, 0, true, false, true},
        {"teleporting", 6, false, 4, 0, 0, 0, false, true, true},
    };
    TBeastRec &b = GhostAt(400, 400);
    TPlayerRec &p = Player(430, 400);
    b.TargetPlayer = 0;
    // A swing threatens the ghost when it points at most two of the sixteen directions away from
    // it: 10 is two off 12, while 9 is three off. Casting and throwing do not count although the
    // player is busy. The ring works whatever the facing, as the row before it differs only in the
    // ring time.
    for (const auto &c : cases) {
        p.HeroClass = c.heroClass;
        p.Attacking = c.busy;
        p.FacingDir16 = c.facing;
        p.CastTime = c.castTime;
        p.ThrowTime = c.throwTime;
        p.RingTime = c.ringTime;
        p.IsOut = c.out;
        p.Teleporting = c.teleporting;
        EXPECT_EQ(GhostThreatened(b), c.threatened) << c.what;
    }
    b.TargetPlayer = 5; // nobody
    EXPECT_FALSE(GhostThreatened(b));
}

TEST_F(Ghosts, AThreatenedStrikeEndsWithoutHarm) {
    TBeastRec &b = GhostAt(400, 400);
    TPlayerRec &p = Player(410, 400);
    b.TargetPlayer = 0;
    // Puts the ghost at the start of a 25-step strike by hand, with the player to its right
    // swinging left at it.
    b.Attacking = 1;
    b.Bitten = 0;
    b.Ghost->Progress = 0;
    b.Ghost->Duration = 25;
    p.Attacking = 1;
    p.FacingDir16 = 12;
    GhostThink(0);
    // Bitten is set although no bite was recorded. It marks the strike as spent, so step 13 passes
    // without harm.
    EXPECT_TRUE(b.Bitten);
    for (int k = 0; k < 30; ++k)
        GhostThink(0);
    EXPECT_TRUE(Bites.empty());
}

TEST_F(Ghosts, WhoItHunts) {
    const struct {
        const char *what;
        int32_t dx;
        uint8_t floor, heroClass;
        bool running, invisible, out;
        int16_t turbo;
        bool hunted;
    } cases[] = {
        {"150 units away", 150, 0, 6, false, false, false, 0, true},
        {"151 units away", 151, 0, 6, false, false, false, 0, false},
        {"another floor", 50, 1, 6, false, false, false, 0, false},
        {"a running skeleton", 50, 0, 3, true, false, false, 0, false},
        {"an invisible magician", 50, 0, 2, false, true, false, 0, false},
        {"out of the game", 50, 0, 6, false, false, true, 0, false},
        {"running a turbo", 50, 0, 6, false, false, false, 5, false},
    };
    // From the third row on the player is only 50 units away, so his distance cannot be the reason
    // he is left alone. The range itself includes 150.
    for (const auto &c : cases) {
        MakeMap(2);
        GhostAt(400, 400);
        TPlayerRec &p = Player(400 + c.dx, 400, c.floor, c.heroClass);
        p.RunningOn = c.running;
        p.SpecialActive = c.invisible;
        p.IsOut = c.out;
        p.TurboTime = c.turbo;
        EXPECT_EQ(GhostPickTarget(0), c.hunted ? 0 : -1) << c.what;
    }
}

TEST_F(Ghosts, TheHoverSwingsBetweenFortyAndFiftyUnits) {
    TBeastRec &b = GhostAt(400, 400);
    // Both start outside any real height on the wrong side, so the first reading replaces them.
    int32_t low = 1000, high = -1000;
    for (int k = 0; k < 2000; ++k) {
        BeastThink(0);
        // The first 101 passes are left out, to let the ghost settle into its hover before the
        // extremes are taken.
        if (k > 100) {
            low = std::min(low, b.Z);
            high = std::max(high, b.Z);
        }
        for (const TGhostCorner &c : b.Ghost->Corners) {
            ASSERT_LT(c.Time, c.Period);
            ASSERT_LE(std::abs(c.ToDX), 5.0f);
            ASSERT_GE(c.ToAlpha, 55);
        }
    }
    EXPECT_EQ(low, 40);
    EXPECT_EQ(high, 50);
}

} // namespace
