// Spawners: their preparation, birth intervals and directions, the first values of each kind, the
// limits, network rules and beast points snapped onto walkable ground.
#include <gtest/gtest.h>

#include <functional>

#include "creatures/spawners.h"
#include "tests/creatures/beast_fixture.h"

namespace {

// Spawner test fixture. The tests write straight into the global spawner and beast tables and then
// read those tables back, so the order of `Add`, preparation and timer changes matters.
class Spawners : public BeastTest {
protected:
    // Appends a spawner at (400, 400) and returns a reference to its table slot, so a test can
    // still change `Timer` or `Live` after preparation. Spawners added after `InitBeastSpawners`
    // have no `DirCount` until the test sets one.
    TBeastSpawner &Add(uint8_t kind, int32_t minDelay, int32_t maxDelay, int32_t limit,
                       uint8_t dirMask = 0xFF) {
        TBeastSpawner &s = BeastSpawners[BeastSpawnerCount++];
        // The slot may hold a spawner from an earlier case, since tests set the count back to 0
        // and reuse it. Clearing it first keeps an old `Live` or `Timer` from leaking in.
        s = TBeastSpawner{};
        s.X = 400;
        s.Y = 400;
        s.Kind = kind;
        s.MinDelay = minDelay;
        s.MaxDelay = maxDelay;
        s.Limit = limit;
        s.DirMask = dirMask;
        return s;
    }
};

// A seed after which `draws` (run from that seed) returns true.
uint32_t SeedWhere(const std::function<bool()> &draws) {
    for (uint32_t seed = 1;; ++seed) {
        // Tries seeds upwards from 1. The draws move `RandSeed` on, so the caller must assign the
        // returned seed again before running the code under test. The condition must be reachable,
        // or the search does not end.
        RandSeed = seed;
        if (draws())
            return seed;
    }
}

TEST_F(Spawners, PreparationHalvesSnakeLimitsAndDefaultsTheDirections) {
    // Snake limits are halved but never fall below 1: 5 gives 2, while 1 and 0 both give 1. A
    // spider keeps its 5. An empty mask becomes 16, the single bit 4, and the count is the number
    // of set bits, so 0x22 gives 2.
    const struct {
        uint8_t kind;
        int32_t limit;
        uint8_t mask;
        int32_t minDelay, maxDelay;
        int32_t wantLimit;
        uint8_t wantMask, wantCount;
    } cases[] = {
        {BeastSnake, 1, 1, 100, 100, 1, 1, 1},        {BeastSnake, 5, 1, 100, 100, 2, 1, 1},
        {BeastSnake, 0, 1, 100, 100, 1, 1, 1},        {BeastSpider, 5, 0, 100, 100, 5, 16, 1},
        {BeastSpider, 5, 0x22, 100, 100, 5, 0x22, 2}, {BeastRat, 3, 0xFF, 100, 100, 3, 0xFF, 8},
    };
    for (const auto &c : cases)
        Add(c.kind, c.minDelay, c.maxDelay, c.limit, c.mask);
    InitBeastSpawners();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(BeastSpawners[i].Limit, cases[i].wantLimit);
        EXPECT_EQ(BeastSpawners[i].DirMask, cases[i].wantMask);
        EXPECT_EQ(BeastSpawners[i].DirCount, cases[i].wantCount);
        EXPECT_EQ(BeastSpawners[i].Live, 0);
    }
}

TEST_F(Spawners, DelaysRunFromTheMinimumAndAnEmptyOrReversedRangeGivesIt) {
    // The maximum itself is not reached: 100 to 400 gives 100..399. With 500 to 200 the range is
    // reversed and the result stays 500; negative bounds follow the same rule.
    const struct {
        int32_t minDelay, maxDelay, low, high;
    } cases[] = {{300, 300, 300, 300}, {500, 200, 500, 500}, {100, 400, 100, 399}, {-50, -80, -50, -50}};
    for (const auto &c : cases) {
        TBeastSpawner s;
        s.MinDelay = c.minDelay;
        s.MaxDelay = c.maxDelay;
        for (int k = 0; k < 50; ++k) {
            // A fixed delay must use up a random number too, so that later draws do not shift with
            // a spawner's range.
            const uint32_t before = RandSeed;
            const int32_t d = NextSpawnDelay(s);
            EXPECT_NE(RandSeed, before) << "one draw whatever the range";
            EXPECT_GE(d, c.low);
            EXPECT_LE(d, c.high);
        }
    }
}

TEST_F(Spawners, BirthsComeWhenTheTimerRunsBelowZero) {
    TBeastSpawner &s = Add(BeastSpider, 50, 50, 5);
    InitBeastSpawners();
    s.Timer = 2;
    FrameTicks = 3; // 2 - 3 = -1: born in this step
    UpdateBeastSpawners();
    EXPECT_EQ(BeastCount, 1u);
    EXPECT_EQ(s.Live, 1);
    // The timer restarts at the full 50; the one tick of overshoot is not taken off, or it would
    // read 49.
    EXPECT_EQ(s.Timer, 50);
    FrameTicks = 1;
    // Fifty single ticks bring 50 down to exactly 0, which is not yet below zero. The 51st makes
    // it -1 and brings the second birth.
    for (int step = 0; step < 50; ++step)
        UpdateBeastSpawners();
    EXPECT_EQ(BeastCount, 1u) << "at 0 the timer still runs";
    UpdateBeastSpawners();
    EXPECT_EQ(BeastCount, 2u);
    EXPECT_EQ(s.Timer, 50);
}

TEST_F(Spawners, TheDirectionIsTheChosenSetBit) {
    // `r` picks among the set bits from the lowest: 0x22 has bits 1 and 5, so 0 gives direction 1
    // and 1 gives 5. The empty mask falls back to bit 4. For the rat, bit 3 becomes direction 6
    // and frame 106. A frame of -1 means it is not checked.
    const struct {
        uint8_t kind, mask;
        int32_t r, direction, frame;
    } cases[] = {
        {BeastSpider, 0x22, 0, 1, -1},
        {BeastSpider, 0x22, 1, 5, -1},
        {BeastSpider, 0, 0, 4, -1},
        {BeastRat, 0x08, 0, 6, 106},
    };
    for (const auto &c : cases) {
        ClearBeasts();
        BeastSpawnerCount = 0;
        TBeastSpawner &s = Add(c.kind, 10, 10, 5, c.mask);
        InitBeastSpawners();
        s.Timer = 0;
        const int32_t count = s.DirCount;
        // The lambda repeats the draws of a birth in their order: delay first, then direction. If
        // the update drew in another order, the seed found here would no longer lead to the wanted
        // bit.
        RandSeed = SeedWhere([&] {
            Random(0); // the next delay
            return Random(count) == c.r;
        });
        UpdateBeastSpawners();
        ASSERT_EQ(BeastCount, 1u);
        EXPECT_EQ(Beast(0).Direction, c.direction);
        if (c.frame >= 0) {
            EXPECT_EQ(Beast(0).Frame, c.frame);
        }
    }
}

TEST_F(Spawners, FullSpawnersWaitAndRefusedBirthsKeepTheCount) {
    TBeastSpawner &s = Add(BeastSpider, 0, 0, 2);
    InitBeastSpawners();
    // With a delay of 0 each of the first two steps brings a birth. The other eight find the
    // spawner full; a running timer would have ended below 0.
    for (int step = 0; step < 10; ++step)
        UpdateBeastSpawners();
    EXPECT_EQ(BeastCount, 2u);
    EXPECT_EQ(s.Live, 2);
    EXPECT_EQ(s.Timer, 0) << "a full spawner's timer stands still";

    // A kind outside 0..7 is refused but the timer is armed again; kinds above 100 spawn nothing.
    for (uint8_t kind : {uint8_t{8}, uint8_t{101}}) {
        TBeastSpawner &odd = Add(kind, 30, 30, 5);
        // Preparation is not run again for this late spawner, so its timer and direction fields
        // are filled by hand.
        odd.Timer = 0;
        odd.DirCount = 1;
        odd.DirMask = 1;
        UpdateBeastSpawners();
        EXPECT_EQ(odd.Live, 0);
        EXPECT_EQ(odd.Timer, 30);
    }
    EXPECT_EQ(BeastCount, 2u);

    // At the list's limit nothing more is born.
    while (Beasts.size() < BeastCapacity)
        ASSERT_TRUE(SpawnBeast(0, 300, 300, BeastMote, 0, -1));
    // Reopens the full spawner, so that the list's capacity is the only thing left to refuse this
    // birth.
    s.Live = 0;
    s.Timer = 0;
    UpdateBeastSpawners();
    EXPECT_EQ(BeastCount, BeastCapacity);
    EXPECT_EQ(s.Live, 0);
    EXPECT_FALSE(SpawnBeast(0, 300, 300, BeastSpider, 0, -1));
}

TEST_F(Spawners, BadKindsAndFloorsAreRefused) {
    // Valid kinds are 0..7, so -1 and 8 are the nearest values outside on either side. The floor
    // checks below do the same around floor 0.
    EXPECT_FALSE(SpawnBeast(0, 300, 300, -1, 0, -1));
    EXPECT_FALSE(SpawnBeast(0, 300, 300, 8, 0, -1));
    EXPECT_FALSE(SpawnBeast(1, 300, 300, BeastSpider, 0, -1)); // the map has one floor
    EXPECT_FALSE(SpawnBeast(-1, 300, 300, BeastSpider, 0, -1));
    EXPECT_EQ(BeastCount, 0u);
}

TEST_F(Spawners, NoBirthsOnAClientOrWhileAnInternetClientPlays) {
    TBeastSpawner &s = Add(BeastSpider, 0, 0, 5);
    InitBeastSpawners();
    // Three stages on one spawner: a client, a server with a distance-culled client, and the same
    // server after that client left.
    NetGame = 1;
    IsServer = 0;
    UpdateBeastSpawners();
    EXPECT_EQ(BeastCount, 0u);
    EXPECT_EQ(s.Timer, 0) << "a client's timers do not run";
    IsServer = 1;
    NetClients[2].Connected = 1;
    NetClients[2].CullByDistance = 1;
    UpdateBeastSpawners();
    EXPECT_EQ(BeastCount, 0u);
    // `CullByDistance` stays set on purpose: the flag of a slot that is no longer connected must
    // not hold births back.
    NetClients[2].Connected = 0; // it left
    UpdateBeastSpawners();
    EXPECT_EQ(BeastCount, 1u);
}

TEST_F(Spawners, ASnakeOutsideItsFloorsWalkSpaceLivesOnFloorZero) {
    map_.reset();
    // The reset above destroys the old map first. Plain assignment would build the new fixture
    // before the old one was torn down.
    map_ = std::make_unique<MapFixture>(3, 20, 20, 2);
    map_->AddWalkRect(0, {64, 64, 1215, 1215});
    // Floor 2 is walkable only up to 600, so (300, 300) stays there, while (900, 900) lies outside
    // it but inside floor 0's area. The snake changes floor and keeps its position.
    map_->AddWalkRect(2, {64, 64, 600, 600});
    ASSERT_TRUE(SpawnBeast(2, 300, 300, BeastSnake, 0, -1));
    ASSERT_TRUE(SpawnBeast(2, 900, 900, BeastSnake, 0, -1));
    EXPECT_EQ(Beast(0).Floor, 2);
    EXPECT_EQ(Beast(1).Floor, 0);
    ASSERT_TRUE(Beast(1).Snake);
    EXPECT_EQ(Beast(1).Snake->Segments.size(), 21u);
    EXPECT_EQ(Beast(1).Snake->HeadX, 900);
}

TEST_F(Spawners, EachKindStartsWithItsScaleSpeedAndRecord) {
    const struct {
        int32_t kind;
        float scaleLow, scaleHigh;
        std::function<bool(const TBeastRec &)> rest;
    } cases[] = {
        {BeastSpider, 0.6f, 0.99f,
         [](const TBeastRec &b) { return b.Speed == b.Scale * 0.5f && b.PlanIndex == 7; }},
        {BeastScorpion, 0.6f, 0.99f,
         [](const TBeastRec &b) { return b.Speed == b.Scale * 0.5f && b.PlanIndex == 7; }},
        {BeastMote, 0.8f, 1.0f,
         [](const TBeastRec &b) {
             return b.Mote && b.Mote->Period == 60 && b.Mote->FromHeight == 50 &&
                    b.Speed >= 0.15f * b.Scale && b.Direction >= 0 && b.Direction < 8;
         }},
        {BeastRat, 0.6f, 0.9f,
         [](const TBeastRec &b) {
             return b.Moving && b.ExactX == 500 && b.Anim >= 20 && b.Anim < 50 && b.Speed >= b.Scale &&
                    b.Speed < 1.4f * b.Scale;
         }},
        {BeastGhost, 0.8f, 1.0f, [](const TBeastRec &b) { return b.Ghost && b.TargetPlayer == -1; }},
        {BeastBat, 0.8f, 1.19f, [](const TBeastRec &b) { return b.Bat && b.Speed == b.Scale * 0.5f + 2.0f; }},
        // Its first jump is planned at once, from the spawn point.
        {BeastFrog, 0.6f, 0.99f,
         [](const TBeastRec &b) { return b.StartX == 500 && b.StartY == 600 && !b.InWater; }},
    };
    // Scale, timer and speed are random, so each kind is tried with three seeds and checked
    // against ranges.
    for (const auto &c : cases)
        for (uint32_t seed : {1u, 99u, 12345u}) {
            ClearBeasts();
            RandSeed = seed;
            const int32_t i = Spawn(c.kind, 500, 600, 2);
            const TBeastRec &b = Beast(i);
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << " seed " << seed);
            // The small tolerance covers decimal bounds such as 0.6 that have no exact float
            // value.
            EXPECT_GE(b.Scale, c.scaleLow - 1e-6f);
            EXPECT_LE(b.Scale, c.scaleHigh + 1e-6f);
            if (c.kind != BeastBat && c.kind != BeastFrog) { // their first rest or jump sets their own
                EXPECT_GE(b.Timer, 20);
                EXPECT_LT(b.Timer, 50);
            }
            EXPECT_EQ(b.LoopSound, -1);
            EXPECT_TRUE(c.rest(b));
        }
}

TEST_F(Spawners, BeastPointsSnapOntoWalkableGroundOrGo) {
    // Walkable ground from y 64 down; the second point is 40 units above it, the fourth on a floor the
    // map lacks.
    BeastPointCount = 5;
    BeastPoints[0] = {0, 300, 400};
    BeastPoints[1] = {0, 310, 24};
    BeastPoints[2] = {0, 320, 50};
    BeastPoints[3] = {4, 330, 400};
    BeastPoints[4] = {0, 340, 1215};
    SnapBeastPoints();
    // Dropped points leave no holes: the survivors, inputs 0, 2 and 4, move up to slots 0, 1 and 2
    // in their old order.
    ASSERT_EQ(BeastPointCount, 3u);
    // A point already on walkable ground is still moved one unit down, from 400 to 401.
    EXPECT_EQ(BeastPoints[0].Y, 401);
    EXPECT_EQ(BeastPoints[1].X, 320);
    EXPECT_EQ(BeastPoints[1].Y, 65) << "14 units down and one more";
    EXPECT_EQ(BeastPoints[2].X, 340);
    EXPECT_EQ(BeastPoints[2].Y, 1214) << "the step down is off the ground: one up";
}

} // namespace
