/*
 * Puts heroes on a small map and checks how blows, deaths, respawns, mana drain, mana pools,
 * attacks and the event log change them. Many tests call one rule directly, such as LandMeleeHit,
 * KillPlayer or DrainMana, so that nothing else touches the mana they compare; others hold a key
 * and run whole ticks through the play fixture. Heroes are numbered in the order they are added,
 * so the first Hero call makes player 0. The rules read shared globals such as FrameTicks,
 * RandSeed and TutorialMode, which a test sets after building its Arena and before running the
 * rule.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/fights.h"
#include "core/player_movement.h"
#include "creatures/cast_beasts.h"
#include "net/network.h"
#include "tests/core/play_fixture.h"
#include "world/map_objects.h"
#include "world/world_tables.h"

namespace {

// An open floor with heroes at given places: the first is the local keyboard hero.
struct Arena {
    PlayFixture play;
    Arena() {
        play.OpenFloor();
        // The event log is global, and tests compare its exact length, so list and count both
        // start from zero here.
        FrameEvents.clear();
        FrameEventCount = 0;
    }
    // The pools are global too: one left behind would refill heroes in the next test that stands
    // them at the same place.
    ~Arena() { PointsOfInterest.clear(), PointOfInterestCount = 0; }
    TPlayerRec &Hero(int32_t x, int32_t y, int heroClass = 1) {
        return play.AddHero(x, y, DeviceKeybOnly, heroClass);
    }
    void Pool(int32_t x, int32_t y, int32_t floor = 0) {
        PointsOfInterest.push_back({x, y, floor});
        // The count is kept beside the vector and has to be brought up to date after each push.
        PointOfInterestCount = static_cast<uint16_t>(PointsOfInterest.size());
    }
};

// Directions run clockwise in sixteenths of a turn: 0 is up (smaller y), 4 right, 8 down and 12
// left.
void Face(TPlayerRec &p, int32_t direction) {
    p.FacingDir16 = direction;
}

// A seed whose next draw of Random(5) is 1 (a strong blow) or not.
void SeedForBlow(bool strong) {
    for (uint32_t seed = 1;; ++seed) {
        RandSeed = seed;
        if ((Random(5) == 1) == strong) {
            // The trial draw has already moved RandSeed on, so the seed is put back to make the
            // blow repeat that draw. This works as long as Random(5) is the first draw made after
            // seeding.
            RandSeed = seed;
            return;
        }
    }
}

} // namespace

// The expected losses are the class's base damage times 1 + 0.3 per sword, divided by 1 + 0.3 per
// shield. A Knight's 12 with two swords gives 12 * 1.6 = 19.2, and three shields bring that down
// to 19.2 / 1.9 = 10.1. In the tutorial a fixed 1.3 takes the place of the sword factor for player
// 0's blow, and of the shield divisor for the opponent's.
TEST(Fights, BlowDamageFollowsSwordsShieldsAndTheTutorial) {
    struct Case {
        int attackerClass, swords, shields;
        bool tutorial;
        bool attackerIsZero; // else player 1 hits player 0
        float loss;
    };
    const Case cases[] = {
        {6, 2, 0, false, true, 19.2f},            // a Knight with two swords
        {6, 2, 3, false, true, 19.2f / 1.9f},     // against three shields: 10.1
        {1, 0, 0, false, true, 9.0f},             // a bare Beast Master
        {5, 3, 1, false, true, 14 * 1.9f / 1.3f}, // a Stone Golem with three swords against one shield
        {6, 3, 1, true, true, 1.3f * 12 / 1.3f},  // the tutorial hero's blow ignores his swords
        {6, 0, 3, true, false, 12 * 0.769231f},   // the tutorial opponent's blow ignores the shields
    };
    for (const Case &c : cases) {
        Arena arena;
        TutorialMode = c.tutorial ? 1 : 0;
        TPlayerRec &zero = arena.Hero(1000, 1000, c.attackerIsZero ? c.attackerClass : 1);
        TPlayerRec &one = arena.Hero(1030, 1000, c.attackerIsZero ? 1 : c.attackerClass);
        TPlayerRec &attacker = c.attackerIsZero ? zero : one;
        TPlayerRec &victim = c.attackerIsZero ? one : zero;
        // The attacker faces right, so as player 1 he has to stand left of the victim: from 970
        // his blow lands 30 units ahead, at 1000. The exact and the whole coordinate are moved
        // together.
        if (!c.attackerIsZero) {
            one.ExactX = 970;
            one.X = 970;
        }
        Face(attacker, 4);
        attacker.SwordLevel = static_cast<uint16_t>(c.swords);
        victim.ShieldLevel = static_cast<uint16_t>(c.shields);
        LandMeleeHit(attacker.Index);
        // Heroes start with 100 mana, and no tick runs here, so the missing mana is the blow's
        // damage alone.
        EXPECT_NEAR(100 - victim.Mana, c.loss, 1e-4) << c.attackerClass << " " << c.tutorial;
        EXPECT_EQ(victim.PushedBy, attacker.Index);
        EXPECT_TRUE(victim.AiState.HitByPlayer);
        EXPECT_EQ(victim.AiState.Attacker, attacker.Index);
        EXPECT_TRUE(victim.KnockBack);
    }
}

// The distance is measured from the hit point at (1030, 1000), not from the attacker. It has to be
// under 30, so 1059 is hit and 1060 is not; a mana pool, by contrast, still counts at exactly 30.
TEST(Fights, ABlowReachesOnlyPlayersNearThePointInFront) {
    struct Case {
        int32_t x, y;
        uint8_t floor;
        bool out, vaporized, attackerVaporized;
        bool hit;
    };
    const Case cases[] = {
        {1030, 1000, 0, false, false, false, true},  // on the hit point, 30 units in front
        {1059, 1000, 0, false, false, false, true},  // 29 beyond it
        {1060, 1000, 0, false, false, false, false}, // 30 beyond it
        {1030, 1029, 0, false, false, false, true},
        {970, 1000, 0, false, false, false, false}, // behind the attacker
        {1030, 1000, 1, false, false, false, false},
        {1030, 1000, 0, true, false, false, false},
        {1030, 1000, 0, false, true, false, false}, // a vaporized Fog Woman is not hit
        {1030, 1000, 0, false, false, true, false}, // and hits nobody
    };
    for (const Case &c : cases) {
        Arena arena;
        TPlayerRec &a = arena.Hero(1000, 1000, c.attackerVaporized ? 4 : 1);
        TPlayerRec &v = arena.Hero(c.x, c.y, c.vaporized ? 4 : 1);
        Face(a, 4);
        // Vaporized means class 4 with the special power on, which is why these cases also change
        // the class.
        a.SpecialPowerOn = c.attackerVaporized;
        v.SpecialPowerOn = c.vaporized;
        v.Floor = c.floor;
        v.IsOut = c.out;
        LandMeleeHit(0);
        // No tick runs in this test, so there is no idle drain, and mana below 100 can come from
        // the blow alone.
        EXPECT_EQ(v.Mana < 100, c.hit) << c.x << "," << c.y;
    }
}

TEST(Fights, AStrongBlowPushesAwayFromTheAttackerAndCreditsAFall) {
    struct Case {
        int32_t x, y;
        int16_t knockDir;
    };
    for (const Case &c :
         {Case{1030, 1000, 4}, Case{1000, 970, 0}, Case{970, 1000, -4}, Case{1000, 1030, 8}}) {
        Arena arena;
        TPlayerRec &a = arena.Hero(1000, 1000);
        TPlayerRec &v = arena.Hero(c.x, c.y);
        // The attacker is turned toward the victim in each of the four places, or the hit point
        // would miss him.
        Face(a, DirectionToward(c.x - 1000, c.y - 1000));
        // Seeding comes last, right before the blow, so that no part of the setup can use up the
        // chosen draw.
        SeedForBlow(true);
        LandMeleeHit(0);
        // A push to the left is expected as -4, not as 12, so code that compares directions has to
        // allow for the full turn of 16 between them.
        EXPECT_EQ(v.KnockDir16, c.knockDir);
        EXPECT_EQ(v.PushedTime, 100);
        EXPECT_TRUE(v.HardKnock);
        EXPECT_EQ(v.KnockDuration, 90);
        EXPECT_TRUE(v.AiState.MoveBlocked);
        // The push runs along the knock direction, away from the attacker.
        EXPECT_NEAR(v.KnockAngle[1], (c.x - 1000) / 30.0, 1e-5);
        // The two stand 30 units apart, so dividing by 30 gives a direction of length 1: a victim
        // at (1000, 970) is pushed along (0, -1).
        EXPECT_NEAR(v.KnockAngle[2], (c.y - 1000) / 30.0, 1e-5);
    }
    Arena arena;
    TPlayerRec &a = arena.Hero(1000, 1000);
    TPlayerRec &v = arena.Hero(1030, 1000);
    Face(a, 4);
    Face(v, 12);
    // Credit left from an earlier push, with 40 steps still to go; the ordinary blow below has to
    // wipe it.
    v.PushedTime = 40;
    SeedForBlow(false);
    LandMeleeHit(0);
    // An ordinary blow ends an earlier push's credit and knocks the victim back from its own facing.
    EXPECT_EQ(v.PushedTime, 0);
    // The victim faces 12, and half a turn back from there is 4. The attacker's place plays no
    // part, unlike in a strong blow.
    EXPECT_EQ(v.KnockDir16, 4);
    EXPECT_FALSE(v.HardKnock);
    // An ordinary knock-back lasts 18 steps, a strong one 90.
    EXPECT_EQ(v.KnockDuration, 18);
}

TEST(Fights, KnockBacksDoNotRestartAndAMagicianShocks) {
    Arena arena;
    arena.Hero(1000, 1000, 2);
    TPlayerRec &v = arena.Hero(1100, 1000);
    DamagePlayer(1, 0, true, 5, false, false, 0, false, true);
    EXPECT_TRUE(v.ShockKnock);
    // A time of 7 marks the knock-back as under way. The next hurt asks for a hard knock, yet it
    // may neither restart the time nor turn the running knock into a hard one.
    v.KnockTime = 7;
    DamagePlayer(1, 0, true, 5, true, false, 0, false, true);
    EXPECT_EQ(v.KnockTime, 7);
    EXPECT_FALSE(v.HardKnock);
    // The damage counts even where the knock is refused: 100 - 5 - 5 = 90.
    EXPECT_FLOAT_EQ(v.Mana, 90);

    // A hurt that knocks only an idle player leaves an attacking one alone; without knock nobody moves.
    v.KnockBack = 0;
    v.Attacking = 1;
    v.AttackTime = 20;
    DamagePlayer(1, 0, true, 1, false, true, 0, true, false);
    EXPECT_FALSE(v.KnockBack);
    EXPECT_TRUE(v.Attacking);
    DamagePlayer(1, 0, false, 1, false, false, 0, false, false);
    EXPECT_FALSE(v.KnockBack);
    // The same hurt without the idle-only condition does knock the attacking player, and the knock
    // ends his attack.
    DamagePlayer(1, 0, true, 1, false, true, 0, false, false);
    EXPECT_TRUE(v.KnockBack);
    EXPECT_FALSE(v.ShockKnock); // a pain hurt is no Magician's blow
    EXPECT_FALSE(v.Attacking);
}

// Four cases fence in the tutorial bonus: step 35 pays 50 + 100 = 150 in the tutorial, while steps
// 34 and 36, and step 35 outside the tutorial, pay the plain 50.
TEST(Fights, APlayerDiesOnceAndTheKillerIsRewarded) {
    struct Case {
        uint8_t tutorial;
        int32_t step;
        float reward; // flowing into the killer 150 steps later
    };
    // The tutorial's combat lesson rewards its kills with 100 mana more.
    for (const Case c : {Case{0, 35, 50}, Case{1, 35, 150}, Case{1, 34, 50}, Case{1, 36, 50}}) {
        SCOPED_TRACE(testing::Message() << "tutorial " << int(c.tutorial) << " step " << c.step);
        Arena arena;
        TutorialMode = c.tutorial;
        TutorialStep = c.step;
        TPlayerRec &a = arena.Hero(1000, 1000);
        TPlayerRec &v = arena.Hero(1030, 1000);
        TPlayerRec &b = arena.Hero(1060, 1000);
        Face(a, 4);
        // Attackers at 1000 and 1060 face each other, so both hit points fall on the victim at
        // 1030.
        Face(b, 12);
        // A bare Beast Master's blow takes 9, so 5 mana makes the first blow deadly.
        v.Mana = 5;
        a.LevelsWon = 2;
        GameTime = 1234;
        // Two blows in the same step: the second finds the victim out.
        LandMeleeHit(0);
        LandMeleeHit(2);
        EXPECT_TRUE(v.IsOut);
        // Mana stops at 0 and does not go to 5 - 9 = -4.
        EXPECT_EQ(v.Mana, 0);
        EXPECT_EQ(v.Deaths, 1);
        EXPECT_EQ(a.Kills, 1);
        EXPECT_EQ(a.Score, 61);
        EXPECT_EQ(b.Kills, 0);
        // The reward flows into the killer after 150 steps.
        EXPECT_EQ(a.ManaFlowDelay, 150);
        // The reward is stored as a pending flow, so the killer's mana itself does not jump at the
        // kill.
        EXPECT_FLOAT_EQ(a.ManaFlowAmount, c.reward);
        // One entry for two blows: the second, on a player already out, must not log another death
        // or move the kill to player 2.
        ASSERT_EQ(FrameEventCount, 1);
        EXPECT_EQ(FrameEvents[0].Player, 1);
        EXPECT_EQ(FrameEvents[0].Kind, GameEventKilled);
        EXPECT_EQ(FrameEvents[0].Other, 0);
        EXPECT_EQ(FrameEvents[0].Time, 1234);
        EXPECT_EQ(v.DeathMode, 0);
        // Death mode 0 leaves Dying unset; the tests that kill with mode 1 expect it set.
        EXPECT_FALSE(v.Dying);
    }
}

TEST(Fights, DeathsWithoutAKillingPlayerCreditNobody) {
    struct Case {
        int32_t attacker;
        int32_t killer; // the killer the log names
    };
    // The hero's own bomb, and a beast.
    for (const Case &c : {Case{1, 0}, Case{-1, 255}}) {
        Arena arena;
        TPlayerRec &a = arena.Hero(1000, 1000);
        TPlayerRec &v = arena.Hero(1030, 1000);
        // A loss of 150 is more than the full 100, so one call is enough to kill.
        DamagePlayer(1, c.attacker, true, 150, false, false, 2, false, true);
        EXPECT_TRUE(v.IsOut);
        EXPECT_EQ(a.Kills, 0);
        EXPECT_EQ(v.Kills, 0);
        ASSERT_EQ(FrameEventCount, 1);
        EXPECT_EQ(FrameEvents[0].Kind, GameEventDeath);
        // A hero who kills himself is logged with 0 in this field, and a death with no player
        // behind it, attacker -1, with 255. The event kind therefore has to be read before the
        // number is taken for a player.
        EXPECT_EQ(FrameEvents[0].Other, c.killer);
    }
}

TEST(Fights, ADeathEndsEverythingThePlayerWasDoing) {
    Arena arena;
    TPlayerRec &p = arena.Hero(1000, 1000, 1);
    p.ShieldLevel = 2;
    p.SwordLevel = 3;
    p.BootsTime = 400;
    p.VisionTime = 300;
    p.TurboTime = 50;
    p.Attacking = 1;
    p.AttackTime = 12;
    p.CastTime = 60;
    p.WalkingToUse = 1;
    p.UsingContainer = 1;
    p.TeleportPlaced = 1;
    p.MagnetOwner = 2;
    p.WalkPath = {1, 2, 3};
    p.PathEntry = 2;
    p.KnockBack = 1;
    // The beasts are cast before the death so that there is a list for KillPlayer to take away.
    CastBeast(0);
    KillPlayer(0, 1, GameEventDeath, 0);
    EXPECT_TRUE(p.IsOut);
    EXPECT_TRUE(p.Dying);
    EXPECT_EQ(p.DeathMode, 1);
    EXPECT_EQ(p.ShieldLevel + p.SwordLevel + p.BootsTime + p.VisionTime, 0);
    EXPECT_EQ(p.TurboTime, 0);
    EXPECT_FALSE(p.Attacking || p.CastTime || p.WalkingToUse || p.UsingContainer || p.TeleportPlaced ||
                 p.KnockBack);
    // Player numbers start at 0, so "no owner" needs a value outside them, 255; the path entry
    // uses -1 in the same way.
    EXPECT_EQ(p.MagnetOwner, 255);
    EXPECT_TRUE(p.WalkPath.empty());
    EXPECT_EQ(p.PathEntry, -1);
    EXPECT_EQ(p.CastBeasts, nullptr);
    // A second death of a dead player changes nothing.
    KillPlayer(0, 0, GameEventDeath, 0);
    EXPECT_EQ(p.Deaths, 1);
    // The second call asked for mode 0; the mode of the first death stays.
    EXPECT_EQ(p.DeathMode, 1);
}

// No action started before or during a death goes on after it: not the attack of a hero drained to death
// while the fight key is held, not a throw the Stone Golem was making, here or in a client's copy.
TEST(Fights, NoActionOutlivesADeath) {
    enum class Death { DrainedHoldingFight, GolemKilledMidThrow, GolemDiesOnAClient, AttackLeftOnADeadHero };
    for (const Death death : {Death::DrainedHoldingFight, Death::GolemKilledMidThrow,
                              Death::GolemDiesOnAClient, Death::AttackLeftOnADeadHero}) {
        SCOPED_TRACE(static_cast<int>(death));
        Arena arena;
        // Without a start point the hero could not come back, and the second half of the test
        // needs him alive.
        arena.play.Map().AddStartPoint(2000, 300, 0);
        const bool golem = death == Death::GolemKilledMidThrow || death == Death::GolemDiesOnAClient;
        TPlayerRec &p = arena.Hero(1000, 1000, golem ? 5 : 1);
        switch (death) {
        case Death::DrainedHoldingFight:
            // One step of a Beast Master's idle drain is about 0.0028, so 0.0001 runs out in the
            // very tick in which the held key asks for an attack.
            p.Mana = 0.0001f;
            arena.play.Hold(CtrlFight);
            arena.play.Tick();
            arena.play.Hold(CtrlFight, false);
            break;
        case Death::GolemKilledMidThrow:
            p.ThrowTime = 30;
            p.Attacking = 1;
            KillPlayer(0, 0, GameEventDeath, 0);
            break;
        case Death::GolemDiesOnAClient: {
            p.ThrowTime = 30;
            p.Attacking = 1;
            // The first byte holds the player in its upper four bits and the death mode in its
            // lower four, so 0x00 is player 0 with mode 0. The packed position takes the last
            // three bytes.
            uint8_t message[7] = {0x00, 0, 0, 0, 0, 0, 0};
            PackPosition(1000, 1000, message + 4);
            ApplyRemoteHeroAction(message, sizeof message);
            break;
        }
        case Death::AttackLeftOnADeadHero:
            KillPlayer(0, 0, GameEventDeath, 0);
            // The attack is set after KillPlayer has done its clearing, so it is the ticks of the
            // dead hero that have to get rid of it.
            p.Attacking = 1;
            p.AttackTime = 20;
            p.FightQueued = 1;
            break;
        }
        ASSERT_TRUE(p.IsOut);
        // The last case put these fields there itself, so they cannot be expected clear yet.
        if (death != Death::AttackLeftOnADeadHero) {
            EXPECT_FALSE(p.Attacking);
            EXPECT_EQ(p.ThrowTime, 0);
        }
        if (death == Death::GolemDiesOnAClient)
            continue;
        // Back at the start point with no key pressed: the hero stands still.
        bool attacked = false;
        // The hero is out for 451 of the 700 ticks, which leaves about 250 alive for any leftover
        // action to show itself.
        for (int i = 0; i < 700; ++i) {
            arena.play.Tick();
            attacked = attacked || (!p.IsOut && p.Attacking);
        }
        ASSERT_FALSE(p.IsOut);
        EXPECT_FALSE(attacked);
        // The next sword blow is a blow: no stone, no mana.
        p.Mana = 50;
        arena.play.Hold(CtrlFight);
        arena.play.Tick();
        arena.play.Hold(CtrlFight, false);
        EXPECT_TRUE(p.Attacking);
        arena.play.Tick(40);
        EXPECT_EQ(p.ThrowTime, 0);
        EXPECT_TRUE(
            std::all_of(std::begin(Projectiles), std::end(Projectiles), [](const auto &t) { return !t; }));
        // Idle drain over these 41 ticks takes roughly 0.1, so a loss of a whole unit would mean
        // that a stone had been thrown.
        EXPECT_GT(p.Mana, 49.0f);
        // Objects on the map are cleared so that the next round's check of the projectiles starts
        // with none.
        ClearMapObjects();
    }
}

// DeathTimer grows by FrameTicks each tick, and the hero returns once it passes 450. With 7 steps
// a tick, 64 ticks make 448 and he is still out; the next makes 455. With 100 steps, four ticks
// make 400 and the fifth 500.
TEST(Fights, AHeroComesBackAfter451StepsAtAStartPoint) {
    struct Case {
        int32_t frameTicks, ticksStillOut;
    };
    for (const Case &c : {Case{1, 450}, Case{7, 64}, Case{100, 4}}) {
        Arena arena;
        arena.play.Map().AddStartPoint(2000, 300, 0);
        arena.Hero(1000, 1000);
        TPlayerRec &v = arena.Hero(1500, 1500);
        v.ZoomFraction = 0.2f;
        KillPlayer(1, 0, GameEventDeath, 1);
        FrameTicks = c.frameTicks;
        arena.play.Tick(c.ticksStillOut);
        ASSERT_TRUE(v.IsOut) << c.frameTicks;
        EXPECT_EQ(v.DeathTimer, c.frameTicks * c.ticksStillOut);
        arena.play.Tick();
        ASSERT_FALSE(v.IsOut) << c.frameTicks;
        EXPECT_EQ(v.X, 2000);
        EXPECT_EQ(v.Y, 300);
        EXPECT_FLOAT_EQ(v.Mana, v.MaxMana);
        // The respawn is set up as a teleport from the place of death, (1500, 1500), to the start
        // point, (2000, 300), and keeps the zoom the hero died with.
        EXPECT_EQ(v.TeleportFrom[0], 1500);
        EXPECT_EQ(v.TeleportTo[1], 300);
        EXPECT_FLOAT_EQ(v.SavedZoom, 0.2f);
        EXPECT_FALSE(v.ShowDeparture);
        // The respawn runs as a teleport transition of 100 steps.
        EXPECT_EQ(v.Teleporting, c.frameTicks < 100);
    }
}

TEST(Fights, ADeadHeroWaitsForAFreeStartPoint) {
    Arena arena;
    arena.play.Map().AddStartPoint(2000, 300, 0);
    TPlayerRec &blocker = arena.Hero(2005, 300);
    TPlayerRec &v = arena.Hero(1500, 1500);
    KillPlayer(1, 0, GameEventDeath, 1);
    // At 450 the wait is one step short, so from the next tick on only the occupied start point
    // holds the hero back.
    v.DeathTimer = 450;
    arena.play.Tick(3);
    EXPECT_TRUE(v.IsOut);
    // Exact place, whole place and waypoint are moved together so that they agree on where the
    // blocker stands; from 2100 he is clear of the start point.
    blocker.ExactX = blocker.X = blocker.Waypoint[0] = 2100;
    arena.play.Tick();
    EXPECT_FALSE(v.IsOut);
    EXPECT_EQ(v.X, 2000);
}

TEST(Fights, SomeDeadHeroesStayDead) {
    Arena arena;
    arena.play.Map().AddStartPoint(2000, 300, 0);
    arena.Hero(1000, 1000);
    TPlayerRec &v = arena.Hero(1500, 1500);
    // A hero whose computer left the game.
    NetGame = IsServer = 1;
    NetClientCount = 1;
    NetClients[0] = tServer_Connection{};
    // Players from number 1 on belong to this computer. Its record is freshly cleared, and the
    // game takes that as a computer that has left.
    NetClients[0].FirstPlayer = 1;
    arena.play.Tick();
    EXPECT_TRUE(v.IsOut);
    // The hero is put out once and logged once.
    EXPECT_EQ(FrameEventCount, 1);
    arena.play.Tick(600);
    EXPECT_TRUE(v.IsOut);
    // The timer stops at 450 after 600 more ticks, one step short of the 451 at which a hero comes
    // back.
    EXPECT_EQ(v.DeathTimer, 450);
    NetGame = IsServer = 0;
    NetClientCount = 0;
    // The tutorial's opponent after the combat lesson.
    TutorialMode = 1;
    TutorialStep = 36;
    arena.play.Tick(600);
    EXPECT_TRUE(v.IsOut);
    // In this state the timer is held at 0 and does not count at all, unlike the 450 of the
    // departed player.
    EXPECT_EQ(v.DeathTimer, 0);
}

// The idle cost is 0.002 a step times the class factor, and turbo adds 0.05 a step times the same
// factor. Skill costs are added once a tick whatever its length: a running Skeleton's tick of four
// steps costs 4 * 0.002 * 0.85 * 1.58 + 0.045, about 0.056.
TEST(Fights, ManaDrains) {
    struct Case {
        int heroClass;
        int32_t frameTicks;
        bool skill, moved, turbo;
        double loss;
    };
    const double bm = 0.88 * 1.58, skel = 0.85 * 1.58, mag = 0.75 * 1.58, fog = 0.87 * 1.58, orc = 0.9 * 1.58,
                 knight = 0.78 * 1.58;
    const Case cases[] = {
        {1, 1, false, false, false, 0.002 * bm}, // about 0.28 a second
        {1, 3, false, false, false, 3 * 0.002 * bm},
        {3, 1, true, true, false, 0.002 * skel + 0.045}, // running costs per tick, not per step
        {3, 4, true, true, false, 4 * 0.002 * skel + 0.045},
        {3, 4, true, false, false, 4 * 0.002 * skel}, // running on the spot is free
        {2, 2, true, false, false, 2 * 0.002 * mag + 0.075},
        {4, 1, true, false, false, 0.002 * fog + 0.025},
        {7, 5, true, false, false, 5 * 0.002 * orc + 0.058},
        {6, 2, false, false, true, 2 * 0.002 * knight + 2 * 0.05 * knight},
    };
    for (const Case &c : cases) {
        Arena arena;
        TPlayerRec &p = arena.Hero(1000, 1000, c.heroClass);
        FrameTicks = c.frameTicks;
        // All four skill flags are set at once, and the class decides which of them costs
        // anything. The plain Beast Master cases leave them off.
        p.SpecialActive = p.RunningOn = p.SpecialPowerOn = p.TracksOn = c.skill;
        p.Moving = c.moved;
        p.TurboTime = c.turbo ? 40 : 0;
        DrainMana(p);
        EXPECT_NEAR(100 - p.Mana, c.loss, 1e-5) << c.heroClass << " x" << c.frameTicks;
    }
}

// The call that brings the standing time to 50 already refills for its whole tick. 60 calls of one
// step give 11 refills, 3.3 mana; one call of 60 steps gives 60 * 0.3 = 18; six calls of 10 steps
// refill in the fifth and sixth, 3 each.
TEST(Fights, AManaPoolRefillsAHeroStandingStillAlone) {
    struct Case {
        int32_t frameTicks, calls;
        float mana;
    };
    // The refill starts once the hero has stood 50 steps on the pool, then 0.3 a step.
    for (const Case &c :
         {Case{1, 49, 50}, Case{1, 50, 50.3f}, Case{1, 60, 53.3f}, Case{60, 1, 68}, Case{10, 6, 56}}) {
        Arena arena;
        arena.Pool(1000, 1000);
        TPlayerRec &p = arena.Hero(1010, 1020);
        p.Mana = 50;
        FrameTicks = c.frameTicks;
        for (int i = 0; i < c.calls; ++i)
            RefillAtManaPool(0);
        EXPECT_NEAR(p.Mana, c.mana, 1e-4) << c.frameTicks << " x" << c.calls;
        EXPECT_EQ(p.PoolRefillNow, p.Mana > 50);
        // The panel glows when the refill starts.
        EXPECT_EQ(p.ManaFlowGlow, p.Mana > 50 ? 30 : 0);
    }
    Arena arena;
    arena.Pool(1000, 1000);
    TPlayerRec &p = arena.Hero(1000, 1000);
    // One refill step of 0.3 would pass the maximum, so the result must be cut to 100, and the
    // refill flag goes off once the hero is full.
    p.Mana = 99.9f;
    p.PoolTime = 50;
    RefillAtManaPool(0);
    EXPECT_FLOAT_EQ(p.Mana, 100);
    EXPECT_FALSE(p.PoolRefillNow);
    // A single moving tick throws away the time stood on the pool, so the wait of 50 steps begins
    // again.
    p.Moving = 1;
    RefillAtManaPool(0);
    EXPECT_EQ(p.PoolTime, 0);
}

TEST(Fights, APoolSharedWithAnotherLivingHeroRefillsNobody) {
    struct Case {
        int32_t otherX;
        bool otherOut;
        bool refills;
    };
    // The other hero shares the pool at 20 units from it, but not when he is out of play, nor at
    // 31, one unit beyond its reach.
    for (const Case &c : {Case{1020, false, false}, Case{1020, true, true}, Case{1031, false, true}}) {
        Arena arena;
        arena.Pool(1000, 1000);
        TPlayerRec &p = arena.Hero(1000, 1000);
        TPlayerRec &o = arena.Hero(c.otherX, 1000);
        o.IsOut = c.otherOut;
        p.Mana = 50;
        for (int i = 0; i < 60; ++i)
            RefillAtManaPool(0);
        EXPECT_EQ(p.Mana > 50, c.refills) << c.otherX;
        // Skills and items stay refused on a shared pool.
        EXPECT_TRUE(FindPointOfInterest(0));
        // The two lookups differ on purpose here: FindPointOfInterest still reports the pool while
        // it is shared, whereas NearPointOfInterest is true just when the hero has it to himself.
        EXPECT_EQ(NearPointOfInterest(0), c.refills);
    }
}

TEST(Fights, PoolDistancesAreInclusiveAndPerFloor) {
    Arena arena;
    arena.Pool(1000, 1000, 0);
    arena.Pool(3000, 3000, 1);
    EXPECT_TRUE(NearPointOfInterestAt(1030, 1000, 0));
    // Offsets of 18 and 24 are exactly 30 units apart from the pool (324 + 576 = 900), so the
    // limit itself counts on a slant as well.
    EXPECT_TRUE(NearPointOfInterestAt(1018, 1024, 0));
    EXPECT_FALSE(NearPointOfInterestAt(1031, 1000, 0));
    EXPECT_FALSE(NearPointOfInterestAt(1000, 1000, 1));
    EXPECT_TRUE(NearPointOfInterestAt(3000, 2970, 1));
}

// A kill whose killer is the victim himself is stored as a plain death, as the first case shows,
// so readers of the log need not check for it.
TEST(Fights, TheEventLogKeepsKindsOnAHostOnlyAndStopsWhenFull) {
    struct Case {
        int32_t player;
        uint8_t kind;
        int32_t other;
        uint8_t stored;
    };
    Arena arena;
    const Case cases[] = {{1, GameEventKilled, 1, GameEventDeath},
                          {1, GameEventKilled, 2, GameEventKilled},
                          {0, GameEventItemTaken, 7, GameEventItemTaken},
                          {2, GameEventLevelWon, 0, GameEventLevelWon}};
    for (const Case &c : cases) {
        AddGameEvent(c.player, c.kind, c.other);
        EXPECT_EQ(FrameEvents.back().Kind, c.stored);
        EXPECT_EQ(FrameEvents.back().Player, c.player);
        EXPECT_EQ(FrameEvents.back().Other, c.other);
    }
    // A net game without the server flag is a client, where the call adds nothing: the count stays
    // at the four cases above. As a host, the same call is stored.
    NetGame = 1;
    AddGameEvent(0, GameEventItemPut, 3);
    EXPECT_EQ(FrameEventCount, 4);
    IsServer = 1;
    AddGameEvent(0, GameEventItemPut, 3);
    EXPECT_EQ(FrameEventCount, 5);
    while (FrameEvents.size() < FrameEventCapacity)
        AddGameEvent(0, GameEventKeyUsed, 1);
    AddGameEvent(0, GameEventKeyUsed, 1);
    EXPECT_EQ(FrameEvents.size(), FrameEventCapacity);
    // The call made on a full log must neither lengthen the list nor carry the count past 65535.
    EXPECT_EQ(FrameEventCount, 65535);
    FreeMap();
    EXPECT_EQ(FrameEventCount, 0);
    EXPECT_TRUE(FrameEvents.empty());
}

// The tick that takes the key press is step 1. Five more leave the victim unhurt, the seventh
// lands the blow, and the attack still runs at step 31 and is over at step 32.
TEST(Fights, AnAttackLandsItsBlowOnTheSeventhStepAndEndsAfterItsLast) {
    Arena arena;
    TPlayerRec &a = arena.Hero(1000, 1000, 1);
    TPlayerRec &v = arena.Hero(1000, 970, 7);
    arena.play.Hold(CtrlFight);
    arena.play.Tick();
    arena.play.Hold(CtrlFight, false);
    EXPECT_TRUE(a.Attacking);
    EXPECT_EQ(a.FacingDir16, 0); // a keyboard hero strikes the way it last walked
    arena.play.Tick(5);
    // The bound is 99 and not 100 because whole ticks also charge idle drain, a few thousandths
    // each, while the blow takes about 9.
    EXPECT_GT(v.Mana, 99);
    arena.play.Tick();
    EXPECT_LT(v.Mana, 99);
    arena.play.Tick(24);
    EXPECT_TRUE(a.Attacking);
    arena.play.Tick();
    EXPECT_FALSE(a.Attacking);
}

// The Magician's frames rise to 1031, stay there and run back to 1024 by step 45, whereas the
// Beast Master's climb from 1045 to 1059 over the whole attack.
TEST(Fights, AttackFramesPerHero) {
    struct Case {
        int heroClass, step, frame;
    };
    // Facing direction 3.
    const Case cases[] = {
        {1, 1, 1045},  {1, 16, 1052}, {1, 32, 1059}, {3, 16, 1052}, {6, 20, 1052}, {2, 1, 1024},
        {2, 10, 1031}, {2, 20, 1031}, {2, 40, 1026}, {2, 45, 1024}, {4, 1, 1021},  {4, 10, 1027},
        {4, 20, 1024}, {5, 1, 1048},  {5, 39, 1063}, {7, 20, 1059},
    };
    for (const Case &c : cases) {
        Arena arena;
        TPlayerRec &p = arena.Hero(1000, 1000, c.heroClass);
        p.Attacking = 1;
        // Puts the attack at its beginning, so that calling StepAttack k times shows the frame of
        // step k.
        p.AttackTime = p.AttackSteps - 1;
        Face(p, 3);
        uint8_t stopped = 0;
        for (int k = 0; k < c.step; ++k) {
            // Each step uses up the movement allowance, so it has to be granted again before every
            // call; otherwise the second call would stop.
            p.MoveBudget = 1;
            StepAttack(0, stopped, 0);
        }
        EXPECT_EQ(p.AnimFrame, c.frame) << c.heroClass << " step " << c.step;
        EXPECT_FALSE(stopped);
    }
    // A frame needs a whole step of the movement allowance.
    Arena arena;
    TPlayerRec &p = arena.Hero(1000, 1000);
    p.Attacking = 1;
    p.AttackTime = 10;
    p.MoveBudget = 0.9;
    uint8_t stopped = 0;
    StepAttack(0, stopped, 0);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(p.AttackTime, 10);
}

TEST(Fights, AMagiciansBoltsFlyFromTheNinthStepFor22Steps) {
    Arena arena;
    TPlayerRec &m = arena.Hero(1000, 1000, 2);
    m.LastMoveDirection = 90;
    // Angles are in degrees, clockwise from up: 90 divided by 22.5 a direction is direction 4, to
    // the right.
    m.FacingAngle = 90;
    arena.play.Hold(CtrlFight);
    arena.play.Tick();
    arena.play.Hold(CtrlFight, false);
    EXPECT_EQ(m.FacingDir16, 4);
    // Step 1 was the tick with the key press, so these seven end at step 8, one before the bolts
    // appear.
    arena.play.Tick(7);
    EXPECT_FALSE(m.LightningActive);
    arena.play.Tick();
    EXPECT_TRUE(m.LightningActive);
    EXPECT_TRUE(m.LightningLightOn);
    // From the hand of a hero facing right, 33 units along the aim and 10 lower.
    EXPECT_EQ(m.LightningBolts[2].StartX, 1000 + 177 - 150);
    EXPECT_EQ(m.LightningBolts[2].StartY, 1000 + 122 - 175);
    // With the hero at (1000, 1000), bolt 2 runs from (1027, 947) to (1060, 957).
    EXPECT_EQ(m.LightningBolts[2].EndX, m.LightningBolts[2].StartX + 33);
    EXPECT_EQ(m.LightningBolts[2].EndY, m.LightningBolts[2].StartY + 10);
    EXPECT_EQ(m.LightningBolts[2].Points.size(), 10u);
    EXPECT_EQ(m.LightningSource[0], m.LightningBolts[2].StartX);
    EXPECT_EQ(m.LightningColour[2], 255);
    arena.play.Tick(4);
    EXPECT_FALSE(m.LightningLightOn); // the light flickers every 5 steps
    arena.play.Tick(16);
    EXPECT_TRUE(m.LightningActive);
    // The bolts were on from step 9 up to step 29; this tick is step 30.
    arena.play.Tick();
    EXPECT_FALSE(m.LightningActive);
}

TEST(Fights, AFightPressWhileBusyIsQueued) {
    Arena arena;
    TPlayerRec &p = arena.Hero(1000, 1000);
    p.Attacking = 1;
    p.FightPress = 1;
    HandleFight(0);
    EXPECT_TRUE(p.FightQueued);
    p.FightQueued = 0;
    // A computer player's press while he is busy is dropped, not queued.
    p.IsComputer = 1;
    HandleFight(0);
    EXPECT_FALSE(p.FightQueued);
    // Knocked back without leave to fight: nothing; with it the knock-back ends.
    p.Attacking = 0;
    p.KnockBack = 1;
    HandleFight(0);
    EXPECT_FALSE(p.Attacking);
    p.KnockFightAllowed = 1;
    HandleFight(0);
    EXPECT_TRUE(p.Attacking);
    EXPECT_FALSE(p.KnockBack);
    EXPECT_EQ(p.AttackTime, 32);

    // A queued fight waits through a knock-back and starts when it is over.
    Arena later;
    TPlayerRec &q = later.Hero(1000, 1000);
    q.FightQueued = 1;
    q.KnockBack = 1;
    // A long knock-back, so that it cannot run out during the single tick that has to leave the
    // press queued.
    q.KnockDuration = 50;
    later.play.Tick();
    EXPECT_TRUE(q.FightQueued);
    EXPECT_FALSE(q.Attacking);
    q.KnockBack = 0;
    later.play.Tick();
    EXPECT_FALSE(q.FightQueued);
    EXPECT_TRUE(q.Attacking);
}

TEST(Fights, AFallOffTheRocksKillsAndCreditsThePusher) {
    struct Case {
        int16_t pushedTime;
        uint8_t kind;
        int killerKills;
    };
    for (const Case &c : {Case{0, GameEventDeath, 0}, Case{30, GameEventKilled, 1}}) {
        PlayFixture play(40, 40, 3);
        play.Map().AddWalkRect(0, {0, 0, 1999, 1999});
        FrameEvents.clear();
        TPlayerRec &p = play.AddHero(1990, 1000, DeviceKeybOnly);
        TPlayerRec &k = play.AddHero(1900, 1000, DeviceKeybOnly);
        p.PushedTime = c.pushedTime;
        // The pusher is recorded in both cases, so the kill's credit hangs on PushedTime alone: at
        // 0 the push has expired and the fall is a plain death.
        p.PushedBy = 1;
        CheckRockFall(0);
        // At 1990 the hero is still on the walk space, which ends at 1999, so the first check must
        // leave him alive.
        EXPECT_FALSE(p.IsOut);
        p.ExactX = 2000.5;
        CheckRockFall(0);
        EXPECT_TRUE(p.IsOut);
        EXPECT_TRUE(p.Dying);
        EXPECT_EQ(FrameEvents.back().Kind, c.kind);
        EXPECT_EQ(k.Kills, c.killerKills);
    }
}

TEST(Fights, AFlungBodyFliesFor60StepsAndStopsAtWalls) {
    Arena arena;
    TPlayerRec &p = arena.Hero(1000, 1000);
    p.PrevExact[0] = 999;
    p.PrevExact[1] = 1000;
    p.StepSpeed = 2;
    KillPlayer(0, 1, GameEventDeath, 0);
    // His last step went 1 unit to the right, and with a StepSpeed of 2 that gives a fling of 2
    // along x.
    EXPECT_FLOAT_EQ(p.FlingVelocity[0], 2);
    FrameTicks = 10;
    TickDeadBody(0);
    // The body covers 1.5 times its fling velocity each step: 10 * 2 * 1.5 = 30.
    EXPECT_DOUBLE_EQ(p.ExactX, 1030);
    EXPECT_EQ(p.X, 1030);
    EXPECT_EQ(p.FlingTime, 10);
    for (int i = 0; i < 4; ++i)
        TickDeadBody(0);
    EXPECT_DOUBLE_EQ(p.ExactX, 1150);
    TickDeadBody(0);
    EXPECT_EQ(p.FlingTime, 60);
    // Five calls moved it 5 * 30 = 150. The sixth brings the time to 60, which ends the flight
    // without another move.
    EXPECT_DOUBLE_EQ(p.ExactX, 1150);
    // Through the game frame the body sinks along the easing curve.
    p.FlingTime = 30;
    p.FlingVelocity[0] = 0;
    FrameTicks = 1;
    arena.play.Tick();
    // The tick raises the time from 30 to 31 before the height is set: EaseInCos(31 / 60) is about
    // 0.312, times 180 is 56 after the cut.
    EXPECT_EQ(p.FlingHeight, static_cast<uint16_t>(EaseInCos(31 / 60.0f) * 180.0f));
}

TEST(Fights, ABodyFlungOffTheWalkSpaceStaysWhereItWas) {
    PlayFixture small(4, 4);
    small.Map().AddWalkRect(0, {0, 0, 200, 255});
    TPlayerRec &q = small.AddHero(190, 100, DeviceKeybOnly);
    // The earlier place lies to the left, so the body is flung to the right, toward the edge of
    // the walk space at 200.
    q.PrevExact[0] = 180;
    q.PrevExact[1] = 100;
    q.StepSpeed = 1;
    KillPlayer(0, 1, GameEventDeath, 0);
    FrameTicks = 1;
    TickDeadBody(0);
    EXPECT_DOUBLE_EQ(q.ExactX, 190);
}

// A message that names a missing player or floor, or is shorter than 7 bytes, is dropped whole and
// leaves the hero in play; bytes after the seventh do no harm.
TEST(Fights, ARemoteDeathAppliesOnlyToPlayersAndFloorsTheGameHas) {
    struct Case {
        uint8_t playerAndMode, floor;
        size_t size;
        bool applied;
    };
    const Case cases[] = {
        {0x11, 0, 7, true},  // player 1, mode 1
        {0x20, 0, 7, false}, // player 2: not in the game
        {0xF0, 0, 7, false}, // player 15
        {0x10, 1, 7, false}, // a floor the map does not have
        {0x10, 0, 6, false}, // too short
        {0x10, 0, 8, true},  // with the event's serial after it
    };
    for (const Case &c : cases) {
        Arena arena;
        arena.Hero(1000, 1000);
        TPlayerRec &p = arena.Hero(1500, 1500);
        p.ShieldLevel = 2;
        // Bytes 1 and 2 carry the animation frame, low byte first, so 0x34 and 0x02 make 0x234.
        // Then come the floor and three bytes of packed position.
        uint8_t message[8] = {c.playerAndMode, 0x34, 0x02, c.floor, 0, 0, 0, 9};
        PackPosition(700, 1200, message + 4);
        ApplyRemoteHeroAction(message, c.size);
        EXPECT_EQ(p.IsOut, c.applied) << int{c.playerAndMode} << " " << c.size;
        if (!c.applied)
            continue;
        EXPECT_EQ(p.X, 700);
        EXPECT_EQ(p.Y, 1200);
        EXPECT_EQ(p.AnimFrame, 0x234);
        EXPECT_EQ(p.DeathMode, c.playerAndMode & 15);
        // A death received from the network strips the hero's shields just as one decided on this
        // computer does.
        EXPECT_EQ(p.ShieldLevel, 0);
        EXPECT_FLOAT_EQ(p.Mana, 0);
    }
}
