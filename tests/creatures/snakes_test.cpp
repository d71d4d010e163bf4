// Snakes: the arcs along their paths, new destinations, the body's ground heights, and the footstep
// that sets one on a player until it bites him.
#include <gtest/gtest.h>

#include <cmath>

#include "core/window_layout.h"
#include "creatures/snakes.h"
#include "creatures/walk_data.h"
#include "tests/creatures/beast_fixture.h"
#include "world/floors.h"

namespace {

// Every test starts on an open one-floor map of world 2, because snakes answer footsteps only in
// the forest.
class Snakes : public BeastTest {
protected:
    void SetUp() override {
        BeastTest::SetUp();
        InitEaseTable();
        MakeMap(1, 2); // the forest
    }
    void TearDown() override {
        // The walk points are global, so a later test would otherwise find the ones left here.
        WalkPointCount = 0;
        BeastTest::TearDown();
    }
    // Walk points of floor 0 (the open map needs no links: every walk is straight).
    void WalkPointsAt(std::initializer_list<std::pair<int32_t, int32_t>> points) {
        WalkPointCount = 0;
        for (auto [x, y] : points) {
            TWalkPoint &w = WalkPoints[WalkPointCount++];
            w = TWalkPoint{};
            w.X = x;
            w.Y = y;
        }
    }
    int32_t SnakeAt(int32_t x, int32_t y) { return Spawn(BeastSnake, x, y, 2); }
    TSnakeBody &Body(int32_t i) { return *Beast(i).Snake; }
};

TEST_F(Snakes, WithoutWalkPointsASnakeLiesStill) {
    WalkPointCount = 0;
    const int32_t i = SnakeAt(400, 400);
    // With no walk point to choose from, the pick reports failure and leaves the snake without a
    // destination.
    EXPECT_FALSE(SnakePickDestination(Body(i)));
    for (int k = 0; k < 300; ++k)
        SnakeThink(i);
    EXPECT_EQ(Body(i).HeadX, 400);
    EXPECT_EQ(Body(i).HeadY, 400);
    // Step equal to ArcSteps means that the current arc is finished. The snake stays in that state
    // because no new arc can be planned.
    EXPECT_EQ(Body(i).Step, Body(i).ArcSteps);
}

TEST_F(Snakes, ASnakeSlidesInArcsToItsGoalAndPicksTheNextAtOnce) {
    WalkPointsAt({{900, 400}, {300, 900}});
    const int32_t i = SnakeAt(300, 400);
    TSnakeBody &s = Body(i);
    int32_t goalsReached = 0;
    int32_t lastGoalX = -1, lastGoalY = -1;
    for (int k = 0; k < 30000; ++k) {
        SnakeThink(i);
        if (s.Step == 0) {
            // A new arc starts at the head and ends on the path, within twice the reach of the head.
            ASSERT_NEAR(s.ArcFromX, s.HeadX, 1);
            ASSERT_NEAR(s.ArcFromY, s.HeadY, 1);
            ASSERT_NEAR(std::hypot(s.ArcToX - s.HeadX, s.ArcToY - s.HeadY), 2 * s.Reach, 2.0);
            ASSERT_GT(s.Radius, 0.0f);
        }
        // A change of goal is the only sign that the old one was reached, so the head is measured
        // against the old goal at that moment. The -1 start keeps the first goal from counting as
        // an arrival.
        if (s.GoalX != lastGoalX || s.GoalY != lastGoalY) {
            if (lastGoalX >= 0) {
                ++goalsReached;
                EXPECT_LE(std::hypot(s.HeadX - lastGoalX, s.HeadY - lastGoalY), 2 * s.Reach + 2)
                    << "a new destination only once the goal is within reach";
            }
            lastGoalX = s.GoalX;
            lastGoalY = s.GoalY;
        }
    }
    EXPECT_GE(goalsReached, 2);
}

TEST_F(Snakes, AGoalWithinReachGivesANewDestinationAtOnce) {
    WalkPointsAt({{900, 900}});
    const int32_t i = SnakeAt(400, 400);
    TSnakeBody &s = Body(i);
    // The goal lies 5 units from the head with no path nodes between, so it already counts as
    // reached. The same call must then go on to the only walk point instead of failing.
    s.PathStartX = 400, s.PathStartY = 400, s.GoalX = 405, s.GoalY = 400;
    s.PathCount = 0;
    ASSERT_TRUE(PlanSnakeArc(Beast(i)));
    EXPECT_EQ(s.GoalX, 900);
    EXPECT_EQ(s.GoalY, 900);
}

TEST_F(Snakes, TheBodysGroundClimbsAtMostFourUnitsASegment) {
    // A step of 60 units in the ground, over the cells from x 576 to 640.
    const size_t stride = MapWidth + 1;
    FloorHeights[0].assign(stride * (MapHeight + 1), 0);
    // Heights are stored per cell corner, row after row, so the remainder is the column. Column 10
    // is x 640: the corners from there on are 60 high, column 9 at x 576 is 0, and the ground
    // rises between them.
    for (size_t v = 0; v < FloorHeights[0].size(); ++v)
        FloorHeights[0][v] = v % stride >= 10 ? 60 : 0;
    MapHasHeights = 1;
    // Checks the slope itself first: x 700 is on the raised part.
    ASSERT_EQ(GetFloorHeight(0, 700, 400), 60);
    WalkPointsAt({{1000, 400}, {300, 420}});
    const int32_t i = SnakeAt(300, 400);
    TSnakeBody &s = Body(i);
    int32_t highest = 0;
    for (int k = 0; k < 8000; ++k) {
        SnakeThink(i);
        // The segments form a ring in which Head is the newest and the one after it the oldest.
        // With LastSegment 9 and Head 4, the pair 4 and 5 is skipped, while 9 and 0 are compared
        // like any other neighbours.
        for (int32_t seg = 0; seg <= s.LastSegment; ++seg) {
            if (seg == s.Head)
                continue; // the newest and the oldest segment are not neighbours
            const int32_t next = seg == s.LastSegment ? 0 : seg + 1;
            ASSERT_LE(std::abs(s.Segments[seg].Ground - s.Segments[next].Ground), 4) << "step " << k;
        }
        highest = std::max(highest, s.Segments[s.Head].Ground);
    }
    // A snake that stayed on flat ground would pass the check above without testing anything.
    EXPECT_GT(highest, 8) << "the snake went up the step";
}

TEST_F(Snakes, WhichFootstepSetsASnakeOnAPlayer) {
    WalkPointsAt({{900, 900}});
    // The limit of 4 units holds for each axis on its own: (404, 396) is off by 4 on both and
    // still counts, while 5 on a single axis does not. Apart from the step, each refused row
    // changes one condition.
    const struct {
        const char *what;
        int32_t stepX, stepY;
        int32_t playerX;
        uint8_t heroClass;
        bool running, chasing;
        int16_t burst;
        uint32_t world;
        bool alarmed;
    } cases[] = {
        {"4 units off", 404, 396, 520, 6, false, false, 0, 2, true},
        {"5 units off across", 405, 400, 520, 6, false, false, 0, 2, false},
        {"5 units off along", 400, 395, 520, 6, false, false, 0, 2, false},
        {"already hunting", 400, 400, 520, 6, false, true, 0, 2, false},
        {"still in its burst", 400, 400, 520, 6, false, false, 3, 2, false},
        {"outside the forest", 400, 400, 520, 6, false, false, 0, 0, false},
        {"the player within reach of the head", 400, 400, 410, 6, false, false, 0, 2, false},
        {"a running skeleton", 400, 400, 520, 3, true, false, 0, 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MakeMap(1, c.world);
        WalkPointsAt({{900, 900}});
        const int32_t i = SnakeAt(400, 400); // every segment's edge points at the spawn point
        TSnakeBody &s = Body(i);
        s.Chasing = c.chasing;
        s.Burst = c.burst;
        TPlayerRec &p = Player(c.playerX, 400, 0, c.heroClass);
        p.RunningOn = c.running;
        AlertSnakes(0, c.stepX, c.stepY);
        // A snake that was already hunting keeps Chasing set, so the flag counts as an alarm only
        // if it was clear before the step.
        EXPECT_EQ(s.Chasing && !c.chasing, c.alarmed);
        if (c.alarmed) {
            EXPECT_EQ(s.ChaseTarget, 0);
            EXPECT_EQ(s.Burst, 100);
            // The goal is the player's position when the step is made. Setting Step to the arc's
            // end drops the arc under way, so the next step plans one towards him.
            EXPECT_EQ(s.GoalX, c.playerX);
            EXPECT_EQ(s.Step, s.ArcSteps);
        }
    }
}

TEST_F(Snakes, OfTwoSnakesUnderOneFootTheLaterOneHunts) {
    WalkPointsAt({{900, 900}});
    const int32_t first = SnakeAt(400, 400), second = SnakeAt(402, 401);
    Player(520, 400);
    // The foot is within 4 units of both snakes on both axes, yet only one may hunt: the later one
    // takes the hunt and the first is left out of it.
    AlertSnakes(0, 401, 400);
    EXPECT_FALSE(Body(first).Chasing);
    EXPECT_TRUE(Body(second).Chasing);
}

TEST_F(Snakes, TheHuntEndsWithABiteWhereverThePlayerHasGone) {
    for (uint8_t heroClass : {6, 4}) {
        SCOPED_TRACE(heroClass == 4 ? "a vaporized fog woman" : "a knight");
        MakeMap(1, 2);
        WalkPointsAt({{900, 900}, {200, 900}});
        Bites.clear();
        const int32_t i = SnakeAt(400, 400);
        TSnakeBody &s = Body(i);
        TPlayerRec &p = Player(600, 450, 0, heroClass);
        p.SpecialPowerOn = heroClass == 4;
        AlertSnakes(0, 400, 400);
        ASSERT_TRUE(s.Chasing);
        // He moves after the alert, so the hunt must still go to (600, 450), the goal taken when
        // the snake was stepped on.
        p.X = 1000; // he runs
        int steps = 0;
        while (s.Chasing && steps < 200) {
            SnakeThink(i);
            ++steps;
        }
        // The limit of 200 in the loop only stops a hunt that never ends. Some 10.5 arcs of 160
        // steps make 1680 steps, or 80 game steps at full speed, so the bound of 120 below leaves
        // room for slower ones.
        ASSERT_FALSE(s.Chasing);
        // About 210 units in arcs of 20 units and 160 steps each, 21 steps a game step.
        EXPECT_LT(steps, 120) << "the hunt runs at up to 21 steps a game step";
        EXPECT_LE(std::hypot(s.HeadX - 600, s.HeadY - 450), 2 * s.Reach + 2) << "it ends where he stood";
        // While the fog woman is vaporized the hunt runs its full course but records no bite.
        if (heroClass == 4) {
            EXPECT_TRUE(Bites.empty());
        } else {
            ASSERT_EQ(Bites.size(), 1u);
            EXPECT_EQ(Bites[0], (TBite{0, -1, 3.0f, 8}));
        }
        // Then the burst: 15 steps a game step at first, one fewer every 7 game steps.
        EXPECT_EQ(s.Burst, 100);
        const int16_t step = s.Step;
        SnakeThink(i);
        EXPECT_EQ(s.Burst, 99);
        // Step starts again from 0 with each new arc, so ArcSteps is added before the remainder is
        // taken. With 160 steps an arc, going from 155 to 10 gives (10 - 155 + 160) % 160 = 15.
        EXPECT_EQ((s.Step - step + s.ArcSteps) % s.ArcSteps, 15);
        // The foot lands exactly on the edge point of the newest segment, and the player is far
        // from the head, so only the burst can refuse the hunt.
        AlertSnakes(0, s.Segments[s.Head].AX, s.Segments[s.Head].AY);
        EXPECT_FALSE(s.Chasing) << "no new hunt during the burst";
    }
}

} // namespace
