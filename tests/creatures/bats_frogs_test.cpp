// Bats: their rests, flights along walk paths, dives and bites; frogs: hops, swims and attack jumps.
#include <gtest/gtest.h>

#include <cmath>

#include "core/walk_tests.h"
#include "core/window_layout.h"
#include "creatures/bats_frogs.h"
#include "creatures/walk_data.h"
#include "tests/creatures/wall_beast_fixture.h"
#include "world/water.h"

namespace {

// Drives the beasts' own step routines one call at a time on maps built in code and reads the
// beast record after each call. The bat tests share a walled map and start from a spawned bat,
// which flies, rests or is put into a dive by hand; BatThink then carries it on. The frog tests
// use the open map and a frog put to rest, whose jump is either planned by PlanFrogJump under a
// chosen seed or written into the record directly before FrogThink runs it. Bites of both kinds
// end up in the shared list that the fixture fills.
class Bats : public WallBeastTest {
protected:
    void SetUp() override {
        WallBeastTest::SetUp();
        InitEaseTable();
        MakeWallMap();
    }
    // The spawn already chooses between a flight and a rest, so the beast points must be in place
    // before this call.
    int32_t BatAt(int32_t x, int32_t y) { return Spawn(BeastBat, x, y, 2); }
    void AddBeastPointAt(int16_t x, int16_t y, int16_t floor = 0) {
        BeastPoints[BeastPointCount++] = TBeastPoint{floor, x, y};
    }
};

TEST_F(Bats, ABatWithNowhereToGoRestsFourToEightHundredStepsAndTriesAgain) {
    // A coordinate of -1 means that no point is added. The other two rows give the bat a point
    // that it can't use, which must end in the same rest as having none.
    const struct {
        const char *what;
        int16_t x, y, floor;
    } cases[] = {{"no beast point at all", -1, -1, 0},
                 {"a point inside the wall", 316, 200, 0},
                 {"a point on a floor the map lacks", 500, 100, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MakeWallMap();
        if (c.x >= 0)
            AddBeastPointAt(c.x, c.y, c.floor);
        const int32_t i = BatAt(100, 500);
        TBeastRec &b = Beast(i);
        EXPECT_FALSE(b.Moving);
        EXPECT_GE(b.Timer, 400);
        EXPECT_LT(b.Timer, 800);
        // One step left, so a single call ends the rest instead of up to 799. The range check that
        // follows then proves that a new rest was drawn, because the old timer could not be 400 or
        // more.
        b.Timer = 1;
        BatThink(i); // the rest is over: it tries again, and rests again
        EXPECT_FALSE(b.Moving);
        EXPECT_GE(b.Timer, 400);
        EXPECT_EQ(b.Frame, 190);
    }
}

TEST_F(Bats, ABatFliesItsPathAroundTheWallAndRestsAtItsPoint) {
    AddBeastPointAt(500, 100);
    const int32_t i = BatAt(100, 100);
    TBeastRec &b = Beast(i);
    ASSERT_TRUE(b.Moving);
    ASSERT_GE(b.Bat->PathCount, 1);
    int steps = 0;
    // The cap ends the loop for a bat that never arrives; the check for a landed bat below then
    // fails instead of the test hanging.
    while (b.Moving && steps < 2000) {
        BatThink(i);
        ASSERT_FALSE(InWall(b.X, b.Y)) << b.X << "," << b.Y << " step " << steps;
        // The step that lands the bat already shows the resting picture, 190, so the range of
        // flight pictures holds only while it is still moving.
        if (b.Moving) {
            ASSERT_GE(b.Frame, 191);
            ASSERT_LE(b.Frame, 222);
        }
        ++steps;
    }
    ASSERT_FALSE(b.Moving);
    // The two axis offsets are added: a stop at (499, 101) passes with 2, one at (498, 101) fails
    // with 3.
    EXPECT_LE(std::abs(b.X - 500) + std::abs(b.Y - 100), 2);
    EXPECT_EQ(b.Frame, 190);
    EXPECT_GE(b.Timer, 400);
}

TEST_F(Bats, WhomABatDivesAt) {
    // The two chosen rows stand on the limits: 10 and 100 units off still count, on both axes at
    // once. A 9 or a 101 on one axis rules the player out even though the other axis fits.
    const struct {
        const char *what;
        int32_t dx, dy;
        uint8_t floor;
        bool out, teleporting, chosen;
    } cases[] = {
        {"9 left, 50 below", -9, 50, 0, false, false, false},
        {"10 left, 10 below", -10, 10, 0, false, false, true},
        {"100 right, 100 above", 100, -100, 0, false, false, true},
        {"101 right, 50 below", 101, 50, 0, false, false, false},
        {"50 right, 9 below", 50, 9, 0, false, false, false},
        {"another floor", 50, 50, 1, false, false, false},
        {"out of the game", 50, 50, 0, true, false, false},
        {"teleporting", 50, 50, 0, false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MakeWallMap();
        const int32_t i = BatAt(450, 450);
        TPlayerRec &p = Walker(450 + c.dx, 450 + c.dy);
        p.Floor = c.floor;
        p.IsOut = c.out;
        p.Teleporting = c.teleporting;
        bool chosen = false;
        // Up to sixty tries, so that a refusal by chance does not fail a fitting player, while an
        // unfit one has to be refused sixty times running.
        for (int k = 0; k < 60 && !chosen; ++k)
            chosen = BatPickTarget(i);
        EXPECT_EQ(chosen, c.chosen);
        if (chosen) {
            EXPECT_EQ(Beast(i).TargetPlayer, 0);
        }
    }
}

TEST_F(Bats, ADiveAtAPlayerWhoGoesBehindTheWallIsGivenUp) {
    AddBeastPointAt(100, 500);
    const int32_t i = BatAt(200, 200);
    TBeastRec &b = Beast(i);
    TPlayerRec &p = Walker(260, 260);
    // The dive is written into the record instead of being picked, which keeps chance out of the
    // test.
    b.Attacking = 1;
    b.TargetPlayer = 0;
    b.Moving = 1;
    BatThink(i);
    ASSERT_TRUE(b.Attacking) << "the dive goes on while the way is free";
    // In a dive the next point is the player's own place, not a waypoint of a path.
    EXPECT_EQ(b.Bat->NextX, 260);
    // The record is live, so the next BatThink sees him at the new place. The straight line from
    // the bat, still near (200, 200), to (450, 200) now crosses the wall.
    p.X = 450; // behind the wall
    p.Y = 200;
    BatThink(i);
    EXPECT_FALSE(b.Attacking);
    EXPECT_TRUE(b.Moving) << "a new flight from where it is";
    // The map's one added beast point becomes the destination, so giving up a dive leads straight
    // into an ordinary flight.
    EXPECT_EQ(b.Bat->DestX, 100);
    EXPECT_EQ(b.Bat->DestY, 500);
    EXPECT_TRUE(Bites.empty());
}

TEST_F(Bats, AfterABiteTheNewPathsFirstWaypointIsPassedOver) {
    // The bite happens left of the wall near its top; the one beast point lies right of it, so the new
    // path runs around the wall's lower end.
    AddBeastPointAt(500, 100);
    const int32_t i = BatAt(150, 100);
    TBeastRec &b = Beast(i);
    Walker(150, 100);
    b.Attacking = 1;
    b.TargetPlayer = 0;
    b.Moving = 1;
    // Half a unit from the player, near enough for the very next step to bite.
    b.Bat->ExactX = 150.5f;
    b.Bat->ExactY = 100;
    BatThink(i);
    ASSERT_EQ(Bites.size(), 1u);
    // Victim 0, no attacking player (-1), 2 points of damage, cause 8.
    EXPECT_EQ(Bites[0], (TBite{0, -1, 2.0f, 8}));
    EXPECT_FALSE(b.Attacking);
    ASSERT_TRUE(b.Moving);
    const TBatFlight &f = *b.Bat;
    // With fewer than two waypoints the index PathCount - 2 used below would fall outside the
    // path.
    ASSERT_GE(f.PathCount, 2) << "the path from the bite goes round the wall";
    // Paths are stored from their end: the first waypoint has the highest index. With three
    // waypoints the flight would begin at index 2, and passing one over leaves 1.
    EXPECT_EQ(f.PathIndex, f.PathCount - 2);
    const TWalkPoint &second = WalkPoints[f.Path[static_cast<size_t>(f.PathCount - 2)]];
    EXPECT_EQ(f.NextX, second.X);
    EXPECT_EQ(f.NextY, second.Y);
    // The biting step only plans the new flight; the bat has not moved along it yet.
    EXPECT_EQ(b.X, 150);
    EXPECT_EQ(b.Y, 100);
}

// Frogs on the open map without walls. Anim and Timer have to be read together here: during a jump
// Anim counts the steps done and Timer holds the number of steps it takes, while at rest Anim
// holds the length of the rest.
class Frogs : public BeastTest {
protected:
    void SetUp() override {
        BeastTest::SetUp();
        InitEaseTable();
    }
    // A frog resting at the point.
    int32_t FrogAt(int32_t x, int32_t y) {
        const int32_t i = Spawn(BeastFrog, x, y, 2);
        // Place and jump state are written over whatever the spawn decided, so each test starts
        // from the same rest. An Anim of 1000 is far above the 50 to 99 that a planned rest gets.
        TBeastRec &b = Beast(i);
        b.X = x, b.Y = y;
        b.Moving = 0;
        b.Attacking = 0;
        b.InWater = 0;
        b.Anim = 1000;
        return i;
    }
    // A square pond of two water triangles.
    void AddPond(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        TWaterArea &a = WaterAreas[WaterAreaCount++];
        a = TWaterArea{};
        a.Floor = 0;
        a.Vertices = {{left, top, 60}, {right, top, 60}, {right, bottom, 60}, {left, bottom, 60}};
        TWaterTriangle t1, t2;
        // Both triangles share the diagonal from corner 0 to corner 2, so together they cover the
        // rectangle without a gap.
        t1.V[0] = 0, t1.V[1] = 1, t1.V[2] = 2;
        t2.V[0] = 0, t2.V[1] = 2, t2.V[2] = 3;
        a.Triangles = {t1, t2};
        // The bounds are stored apart from the corners and must be kept equal to them by hand.
        a.MinX = left, a.MinY = top, a.MaxX = right, a.MaxY = bottom;
    }
    void TearDown() override {
        // The water areas are global; without the reset a pond would still be there in the next
        // test.
        WaterAreaCount = 0;
        BeastTest::TearDown();
    }
};

TEST_F(Frogs, AFrogHemmedInOnEverySideRests) {
    const int32_t i = FrogAt(400, 400);
    // The four blocks overlap at the corners and leave a free square from 380 to 420. Its corners
    // are about 28 units from the frog, less than the shortest hop of 38, so a hop would have to
    // land in a block or cross one.
    for (const MapRect &r : {MapRect{370, 370, 430, 380}, MapRect{370, 420, 430, 430},
                             MapRect{370, 370, 380, 430}, MapRect{420, 370, 430, 430}})
        map_->AddBlockQuad(0, QuadOf(r));
    for (int k = 0; k < 20; ++k) {
        PlanFrogJump(i, true, k % 2 == 0);
        const TBeastRec &b = Beast(i);
        ASSERT_FALSE(b.Moving);
        ASSERT_GE(b.Anim, 50);
        ASSERT_LT(b.Anim, 100);
        ASSERT_EQ(b.Z, 0);
    }
}

TEST_F(Frogs, AHopLastsHalfItsLengthAndRisesByHalfItsTime) {
    int hops = 0;
    // Planning may also end in a rest, and such seeds are skipped. The count after the loop keeps
    // the test from passing on too few hops.
    for (uint32_t seed = 1; hops < 12 && seed < 200; ++seed) {
        RandSeed = seed;
        ClearBeasts();
        const int32_t i = FrogAt(600, 600);
        PlanFrogJump(i, false, false);
        TBeastRec &b = Beast(i);
        if (!b.Moving || b.Attacking)
            continue;
        ++hops;
        const double length = std::hypot(b.TargetX - b.StartX, b.TargetY - b.StartY);
        ASSERT_GE(length, 38.0);
        ASSERT_LT(length, 70.0);
        // Timer is half the length in whole numbers plus one, so the way back loses up to two
        // units: a length of 61 gives 30 + 1 = 31 steps, and (31 - 1) * 2 is 60.
        EXPECT_NEAR((b.Timer - 1) * 2, length, 2.0);
        const int32_t timer = b.Timer, half = timer / 2;
        for (int k = 1; k < timer; ++k) {
            FrogThink(i);
            ASSERT_TRUE(b.Moving);
            if (k == half) {
                // The rise follows a sine over the hop and is cut to whole units. For 31 steps
                // half is 15, the sine at step 15 is about 0.999, the part taken off rounds down
                // to 0 and the peak is 15.
                const double peak = half - std::floor(half * (1.0 - std::sin(M_PI * half / timer)));
                EXPECT_EQ(b.Z, static_cast<int32_t>(peak))
                    << "at the middle of a hop of " << timer << " steps";
            }
        }
        FrogThink(i);
        EXPECT_FALSE(b.Moving) << "landed after " << timer << " steps";
        EXPECT_EQ(b.X, b.TargetX);
        EXPECT_EQ(b.Y, b.TargetY);
        EXPECT_EQ(b.Z, 0);
    }
    EXPECT_GE(hops, 12);
    // The hop of 60 units: 31 steps, 15 units up at its middle.
    ClearBeasts();
    const int32_t i = FrogAt(600, 600);
    TBeastRec &b = Beast(i);
    b.StartX = 600, b.StartY = 600, b.TargetX = 660, b.TargetY = 600, b.Timer = 60 * 50 / 100 + 1;
    // With both grounds at 0, Z shows nothing but the rise of the jump.
    b.Moving = 1, b.Anim = 0, b.StartGround = b.TargetGround = 0;
    for (int k = 0; k < 15; ++k)
        FrogThink(i);
    EXPECT_EQ(b.Timer, 31);
    EXPECT_EQ(b.Z, 15);
    // Whole-number division again: 900 / 31 is 29, so the frog is at 629.
    EXPECT_EQ(b.X, 600 + 60 * 15 / 31);
}

TEST_F(Frogs, AFrogThatLandsInWaterSplashesAndSwimsOffAtOnce) {
    AddPond(500, 300, 1100, 900);
    const int32_t i = FrogAt(460, 600);
    TBeastRec &b = Beast(i);
    b.StartX = 460, b.StartY = 600, b.TargetX = 700, b.TargetY = 600;
    // One step short of landing, so the first FrogThink brings the frog down at (700, 600), well
    // inside the pond.
    b.Timer = 30, b.Anim = 29, b.Moving = 1;
    FrogThink(i);
    EXPECT_TRUE(b.InWater);
    EXPECT_EQ(WaterAreas[0].Ripples.size(), 1u) << "the splash";
    ASSERT_TRUE(b.Moving) << "a swim at once";
    const double length = std::hypot(b.TargetX - b.StartX, b.TargetY - b.StartY);
    // Unlike a hop, a swim is not halved and gets no extra step.
    EXPECT_NEAR(b.Timer, length, 1.0) << "a swim lasts as many steps as it is long";
    const int32_t timer = b.Timer;
    for (int k = 1; k < timer; ++k) {
        FrogThink(i);
        ASSERT_TRUE(b.Moving);
        ASSERT_TRUE(b.InWater);
        ASSERT_EQ(b.Z, 0);
    }
    FrogThink(i);
    EXPECT_FALSE(b.Moving) << "ashore after " << timer << " steps";
    EXPECT_TRUE(b.InWater) << "a frog already swimming just rests";
    // Still the one ripple from the landing: neither the swim nor its end adds another.
    EXPECT_EQ(WaterAreas[0].Ripples.size(), 1u);
    // A swim of 55 units lasts 55 steps.
    b.StartX = b.X, b.StartY = b.Y, b.TargetX = b.X + 55, b.TargetY = b.Y;
    b.Timer = 55, b.Anim = 0, b.Moving = 1;
    int steps = 0;
    while (b.Moving && steps < 100) {
        FrogThink(i);
        ++steps;
    }
    EXPECT_EQ(steps, 55);
}

TEST_F(Frogs, AFrogSwimmingOutOfTheWaterSitsDownOrHopsOn) {
    AddPond(500, 300, 700, 900);
    for (uint32_t seed = 1; seed < 30; ++seed) {
        RandSeed = seed;
        ClearBeasts();
        const int32_t i = FrogAt(600, 600);
        TBeastRec &b = Beast(i);
        b.InWater = 1;
        // 160 units in 160 steps is one unit a step. The bank at 700 is reached after about 100 of
        // them, with 60 still to go.
        b.StartX = 600, b.StartY = 600, b.TargetX = 760, b.TargetY = 600;
        b.Timer = 160, b.Anim = 0, b.Moving = 1;
        int32_t lastX = b.X;
        for (int k = 0; k < 200 && b.InWater; ++k) {
            FrogThink(i);
            // The step that leaves the water is checked too, so a change to sitting or hopping
            // must not throw the frog back.
            ASSERT_GE(b.X, lastX) << "no jump back along the swim";
            lastX = b.X;
        }
        ASSERT_FALSE(b.InWater);
        EXPECT_EQ(b.Z, b.Moving ? b.StartGround : 0);
        // Sitting, or at the start of a hop from where it left the water.
        if (b.Moving) {
            // A new hop starts at the bank, not at the swim's old target of 760.
            EXPECT_EQ(b.StartX, b.X);
        }
    }
}

TEST_F(Frogs, AnAttackJumpEndsWhereThePlayerStoodAndBitesHimWherever) {
    for (uint8_t heroClass : {6, 4}) {
        SCOPED_TRACE(heroClass == 4 ? "a vaporized fog woman" : "a knight");
        MakeMap();
        // The set-up clears the list only once per test, so without this the second hero's count
        // would include the first one's bite.
        Bites.clear();
        TPlayerRec &p = Player(650, 600, 0, heroClass);
        p.SpecialPowerOn = heroClass == 4;
        int32_t i = -1;
        // Seeds are tried until the plan is an attack. If none gives one, the first assertion
        // after the loop fails.
        for (uint32_t seed = 1; seed < 300; ++seed) {
            RandSeed = seed;
            ClearBeasts();
            i = FrogAt(600, 600);
            PlanFrogJump(i, false, false);
            if (Beast(i).Attacking)
                break;
        }
        TBeastRec &b = Beast(i);
        ASSERT_TRUE(b.Attacking);
        ASSERT_TRUE(b.Moving);
        EXPECT_EQ(b.Heading, 90);
        EXPECT_EQ(b.Direction, 2);
        // The jump's target was fixed when it was planned, so he is 250 units from the landing
        // place when the bite comes.
        p.X = 900; // he runs off at once
        for (int k = 0; k < 200 && b.Attacking; ++k)
            FrogThink(i);
        EXPECT_FALSE(b.Attacking);
        // Landed where he stood, and jumped on sideways at once or sat down.
        EXPECT_EQ(b.StartX == 650 || b.X == 650, true);
        ASSERT_EQ(Bites.size(), 1u);
        EXPECT_EQ(Bites[0], (TBite{0, -1, 3.0f, 8}));
    }
}

} // namespace
