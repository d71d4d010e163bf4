// The computer players' goal stack, route following, stuck check and decisions on the small map of
// tests/creatures/ai_fixture.h.
#include <gtest/gtest.h>

#include <climits>

#include <cmath>
#include <memory>

#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/walk_tests.h"
#include "creatures/ai_decisions.h"
#include "creatures/ai_driver.h"
#include "creatures/ai_queries.h"
#include "creatures/nearest_containers.h"
#include "tests/creatures/ai_fixture.h"
#include "world/world_tables.h"

namespace {

class AiDriverTest : public AiFixture {};

TEST_F(AiDriverTest, GoalStackSavesOneGoal) {
    TPlayerRec &p = Add(60, 60, true);
    SetAiGoal(0, Goal(AiModeExit), false);
    SetAiGoal(0, Goal(AiModeContainer, 0), false);
    EXPECT_EQ(p.AiState.AiGoal.Mode, AiModeContainer);
    EXPECT_EQ(p.AiState.AiSavedGoal.Mode, AiModeExit) << "one deep: the older goal is gone";
    PopAiGoal(0);
    EXPECT_EQ(p.AiState.AiGoal.Mode, AiModeExit);
    EXPECT_EQ(p.AiState.AiSavedGoal.Mode, AiModeIdle);
    PopAiGoal(0);
    EXPECT_EQ(p.AiState.AiGoal.Mode, AiModeIdle) << "an empty slot resumes idling";
}

// Reaching the point of an evasion, a lane escape or a dodge resumes the saved goal, or idles when the
// saved goal is of the same kind.
TEST_F(AiDriverTest, PointGoalsResumeTheSavedGoal) {
    struct Row {
        int16_t Mode, Saved, After;
    } rows[] = {
        {AiModeEvade, AiModeExit, AiModeExit},     {AiModeEvade, AiModeEvade, AiModeIdle},
        {AiModeLeaveLane, AiModeExit, AiModeExit}, {AiModeLeaveLane, AiModeLeaveLane, AiModeIdle},
        {AiModeDodge, AiModeExit, AiModeExit},     {AiModeDodge, AiModeDodge, AiModeIdle},
        {AiModeDodge, AiModeEvade, AiModeIdle},    {AiModeDodge, AiModeRefillMana, AiModeRefillMana},
    };
    ExitGate.TargetX = 440;
    ExitGate.TargetY = 300;
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.Mode << " saved " << r.Saved);
        PlayerCount = 0;
        TPlayerRec &p = Add(100, 100, true);
        p.Mana = 50; // a refill stays a refill
        p.AiState.AiGoal = Goal(r.Saved, 0, 100, 100);
        SetAiGoal(0, Goal(r.Mode, 0, 100, 100), false);
        p.Waypoint[0] = 101; // within a unit: reached
        AiFollowPath(0);
        EXPECT_EQ(p.AiState.AiGoal.Mode, r.After);
    }
}

TEST_F(AiDriverTest, RouteIsFollowedNodeByNodeThroughTheDoorway) {
    TPlayerRec &p = Add(60, 60, true);
    ASSERT_TRUE(AiWalkTo(0, 0, 440, 60));
    ASSERT_GT(p.AiState.PathCount, 0) << "the wall is in the way";
    EXPECT_EQ(p.PathEntry, p.AiState.PathCount - 1);
    EXPECT_EQ(p.PathGoal[0], 440);
    EXPECT_FALSE(p.AiState.MoveBlocked);
    // Standing on each waypoint in turn walks the route down to its last node; then it is finished.
    for (int32_t guard = 0; guard < 20 && !p.AiState.MoveBlocked; ++guard) {
        p.X = p.Waypoint[0];
        p.Y = p.Waypoint[1];
        const int16_t before = p.PathEntry;
        AiFollowPath(0);
        if (!p.AiState.MoveBlocked) {
            EXPECT_EQ(p.PathEntry, before - 1);
        }
    }
    EXPECT_EQ(p.PathEntry, 0);
    EXPECT_TRUE(p.AiState.MoveBlocked) << "route finished";
    // The next step plans again from the last node: the goal is now in sight.
    p.AiState.AiGoal = Goal(AiModeLeaveLane, 0, 440, 60);
    AiPlanRoute(0, true);
    EXPECT_EQ(p.PathEntry, -1);
    EXPECT_EQ(p.Waypoint[0], 440);
    EXPECT_EQ(p.Waypoint[1], 60);
}

TEST_F(AiDriverTest, BlockedStepPlansAgainAndNoWalkStops) {
    TPlayerRec &p = Add(60, 60, true);
    p.AiState.AiGoal = Goal(AiModeLeaveLane, 0, 440, 60);
    AiPlanRoute(0, false);
    const int32_t waypoint = p.Waypoint[0];
    p.Waypoint[0] = 999; // a stale route
    AiPlanRoute(0, true);
    EXPECT_EQ(p.Waypoint[0], 999) << "kept while not blocked";
    p.AiState.MoveBlocked = 1;
    AiPlanRoute(0, true);
    EXPECT_EQ(p.Waypoint[0], waypoint);
    EXPECT_FALSE(p.AiState.MoveBlocked);
    // A point outside the walk space has no walk: the player stops where it stands.
    EXPECT_FALSE(AiWalkTo(0, 0, 400, 400));
    EXPECT_TRUE(p.AiState.MoveBlocked);
    EXPECT_EQ(p.Waypoint[0], p.X);
    EXPECT_EQ(p.AiState.PathCount, 0);
}

TEST_F(AiDriverTest, StuckPlayerIsNudgedToAFreeNeighbour) {
    // In the pillar's margin no walk point is in sight; 4 units right is outside it.
    TPlayerRec &p = Add(433, 400, true);
    ASSERT_FALSE(InWalkSpace(433, 400, 0));
    ASSERT_TRUE(InWalkSpace(437, 400, 0));
    p.AiState.AiGoal = Goal(AiModeExit);
    p.AiState.StuckTimer = 2;
    AiUnstick(0);
    EXPECT_EQ(p.AiState.AiGoal.Mode, AiModeExit) << "checked only every 50 steps";
    AiUnstick(0);
    EXPECT_EQ(p.AiState.StuckTimer, 50);
    EXPECT_EQ(p.AiState.AiGoal.Mode, AiModeIdle);
    EXPECT_EQ(p.Waypoint[0], 437);
    EXPECT_EQ(p.Waypoint[1], 400);
    EXPECT_FLOAT_EQ(p.PathLength, 3.0f);
    EXPECT_TRUE(p.WalkPath.empty());
    // A player that sees walk points is left alone.
    TPlayerRec &q = Add(60, 60, true);
    q.AiState.AiGoal = Goal(AiModeExit);
    q.AiState.StuckTimer = 1;
    AiUnstick(1);
    EXPECT_EQ(q.AiState.AiGoal.Mode, AiModeExit);
    // A player at the end of the int range (off the map) finds no point beside it to step to.
    TPlayerRec &far = Add(60, 60, true);
    far.X = INT32_MAX;
    far.Y = INT32_MIN;
    far.AiState.AiGoal = Goal(AiModeExit);
    far.AiState.StuckTimer = 1;
    AiUnstick(2);
    EXPECT_EQ(far.AiState.AiGoal.Mode, AiModeExit);
}

// A level whose walk space holds no walk point gives an idle player nowhere to wander: it stands still
// rather than walking to a stale entry of the walk-point table.
TEST_F(AiDriverTest, IdleWithoutWalkPointsStandsStill) {
    ASSERT_GT(WalkPointCount, 0u);
    const TWalkPoint stale = WalkPoints[0];
    const int32_t x = stale.X + (InWalkSpace(stale.X + 20, stale.Y, 0) ? 20 : -20);
    ASSERT_TRUE(InWalkSpace(x, stale.Y, 0));
    TPlayerRec &p = Add(x, stale.Y, true);
    const auto points = WalkPointCount;
    WalkPointCount = 0;
    for (bool keep : {false, true}) {
        p.AiState.AiGoal = Goal(AiModeIdle);
        p.AiState.MoveBlocked = 1; // the route ended: plan again
        p.Moving = 1;
        AiPlanRoute(0, keep);
        EXPECT_TRUE(p.AiState.MoveBlocked) << keep;
        EXPECT_FALSE(p.Moving) << keep;
        EXPECT_EQ(p.Waypoint[0], x) << keep;
        EXPECT_EQ(p.Waypoint[1], stale.Y) << keep;
        EXPECT_EQ(p.AiState.PathCount, 0) << keep;
    }
    WalkPointCount = points;
}

TEST_F(AiDriverTest, DifficultyGates) {
    struct Row {
        uint8_t Difficulty;
        uint16_t Cycle;
        bool A, M;
    } rows[] = {
        {AiEasy, 100, true, true},   {AiEasy, 900, false, false},  {AiEasy, 650, false, true},
        {AiMedium, 700, true, true}, {AiMedium, 850, false, true}, {AiMedium, 450, true, false},
        {AiHard, 900, true, true},   {AiHard, 999, true, true},
    };
    for (const Row &r : rows) {
        PlayerCount = 0;
        Add(60, 60, true, r.Difficulty).AiCycle = r.Cycle;
        EXPECT_EQ(AiGateA(0, 500, 800), r.A) << int(r.Difficulty) << " at " << r.Cycle;
        EXPECT_EQ(AiGateM(0, 500, 200, 400), r.M) << int(r.Difficulty) << " at " << r.Cycle;
    }
}

// Step 7: a player on its way to refill, carrying an item, hides it first when its difficulty lets it.
TEST_F(AiDriverTest, HidingBeforeRefillingByDifficulty) {
    struct Row {
        uint8_t Difficulty;
        uint16_t Cycle;
        bool Hides;
    } rows[] = {
        {AiEasy, 900, false}, {AiMedium, 900, false}, {AiHard, 900, true},
        {AiEasy, 100, true},  {AiMedium, 700, true},
    };
    for (const Row &r : rows) {
        PlayerCount = 0;
        TPlayerRec &p = Add(60, 60, true, r.Difficulty);
        p.AiCycle = r.Cycle;
        p.Mana = 50;
        p.Inventory[0] = 0;
        p.InventoryCount = 1;
        p.AiState.AiGoal = Goal(AiModeRefillMana, 0);
        p.AiState.HideTimer = 0;
        AiDecide(0);
        EXPECT_EQ(p.AiState.AiGoal.Mode == AiModeContainer && p.AiState.AiGoal.Aux == AiUseHide, r.Hides)
            << int(r.Difficulty) << " at " << r.Cycle << ": mode " << p.AiState.AiGoal.Mode;
        if (r.Hides) {
            EXPECT_EQ(p.AiState.AiGoal.Target, 0);
            EXPECT_EQ(p.AiState.AiGoal.Sub, -1);
            EXPECT_EQ(p.AiState.AiSavedGoal.Mode, AiModeRefillMana) << "the refill resumes after";
        }
    }
}

TEST_F(AiDriverTest, ManaAndSearchDecisions) {
    // Low on mana: to the mana point.
    TPlayerRec &p = Add(60, 60, true);
    p.Mana = 20;
    p.AiState.ManaTimer = 0;
    AiDecide(0);
    EXPECT_EQ(p.AiState.AiGoal.Mode, AiModeRefillMana);
    EXPECT_EQ(p.AiState.AiGoal.Target, 0);
    // No mana point reachable: it stops.
    PointsOfInterest[0] = TPointOfInterest{400, 400, 0};
    PlayerCount = 0;
    TPlayerRec &q = Add(60, 60, true);
    q.Mana = 20;
    q.AiState.ManaTimer = 0;
    AiDecide(0);
    EXPECT_EQ(q.AiState.AiGoal.Mode, AiModeIdle);
    EXPECT_TRUE(q.AiState.MoveBlocked);
    // Keys still needed and the container searchable: it goes searching.
    q.AiState.SearchTimer = 0;
    q.AiState.ManaTimer = 10000;
    AiDecide(0);
    EXPECT_EQ(q.AiState.AiGoal.Mode, AiModeContainer);
    EXPECT_EQ(q.AiState.AiGoal.Aux, AiUseSearch);
    EXPECT_EQ(q.PendingUseKind, 1);
    EXPECT_EQ(q.PendingUseIndex, 0);
    EXPECT_TRUE(q.WalkingToUse);
    // Searched lately: not again.
    q.AiState.AiGoal = Goal(AiModeIdle);
    q.AiState.AiContainerMemory[0].LastSearch = GameTime;
    AiRefreshContainerMemory(0);
    q.AiState.SearchTimer = 0;
    AiDecide(0);
    EXPECT_EQ(q.AiState.AiGoal.Mode, AiModeIdle);
}

TEST_F(AiDriverTest, EvadesHumansButNotVisibleComputerPlayers) {
    for (bool human : {true, false}) {
        PlayerCount = 0;
        TPlayerRec &p = Add(100, 100, true);
        Add(110, 100, !human);
        p.AiState.BlockedByPlayer = 1;
        p.AiState.MoveBlocked = 1;
        p.AiState.Blocker = 1;
        AiDecide(0);
        EXPECT_FALSE(p.AiState.BlockedByPlayer);
        const TAiGoal &g = p.AiState.AiGoal;
        if (human) {
            EXPECT_EQ(g.Mode, AiModeEvade);
            EXPECT_LE(std::abs(g.X - 100), 100);
            EXPECT_LE(std::abs(g.Y - 100), 100);
        } else {
            EXPECT_NE(g.Mode, AiModeEvade);
        }
    }
}

// Entries of the nearest-container lists that name no container of the level are skipped; a distance of
// -1 (not reachable from the quarter cell) counts as near.
TEST_F(AiDriverTest, SearchContainerChoiceSkipsBadEntries) {
    TPlayerRec &p = Add(60, 60, true);
    std::vector<TNearestContainer> &list = MapCellAt(0, 0, 0)->NearestContainers[3];
    list = {{7, 10}, {0xFFFFFFFFu, 20}, {0, -1}};
    int32_t c = -1, distance = 0;
    ASSERT_EQ(NearestContainerList(0, 60, 60), &list);
    ASSERT_TRUE(AiChooseSearchContainer(0, c, distance));
    EXPECT_EQ(c, 0);
    EXPECT_EQ(distance, -1);
    p.AiState.AiContainerMemory[0].Searchable = 0;
    EXPECT_FALSE(AiChooseSearchContainer(0, c, distance));
}

TEST_F(AiDriverTest, ViewQueries) {
    Add(100, 100, true);
    TPlayerRec &b = Add(460, 367, false); // exactly on the first player's view edge
    EXPECT_TRUE(PlayerInView(1, 0));
    EXPECT_FALSE(PlayerInViewMargin(1, 0, -50));
    b.X = 500;
    EXPECT_FALSE(PlayerInView(1, 0));
    EXPECT_TRUE(HitsPlayerBoxes(1, 0, 0, 100, 100, 0, 0));
    EXPECT_FALSE(HitsPlayerBoxes(0, -1, 0, 2000, 100, 0, 0));
    EXPECT_FLOAT_EQ(PlayerWalkDistance(0, 7), -1.0f);
    EXPECT_FALSE(PlayerInView(0, 9));
}

} // namespace

namespace {

// Step 11: a player carrying a door's key goes to the door, unless keys are still needed and a
// searchable container lies within 300; a link naming a door the level does not have is no door.
TEST_F(AiDriverTest, KeyDoorUnlessAContainerIsNearer) {
    Doors[0] = TDoor{};
    Doors[0].X = 255;
    Doors[0].Y = 240;
    Doors[0].SideA = {220, 240};
    Doors[0].SideB = {290, 240};
    Doors[0].Locked = 1;
    Doors[0].KeyItem = 0;
    DoorCount = 1;
    MapItems[0].DoorLinks = {TDoorLink{0, 0, 0, 0}};
    MapItems[1] = TMapItem{};
    MapItems[1].ItemType = 100; // a part of the Skull Key, still in the world
    MapItemCount = 2;
    struct Row {
        bool Searchable;
        uint16_t LinkDoor;
        int16_t Mode;
    } rows[] = {{true, 0, AiModeIdle}, {false, 0, AiModeUnlockDoor}, {false, 9, AiModeIdle}};
    for (const Row &r : rows) {
        PlayerCount = 0;
        TPlayerRec &p = Add(100, 330, true);
        p.Inventory[0] = 0;
        p.InventoryCount = 1;
        p.AiState.AiContainerMemory[0].Searchable = r.Searchable ? 1 : 0;
        MapItems[0].DoorLinks[0].Door = r.LinkDoor;
        p.AiState.KeyDoorTimer = 0;
        AiDecide(0);
        EXPECT_EQ(p.AiState.AiGoal.Mode, r.Mode) << r.Searchable << " door " << r.LinkDoor;
        if (r.Mode == AiModeUnlockDoor) {
            EXPECT_EQ(p.AiState.AiGoal.Target, 0);
            EXPECT_EQ(p.AiState.AiGoal.Sub, 0) << "the near side";
        }
    }
    DoorCount = 0;
}

} // namespace
