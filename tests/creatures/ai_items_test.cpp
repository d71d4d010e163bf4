// Computer players' hero items and uses: teleport ends and their price, no tricks or fire traps while a
// magnet holds them, the fire-trap plan of long walks, and items hidden in a container with little room.
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "core/random.h"
#include "core/use_targets.h"
#include "creatures/ai_driver.h"
#include "creatures/ai_items.h"
#include "creatures/ai_reactions.h"
#include "data/map_data.h"
#include "tests/core/play_fixture.h"

namespace {

class AiItems : public ::testing::Test {
protected:
    AiItems() {
        play.OpenFloor();
        AddPlayer("Human", false, 0, 6, 0, 0, 400, 400, 2, true, false, false);
        AddPlayer("Hard", true, 2, 6, 0, 0, 600, 400, 2, false, false, false);
    }
    ~AiItems() override { ContainerCount = 0; }
    TPlayerRec &Ai() { return PlayerRecords[1]; }
    PlayFixture play;
};

TEST_F(AiItems, ATeleportsExitCostsTenManaAndItsEntranceNothing) {
    struct Case {
        uint8_t pending;
        float mana;
        bool laid;
        float after;
        uint8_t pendingAfter;
    };
    const Case cases[] = {
        {0, 10.0f, false, 10.0f, 0}, // an exit needs more than its price
        {0, 10.5f, true, 0.5f, 1},
        {1, 0.0f, true, 0.0f, 0}, // the entrance even with no mana
    };
    for (const Case &c : cases) {
        Ai().TeleportPlaced = c.pending;
        Ai().Mana = c.mana;
        EXPECT_EQ(AiLayTeleport(1), c.laid) << c.mana;
        EXPECT_FLOAT_EQ(Ai().Mana, c.after) << c.mana;
        EXPECT_EQ(Ai().TeleportPlaced, c.pendingAfter) << c.mana;
    }
    EXPECT_FALSE(AiLayTeleport(0));
}

TEST_F(AiItems, HeldByAMagnetItLaysNoFireTrapsAndSetsNoTricks) {
    TAiState &ai = Ai().AiState;
    Ai().MagnetOwner = 0;
    Ai().Mana = 90.0f;
    ai.FireTrapsLeft = 2;
    ai.FireTrapInterval = 1;
    ai.FireTrapPlanTimer = 1000;
    AiFireTrapStep(1);
    EXPECT_EQ(ai.FireTrapsLeft, 1); // the trap's turn passes
    EXPECT_FLOAT_EQ(Ai().Mana, 90.0f);
    Ai().AiCycle = 0;
    ai.TrickTimer = 1;
    AiTrickStep(1);
    EXPECT_EQ(ai.TrickTimer, 5);
    EXPECT_FLOAT_EQ(Ai().Mana, 90.0f);
    EXPECT_EQ(Ai().TeleportPlaced, 0);

    Ai().MagnetOwner = 255;
    ai.FireTrapInterval = 1;
    AiFireTrapStep(1);
    EXPECT_EQ(ai.FireTrapsLeft, 0);
    EXPECT_FLOAT_EQ(Ai().Mana, 87.0f);
}

TEST_F(AiItems, OnlyAWalkOfFiveHundredUnitsPlansFireTraps) {
    TAiState &ai = Ai().AiState;
    Ai().Mana = 90.0f;
    ai.AiGoal.Mode = AiModeContainer; // a mode that plans
    ai.AiGoal.Aux = AiUseSearch;
    struct Case {
        int goalX;
        int lo, hi;
    };
    for (const Case c : {Case{1000, 0, 0}, Case{1200, 3, 7}}) {
        Ai().PathGoal[0] = static_cast<uint16_t>(c.goalX);
        Ai().PathGoal[1] = 400;
        ai.FireTrapsLeft = 0;
        ai.FireTrapPlanTimer = 1;
        AiFireTrapStep(1);
        EXPECT_GE(ai.FireTrapPlanTimer, 2000) << c.goalX;
        EXPECT_LE(ai.FireTrapPlanTimer, 3999) << c.goalX;
        EXPECT_GE(ai.FireTrapsLeft, c.lo) << c.goalX;
        EXPECT_LE(ai.FireTrapsLeft, c.hi) << c.goalX;
    }
    // A plan in a mode that lays none is dropped and looked at again in 500 to 999 calls.
    ai.AiGoal.Mode = AiModeIdle;
    ai.FireTrapPlanTimer = 1;
    AiFireTrapStep(1);
    EXPECT_EQ(ai.FireTrapsLeft, 0);
    EXPECT_GE(ai.FireTrapPlanTimer, 500);
    EXPECT_LE(ai.FireTrapPlanTimer, 999);
}

TEST_F(AiItems, HidingPutsOnlyWhatTheContainerHasRoomForAndRecordsJustThat) {
    ContainerCount = 1;
    TContainer &box = Containers[0];
    box = TContainer{};
    box.X = 600, box.Y = 430;
    box.KeyCount = ContainerItemCapacity - 2;
    TPlayerRec &p = Ai();
    p.AiState.AiContainerMemory.assign(1, TAiContainerMemo{});
    p.InventoryCount = 5;
    for (int i = 0; i < 5; ++i)
        p.Inventory[i] = static_cast<uint16_t>(10 + i);
    p.UsingContainer = 1;
    p.ContainerOpened = 1;
    p.ActiveUseKind = UseKindContainer;
    p.ActiveUseIndex = 0;
    p.AiState.AiGoal.Mode = AiModeContainer;
    p.AiState.AiGoal.Aux = AiUseHide;
    p.AiState.AiUseCounter = 40;
    p.AiState.RecoverTimer = 5;
    AiUseStep(1);
    EXPECT_EQ(box.KeyCount, ContainerItemCapacity);
    EXPECT_EQ(box.Keys[ContainerItemCapacity - 2], 14); // last slot first
    EXPECT_EQ(box.Keys[ContainerItemCapacity - 1], 13);
    EXPECT_EQ(p.InventoryCount, 3);
    ASSERT_EQ(p.AiState.AiHideRecords.size(), 1u);
    EXPECT_EQ(p.AiState.AiHideRecords[0].ItemCount, 2);
    EXPECT_EQ(p.AiState.AiHideRecords[0].Items[0], 14);
    EXPECT_EQ(p.AiState.AiHideRecords[0].Items[1], 13);
    EXPECT_EQ(p.AiState.RecoverTimer, 300);
    EXPECT_EQ(p.AiState.AiContainerMemory[0].Searchable, 0);
    // A full container takes nothing more, and the record stays as it was.
    AiUseStep(1);
    EXPECT_EQ(p.InventoryCount, 3);
    EXPECT_EQ(p.AiState.AiHideRecords[0].ItemCount, 2);
}

} // namespace
