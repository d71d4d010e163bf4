// The hero items laid on a map: bombs, teleports, magnets, fire traps and mana suckers, each with its
// rules at their edges, and the events a client receives, refused when they name what the game lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "core/fights.h"
#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/tutorial.h"
#include "core/window_layout.h"
#include "creatures/beast_net.h"
#include "creatures/beasts.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "net/packed_position.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/game_state_test.h"
#include "tests/support/light_fixture.h"
#include "tests/support/map_fixture.h"
#include "tests/world/hazard_hero.h"
#include "world/bombs.h"
#include "world/fire_traps.h"
#include "world/footprints.h"
#include "world/hero_item_rules.h"
#include "world/magic_rings.h"
#include "world/magnets.h"
#include "world/mana_suckers.h"
#include "world/map_objects.h"
#include "world/teleports.h"
#include "world/traps.h"
#include "world/water.h"

namespace {

// Item lists, players, traps, water and containers are globals shared by the whole test program.
// SetUp empties them and the tests then build their scene with Hero, Pond and the Add functions.
// Most call a single tick or rule function directly instead of running the game frame, so a step
// is exactly one call while FrameTicks is 1.
class HeroItems : public GameStateTest {
protected:
    void SetUp() override {
        map_ = std::make_unique<MapFixture>(2, 40, 40, 0);
        map_->AddWalkRect(0, {0, 0, 2559, 2559});
        InitWindowLayout();
        InitEaseTable();
        TutorialReset();
        NetGame = IsServer = 0;
        FrameTicks = 1;
        GameTime = 0;
        // A fixed seed makes anything drawn at random come out the same in each run.
        RandSeed = 5;
        LocalPlayer1 = 0;
        LocalPlayer2 = -1;
        FreePlayers();
        PlayerCount = 0;
        FrameEvents.clear();
        FrameEventCount = 0;
        ClearMapObjects();
        TrapCount = 0;
        WaterAreaCount = 0;
        ContainerCount = 0;
    }
    // Players and water are counted out before the map is released, so nothing is left that stands
    // on a map which no longer exists.
    void TearDown() override {
        PlayerCount = 0;
        WaterAreaCount = 0;
        map_.reset();
    }
    TPlayerRec &Hero(int32_t x, int32_t y, uint8_t floor = 0) {
        TPlayerRec &p = AddHazardHero(*map_, x, y, floor);
        p.HeroClass = 6;
        return p;
    }
    // A fresh start: no items, the owner (player 0) far off and player 1 at (x, y).
    TPlayerRec &OwnerAndHeroAt(int32_t x, int32_t y) {
        // The owner must be added first, since the items in these tests are laid for player 0.
        // Clearing both items and players lets one test run many cases without a hero or a trap
        // from the case before.
        ClearMapObjects();
        FreePlayers();
        PlayerCount = 0;
        Hero(900, 900);
        return Hero(x, y);
    }
    static bool Logged(int32_t player, uint8_t kind, int32_t other) {
        // For a death of one's own only the player and the kind are compared, and the argument
        // `other` has no effect.
        for (const TFrameEvent &e : FrameEvents)
            if (e.Player == player && e.Kind == kind && (kind == GameEventDeath || e.Other == other))
                return true;
        return false;
    }
    // A square of water on floor 0 (two triangles, any depth).
    static void Pond(int32_t x, int32_t y, int32_t side) {
        TWaterArea &a = WaterAreas[WaterAreaCount++];
        a = TWaterArea{};
        a.MinX = x, a.MinY = y, a.MaxX = x + side, a.MaxY = y + side;
        // The vertices run top left, top right, bottom left, bottom right. The triangles 0, 1, 2
        // and 2, 3, 1 share the diagonal between 1 and 2 and so cover the square without a gap.
        a.Vertices = {{x, y, 100}, {x + side, y, 100}, {x, y + side, 100}, {x + side, y + side, 100}};
        a.Triangles.resize(2);
        a.Triangles[0].V[0] = 0, a.Triangles[0].V[1] = 1, a.Triangles[0].V[2] = 2;
        a.Triangles[1].V[0] = 2, a.Triangles[1].V[1] = 3, a.Triangles[1].V[2] = 1;
    }
    static std::array<uint8_t, 3> Packed(int16_t x, int16_t y) {
        PackedPosition p;
        PackPosition(x, y, p);
        return p;
    }
    std::unique_ptr<MapFixture> map_;
};

// ---- Bombs

// A burning bomb at (500, 500) whose flames have all died but flame 0, hopping with velocity (1, -1).
TBomb &OneFlameBomb() {
    TBomb b;
    b.X = b.Y = 500;
    b.Fuse = 0;
    // Flames with no energy and no alpha are finished, so whether the bomb lives on depends on
    // flame 0 alone.
    for (TBombFlame &f : b.Flames)
        f = TBombFlame{};
    TBombFlame &f = b.Flames[0];
    f.FX = f.FY = 500.0f;
    f.X = f.Y = 500;
    f.VX = 1.0f, f.VY = -1.0f;
    f.Energy = 20;
    f.Alpha = 255;
    Bombs.push_front(b);
    return Bombs.front();
}

// A blocked flame tries its step with X reversed, then with only Y reversed, then with both. With
// walls above and left, (501, 499) and (499, 499) are closed and (501, 501) is free, so the
// velocity becomes (1, 1) with X as it was. In a pocket the flame stays put but keeps the last
// velocity it tried, (-1, 1).
TEST_F(HeroItems, AFlameReversesXThenYThenBothAndStaysInAPocket) {
    struct Case {
        const char *room;
        MapRect walk;
        float vx, vy, fx, fy;
    };
    const Case cases[] = {
        {"open", {0, 0, 2000, 2000}, 1, -1, 501, 499},
        {"wall on the right", {0, 0, 500, 2000}, -1, -1, 499, 499},
        {"wall above and left", {500, 500, 2000, 2000}, 1, 1, 501, 501},
        {"wall above and right", {0, 500, 500, 2000}, -1, 1, 499, 501},
        {"pocket", {0, 0, 0, 0}, -1, 1, 500, 500},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.room);
        map_.reset(); // its release would free the new map
        map_ = std::make_unique<MapFixture>(1, 40, 40, 0);
        // The empty rectangle of the pocket row is only a mark. That row gets open ground and a
        // wall around (500, 500) from 495 to 505, so that the flame stands inside the wall and no
        // direction is free.
        if (k.walk.Right > 0) {
            map_->AddWalkRect(0, k.walk);
        } else { // walls all around the flame
            map_->AddWalkRect(0, {0, 0, 2000, 2000});
            map_->AddWallQuad(0, QuadOf({495, 495, 505, 505}));
        }
        Bombs.clear();
        TBomb &b = OneFlameBomb();
        EXPECT_TRUE(StepBomb(b));
        const TBombFlame &f = b.Flames[0];
        EXPECT_EQ(f.VX, k.vx);
        EXPECT_EQ(f.VY, k.vy);
        EXPECT_EQ(f.FX, k.fx);
        EXPECT_EQ(f.FY, k.fy);
    }
}

TEST_F(HeroItems, AFlameHopsShorterAndShorterThenSettlesAndFades) {
    TBomb &b = OneFlameBomb();
    std::vector<int32_t> hops;
    int32_t settledAt = -1;
    for (int32_t step = 1; step <= 80 && settledAt < 0; ++step) {
        const int32_t energy = b.Flames[0].Energy;
        StepBomb(b);
        // The energy a hop began with is noted when the value changes, so the list holds one entry
        // for each hop.
        if (b.Flames[0].Energy != energy)
            hops.push_back(energy);
        if (b.Flames[0].Energy <= 0)
            settledAt = step;
    }
    EXPECT_EQ(hops, (std::vector<int32_t>{20, 13, 8, 5, 3, 1}));
    // A hop lasts as many steps as its energy, and the next one begins with roughly a third less,
    // rounded down, until 1 turns to 0. The six hops take 50 steps in all.
    EXPECT_EQ(settledAt, 20 + 13 + 8 + 5 + 3 + 1);
    EXPECT_EQ(b.Flames[0].Lift, 0);
    // Settled, the flame fades one level a step and keeps the bomb until it is gone.
    for (int i = 0; i < 254; ++i)
        EXPECT_TRUE(StepBomb(b));
    // From 255, 254 steps leave 1. The step that takes the last level is the one for which
    // StepBomb returns false.
    EXPECT_EQ(b.Flames[0].Alpha, 1);
    EXPECT_FALSE(StepBomb(b));
    EXPECT_EQ(b.Flames[0].Alpha, 0);
}

TEST_F(HeroItems, TheFuseShowsItsFiveFramesAndTheFireStartsAtZero) {
    Hero(100, 100);
    AddBomb(0, 500, 500, 0, 0);
    ASSERT_EQ(Bombs.size(), 1u);
    TBomb &b = Bombs.front();
    // Each variant owns five frames in a row, so the variant times five leads to its first.
    const int32_t first = b.Variant * 5 + BombFuseFirstFrame;
    EXPECT_EQ(b.Fuse, 40);
    EXPECT_EQ(b.LightRadius, 1);
    // The light radius of 1 less 90 gives -89, and no distance is smaller than that.
    EXPECT_LT(BombBurnRadius(b), 0) << "nobody burns before the fire";
    FrameTicks = 0;
    TickBombs();
    EXPECT_EQ(b.Fuse, 40) << "no step in a tick of no steps";
    FrameTicks = 1;
    // Fuse after the step -> frame.
    const std::array<std::pair<int, int>, 7> table{
        {{39, 0}, {32, 0}, {31, 1}, {8, 3}, {7, 4}, {1, 4}, {0, 4}}};
    int fuse = 40;
    for (const auto &[after, offset] : table) {
        // The local fuse counts along with the bomb's own, so each row goes on from where the last
        // one stopped.
        while (fuse > after) {
            TickBombs();
            --fuse;
        }
        EXPECT_EQ(b.Fuse, after);
        if (after > 0) {
            EXPECT_EQ(b.FuseFrame, first + offset) << "fuse " << after;
        }
    }
    EXPECT_GT(b.LightIntensity, 2.9f) << "the fire burns in the step the fuse ran out";
    EXPECT_EQ(b.LightRadius, 90);
}

TEST_F(HeroItems, TheBurnRadiusIsTheLowWordOfTheLightLess90AtMost60) {
    // The last row has a bit above the low 16 set: 65636 is read as 100 and gives 10. A light of
    // 400 would give 310 and is held at 60.
    const std::array<std::pair<int32_t, int32_t>, 5> table{
        {{1, -89}, {90, 0}, {130, 40}, {400, 60}, {65536 + 100, 10}}};
    for (const auto &[light, radius] : table) {
        TBomb b;
        b.LightRadius = light;
        EXPECT_EQ(BombBurnRadius(b), radius) << light;
    }
}

TEST_F(HeroItems, ABombInWaterIsOnlyAFizzle) {
    Pond(400, 400, 200);
    Hero(100, 100);
    // The fourth argument is taken off y before the water is looked up, 520 - 20 = 500.
    AddBomb(0, 500, 520, 20, 0); // tested at (500, 500) on the drawn map
    EXPECT_TRUE(Bombs.empty());
    AddBomb(0, 500, 700, 0, 0);
    EXPECT_EQ(Bombs.size(), 1u);
    // A fire trap reports the refusal through its result, while for the bomb the empty list is the
    // only sign looked at here.
    EXPECT_FALSE(AddFireTrap(0, 0, 450, 450));
    EXPECT_EQ(FireTrapCount, 0);
}

// The fire burns whoever stands in it, its owner too, and the Fog Woman only while her power is off.
TEST_F(HeroItems, TheFireBurnsEveryoneInItAndCreditsTheOwner) {
    TPlayerRec &owner = Hero(500, 500);
    TPlayerRec &other = Hero(530, 500);
    TPlayerRec &fog = Hero(500, 530);
    TPlayerRec &far = Hero(600, 500);
    fog.HeroClass = 4;
    fog.SpecialPowerOn = 1;
    TBomb b;
    b.X = b.Y = 500;
    b.Fuse = 0;
    // The burn radius is 150 - 90 = 60. The heroes at 30 are inside and the one 100 away is
    // outside.
    b.LightRadius = 150; // burns within 60
    b.LightIntensity = 3.0f;
    b.Owner = 0;
    Bombs.push_front(b);
    // So little mana is left that a single burn puts him out, and the event must name the bomb's
    // owner.
    other.Mana = 0.1f;
    BurnPlayersInBombs();
    EXPECT_LT(owner.Mana, 100.0f);
    EXPECT_EQ(owner.AiState.HurtByWorld, 1);
    EXPECT_TRUE(other.IsOut);
    EXPECT_TRUE(Logged(1, GameEventKilled, 0));
    EXPECT_EQ(fog.Mana, 100.0f);
    EXPECT_EQ(far.Mana, 100.0f);
    EXPECT_TRUE(IsInBombFire(fog)) << "the computer players keep her out of it all the same";
    EXPECT_FALSE(IsInBombFire(far));

    owner.Mana = 0.1f;
    BurnPlayersInBombs();
    EXPECT_TRUE(owner.IsOut);
    EXPECT_TRUE(Logged(0, GameEventDeath, 0)) << "the owner bombed himself";

    Bombs.front().LightIntensity = 1.0f; // a third of the flames left: no longer burning
    // With her power off she could be burned again, so her full mana now shows that the weak light
    // is the reason.
    fog.SpecialPowerOn = 0;
    BurnPlayersInBombs();
    EXPECT_EQ(fog.Mana, 100.0f);
}

TEST_F(HeroItems, ABombWhoseFuseRunsIsNearOnAnyFloorButBurnsOnlyOnItsOwn) {
    // The hero is on floor 1 and the bomb on floor 0. While the fuse runs the floor is not
    // compared, and 40 units count as near; once it burns, the same bomb is no longer found from
    // here.
    const TPlayerRec &p = Hero(500, 500, 1);
    TBomb b;
    b.X = 540, b.Y = 500;
    b.Floor = 0;
    b.Fuse = 10;
    Bombs.push_front(b);
    const TBomb *found = nullptr;
    EXPECT_TRUE(FindBombNear(p, found));
    EXPECT_EQ(found, &Bombs.front());
    EXPECT_FALSE(IsInBombFire(p));
    EXPECT_FALSE(IsBombAt(500, 500, 1));
    Bombs.front().Fuse = 0;
    Bombs.front().LightIntensity = 3.0f;
    // The fire now reaches 60 units. The point (500, 500) is 40 from its centre and (440, 500) is
    // 100 from it.
    Bombs.front().LightRadius = 150;
    EXPECT_FALSE(FindBombNear(p, found)) << "a fire on another floor";
    EXPECT_TRUE(IsBombAt(500, 500, 0));
    EXPECT_FALSE(IsBombAt(440, 500, 0)) << "61 units or more";
}

// ---- Teleports

TEST_F(HeroItems, AnArmedTeleportCarriesTheFirstOtherPlayerWithinReach) {
    struct Case {
        int32_t dx, dy;
        bool carried;
    };
    // The reach is a circle of less than 30 units: 30 itself is out, (21, 21) is 29.7 away and in,
    // (22, 22) is 31.1 away and out.
    const Case cases[] = {{0, 0, true},   {30, 0, false},  {0, 29, true},
                          {21, 21, true}, {22, 22, false}, {-29, 0, true}};
    for (const Case &k : cases) {
        SCOPED_TRACE(::testing::Message() << k.dx << ", " << k.dy);
        TPlayerRec &p = OwnerAndHeroAt(500 + k.dx, 500 + k.dy);
        // The last argument tells an exit (0) from an entrance (1), and the one before it is the
        // owner. The exit comes first and lies on floor 1, so a carried hero must change floors
        // too.
        AddTeleport(1500, 1500, 0, 1, 0, 0);
        AddTeleport(500, 500, 0, 0, 0, 1);
        // Setting Armed by hand skips the 90 steps of waiting, so UseTeleports can be tested
        // without a tick.
        Teleports[0].Armed = 1;
        UseTeleports();
        EXPECT_EQ(p.Teleporting != 0, k.carried);
        EXPECT_EQ(TeleportCount, k.carried ? 0 : 1);
        if (k.carried) {
            EXPECT_EQ(p.X, 1500);
            EXPECT_EQ(p.Floor, 1);
            EXPECT_EQ(p.TeleportOwner, 0);
            EXPECT_EQ(p.SinceTeleport, 0);
            // 255 stands for no magnet. A carried hero must not stay tied to one near the
            // entrance.
            EXPECT_EQ(p.MagnetOwner, 255);
        }
    }
}

// Both heroes stand within reach, at 0 and 5 units, so it is only who they are that keeps them.
// The teleport remains for someone else.
TEST_F(HeroItems, TheOwnerAndATeleportingPlayerAreNotCarried) {
    TPlayerRec &owner = Hero(500, 500);
    TPlayerRec &busy = Hero(505, 500);
    busy.Teleporting = 1;
    AddTeleport(1500, 1500, 0, 0, 0, 0);
    AddTeleport(500, 500, 0, 0, 0, 1);
    Teleports[0].Armed = 1;
    UseTeleports();
    EXPECT_EQ(owner.X, 500);
    EXPECT_EQ(busy.X, 505);
    EXPECT_EQ(TeleportCount, 1);
}

TEST_F(HeroItems, AnEntranceArms90StepsAfterItIsLaidAndTheGlowFadesAfterwards) {
    AddTeleport(1000, 1000, 0, 0, 0, 0);
    for (int i = 0; i < 50; ++i)
        TickTeleports();
    AddTeleport(500, 500, 0, 0, 0, 1);
    const TTeleport &t = Teleports[0];
    // The exit has a delay of 90 steps of its own, which began when it was laid: 90 - 50 = 40.
    EXPECT_EQ(t.ExitDelay, 40);
    // Ticks after the entrance -> armed, entrance glow.
    const std::array<std::tuple<int, bool, int>, 5> table{
        {{90, false, 255}, {91, true, 253}, {100, true, 235}, {217, true, 1}, {218, true, 0}}};
    int done = 0;
    for (const auto &[ticks, armed, glow] : table) {
        for (; done < ticks; ++done)
            TickTeleports();
        EXPECT_EQ(t.Armed != 0, armed) << ticks;
        EXPECT_EQ(t.EntranceGlow, glow) << ticks;
    }
    int32_t rim[9];
    TeleportRimAlphas(0, 0, false, rim);
    EXPECT_EQ(rim[4], 0) << "gone for others";
    TeleportRimAlphas(0, 0, true, rim);
    EXPECT_EQ(rim[4], 255) << "the owner and a vision boost still see it";
    // A delay of 75 means that 15 of the 90 steps have passed. The rim lights up point after
    // point, so the first is ahead of the second and the third is still dark.
    TeleportRimAlphas(75, 255, false, rim); // 15 steps into the laying
    EXPECT_EQ(rim[0], 127);
    EXPECT_EQ(rim[1], 63);
    EXPECT_EQ(rim[2], 0);
}

// An entrance goes to the owner's newest teleport still waiting for one; the tutorial refuses one laid
// next to its exit.
TEST_F(HeroItems, AnEntranceFindsOnlyAWaitingTeleport) {
    AddTeleport(100, 100, 0, 0, 0, 0);
    AddTeleport(200, 100, 0, 0, 0, 1);
    AddTeleport(300, 100, 0, 0, 1, 0); // another owner's
    // A refused entrance and one without a waiting exit are different things: the second returns
    // true and leaves the list as it was. That is why index 1 below is still the other owner's
    // exit.
    EXPECT_TRUE(AddTeleport(400, 100, 0, 0, 0, 1)) << "no waiting teleport: nothing happens";
    EXPECT_EQ(Teleports[0].EntranceX, 200);
    EXPECT_FALSE(Teleports[1].EntranceLaid);

    TutorialMode = 1;
    TutorialStep = 22;
    AddTeleport(1000, 1000, 0, 0, 0, 0);
    // The entrance is 59 away on both axes and is refused, though the straight distance is 83. At
    // 60 along x alone it is accepted, so the forbidden zone is a square tested axis by axis. A
    // refusal leads to step 26, success to 23.
    EXPECT_FALSE(AddTeleport(1059, 941, 0, 0, 0, 1));
    EXPECT_EQ(TutorialStep, 26);
    EXPECT_FALSE(Teleports[2].EntranceLaid);
    EXPECT_TRUE(AddTeleport(1060, 1000, 0, 0, 0, 1));
    EXPECT_TRUE(Teleports[2].EntranceLaid);
    EXPECT_EQ(TutorialStep, 23);
    TutorialMode = 0;
}

TEST_F(HeroItems, AnExitLaidAtATrapSnapsToItsCentre) {
    TTrap &t = Traps[0];
    t = TTrap{};
    // The centre is (350, 291), the half in y being dropped. The exit is laid 22 units below the
    // box, so a point need not be inside the box to snap.
    const int16_t box[4] = {300, 285, 400, 298};
    std::copy(box, box + 4, t.KillBox);
    TrapCount = 1;
    AddTeleport(330, 320, 0, 0, 0, 0);
    EXPECT_EQ(Teleports[0].ExitX, 350);
    EXPECT_EQ(Teleports[0].ExitY, 291);
    AddTeleport(330, 320, 0, 0, 0, 1);
    EXPECT_EQ(Teleports[0].EntranceX, 330) << "the entrance does not snap";
}

// ---- Magnets

TEST_F(HeroItems, AMagnetPullsOnlyMovingPlayersItsOwnerToo) {
    // ApplyMagnetPull takes the place the hero wants to go to and compares it with the one he
    // holds. If the two are the same he is standing still, and neither he nor the energy changes.
    TPlayerRec &owner = Hero(540, 500);
    AddMagnet(0, 0, 500, 500, 0, 0);
    Magnets[0].Armed = 1;
    float x = 540, y = 500;
    ApplyMagnetPull(0, x, y);
    EXPECT_EQ(x, 540.0f);
    EXPECT_EQ(Magnets[0].Energy, 550.0f) << "standing still drains nothing";
    x = 541; // one unit away from the centre
    ApplyMagnetPull(0, x, y);
    // The distance is measured from where he stands, 40, not from the wanted 41. The strength is
    // about 0.385, so he is pulled back 1.5 x 0.385 = 0.58 to about 540.42, and the magnet pays
    // the strength itself, 0.385.
    const float strength = 1.0f - 40.0f / 65.0f;
    EXPECT_NEAR(x, 541.0f - 1.5f * strength, 1e-4);
    EXPECT_NEAR(Magnets[0].Energy, 550.0f - strength, 1e-4);
    EXPECT_EQ(owner.MagnetOwner, 0);
    EXPECT_EQ(owner.MagnetIndex, 0);
}

TEST_F(HeroItems, TheStrongestMagnetPullsAndATieGoesToTheLowerIndex) {
    Hero(500, 500);
    struct Case {
        int32_t x0, x1;
        int32_t index;
    };
    // With equal radii the nearer magnet is the stronger. The two tie rows put the magnets at 20
    // units on either side and swap them, which shows that the index decides and not the side.
    for (const Case &k : {Case{520, 490, 1}, Case{510, 530, 0}, Case{520, 480, 0}, Case{480, 520, 0}}) {
        ClearMapObjects();
        AddMagnet(1, 0, static_cast<int16_t>(k.x0), 500, 0, 0);
        AddMagnet(1, 0, static_cast<int16_t>(k.x1), 500, 0, 0);
        Magnets[0].Armed = Magnets[1].Armed = 1;
        int32_t index = -1;
        float s = 0, dx = 0, dy = 0;
        ASSERT_TRUE(FindMagnetPull(0, index, s, dx, dy));
        EXPECT_EQ(index, k.index) << k.x0 << " " << k.x1;
    }
    Magnets[0].Armed = Magnets[1].Armed = 0;
    int32_t index = -1;
    float s = 0, dx = 0, dy = 0;
    EXPECT_FALSE(FindMagnetPull(0, index, s, dx, dy)) << "unarmed magnets pull nobody";
}

// 550 energy: a walk through the centre spends much more of it than one along the edge.
TEST_F(HeroItems, WalkingThroughTheCentreDrainsAMagnetFasterThanSkirtingIt) {
    auto spent = [&](int32_t offset) {
        ClearMapObjects();
        FreePlayers();
        PlayerCount = 0;
        TPlayerRec &p = Hero(400, 500 + offset);
        AddMagnet(1, 0, 500, 500, 0, 0);
        Magnets[0].Armed = 1;
        for (int step = 0; step < 200 && MagnetCount > 0; ++step) {
            float x = static_cast<float>(p.ExactX) + 1.0f, y = static_cast<float>(p.ExactY);
            ApplyMagnetPull(0, x, y);
            // At its strongest the pull is 1.5 against a step of 1, and would hold him just past
            // the centre. The second unit leaves at least 0.5 of progress in each step, so the
            // walk always gets through.
            p.ExactX = x + 1.0f; // he walks on past the pull
            p.ExactY = y;
        }
        // A magnet that has run dry is removed, and then there is no energy to read, so the whole
        // 550 counts as spent.
        return MagnetCount > 0 ? 550.0f - Magnets[0].Energy : 550.0f;
    };
    // At 60 from the centre the strength never exceeds 1 - 60 / 65 = 0.08, while the other walk
    // passes through the full 1.
    const float centre = spent(0), edge = spent(60);
    EXPECT_GT(centre, 4 * edge);
    EXPECT_GT(edge, 0.0f);
}

TEST_F(HeroItems, AHeldMagnetGrowsHalfAUnitAStepTo100) {
    AddMagnet(0, 0, 500, 500, 0, 0);
    AddMagnet(1, 0, 900, 500, 0, 0);
    // The radius starts at 65 and gains 0.5 a call, reaching 100 after 70 calls, where it stays. A
    // last argument of 1 means growing: the point (0, 0) is ignored and only the owner's own
    // magnet changes.
    const std::array<std::pair<int, float>, 4> table{{{1, 65.5f}, {10, 70.0f}, {70, 100.0f}, {80, 100.0f}}};
    int done = 0;
    for (const auto &[steps, radius] : table) {
        for (; done < steps; ++done)
            AddMagnet(0, 0, 0, 0, 0, 1);
        EXPECT_EQ(Magnets[0].Radius, radius) << steps;
    }
    EXPECT_EQ(Magnets[1].Radius, 65.0f);
    // Growing arms nothing; the magnet arms in the first tick after 100 steps.
    for (int i = 0; i < 100; ++i)
        TickMagnets();
    EXPECT_FALSE(Magnets[0].Armed);
    TickMagnets();
    EXPECT_TRUE(Magnets[0].Armed);
}

// A removal takes the players held by it off their magnet and moves those of later magnets down.
TEST_F(HeroItems, RemovingAMagnetRenumbersThePlayersItsSuccessorsHold) {
    // Players refer to magnets by position in the list, so a removal that did not adjust these
    // numbers would leave c pointing at an entry that is gone. 65535 stands for none.
    TPlayerRec &a = Hero(100, 100), &b = Hero(200, 100), &c = Hero(300, 100);
    for (int16_t x : {100, 200, 300})
        AddMagnet(0, 0, x, 100, 0, 0);
    a.MagnetIndex = 0, b.MagnetIndex = 1, c.MagnetIndex = 2;
    RemoveMagnet(1);
    EXPECT_EQ(a.MagnetIndex, 0);
    EXPECT_EQ(b.MagnetIndex, 65535);
    EXPECT_EQ(c.MagnetIndex, 1);
    EXPECT_EQ(Magnets[1].X, 300);
    // Indices outside the list are ignored and remove nothing.
    RemoveMagnet(5);
    RemoveMagnet(-1);
    EXPECT_EQ(MagnetCount, 2);
}

// ---- Fire traps

TEST_F(HeroItems, AnArmedFireTrapCatchesWithin30Units) {
    struct Case {
        int32_t dx, dy;
        bool caught;
    };
    // Here the edge belongs to the reach, unlike a teleport's: exactly 30 is caught. (21, 21) is
    // 29.7 away and (22, 22) is 31.1.
    for (const Case &k : {Case{30, 0, true}, Case{0, -30, true}, Case{21, 21, true}, Case{22, 22, false},
                          Case{31, 0, false}}) {
        SCOPED_TRACE(::testing::Message() << k.dx << ", " << k.dy);
        TPlayerRec &p = OwnerAndHeroAt(500 + k.dx, 500 + k.dy);
        ASSERT_TRUE(AddFireTrap(0, 0, 500, 500));
        // Arming takes 150 ticks. The last of them both arms the trap and looks for players, so a
        // hero already standing there is caught in that same tick.
        for (int i = 0; i < 149; ++i)
            TickFireTraps();
        EXPECT_FALSE(FireTraps[0].Armed);
        EXPECT_EQ(p.Mana, 100.0f);
        TickFireTraps();
        EXPECT_TRUE(FireTraps[0].Armed);
        EXPECT_EQ(FireTraps[0].Sprung != 0, k.caught);
        EXPECT_EQ(p.Mana < 100.0f, k.caught);
    }
}

TEST_F(HeroItems, ABurningTrapBurnsEachPlayerOnceAndThenIsGone) {
    TPlayerRec &owner = Hero(900, 900), &a = Hero(500, 500), &b = Hero(700, 500);
    AddFireTrap(0, 0, 500, 500);
    // With one step left the next tick arms the trap, and the test does not have to run the full
    // 150.
    FireTraps[0].ArmDelay = 1;
    TickFireTraps(); // armed and sprung on a
    EXPECT_TRUE(FireTraps[0].Sprung);
    const float burnt = 100.0f - a.Mana;
    EXPECT_GT(burnt, 0.0f);
    b.X = 520; // b walks in
    // A player who comes later loses as much as the one who sprang the trap, since the harm does
    // not depend on how long it has burned.
    TickFireTraps();
    EXPECT_FLOAT_EQ(100.0f - b.Mana, burnt);
    a.X = 600; // a leaves and comes back
    TickFireTraps();
    a.X = 500;
    TickFireTraps();
    // The trap remembers its victims, so coming back costs a no further mana.
    EXPECT_FLOAT_EQ(100.0f - a.Mana, burnt);
    EXPECT_EQ(owner.Mana, 100.0f);
    // Three ticks have passed since the one in which the trap sprang. These 46 bring the count to
    // 49, and the 50th removes it.
    for (int i = 0; i < 46; ++i)
        TickFireTraps();
    EXPECT_EQ(FireTrapCount, 1);
    TickFireTraps();
    EXPECT_EQ(FireTrapCount, 0) << "gone after 50 burning steps";
}

TEST_F(HeroItems, TheOwnerSetsOffHisOwnTrapAndDiesBurnedByHimself) {
    TPlayerRec &owner = Hero(505, 500);
    // A burn takes more than 2 mana, so he is out at once; the event is then logged as a death of
    // his own and not as a kill.
    owner.Mana = 2;
    AddFireTrap(0, 0, 500, 500);
    FireTraps[0].ArmDelay = 1;
    TickFireTraps();
    EXPECT_TRUE(owner.IsOut);
    EXPECT_TRUE(Logged(0, GameEventDeath, 0));
}

TEST_F(HeroItems, EveryArmedTrapUnderAPlayerSpringsEvenWhenTheFirstKillsHim) {
    Hero(900, 900);
    TPlayerRec &victim = Hero(505, 500);
    // The first trap already puts him out, yet the second is still tested against him in the same
    // tick. Skipping players who are out within the loop would leave that trap unsprung.
    victim.Mana = 2;
    AddFireTrap(0, 0, 500, 500);
    AddFireTrap(0, 0, 510, 500);
    FireTraps[0].ArmDelay = FireTraps[1].ArmDelay = 1;
    TickFireTraps();
    EXPECT_TRUE(victim.IsOut);
    EXPECT_TRUE(FireTraps[0].Sprung);
    EXPECT_TRUE(FireTraps[1].Sprung) << "the second trap caught him as well";
    EXPECT_EQ(FireTraps[1].VictimCount, 1);
}

TEST_F(HeroItems, ATrapSprungByItsOwnersDeathBurnsOnlyThoseWhoEnter) {
    TPlayerRec &owner = Hero(900, 900), &near = Hero(700, 500);
    AddFireTrap(0, 0, 500, 500);
    AddFireTrap(1, 0, 1500, 500);
    // The trap has not armed yet, and nobody is near it. Its owner being out springs it all the
    // same, and from then on it burns like one that was stepped on.
    owner.IsOut = 1;
    TickFireTraps();
    EXPECT_TRUE(FireTraps[0].Sprung);
    EXPECT_FALSE(FireTraps[1].Sprung) << "another owner's trap";
    EXPECT_EQ(near.Mana, 100.0f);
    near.X = 510;
    TickFireTraps();
    EXPECT_LT(near.Mana, 100.0f);
}

// The plate swings round while the trap arms: a half turn when it arms (ArmDelay 0), at rest (unturned)
// from ArmDelay -50 on; its height is squeezed to 0.85 of its width.
TEST_F(HeroItems, AFireTrapPlateSwingsWhileItArms) {
    Hero(900, 900);
    ResetLightsAndView();
    SetView(0, 0, 1000, 1000);
    InstallGlRecorder();
    // The plate is 60 by 60, which gives the corner at (-30, -30). The frame goes into the shared
    // table and is taken out again at the end, so no other test finds it.
    FrameTable[SetEffects][FireTrapPlateFrame] = AtlasFrame(226, 226, 285, 285);
    AddFireTrap(0, 0, 500, 500);
    const struct {
        int16_t armDelay;
        float x, y; // the first corner, (-30, -30) turned
    } rows[] = {{-50, 470.0f, 474.5f}, {0, 530.0f, 525.5f}, {25, 494.3f, 535.74f}, {100, 530.0f, 525.5f}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.armDelay);
        Recorded.Fans.clear();
        FireTraps[0].ArmDelay = r.armDelay;
        DrawFireTrapBase(0, 0);
        ASSERT_EQ(Recorded.Fans.size(), 1u);
        const auto &v = Recorded.Fans[0].Vertices;
        ASSERT_EQ(v.size(), 4u);
        EXPECT_NEAR(v[0].X, r.x, 0.05f);
        EXPECT_NEAR(v[0].Y, r.y, 0.05f);
        // The opposite corner mirrors the first through the centre.
        EXPECT_NEAR(v[2].X, 1000.0f - r.x, 0.05f);
        EXPECT_NEAR(v[2].Y, 1000.0f - r.y, 0.05f);
    }
    FrameTable[SetEffects][FireTrapPlateFrame].reset();
}

TEST_F(HeroItems, ABurningTrapFadesItsCentreAndFlames) {
    // The centre is brightest at 25 and falls off toward both ends, being dark at 49 and almost
    // dark at 1.
    const std::array<std::pair<int16_t, int32_t>, 5> centre{
        {{49, 0}, {30, 242}, {25, 255}, {19, 242}, {1, 12}}};
    for (const auto &[burn, alpha] : centre)
        EXPECT_EQ(FireTrapCentreAlpha(burn), alpha) << burn;
    struct Case {
        int16_t burn;
        int32_t fade, alpha, scale;
    };
    // Below its fade value a flame loses alpha and size in proportion: 10 of 20 gives 127 of 255
    // and 200 of 400. At 40 only the alpha is reduced and the size stays full.
    for (const Case &k : {Case{30, 24, 255, 400}, Case{40, 24, 114, 400}, Case{10, 20, 127, 200}}) {
        int32_t alpha = 0, scale = 0;
        FireTrapFlameLook(k.burn, k.fade, 400, alpha, scale);
        EXPECT_EQ(alpha, k.alpha) << k.burn;
        EXPECT_EQ(scale, k.scale) << k.burn;
    }
}

// ---- Mana suckers

TEST_F(HeroItems, AContainerTakesTenSuckersAndNoneWhileItsLidOpens) {
    Hero(500, 500);
    TContainer &c = Containers[ContainerCount++];
    c = TContainer{};
    // A lid that has begun to open refuses suckers until its progress reaches 29, so 28 and 29 are
    // the two sides of that edge.
    c.LidOpen = 1;
    c.OpenProgress = 28;
    EXPECT_FALSE(AddManaSucker(0, 0));
    c.OpenProgress = 29;
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(AddManaSucker(0, 0));
    EXPECT_FALSE(AddManaSucker(0, 0));
    EXPECT_EQ(c.SuckerOwnerCount, 10);
    EXPECT_FALSE(AddManaSucker(0, 1)) << "no such container";
}

TEST_F(HeroItems, ShotsLeave15StepsApartAndFlyIntoTheContainerIn60) {
    TPlayerRec &p = Hero(500, 600);
    TContainer &c = Containers[ContainerCount++];
    c = TContainer{};
    c.X = 500, c.Y = 500;
    p.UsingContainer = 1;
    p.ActiveUseKind = 1;
    p.ActiveUseIndex = 0;
    c.SuckerOwnerCount = 3;
    // The suckers leave the container's count at once and become shots. Their timers start at 0,
    // -15 and -30, and a shot below 0 is still waiting.
    FireManaSuckers(0, 3);
    ASSERT_EQ(ManaSuckerShotCount, 3);
    EXPECT_EQ(c.SuckerOwnerCount, 0);
    EXPECT_EQ(ManaSuckerShots[1].Timer, -15);
    EXPECT_EQ(ManaSuckerShots[2].Timer, -30);
    for (int i = 0; i < 30; ++i)
        TickManaSuckerShots();
    // Halfway in time the shot has covered the sine of 45 degrees, 0.707 of the 100 units, and is
    // at 530. It starts fast and slows toward the container.
    EXPECT_EQ(ManaSuckerShots[0].CurY, 600 - static_cast<int>(100 * 0.7071068f)) << "eased out half way";
    EXPECT_EQ(ManaSuckerShots[2].Timer, 0);
    for (int i = 0; i < 30; ++i)
        TickManaSuckerShots();
    EXPECT_EQ(ManaSuckerShotCount, 2) << "the first is in";
    // The third shot set out 30 steps after the first and needs 90 in all. This makes 91, so the
    // last two are in as well.
    for (int i = 0; i < 31; ++i)
        TickManaSuckerShots();
    EXPECT_EQ(ManaSuckerShotCount, 0);
}

// ---- Client events

TEST_F(HeroItems, ClientEventsNamingWhatTheGameLacksAreIgnored) {
    Hero(100, 100);
    Hero(200, 100); // two players, two floors, one container
    Containers[ContainerCount++] = TContainer{};
    const auto at = Packed(500, 500);
    using Event = std::vector<uint8_t>;
    // The lists hold different types, so each row brings its own count function instead of a
    // pointer to a list.
    struct Case {
        const char *what;
        void (*apply)(std::span<const uint8_t>);
        Event good, bad;
        size_t (*count)();
    };
    // In nearly all rows the bad event differs from the good one in a single byte or is one byte
    // shorter, so that the field named by the row is what gets it refused. The frame number is
    // read low byte first: 0xd0, 0x07 is 2000 and the last one taken, 0xd1, 0x07 is 2001.
    const Case cases[] = {
        {"bomb floor",
         AddBombNet,
         {1, at[0], at[1], at[2]},
         {2, at[0], at[1], at[2]},
         [] { return Bombs.size(); }},
        {"bomb short", AddBombNet, {0, at[0], at[1], at[2]}, {0, at[0], at[1]}, [] { return Bombs.size(); }},
        {"teleport owner",
         AddTeleportNet,
         {0x12, at[0], at[1], at[2]},
         {0x14, at[0], at[1], at[2]},
         [] { return Teleports.size(); }},
        {"teleport floor",
         AddTeleportNet,
         {0x10, at[0], at[1], at[2]},
         {0x20, at[0], at[1], at[2]},
         [] { return Teleports.size(); }},
        {"magnet owner",
         AddMagnetNet,
         {0x11, at[0], at[1], at[2], 65, 0},
         {0x12, at[0], at[1], at[2], 65, 0},
         [] { return Magnets.size(); }},
        {"magnet kind",
         AddMagnetNet,
         {0x01, at[0], at[1], at[2], 65, 0},
         {0x01, 9, 9, 9, 65, 3},
         [] { return Magnets.size(); }},
        {"fire trap floor",
         AddFireTrapNet,
         {0x11, at[0], at[1], at[2]},
         {0x31, at[0], at[1], at[2]},
         [] { return FireTraps.size(); }},
        {"fire trap owner",
         AddFireTrapNet,
         {0x01, at[0], at[1], at[2]},
         {0x0f, at[0], at[1], at[2]},
         [] { return FireTraps.size(); }},
        {"sucker container",
         AddManaSuckerNet,
         {at[0], at[1], at[2], at[0], at[1], at[2], 5, 0, 0x10, 0},
         {at[0], at[1], at[2], at[0], at[1], at[2], 5, 0, 0x10, 1},
         [] { return ManaSuckerFlights.size(); }},
        {"sucker frame",
         AddManaSuckerNet,
         {at[0], at[1], at[2], at[0], at[1], at[2], 0xd0, 0x07, 0x01, 0},
         {at[0], at[1], at[2], at[0], at[1], at[2], 0xd1, 0x07, 0x01, 0},
         [] { return ManaSuckerFlights.size(); }},
        {"sucker player",
         AddManaSuckerShotNet,
         {at[0], at[1], at[2], at[0], at[1], at[2], 5, 0, 0x10, 0},
         {at[0], at[1], at[2], at[0], at[1], at[2], 5, 0, 0x20, 0},
         [] { return ManaSuckerShots.size(); }},
    };
    NetGame = 1;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Rows may feed the same list, so growth is measured from the count before. The bad event
        // goes first and must add nothing; the good one must add exactly one.
        const size_t before = k.count();
        k.apply(k.bad);
        EXPECT_EQ(k.count(), before);
        k.apply(k.good);
        EXPECT_EQ(k.count(), before + 1);
    }
    NetGame = 0;
}

// Every list a client's events feed has a bound: a host that floods a client with events (or merely a
// very long game) cannot make it grow without end. Past the bound an event is refused, except the
// remains of beasts, where the newest replace the oldest.
TEST_F(HeroItems, AClientBoundsEveryListItsEventsFeed) {
    Hero(100, 100);
    // The splash lands at (500, 500), inside this pond, and its ripple is kept by that water area.
    // Without the pond there would be no list to fill.
    Pond(400, 400, 200);
    NetGame = 1;
    const auto at = Packed(500, 500);
    const std::vector<uint8_t> burst{0x00, at[0], at[1], at[2], 8};
    const std::vector<uint8_t> print{0, at[0], at[1], at[2], 60, 0, 0, 150, 255, 64, 0x00};
    const std::vector<uint8_t> splash{0, at[0], at[1], at[2]};
    struct Row {
        const char *what;
        std::function<void(int32_t)> add;
        std::function<size_t()> count;
        size_t capacity;
    };
    const Row rows[] = {
        {"ring bursts", [&](int32_t) { AddParticleBurstNet(burst); }, [] { return ParticleBursts.size(); },
         HeroItemEventCapacity},
        {"footprints", [&](int32_t) { AddFootprintNet(print); }, [] { return Footprints.size(); },
         FootprintClientCapacity},
        {"splash ripples", [&](int32_t) { AddWaterSplashNet(splash); },
         [] { return WaterAreas[0].Ripples.size(); }, RippleClientCapacity},
        {"beast remains", [](int32_t i) { AddBeastCorpseNet(0, i, 300, 185, 1.0f); },
         [] { return BeastCorpses.size(); }, BeastCorpseClientCapacity},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // Five events more than the list holds are sent, so both ways of handling the excess show:
        // refused, or taken in place of old ones.
        for (size_t i = 0; i < r.capacity + 5; ++i)
            r.add(static_cast<int32_t>(i));
        EXPECT_EQ(r.count(), r.capacity);
    }
    // The newest remains are shown: the five oldest made room for them.
    const auto newest = std::count_if(BeastCorpses.begin(), BeastCorpses.end(),
                                      [](const TBeastCorpse &c) { return c.X >= BeastCorpseClientCapacity; });
    // The remains numbered i lie at x = i, so those from the capacity upward are the last five
    // sent. If the full list had refused them the count would be 0.
    EXPECT_EQ(newest, 5);
    ClearBeasts();
    WaterAreas[0].Ripples.clear();
    NetGame = 0;
}

TEST_F(HeroItems, AClientKeepsBoundedListsAndMatchesRemovalsExactly) {
    Hero(100, 100);
    const auto at = Packed(500, 500);
    const std::vector<uint8_t> bomb{0, at[0], at[1], at[2]};
    for (size_t i = 0; i < HeroItemEventCapacity + 5; ++i)
        AddBombNet(bomb);
    EXPECT_EQ(Bombs.size(), HeroItemEventCapacity);
    // A bomb made from an event starts with 36 steps on its fuse instead of the 40 of one laid
    // directly.
    EXPECT_EQ(Bombs.front().Fuse, 36);

    const std::vector<uint8_t> exit{0x00, at[0], at[1], at[2]};
    const auto in = Packed(700, 500);
    const std::vector<uint8_t> entrance{0x01, in[0], in[1], in[2]};
    AddTeleportNet(exit);
    // TeleportPlaced says that an exit waits for its entrance. The exit event sets it and the
    // entrance event clears it, completing the same teleport instead of adding a second.
    EXPECT_TRUE(PlayerRecords[0].TeleportPlaced);
    AddTeleportNet(entrance);
    EXPECT_FALSE(PlayerRecords[0].TeleportPlaced);
    ASSERT_EQ(TeleportCount, 1);
    // The last byte names the owner. Both points match here, and the wrong owner alone keeps the
    // teleport in place.
    const std::vector<uint8_t> wrongOwner{0x00, in[0], in[1], in[2], at[0], at[1], at[2], 1};
    RemoveTeleportNet(wrongOwner);
    EXPECT_EQ(TeleportCount, 1);
    const std::vector<uint8_t> removal{0x00, in[0], in[1], in[2], at[0], at[1], at[2], 0};
    RemoveTeleportNet(removal);
    EXPECT_EQ(TeleportCount, 0);

    // A grow event for a magnet the client never heard of makes it; a removal finds it by its point.
    const std::vector<uint8_t> grown{0x00, at[0], at[1], at[2], 80, MagnetGrown};
    AddMagnetNet(grown);
    ASSERT_EQ(MagnetCount, 1);
    EXPECT_EQ(Magnets[0].Radius, 80.0f);
    AddMagnetNet(std::vector<uint8_t>{0x00, at[0], at[1], at[2], 90, MagnetGrown});
    EXPECT_EQ(Magnets[0].Radius, 90.0f);
    // The count of 0 after one removal shows that the second grow event changed the magnet it
    // found at that point and did not add another.
    AddMagnetNet(std::vector<uint8_t>{0x00, at[0], at[1], at[2], 0, MagnetRemoved});
    EXPECT_EQ(MagnetCount, 0);

    const std::vector<uint8_t> laid{0x00, at[0], at[1], at[2]};
    AddFireTrapNet(laid);
    // The same four bytes that laid the trap find it again when it is sprung.
    TriggerFireTrapNet(laid);
    EXPECT_TRUE(FireTraps[0].Sprung);
    // The delay jumps to -51, past the end of arming at 0 and past -50, from which the plate lies
    // still.
    EXPECT_EQ(FireTraps[0].ArmDelay, -51);
}

} // namespace
