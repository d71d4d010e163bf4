/*
 * Tests the hero's item keys, the special ability of each hero class and the clean-up of a dead
 * hero's objects. A test builds a Field, which puts one hero at (1000, 1000), and then takes one
 * of two routes: it sets the hero's record and calls a single game function, or it holds a control
 * and ticks the whole game. Results are read back from the hero's record and from global lists and
 * counters such as PointsOfInterest, Teleports and ParticleBursts. Those globals outlive a Field,
 * so what a test puts there must be cleared again.
 */
#include <gtest/gtest.h>

#include "core/fights.h"
#include "core/hero_skills.h"
#include "creatures/cast_beasts.h"
#include "tests/core/play_fixture.h"
#include "world/map_objects.h"
#include "world/world_tables.h"

namespace {

// An open floor with a keyboard hero; item and special keys are pressed through the record's controls.
struct Field {
    PlayFixture play;
    TPlayerRec *hero = nullptr;
    explicit Field(int heroClass = 1) {
        play.OpenFloor();
        hero = &play.AddHero(1000, 1000, DeviceKeybOnly, heroClass);
    }
    // Pools live in globals, so one left behind would refuse items and specials in the next Field,
    // including the next pass of a loop.
    ~Field() {
        PointsOfInterest.clear();
        PointOfInterestCount = 0;
    }
    // The list and its separate counter must agree, so the counter is derived again after each
    // push.
    void Pool(int32_t x, int32_t y) {
        PointsOfInterest.push_back({x, y, 0});
        PointOfInterestCount = static_cast<uint16_t>(PointsOfInterest.size());
    }
    // One tick of the item keys with slot `slot` pressed (and held), or only held.
    void Items(int slot, bool press = true) {
        // All six slots are cleared first, so a key from an earlier call does not stay down. Slot
        // -1 therefore means that every key is released.
        for (int s = 0; s < 6; ++s)
            hero->SlotPressed[s] = hero->SlotHeld[s] = 0;
        if (slot >= 0) {
            hero->SlotPressed[slot] = press;
            hero->SlotHeld[slot] = 1;
        }
        // Only the item step runs, not a game tick, which is why the tests can compare mana with
        // exact prices.
        UseHeroItems();
    }
};

} // namespace

TEST(HeroItems, AnItemNeedsStrictlyMoreManaThanItsPrice) {
    struct Case {
        int slot;
        float mana;
        bool laid;
    };
    const Case cases[] = {
        {1, 5.0f, false},  {1, 5.01f, true},  // bomb
        {2, 3.0f, false},  {2, 3.01f, true},  // fire trap
        {3, 3.0f, false},  {3, 3.01f, true},  // mana sucker, at a container in use
        {4, 10.0f, false}, {4, 10.01f, true}, // magnet
        {5, 10.0f, false}, {5, 10.01f, true}, // teleport
    };
    for (const Case &c : cases) {
        Field f;
        f.hero->Mana = c.mana;
        // A mana sucker needs a container that the hero is using. Without this setup slot 3 would
        // be refused for that reason, whatever the mana.
        if (c.slot == 3) {
            ContainerCount = 1;
            Containers[0] = TContainer{};
            f.hero->UsingContainer = 1;
            f.hero->ActiveUseKind = 1;
            f.hero->ActiveUseIndex = 0;
        }
        f.Items(c.slot);
        // A flash of 30 marks an accepted press. With 5.01 mana a bomb costs 5 and leaves 0.01;
        // with exactly 5 nothing is spent and the flash stays 0.
        EXPECT_EQ(f.hero->PanelFlashes[c.slot], c.laid ? 30 : 0) << c.slot << " at " << c.mana;
        EXPECT_NEAR(f.hero->Mana, c.laid ? 0.01f : c.mana, 1e-5) << c.slot << " at " << c.mana;
    }
}

TEST(HeroItems, ObjectsKeepTheirDistanceFromManaPools) {
    struct Case {
        int32_t kind, dx;
        uint8_t floor;
        bool allowed;
    };
    const Case cases[] = {
        {HeroObjectBomb, 30, 0, false},      {HeroObjectBomb, 31, 0, true},
        {HeroObjectFireTrap, 150, 0, false}, {HeroObjectFireTrap, 151, 0, true},
        {HeroObjectMagnet, 150, 0, false},   {HeroObjectMagnet, 151, 0, true},
        {HeroObjectMagnet, 0, 1, true}, // a pool of another floor
    };
    for (const Case &c : cases) {
        Field f;
        f.Pool(2000, 2000);
        EXPECT_EQ(CanPlaceHeroObject(c.kind, c.floor, 2000 + c.dx, 2000), c.allowed) << c.kind << " " << c.dx;
    }
}

// Slot 3 would be refused here anyway, as no container is in use; the other five slots are what
// this test is about.
TEST(HeroItems, NothingIsLaidOnAPoolOrByAnInvisibleMagician) {
    for (int heroClass : {1, 2}) {
        Field f(heroClass);
        if (heroClass == 1)
            f.Pool(1010, 1000);
        else
            f.hero->SpecialActive = 1;
        for (int slot = 0; slot < 6; ++slot)
            f.Items(slot);
        EXPECT_FLOAT_EQ(f.hero->Mana, 100);
        // The turbo costs no mana, so the mana check above would not notice it starting.
        EXPECT_EQ(f.hero->TurboTime, 0);
        EXPECT_FALSE(f.hero->TeleportPlaced);
    }
}

TEST(HeroItems, ThreeTeleportPressesLayAPairAndANewFirstEnd) {
    Field f;
    f.Items(5);
    EXPECT_TRUE(f.hero->TeleportPlaced);
    EXPECT_FLOAT_EQ(f.hero->Mana, 90);
    // Reset by hand, so that the 30 expected below can only come from the second press.
    f.hero->PanelFlashes[5] = 0;
    f.Items(5);
    EXPECT_FALSE(f.hero->TeleportPlaced);
    EXPECT_FLOAT_EQ(f.hero->Mana, 90); // the second end is free
    EXPECT_EQ(f.hero->PanelFlashes[5], 30);
    f.Items(5);
    EXPECT_TRUE(f.hero->TeleportPlaced);
    EXPECT_FLOAT_EQ(f.hero->Mana, 80);
    // Holding the key lays nothing more.
    f.Items(5, false);
    EXPECT_TRUE(f.hero->TeleportPlaced);
}

TEST(HeroItems, HoldingTheSuckerKeyAtAContainerAddsOneEvery18Steps) {
    // The press is the first tick and the rest are held. 55 ticks of 1 step hold the key for 54
    // steps, giving 1 + 3 suckers and 88 mana; 54 ticks hold it for 53 steps, giving 3. Ticks of 6
    // steps reach the same 54 after 9 held ticks, and two held ticks of 20 steps reach 40, enough
    // for two repeats.
    struct Case {
        int32_t frameTicks, ticks, suckers;
    };
    // Held 54 steps: on the press and after 18, 36 and 54 steps.
    for (const Case &c : {Case{1, 55, 4}, Case{1, 54, 3}, Case{6, 10, 4}, Case{20, 3, 3}}) {
        Field f;
        ContainerCount = 1;
        Containers[0] = TContainer{};
        f.hero->UsingContainer = 1;
        f.hero->ActiveUseKind = 1;
        f.hero->ActiveUseIndex = 0;
        FrameTicks = c.frameTicks;
        f.Items(3);
        for (int t = 1; t < c.ticks; ++t)
            f.Items(3, false);
        EXPECT_FLOAT_EQ(f.hero->Mana, 100 - 3.0f * c.suckers) << c.frameTicks << " x" << c.ticks;
    }
    // Away from a container the press is refused; released, the repeat starts over.
    Field f;
    f.Items(3);
    EXPECT_FLOAT_EQ(f.hero->Mana, 100);
    f.Items(3, false);
    EXPECT_EQ(f.hero->SuckerRepeat, 1);
    f.Items(-1);
    EXPECT_EQ(f.hero->SuckerRepeat, 0);
}

TEST(HeroItems, TheTurboRunsOnceAtATime) {
    Field f;
    f.Items(0);
    EXPECT_EQ(f.hero->TurboTime, 100);
    EXPECT_EQ(f.hero->PanelFlashes[0], 30);
    // A value in the middle of a run: a second start would show as 100 again, and as a new flash.
    f.hero->TurboTime = 60;
    f.hero->PanelFlashes[0] = 0;
    f.Items(0);
    EXPECT_EQ(f.hero->TurboTime, 60);
    EXPECT_EQ(f.hero->PanelFlashes[0], 0);
    EXPECT_FLOAT_EQ(f.hero->Mana, 100);
}

TEST(HeroItems, AMagnetKeyHeldKeepsItsMagnet) {
    Field f;
    f.Items(4);
    EXPECT_TRUE(f.hero->MagnetHeld);
    EXPECT_FLOAT_EQ(f.hero->Mana, 90);
    f.Items(4, false);
    EXPECT_TRUE(f.hero->MagnetHeld);
    f.Items(-1);
    EXPECT_FALSE(f.hero->MagnetHeld);
}

TEST(HeroItems, TheTutorialOpensTheItemsOneByOne) {
    Field f;
    TutorialMode = 1;
    TutorialStep = 18; // turbo and bomb only
    // The fire trap is not open at this step, so the press costs nothing and is not counted:
    // ItemUseCount is 1 after the bomb.
    f.Items(2);
    EXPECT_FLOAT_EQ(f.hero->Mana, 100);
    f.Items(1);
    EXPECT_FLOAT_EQ(f.hero->Mana, 95);
    EXPECT_EQ(ItemUseCount, 1);
    f.Items(0);
    EXPECT_TRUE(TurboUsed);
}

TEST(TurboSpeed, EasesFromFourTimesDownToOne) {
    struct Case {
        int32_t steps;
        double factor;
    };
    // The expected values fit 2.5 - 1.5 * cos(pi * steps / 100): 75 steps give 2.5 + 1.0607 =
    // 3.5607, 50 give the middle 2.5, and 0 gives normal speed.
    for (const Case &c : {Case{100, 4.0}, Case{75, 3.5606602}, Case{50, 2.5}, Case{25, 1.4393398},
                          Case{1, 1.0007401}, Case{0, 1.0}})
        EXPECT_NEAR(TurboSpeedFactor(c.steps), c.factor, 1e-6) << c.steps;
}

TEST(Specials, TheBeastMasterCastsOnThe51stStepAndEvery25WhileHeld) {
    Field f(1);
    f.play.Hold(CtrlSpecial);
    f.play.Tick(50);
    EXPECT_EQ(CountCastBeasts(0), 0);
    EXPECT_TRUE(f.hero->Attacking);
    f.play.Tick();
    EXPECT_EQ(CountCastBeasts(0), 1);
    f.play.Tick(24);
    EXPECT_EQ(CountCastBeasts(0), 1);
    f.play.Tick();
    EXPECT_EQ(CountCastBeasts(0), 2);
    // Released, the cast runs out.
    f.play.Hold(CtrlSpecial, false);
    f.play.Tick(49);
    EXPECT_TRUE(f.hero->Attacking);
    f.play.Tick();
    EXPECT_FALSE(f.hero->Attacking);
    EXPECT_EQ(CountCastBeasts(0), 2);
    EXPECT_NEAR(f.hero->Mana, 98, 0.5);
}

TEST(Specials, ABeastMasterWithSixBeastsCastsOneMoreAndStops) {
    Field f(1);
    // Beasts are added directly, without a cast, so the hero starts one below the seven at which a
    // cast is refused.
    for (int i = 0; i < 6; ++i)
        CastBeast(0);
    f.play.Hold(CtrlSpecial);
    f.play.Tick(51);
    EXPECT_EQ(CountCastBeasts(0), 7);
    // The key is still held, but the cast no longer holds.
    f.play.Tick(50);
    EXPECT_FALSE(f.hero->Attacking);
    EXPECT_EQ(CountCastBeasts(0), 7);
    // With seven beasts a new cast is refused.
    f.play.Hold(CtrlSpecial, false);
    // One tick with the key up, so that the next hold counts as a new press.
    f.play.Tick();
    f.play.Hold(CtrlSpecial);
    f.play.Tick();
    EXPECT_FALSE(f.hero->Attacking);
}

TEST(Specials, TheStoneGolemThrowsAgainOnly70StepsLater) {
    Field f(5);
    auto press = [&f] {
        f.play.Hold(CtrlSpecial);
        f.play.Tick();
        f.play.Hold(CtrlSpecial, false);
    };
    press();
    EXPECT_EQ(f.hero->ThrowTime, 49);
    EXPECT_EQ(f.hero->ThrowRecharge, 70);
    // ThrowTime falls from 49 to 28 in these 21 ticks with the mana still untouched: the price is
    // paid when the stone leaves, not on the press.
    f.play.Tick(21);
    EXPECT_GT(f.hero->Mana, 99.5f);
    f.play.Tick(); // the stone leaves at 28
    EXPECT_LT(f.hero->Mana, 97.5f);
    f.play.Tick(46);
    // The throw itself is over, so only the recharge can refuse the next press. 21 + 1 + 46 ticks
    // and the press make 69; one idle tick later the recharge has run out.
    EXPECT_FALSE(f.hero->Attacking);
    press(); // 69 steps after the throw
    EXPECT_EQ(f.hero->ThrowTime, 0);
    f.play.Tick();
    press();
    EXPECT_EQ(f.hero->ThrowTime, 49);
    // With 3 mana or less the throw is refused.
    Field poor(5);
    poor.hero->Mana = 3;
    poor.play.Hold(CtrlSpecial);
    poor.play.Tick();
    EXPECT_EQ(poor.hero->ThrowTime, 0);
}

TEST(Specials, TheKnightsRingCostsThreeAndLasts100Steps) {
    Field f(6);
    f.play.Hold(CtrlSpecial);
    f.play.Tick();
    f.play.Hold(CtrlSpecial, false);
    EXPECT_NEAR(f.hero->Mana, 97, 0.01);
    EXPECT_EQ(f.hero->RingRecharge, 130);
    // Each of the 16 directions has its own run of five frames from 500 on, so direction 3 starts
    // at 515.
    EXPECT_EQ(f.hero->AnimFrame, 500 + 5 * f.hero->FacingDir16);
    // The ring bursts out once, on the 30th step, when 70 are left.
    f.play.Tick(28);
    EXPECT_TRUE(ParticleBursts.empty());
    f.play.Tick();
    ASSERT_EQ(ParticleBursts.size(), 1u);
    EXPECT_EQ(ParticleBursts.front().Owner, 0);
    EXPECT_EQ(ParticleBursts.front().Direction, f.hero->FacingDir16);
    int bursts = 1;
    // `last` is the list's size before each tick, so only growth counts as a new burst; the list
    // may shrink as a burst ends. With the press these 69 ticks reach step 99, and the tick after
    // the loop is the 100th.
    for (size_t k = 0, last = 1; k < 69; ++k, last = ParticleBursts.size()) {
        f.play.Tick();
        bursts += ParticleBursts.size() > last ? 1 : 0;
    }
    EXPECT_EQ(bursts, 1);
    EXPECT_TRUE(f.hero->Attacking);
    f.play.Tick();
    EXPECT_FALSE(f.hero->Attacking);
    ClearMapObjects();
}

TEST(Specials, ManaPoolsEndAndRefuseInvisibilityAndVapour) {
    for (int heroClass : {2, 4}) {
        Field f(heroClass);
        UseSpecialAbility(*f.hero);
        // The two classes use different flags for their skill, so either one will do.
        EXPECT_TRUE(f.hero->SpecialActive || f.hero->SpecialPowerOn);
        // Walking onto a pool ends it.
        f.Pool(1000, 1020);
        EndSpecialsAtManaPool(*f.hero);
        EXPECT_FALSE(f.hero->SpecialActive || f.hero->SpecialPowerOn);
        // And on a pool it cannot begin.
        UseSpecialAbility(*f.hero);
        EXPECT_FALSE(f.hero->SpecialActive || f.hero->SpecialPowerOn);
    }
    // The Stone Golem's throw and the Knight's ring are refused on a pool too, and cost nothing there;
    // a step beyond its reach they start, with more than 3 mana.
    struct Case {
        int heroClass;
        int32_t poolY;
        float mana;
        bool starts;
    };
    // Each pair tests one limit with the other condition met: 30 from the pool is refused and 31
    // is not, 3 mana is refused and 3.01 is not.
    const Case cases[] = {
        {5, 1030, 100, false}, {5, 1031, 100, true}, {5, 1031, 3, false}, {5, 1031, 3.01f, true},
        {6, 1030, 100, false}, {6, 1031, 100, true}, {6, 1031, 3, false}, {6, 1031, 3.01f, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.heroClass << ", pool at " << c.poolY << ", mana " << c.mana);
        Field f(c.heroClass);
        f.Pool(1000, c.poolY);
        f.hero->Mana = c.mana;
        UseSpecialAbility(*f.hero);
        EXPECT_EQ(f.hero->ThrowTime > 0 || f.hero->RingTime > 0, c.starts);
        EXPECT_EQ(f.hero->Attacking != 0, c.starts);
        // Checked for refusals only, because a ring that starts takes its mana at once.
        if (!c.starts) {
            EXPECT_FLOAT_EQ(f.hero->Mana, c.mana);
        }
    }
}

// RunningOn is set from the key on each call, not toggled by it.
TEST(Specials, HeldSkillsFollowTheKey) {
    Field skeleton(3);
    skeleton.hero->SpecialHeld = 1;
    UseSpecialAbility(*skeleton.hero);
    EXPECT_TRUE(skeleton.hero->RunningOn);
    skeleton.hero->SpecialHeld = 0;
    UseSpecialAbility(*skeleton.hero);
    EXPECT_FALSE(skeleton.hero->RunningOn);
}

TEST(Specials, TheTutorialCountsUsesOfTheSkill) {
    Field f(6);
    TutorialMode = 1;
    TutorialStep = 15;
    UseSpecialAbility(*f.hero);
    EXPECT_EQ(SpecialPracticeTime, 1);
}

TEST(HeroObjects, ADeadHerosTeleportsMagnetsAndSuckersGo) {
    Field f;
    // Two neighbouring entries of owner 0 catch a removal that skips the entry moving into the
    // freed place. The survivors, 1 and 2, must keep their order.
    for (uint16_t owner : {0, 1, 0, 0, 2}) {
        Teleports.push_back(TTeleport{});
        Teleports.back().Owner = owner;
        Magnets.push_back(TMagnet{});
        Magnets.back().Owner = owner;
    }
    TeleportCount = MagnetCount = 5;
    ContainerCount = 2;
    Containers[0] = TContainer{};
    Containers[1] = TContainer{};
    // The same pattern inside a container, and in the second one, so the removal must go past the
    // first.
    const uint8_t owners[5] = {0, 3, 0, 0, 4};
    std::copy(owners, owners + 5, Containers[1].SuckerOwners);
    Containers[1].SuckerOwnerCount = 5;
    RemovePlayerObjects(0);
    ASSERT_EQ(TeleportCount, 2);
    EXPECT_EQ(Teleports[0].Owner, 1);
    EXPECT_EQ(Teleports[1].Owner, 2);
    ASSERT_EQ(MagnetCount, 2);
    EXPECT_EQ(Magnets[1].Owner, 2);
    ASSERT_EQ(Containers[1].SuckerOwnerCount, 2);
    EXPECT_EQ(Containers[1].SuckerOwners[0], 3);
    EXPECT_EQ(Containers[1].SuckerOwners[1], 4);
    ClearMapObjects();
}

TEST(HeroObjects, AClientEndsADeadHerosFireTraps) {
    Field f;
    FireTraps.resize(3);
    FireTraps[0].Owner = 1;
    FireTraps[1].Owner = 2;
    FireTraps[2].Owner = 1;
    // This trap is already burning. Ending the hero's traps must not restart it, so its BurnTime
    // stays 20.
    FireTraps[2].Sprung = 1;
    FireTraps[2].BurnTime = 20;
    ExpirePlayerFireTraps(1);
    // The dead hero's waiting trap is not taken from the list but set off, with both flags set;
    // the trap of owner 2 is left alone.
    EXPECT_TRUE(FireTraps[0].Sprung && FireTraps[0].Armed);
    EXPECT_FALSE(FireTraps[1].Sprung);
    EXPECT_EQ(FireTraps[2].BurnTime, 20);
    ClearMapObjects();
}
