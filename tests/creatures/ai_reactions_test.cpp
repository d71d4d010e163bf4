// Computer players' reactions: taunts and their pause, suspicion and how long it lasts, hiding records,
// item-bag news, bites, and the step check that keeps them out of traps, flames and bomb fire.
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "core/random.h"
#include "creatures/ai_driver.h"
#include "creatures/ai_reactions.h"
#include "tests/core/play_fixture.h"
#include "world/map_objects.h"
#include "world/traps.h"

namespace {

// Three players stand in a row on an open floor, the human in slot 0 and computer players in slots
// 1 and 2. The tests set goals, suspicions, traps, bombs or bags by hand, call one reaction and
// check the records it changed.
class AiReactions : public ::testing::Test {
protected:
    AiReactions() {
        play.OpenFloor();
        // Slot 1 gets difficulty 0 and slot 2 difficulty 1; the human's is held at 0 instead of
        // -1. They stand 100 apart, at x 300, 400 and 500.
        for (int i = 0; i < 3; ++i)
            AddPlayer("P" + std::to_string(i), i > 0, i - 1 < 0 ? 0 : i - 1, 1, 0, 0, 300 + 100 * i, 300, 2,
                      i == 0, false, false);
        AiTauntCooldown = 0;
    }
    // Traps, bombs and bags are globals, so whatever a test adds has to go before the next one
    // runs.
    ~AiReactions() override {
        TrapCount = 0;
        Bombs.clear();
        ItemBags.clear();
        ItemBagCount = 0;
    }
    PlayFixture play;
};

TEST_F(AiReactions, OnlyTheFirstOfTwoTauntsWithinTheirPauseIsSaid) {
    AiTaunt(0, 5); // a human never taunts
    EXPECT_EQ(AiTauntCooldown, 0);
    AiTaunt(1, 5);
    EXPECT_EQ(AiTauntCooldown, 500);
    // One cooldown serves all players, so player 1's taunt silences player 2 as well. Even a
    // remainder of 1 is enough, and the refused taunt does not start the pause again.
    AiTauntCooldown = 1;
    AiTaunt(2, 6);
    EXPECT_EQ(AiTauntCooldown, 1);
    AiTauntCooldown = 0;
    AiTaunt(2, 6);
    EXPECT_EQ(AiTauntCooldown, 500);
}

TEST_F(AiReactions, SuspicionLastsForTheDifficultysNumberOfKills) {
    // Persistence by difficulty: Easy 1, Medium 1 or 2, Hard 2 or 3.
    struct Case {
        uint8_t difficulty;
        int lo, hi;
    };
    for (const Case c : {Case{0, 1, 1}, Case{1, 1, 2}, Case{2, 2, 3}}) {
        PlayerRecords[1].AiDifficulty = c.difficulty;
        // Persistence is drawn at random, so many seeds are tried against the range. Suspecting
        // again overwrites the earlier draw.
        for (uint32_t seed = 1; seed < 40; ++seed) {
            RandSeed = seed;
            ASSERT_TRUE(AiSuspectVisiblePlayers(1));
            const TAiSuspect &s = PlayerRecords[1].AiState.AiSuspects[0];
            EXPECT_EQ(s.Suspect, 1);
            EXPECT_GE(s.Persistence, c.lo);
            EXPECT_LE(s.Persistence, c.hi);
        }
    }
    // Persistence 1: the belief survives the first kill by the suspect and ends with the second.
    PlayerRecords[1].AiDifficulty = 0;
    // The loop left a Hard player's persistence of 2 or 3 behind; suspecting again as Easy sets it
    // to 1 before the kills are counted.
    AiSuspectVisiblePlayers(1);
    AiOnPlayerKilled(1, 0, 0, -1);
    EXPECT_EQ(PlayerRecords[1].AiState.AiSuspects[0].Suspect, 1);
    AiOnPlayerKilled(1, 0, 0, -1);
    EXPECT_EQ(PlayerRecords[1].AiState.AiSuspects[0].Suspect, 0);
    EXPECT_EQ(PlayerRecords[1].AiState.AiGoal.Mode, AiModeIdle);
}

TEST_F(AiReactions, AKillEndsEveryChaseOfTheVictim) {
    TAiState &chaser = PlayerRecords[2].AiState;
    chaser.AiGoal.Mode = AiModeChaseCarrier;
    chaser.AiGoal.Target = 1;
    // Player 2 both chases and suspects player 1, the victim of the kill below, and has to give up
    // both.
    chaser.AiSuspects[1].Suspect = 1;
    AiOnPlayerKilled(1, 0, 0, -1);
    EXPECT_EQ(chaser.AiGoal.Mode, AiModeIdle);
    EXPECT_EQ(chaser.AiSuspects[1].Suspect, 0);
}

TEST_F(AiReactions, ABiteTurnsOnlyARefillIntoShortStepsTowardTheBeast) {
    TAiState &ai = PlayerRecords[1].AiState;
    AiOnBitten(1);
    EXPECT_EQ(ai.AiGoal.Mode, AiModeIdle);
    ai.AiGoal.Mode = AiModeRefillMana;
    AiOnBitten(1);
    EXPECT_EQ(ai.AiGoal.Mode, AiModeBitten);
    // 4 to 6 periods, the first of which the planning has begun.
    EXPECT_GE(ai.AiGoal.Target, 3);
    // The bite draws 4 to 6 and planning the first period at once takes one off, which leaves 3 to
    // 5.
    EXPECT_LE(ai.AiGoal.Target, 5);
    AiOnBitten(0); // a human: nothing
}

TEST_F(AiReactions, HidingRecordsHoldAtMostTwentyOneItemsAndGoWhenTheItemsComeBack) {
    TPlayerRec &p = PlayerRecords[1];
    // More items than a record can hold: filled from slot 29 downwards, its 21 entries end at slot
    // 9.
    p.InventoryCount = 30;
    for (int i = 0; i < 30; ++i)
        p.Inventory[i] = static_cast<uint16_t>(i);
    AddHideRecord(1, 4);
    ASSERT_EQ(p.AiState.AiHideRecords.size(), 1u);
    // This reference points into the vector and is not used after the next AddHideRecord, which
    // may replace or move the element; later checks index the vector afresh.
    const TAiHideRecord &r = p.AiState.AiHideRecords[0];
    EXPECT_EQ(r.ItemCount, AiHideRecordItems);
    EXPECT_EQ(r.Items[0], 29); // last slot first
    EXPECT_EQ(r.Items[20], 9);
    AddHideRecord(1, 4, 3); // replaces the record of the same container
    ASSERT_EQ(p.AiState.AiHideRecords.size(), 1u);
    EXPECT_EQ(p.AiState.AiHideRecords[0].ItemCount, 3);
    EXPECT_TRUE(HasHideRecord(1, 4));

    // Another record whose items the player no longer carries stays; the one of carried items goes.
    TAiHideRecord other;
    // Item 90 is not among the carried items 0 to 29, while those recorded for container 4 are all
    // still in the inventory.
    other.Container = 7;
    other.Items[0] = 90;
    other.ItemCount = 1;
    p.AiState.AiHideRecords.push_back(other);
    DropRetakenHideRecords(1);
    ASSERT_EQ(p.AiState.AiHideRecords.size(), 1u);
    EXPECT_EQ(p.AiState.AiHideRecords[0].Container, 7);
    RemoveHideRecord(1, 7);
    EXPECT_TRUE(p.AiState.AiHideRecords.empty());
}

TEST_F(AiReactions, BagNewsReachOneComputerPlayerEvery3000Steps) {
    ItemBags.resize(1);
    ItemBagCount = 1;
    // Three calls of 1000 ticks make up the 3000 steps, so the news is due on the third.
    FrameTicks = 1000;
    TickItemBagNews();
    TickItemBagNews();
    EXPECT_EQ(ItemBags[0].AiTimer, 2000);
    TickItemBagNews();
    EXPECT_EQ(ItemBags[0].AiTimer, 0);
    EXPECT_EQ(ItemBags[0].SeenBy[0], 0); // the human hears nothing
    // Either computer player may be the one told, so the sum is checked and not a particular slot.
    EXPECT_EQ(ItemBags[0].SeenBy[1] + ItemBags[0].SeenBy[2], 1);

    // With no computer player the clock still runs and resets.
    PlayerRecords[1].IsComputer = PlayerRecords[2].IsComputer = 0;
    ItemBags[0] = TItemBag{};
    for (int i = 0; i < 3; ++i)
        TickItemBagNews();
    EXPECT_EQ(ItemBags[0].AiTimer, 0);
    EXPECT_EQ(ItemBags[0].SeenBy[1] + ItemBags[0].SeenBy[2], 0);
    // The tick length is global and the fixture's destructor does not reset it.
    FrameTicks = 1;
}

TEST_F(AiReactions, StepCheckKeepsComputerPlayersOutOfTrapsAndBombFire) {
    TTrap &t = Traps[0];
    t = TTrap{};
    t.KillBox[0] = 500, t.KillBox[1] = 500, t.KillBox[2] = 600, t.KillBox[3] = 600;
    TrapCount = 1;
    TBomb burning;
    burning.X = 1000, burning.Y = 1000, burning.Fuse = 0;
    Bombs.push_back(burning);
    struct Case {
        const char *what;
        int player;
        int x0, y0, x1, y1;
        uint8_t safe;
        int16_t turbo;
        bool allowed, refused;
    };
    // A step is refused when it enters danger from outside, not when it starts inside, so a player
    // already caught can still walk out. Along y, 62 from the burning bomb counts as outside and
    // 61 as inside, hence 1062 to 1061 is refused but 1050 to 1049 is not.
    const Case cases[] = {
        {"into a trap", 1, 499, 550, 500, 550, 0, 0, false, true},
        {"into a trap safe to pass", 1, 499, 550, 500, 550, 1, 0, true, false},
        {"inside a trap already", 1, 520, 550, 521, 550, 0, 0, true, false},
        {"a human into a trap", 0, 499, 550, 500, 550, 0, 0, true, false},
        {"next to bomb fire", 1, 1000, 1062, 1000, 1061, 0, 0, false, true},
        {"near bomb fire already", 1, 1000, 1050, 1000, 1049, 0, 0, true, false},
        {"open ground", 1, 100, 100, 101, 100, 0, 0, true, false},
    };
    for (const Case &c : cases) {
        t.SafeToPass = c.safe;
        TPlayerRec &p = PlayerRecords[c.player];
        // The flag is cleared first, so a refusal in one case cannot show up in the next.
        p.AiState.StepRefused = 0;
        p.TurboTime = c.turbo;
        EXPECT_EQ(AiStepAllowed(c.player, c.x0, c.y0, 0, c.x1, c.y1, 0), c.allowed) << c.what;
        EXPECT_EQ(p.AiState.StepRefused != 0, c.refused) << c.what;
    }
    // A fast run toward a point next to the fire is let through.
    TPlayerRec &p = PlayerRecords[1];
    // This is the step refused above as next to bomb fire; a running turbo and a path goal 30 from
    // the bomb now let it pass.
    p.TurboTime = 40;
    p.PathGoal[0] = 1000, p.PathGoal[1] = 1030, p.PathGoal[2] = 0;
    EXPECT_TRUE(AiStepAllowed(1, 1000, 1062, 0, 1000, 1061, 0));
}

TEST_F(AiReactions, APickupOrBagGoneEndsTheGoalsHeadingForIt) {
    TAiGoal g;
    g.Mode = AiModePickUp;
    g.X = 700, g.Y = 710, g.Floor = 0;
    PlayerRecords[1].AiState.AiGoal = g;
    // One unit off in x is enough to make this another point, so player 2 keeps its goal.
    g.X = 701;
    PlayerRecords[2].AiState.AiGoal = g;
    AiDropPointGoal(700, 710, 0);
    EXPECT_EQ(PlayerRecords[1].AiState.AiGoal.Mode, AiModeIdle);
    // The goal is not discarded: idling pushes it into the saved slot. The blocked flag makes the
    // next planning step drop the old route.
    EXPECT_EQ(PlayerRecords[1].AiState.AiSavedGoal.Mode, AiModePickUp);
    EXPECT_EQ(PlayerRecords[1].AiState.MoveBlocked, 1);
    EXPECT_EQ(PlayerRecords[2].AiState.AiGoal.Mode, AiModePickUp);
}

} // namespace
