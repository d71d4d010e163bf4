// Hero items in play on a small open level, run through the game frame: a bomb's fire, a teleport pair,
// a magnet beside a guillotine, a fire trap and a mana sucker in a chest, each doing its work on another
// hero.
#include <gtest/gtest.h>

#include "core/fights.h"
#include "core/use_targets.h"
#include "tests/core/play_fixture.h"
#include "tests/support/game_state_test.h"
#include "world/bombs.h"
#include "world/fire_traps.h"
#include "world/magnets.h"
#include "world/mana_suckers.h"
#include "world/map_objects.h"
#include "world/teleports.h"
#include "world/traps.h"

namespace {

// Player 0 has to be added through Layer before Other is called, since the tests name the second
// hero by index 1 in StartUse, AddMagnet and Killed.
class HeroItemScenario : public GameStateTest {
protected:
    void SetUp() override {
        play_.OpenFloor();
        FrameEvents.clear();
        FrameEventCount = 0;
        ClearMapObjects();
        TrapCount = 0;
        ContainerCount = 0;
    }
    // Player 0, keyboard-driven, and a second hero standing at (x, y).
    TPlayerRec &Layer(int32_t x, int32_t y) { return play_.AddHero(x, y, 3, 6); }
    // The new hero is taken from the end of PlayerRecords, which is right only while AddPlayer
    // succeeds; the EXPECT reports it if it does not.
    TPlayerRec &Other(int32_t x, int32_t y) {
        EXPECT_TRUE(AddPlayer("Other", false, 0, 2, 0, 0, x, y, 2, false, false, false));
        return PlayerRecords[PlayerCount - 1];
    }
    // Player 0 presses item key `slot` (0..5) for one tick.
    void Press(int slot) {
        // The key is down for one tick and up for the next, so a second Press of the same slot
        // starts from a released key. A Press therefore costs two ticks of game time.
        play_.Hold(static_cast<TCtrlKey>(CtrlT1 + slot));
        play_.Tick();
        play_.Hold(static_cast<TCtrlKey>(CtrlT1 + slot), false);
        play_.Tick();
    }
    static bool Killed(int32_t victim, int32_t killer) {
        for (const TFrameEvent &e : FrameEvents)
            if (e.Player == victim && e.Kind == GameEventKilled && e.Other == killer)
                return true;
        return false;
    }
    PlayFixture play_;
};

TEST_F(HeroItemScenario, ABombsFireBurnsAHeroStandingInItToDeath) {
    TPlayerRec &layer = Layer(600, 600);
    TPlayerRec &victim = Other(620, 600);
    Press(1);
    ASSERT_EQ(Bombs.size(), 1u);
    victim.Mana = 6;
    // A hero's place is kept twice, in X and ExactX, and both are moved together so that they
    // agree in the next tick.
    layer.X = 1200; // the layer runs off
    layer.ExactX = 1200;
    bool burnt = false;
    for (int i = 0; i < 300 && !victim.IsOut; ++i) {
        const float mana = victim.Mana;
        play_.Tick();
        // Only a loss of more than 0.15 in a single tick counts as burning.
        burnt = burnt || victim.Mana < mana - 0.15f;
    }
    EXPECT_TRUE(burnt);
    EXPECT_TRUE(victim.IsOut);
    EXPECT_TRUE(Killed(1, 0));
}

TEST_F(HeroItemScenario, ATeleportPairCarriesAnotherHeroToItsExit) {
    TPlayerRec &layer = Layer(1500, 400);
    Press(5); // the exit where the layer stands
    EXPECT_TRUE(layer.TeleportPlaced);
    layer.X = 600, layer.Y = 600, layer.ExactX = 600, layer.ExactY = 600;
    Press(5); // the entrance
    EXPECT_FALSE(layer.TeleportPlaced);
    ASSERT_EQ(TeleportCount, 1);
    layer.X = 300, layer.ExactX = 300;
    TPlayerRec &traveller = Other(610, 605);
    // The Press has already run two ticks, so this reaches 87, short of the 90 steps an entrance
    // needs. The 10 ticks after it lead past that point.
    play_.Tick(85);
    EXPECT_FALSE(traveller.Teleporting) << "not armed yet";
    play_.Tick(10);
    EXPECT_TRUE(traveller.Teleporting);
    // A pair serves once: it is gone as soon as it has taken someone, while the journey itself
    // still runs.
    EXPECT_EQ(TeleportCount, 0);
    play_.Tick(110);
    EXPECT_FALSE(traveller.Teleporting);
    EXPECT_EQ(traveller.X, 1500);
    EXPECT_EQ(traveller.Y, 400);
    EXPECT_EQ(traveller.TeleportOwner, 0);
}

// A hero walks past a guillotine; the magnet laid at it drags him into its box, and his death is the
// magnet owner's doing.
TEST_F(HeroItemScenario, AMagnetPullsAWalkingHeroIntoATrap) {
    TTrap &t = Traps[0];
    t = TTrap{};
    t.X = 800, t.Y = 600, t.Kind = 11, t.Cycle = 40;
    const int16_t box[4] = {800, 585, 900, 598};
    std::copy(box, box + 4, t.KillBox);
    TrapCount = 1;
    // He walks along y = 632, which is 34 below the box, so without the pull he would pass it
    // unharmed. The magnet's centre is 41 away at the nearest, within its radius of 65.
    TPlayerRec &walker = Layer(600, 632);
    Other(300, 300);
    AddMagnet(1, 0, 850, 600, 0, 0);
    ASSERT_EQ(Magnets[0].X, 850);
    // The centre of the box is (585 + 598) / 2 = 591 in whole numbers.
    ASSERT_EQ(Magnets[0].Y, 591) << "laid at the trap, it sits at its centre";
    play_.Tick(102);
    ASSERT_TRUE(Magnets[0].Armed);
    play_.Hold(CtrlRight);
    int32_t closest = 1000;
    for (int i = 0; i < 600 && !walker.IsOut; ++i) {
        play_.Tick();
        closest = std::min(closest, walker.Y);
    }
    EXPECT_LE(closest, 598) << "pulled into the box";
    EXPECT_TRUE(walker.IsOut);
    EXPECT_TRUE(Killed(0, 1));
}

TEST_F(HeroItemScenario, AFireTrapSpringsOnTheHeroWhoComesNear) {
    TPlayerRec &layer = Layer(600, 600);
    Press(2);
    ASSERT_EQ(FireTrapCount, 1);
    layer.X = 1200, layer.ExactX = 1200;
    TPlayerRec &victim = Other(700, 600);
    // The trap needs 150 steps to arm. Waiting at 700 the hero is out of its reach of 30; moving
    // him to 610 brings him into it.
    play_.Tick(160);
    EXPECT_TRUE(FireTraps[0].Armed);
    EXPECT_FALSE(FireTraps[0].Sprung);
    const float mana = victim.Mana;
    victim.X = 610, victim.ExactX = 610;
    play_.Tick();
    ASSERT_EQ(FireTrapCount, 1);
    EXPECT_TRUE(FireTraps[0].Sprung);
    EXPECT_LT(victim.Mana, mana - 4.0f);
    EXPECT_EQ(victim.LastAttacker, 0);
    play_.Tick(60);
    EXPECT_EQ(FireTrapCount, 0);
}

TEST_F(HeroItemScenario, ASuckerInAChestDrainsWhoeverOpensIt) {
    TContainer &chest = Containers[ContainerCount++];
    chest = TContainer{};
    chest.X = 640, chest.Y = 600;
    chest.UsePoint = {640, 600};
    TPlayerRec &layer = Layer(620, 600);
    StartUse(0, 0, UseKindContainer, GameTime, false);
    ASSERT_TRUE(layer.UsingContainer);
    const float before = layer.Mana;
    Press(3);
    EXPECT_EQ(chest.SuckerOwnerCount, 1);
    EXPECT_EQ(ManaSuckerFlightCount, 1);
    EXPECT_LT(layer.Mana, before - 2.9f);
    play_.Tick(60);
    EXPECT_EQ(ManaSuckerFlightCount, 0) << "in the chest";
    // The layer lets go of the chest and moves off before the second hero starts to use it.
    layer.UsingContainer = 0;
    layer.X = 300, layer.ExactX = 300;

    TPlayerRec &opener = Other(660, 600);
    const float mana = opener.Mana;
    StartUse(1, 0, UseKindContainer, GameTime, false);
    // The loss comes at once, within StartUse and without a tick.
    EXPECT_FLOAT_EQ(opener.Mana, mana - 8.0f);
    EXPECT_EQ(chest.SuckerOwnerCount, 0);
    ASSERT_EQ(ManaSuckerShotCount, 1);
    // The shot belongs to the hero who opened the chest, not to the one who laid the sucker.
    EXPECT_EQ(ManaSuckerShots[0].Owner, 1);
}

} // namespace
