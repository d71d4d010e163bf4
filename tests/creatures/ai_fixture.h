// The computer players' test map: one floor of 8 x 8 cells with a wall and a doorway, a mana point
// and a container; computer and human players are appended directly with their decision timers far off.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/tutorial.h"
#include "creatures/ai_driver.h"
#include "creatures/nearest_containers.h"
#include "data/map_data.h"
#include "tests/creatures/walk_fixture.h"
#include "tests/support/game_state_test.h"
#include "world/flying_objects.h"
#include "world/map_objects.h"
#include "world/pickups.h"
#include "world/traps.h"
#include "world/world_tables.h"

class AiFixture : public GameStateTest {
protected:
    void SetUp() override {
        FrameTicks = 1;
        RandSeed = 34;
        map = std::make_unique<WalkMap>(1, 8, 8);
        map->WalkEverywhere(0);
        map->BlockRect(0, 240, 0, 270, 200);   // the wall, its doorway below
        map->BlockRect(0, 240, 280, 270, 511); // ... and on to the bottom
        map->BlockRect(0, 380, 380, 420, 420); // a pillar the unstick case stands in
        StartPoints[0] = {60, 60, 0, 0, 0};
        StartPointCount = 1;
        BuildWholeWalkGraph();
        TContainer &c = Containers[0];
        c = TContainer{};
        c.X = 120;
        c.Y = 400;
        c.ApproachPointCount = 1;
        c.ApproachPoints[0] = {120, 380};
        c.UsePoint = {120, 400};
        c.Reachable = 1;
        ContainerCount = 1;
        PointsOfInterest = {TPointOfInterest{440, 100, 0}};
        PointOfInterestCount = 1;
        MapItems[0] = TMapItem{};
        MapItems[0].ItemType = 5;
        MapItemCount = 1;
        BuildNearestContainerLists();
        PlayerCount = 0;
    }
    void TearDown() override {
        TrapCount = 0;
        SwitchCount = 0;
        DoorCount = 0;
        PickupCount = 0;
        TutorialMode = 0;
        TutorialStep = 0;
        NetGame = 0;
        WorldNumber = 0;
        ExitGate = TExitGate{};
        PlayerCount = 0;
        for (TPlayerRec &p : PlayerRecords)
            p = TPlayerRec{};
    }

public:
    // A player record in play, appended directly.
    TPlayerRec &Add(int32_t x, int32_t y, bool computer, uint8_t difficulty = AiHard, uint8_t hero = 1) {
        TPlayerRec &p = PlayerRecords[PlayerCount];
        p = TPlayerRec{};
        p.Index = PlayerCount++;
        p.IsComputer = computer ? 1 : 0;
        p.AiDifficulty = difficulty;
        p.HeroClass = hero;
        p.X = x;
        p.Y = y;
        p.ExactX = x;
        p.ExactY = y;
        p.Waypoint[0] = x;
        p.Waypoint[1] = y;
        p.Mana = p.MaxMana = 100;
        p.WalkSpeed = p.StepSpeed = p.BaseStepSpeed = 1;
        p.ViewOrigin[0] = static_cast<int16_t>(x - 360);
        p.ViewOrigin[1] = static_cast<int16_t>(y - 267);
        p.ViewSize[0] = 720;
        p.ViewSize[1] = 534;
        p.AiState.AiContainerMemory.assign(static_cast<size_t>(ContainerCount), TAiContainerMemo{});
        // Timers far off, so that a test sees only the decision it wakes.
        TAiState &ai = p.AiState;
        ai.ManaTimer = ai.HideTimer = ai.PickupTimer = ai.RecoverTimer = ai.ExitTimer = ai.KeyDoorTimer =
            ai.SearchTimer = ai.SafetySwitchTimer = ai.TrapSwitchTimer = ai.CarrierTimer = 10000;
        return p;
    }
    static TAiGoal Goal(int16_t mode, int16_t target = 0, int16_t x = 0, int16_t y = 0) {
        TAiGoal g;
        g.Mode = mode;
        g.Target = target;
        g.X = x;
        g.Y = y;
        return g;
    }

protected:
    std::unique_ptr<WalkMap> map;
};
