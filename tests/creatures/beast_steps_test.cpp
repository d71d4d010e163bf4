// The steps of spiders, scorpions, rats and motes: sub-steps, walking into walls, plans, leaps and
// bites, free directions and the mote's drift.
#include <gtest/gtest.h>

#include <functional>

#include "core/window_layout.h"
#include "creatures/beast_steps.h"
#include "tests/creatures/beast_fixture.h"

namespace {

// Drives single beasts through BeastThink and checks their position, plan, timer and bites after
// known numbers of sub-steps. The tests spawn a beast and then overwrite its speed, accumulator,
// timer and plan, so that the next call reaches the wanted case without waiting for random
// choices. A plan is worked through from the high index down: PlanIndex is lowered first and the
// entry it then names is carried out. Leaps start from such an entry, follow a player of the
// fixture's list and end in a bite recorded in Bites.
class BeastSteps : public BeastTest {
protected:
    // A crawler whose next sub-step (one per call) takes the plan's leap.
    int32_t LeapingSoon(int32_t kind, int32_t x, int32_t y) {
        const int32_t i = Spawn(kind, x, y);
        TBeastRec &b = Beast(i);
        // Speed 1 with an empty accumulator gives one sub-step per BeastThink. That sub-step uses
        // up the Timer of 1, PlanIndex drops from 7 to 6, and the leap stored in Plan[6] is taken.
        b.Speed = 1.0f;
        b.SpeedAcc = 0.0f;
        b.Moving = 0;
        b.Timer = 1;
        b.Plan[6] = ActionLeap;
        b.PlanIndex = 7;
        return i;
    }
};

// Tries the seeds from 1 upwards and returns the first for which the draws come out as wanted. The
// trial draws move RandSeed on, so the caller has to set it to the returned seed again. The search
// does not end if no seed fits.
uint32_t SeedWhere(const std::function<bool()> &draws) {
    for (uint32_t seed = 1;; ++seed) {
        RandSeed = seed;
        if (draws())
            return seed;
    }
}

TEST_F(BeastSteps, SubStepsComeFromTheSpeedAccumulator) {
    const int32_t i = Spawn(BeastSpider, 400, 400);
    TBeastRec &b = Beast(i);
    b.Moving = 0;
    b.Timer = 50;
    // Two calls of 0.5 add up to one sub-step, so the first call leaves the timer alone and the
    // second lowers it.
    b.Speed = 0.5f;
    b.SpeedAcc = 0.0f;
    BeastThink(i);
    EXPECT_EQ(b.Timer, 50);
    BeastThink(i);
    EXPECT_EQ(b.Timer, 49);
    b.Speed = 0.3f;
    // 0.9 + 0.3 = 1.2 gives one sub-step, and the remaining 0.2 stays in the accumulator for the
    // next call.
    b.SpeedAcc = 0.9f;
    BeastThink(i);
    EXPECT_EQ(b.Timer, 48);
    EXPECT_NEAR(b.SpeedAcc, 0.2f, 1e-5f);

    // The game frame's pass runs each beast FrameTicks times.
    const int32_t mote = Spawn(BeastMote, 500, 500);
    FrameTicks = 3;
    UpdateBeasts();
    EXPECT_EQ(Beast(mote).Mote->Time, 3);
}

TEST_F(BeastSteps, AWalkIntoAWallEndsAndTheNextActionComesAtOnce) {
    const int32_t i = Spawn(BeastSpider, 64, 400); // on the walk space's left edge
    TBeastRec &b = Beast(i);
    b.Moving = 1;
    b.Direction = 6; // left
    b.Timer = 30;
    b.Speed = 1.0f;
    b.SpeedAcc = 0.0f;
    b.Plan[6] = ActionStop;
    b.PlanIndex = 7;
    // A single sub-step finds the way left blocked, drops the 30 steps that remained and moves on
    // to Plan[6].
    BeastThink(i);
    EXPECT_EQ(b.X, 64);
    EXPECT_EQ(b.PlanIndex, 6);
    EXPECT_EQ(b.Moving, 0);
    // The length of the stop comes from the beast's position, here 464 % 100 = 64, not from a
    // random draw.
    EXPECT_EQ(b.Timer, (64 + 400) % 100);
}

TEST_F(BeastSteps, PlansAlwaysTurnAwayAfterALeap) {
    const int32_t i = Spawn(BeastScorpion, 400, 400);
    for (uint32_t seed = 1; seed < 300; ++seed) {
        RandSeed = seed;
        MakeBeastPlan(i);
        const TBeastRec &b = Beast(i);
        EXPECT_EQ(b.PlanIndex, 7);
        EXPECT_EQ(b.Plan[7], ActionVeer);
        // Plans run downwards, so Plan[k] is the action that follows Plan[k + 1].
        for (int k = 0; k < 7; ++k) {
            EXPECT_LE(b.Plan[k], ActionTurnAway);
            if (b.Plan[k + 1] == ActionLeap) {
                EXPECT_EQ(b.Plan[k], ActionTurnAway) << seed;
            }
        }
    }
}

TEST_F(BeastSteps, TargetsAreTwentyToEightyUnitsAwayInTheOpen) {
    // Distances are straight lines and both limits, 20 and 80, still count as in range: 14 and 14
    // give 19.80, too near. Spider and rat times are (distance + 6) div 5, so 40 units take 9
    // sub-steps and 80 take 17. A scorpion is faster and needs 5 for 45 units.
    const struct {
        const char *what;
        int32_t dx, dy;
        std::function<void(TPlayerRec &)> prepare;
        int32_t kind, attackTime; // -1: no target
    } cases[] = {
        {"20 units", 20, 0, {}, BeastSpider, 5},
        {"19.9 units", 14, 14, {}, BeastSpider, -1}, // 19.80
        {"80 units", 0, 80, {}, BeastRat, 17},
        {"80.5 units", 57, 57, {}, BeastSpider, -1}, // 80.61
        {"45 units, scorpion", 27, 36, {}, BeastScorpion, 5},
        {"running skeleton", 40, 0, [](TPlayerRec &p) { p.HeroClass = 3, p.RunningOn = 1; }, BeastSpider, -1},
        {"turbo", 40, 0, [](TPlayerRec &p) { p.TurboTime = 1; }, BeastSpider, -1},
        {"out", 40, 0, [](TPlayerRec &p) { p.IsOut = 1; }, BeastSpider, -1},
        {"teleporting", 40, 0, [](TPlayerRec &p) { p.Teleporting = 1; }, BeastSpider, -1},
        {"invisible magician", 40, 0, [](TPlayerRec &p) { p.HeroClass = 2, p.SpecialActive = 1; },
         BeastSpider, -1},
        {"visible magician", 40, 0, [](TPlayerRec &p) { p.HeroClass = 2; }, BeastSpider, 9},
        {"other floor", 40, 0, [](TPlayerRec &p) { p.Floor = 1; }, BeastSpider, -1},
    };
    // With two floors the player on floor 1 stands on one that exists, so that row fails for the
    // difference in floors alone.
    MakeMap(2);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ClearBeasts();
        PlayerCount = 0;
        const int32_t i = Spawn(c.kind, 400, 400);
        TPlayerRec &p = Player(400 + c.dx, 400 + c.dy);
        if (c.prepare)
            c.prepare(p);
        const int16_t t = BeastPickTarget(i);
        EXPECT_EQ(t, c.attackTime < 0 ? -1 : 0);
        if (t >= 0) {
            EXPECT_EQ(Beast(i).AttackTime, c.attackTime);
        }
    }
    // A wall between them.
    ClearBeasts();
    PlayerCount = 0;
    // The wall crosses the straight line at y 400 between x 420 and 430. At 50 units the player is
    // within range, so the wall is what rules him out.
    map_->AddBlockQuad(0, QuadOf({420, 380, 430, 420}));
    const int32_t i = Spawn(BeastSpider, 400, 400);
    Player(450, 400);
    EXPECT_EQ(BeastPickTarget(i), -1);
}

TEST_F(BeastSteps, ALeapTracksThePlayerArcsAndBitesAtItsEnd) {
    const int32_t i = LeapingSoon(BeastSpider, 400, 400);
    Player(445, 400);
    BeastThink(i); // the leap starts: 45 units, (45 + 6) div 5 = 10 sub-steps
    TBeastRec &b = Beast(i);
    ASSERT_TRUE(b.Attacking);
    EXPECT_EQ(b.AttackTime, 10);
    EXPECT_EQ(b.Timer, 100);
    std::vector<int32_t> heights;
    int steps = 0;
    // The limit of 20 ends the loop even if the leap does not, and the step count below then fails
    // the test.
    while (b.Attacking && steps < 20) {
        BeastThink(i);
        heights.push_back(b.Z);
        if (++steps == 1) {
            EXPECT_EQ(b.Direction, 2) << "facing right, at the player";
        }
    }
    EXPECT_EQ(steps, 10);
    // Index 4 is the height after the fifth of ten sub-steps.
    EXPECT_EQ(heights[4], 10) << "10 units up at its middle";
    EXPECT_EQ(*std::max_element(heights.begin(), heights.end()), 10);
    // The spider lands 4 units short of the player at 445.
    EXPECT_EQ(b.X, 441);
    EXPECT_EQ(Bites, (std::vector<TBite>{{0, -1, 1.0f, 8}}));
}

TEST_F(BeastSteps, APlayerWhoChangesFloorIsBittenAtOnce) {
    MakeMap(2);
    const int32_t i = LeapingSoon(BeastScorpion, 400, 400);
    TPlayerRec &p = Player(460, 400);
    BeastThink(i);
    ASSERT_TRUE(Beast(i).Attacking);
    BeastThink(i);
    EXPECT_TRUE(Beast(i).Attacking);
    p.Floor = 1;
    // The 60 units would take more sub-steps than the two made so far, so it is the change of
    // floor that ends the leap here. The scorpion drops to height 0 and still bites.
    BeastThink(i);
    EXPECT_FALSE(Beast(i).Attacking);
    EXPECT_EQ(Beast(i).Z, 0);
    EXPECT_EQ(Bites, (std::vector<TBite>{{0, -1, 2.5f, 8}}));
}

TEST_F(BeastSteps, AVaporizedFogWomanIsNotBitten) {
    for (int32_t kind : {BeastSpider, BeastScorpion, BeastRat}) {
        ClearBeasts();
        PlayerCount = 0;
        Bites.clear();
        TPlayerRec &fog = Player(440, 400, 0, 4);
        fog.SpecialPowerOn = 1;
        const int32_t i = Spawn(kind, 400, 400);
        TBeastRec &b = Beast(i);
        // Vapour does not hide her as a target; it only spares her the bite at the end.
        ASSERT_EQ(BeastPickTarget(i), 0);
        b.Attacking = 1;
        b.TargetPlayer = 0;
        b.AttackFromX = 400;
        b.AttackFromY = 400;
        // The leap is set up by hand with one sub-step left, so the next BeastThink is the one
        // that would bite.
        b.AttackLeft = 1;
        b.Plan[0] = ActionStop; // and no new leap after this one
        b.PlanIndex = 1;
        b.Speed = 1.0f;
        b.SpeedAcc = 0.0f;
        BeastThink(i);
        EXPECT_FALSE(b.Attacking) << kind;
        EXPECT_TRUE(Bites.empty()) << kind;
    }
}

TEST_F(BeastSteps, ARatThatHitsAWallPausesAndTurnsToAFreeDirection) {
    const int32_t i = Spawn(BeastRat, 600, 65);
    TBeastRec &b = Beast(i);
    b.Direction = 0; // up, into the edge
    b.Moving = 1;
    b.Timer = 40;
    b.Speed = 1.0f;
    b.SpeedAcc = 0.0f;
    BeastThink(i); // up to the edge
    EXPECT_EQ(b.Y, 64);
    EXPECT_TRUE(b.Moving);
    BeastThink(i); // stopped there
    ASSERT_FALSE(b.Moving);
    EXPECT_EQ(b.Y, 64);
    EXPECT_GE(b.Timer, 50);
    EXPECT_LE(b.Timer, 99);
    const int32_t d = b.Direction;
    // A step of one unit in the new direction, taken from the exact position and not the rounded
    // one, must lead to a place where the rat can stand.
    EXPECT_TRUE(BeastCanStand(static_cast<int32_t>(b.ExactX + DirCos[d]),
                              static_cast<int32_t>(b.ExactY + DirSin[d]), 0));
    EXPECT_EQ(b.Frame, 94 + 2 * d + b.Anim);
}

TEST_F(BeastSteps, HemmedInBeastsKeepTheirDirection) {
    map_.reset();
    map_ = std::make_unique<MapFixture>(1, 20, 20, 0);
    // The walk space is a single point, so no direction is free. The beast then keeps its own,
    // brought into range: 11 becomes 3 and -2 becomes 6 of eight, 17 becomes 1 of sixteen.
    map_->AddWalkRect(0, {400, 400, 400, 400});
    const int32_t i = Spawn(BeastSpider, 400, 400);
    Beast(i).Direction = 11;
    EXPECT_EQ(PickFreeDirection8(i), 3);
    Beast(i).Direction = -2;
    EXPECT_EQ(PickFreeDirection8(i), 6);
    const int32_t rat = Spawn(BeastRat, 400, 400);
    Beast(rat).Direction = 17;
    EXPECT_EQ(PickFreeDirection16(rat), 1);
}

TEST_F(BeastSteps, AScorpionsFrameFollowsItsFacingEvenWithoutASubStep) {
    const int32_t i = Spawn(BeastScorpion, 400, 400);
    TBeastRec &b = Beast(i);
    // At speed 0 the accumulator does not fill and no sub-step runs, so the frame has to be set
    // outside the sub-steps. Direction 6 uses the third block of eight frames: 40 + 16 + 3 = 59.
    b.Speed = 0.0f;
    b.Direction = 6;
    b.Anim = 3;
    BeastThink(i);
    EXPECT_EQ(b.Frame, 40 + 8 * 2 + 3);
}

TEST_F(BeastSteps, AMotesHeadingWrapsPastAFullTurn) {
    const int32_t i = Spawn(BeastMote, 500, 500);
    TMoteDrift &m = *Beast(i).Mote;
    m.Angle = 355.0f;
    // One short of the period, so the next sub-step ends this stretch of the drift and draws a new
    // one.
    m.Time = m.Period - 1;
    const int32_t toX = m.ToX, toY = m.ToY;
    // The predicate repeats the order of the mote's own draws: Random(40) first, then Random(100)
    // for the turn. A 90 there means 90 - 50 = 40 degrees, and 355 + 40 = 395 wraps to 35. Another
    // draw put before these would make the seed miss.
    RandSeed = SeedWhere([] {
        Random(40);
        return Random(100) == 90;
    });
    BeastThink(i);
    EXPECT_FLOAT_EQ(m.Angle, 35.0f);
    EXPECT_EQ(m.Time, 0);
    // The old goal becomes the new start, so the drift goes on without a jump.
    EXPECT_EQ(m.FromX, toX);
    EXPECT_EQ(m.FromY, toY);
    EXPECT_GE(m.Period, 60);
    EXPECT_GE(m.ToHeight, 45);
    EXPECT_EQ(Beast(i).X, 500) << "the mote itself stays at its spawn point";
}

} // namespace
