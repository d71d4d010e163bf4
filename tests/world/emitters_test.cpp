/*
 * Checks how emitters keep time, whom their flames reach and burn, who gets the blame, how they
 * dim their lights, and what a client does with the host's burns. Make sets up a fresh map with
 * one emitter; a test then steps it through SetEmitterState or TickEmitters, or writes BurnTime
 * directly to look at one moment of a burn. BurnTime counts down to 0, so high values are the
 * start of a flame. World and kind together decide the shape of the flame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "data/map_data.h"
#include "render/light_lists.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/light_fixture.h"
#include "tests/support/map_fixture.h"
#include "tests/world/hazard_hero.h"
#include "world/emitters.h"
#include "world/flying_objects.h"
#include "world/world_tables.h"

namespace {

class EmitterTest : public ::testing::Test {
protected:
    // Can be called several times in a test, each time replacing the map. The seed is fixed so
    // that irregular intervals repeat from run to run, and InitEmitters comes last because it
    // works on the emitter filled in above.
    void Make(uint32_t world, uint16_t kind, int16_t period = 100, int16_t delay = 30,
              int16_t burnLength = 50) {
        map_ = std::make_unique<MapFixture>(1, 20, 20, world);
        NetGame = IsServer = 0;
        FrameTicks = 1;
        RandSeed = 77;
        TEmitter &e = Emitters[0];
        e = TEmitter{};
        e.X = 300;
        e.Y = 300;
        e.Kind = kind;
        e.Period = period;
        e.Delay = delay;
        e.BurnLength = burnLength;
        e.LinkId = 0;
        EmitterCount = 1;
        InitEmitters();
    }
    TPlayerRec &Hero(int32_t x, int32_t y) { return AddHazardHero(*map_, x, y); }
    // The steps (1-based) in which emitter 0 fired over `steps` steps.
    std::vector<int> Firings(int steps) {
        std::vector<int> fired;
        for (int i = 1; i <= steps; ++i) {
            SetEmitterState(0);
            // A burn starts from BurnLength - 1, which is 49 by default, and PrevBurnTime holds
            // that value in one step of each burn.
            if (Emitters[0].PrevBurnTime == Emitters[0].BurnLength - 1)
                fired.push_back(i);
        }
        return fired;
    }
    std::unique_ptr<MapFixture> map_;
};

// The first shot comes in step Delay + 1 and the next ones a Period apart: 31, 131, 231. The runs
// of 70000 and 40000 steps go past the ranges of unsigned and signed 16-bit numbers, so a counter
// that wrapped round would show up as a second shot.
TEST_F(EmitterTest, JetsFireInTheirRhythm) {
    struct Row {
        int16_t Period, Delay;
        int Steps;
        std::vector<int> Fired;
    };
    const Row rows[] = {
        {100, 30, 300, {31, 131, 231}},
        {60, 0, 150, {1, 61, 121}},
        {0, 30, 70000, {31}}, // no period: once, and never again however long the level runs
        {-5, 0, 40000, {1}},
    };
    for (const Row &r : rows) {
        Make(0, 60, r.Period, r.Delay);
        EXPECT_EQ(Firings(r.Steps), r.Fired) << r.Period;
    }
}

// A launch is noticed by the change of FlyingObjectSerial, compared step by step so that its wrap
// at 256 does no harm. Each interval is the period of 50 plus 0 to 14 further steps.
TEST_F(EmitterTest, LaunchersShootAtSlightlyIrregularIntervals) {
    Make(3, 713, 50, 0);
    std::vector<int> launched;
    for (int i = 1; i <= 400; ++i) {
        const uint8_t before = FlyingObjectSerial;
        SetEmitterState(0);
        if (FlyingObjectSerial != before)
            launched.push_back(i);
    }
    ASSERT_GE(launched.size(), 6u);
    EXPECT_EQ(launched[0], 1);
    for (size_t k = 1; k < launched.size(); ++k) {
        EXPECT_GE(launched[k] - launched[k - 1], 50);
        EXPECT_LE(launched[k] - launched[k - 1], 64);
    }
    EXPECT_EQ(FlyingObjects->Kind, 713);
    EXPECT_EQ(FlyingObjects->X, 330.0f);
    EXPECT_EQ(FlyingObjects->Y, 296.0f);
    FreeFlyingObjects();
    // This differs from a flame jet, which with a period of 0 still fires once.
    Make(3, 713, 0, 0); // a launcher without a period never shoots
    const uint8_t serial = FlyingObjectSerial;
    for (int i = 0; i < 100; ++i)
        SetEmitterState(0);
    EXPECT_EQ(FlyingObjectSerial, serial);
}

// The flame begins 24 below the jet at Y 324. Its lower end is there at burn time 49, has passed
// 384 by 39, reaches 424 by 33 and stays there until 0.
TEST_F(EmitterTest, PrisonFlameGrowsAsItBurns) {
    Make(0, 60);
    // Takes player slot 0, so the player under test is number 1 and cannot be mixed up with
    // emitter 0.
    Hero(0, 0);
    TPlayerRec &p = Hero(310, 384); // 84 below the jet
    struct Row {
        int16_t BurnTime;
        int32_t Y;
        bool In;
    };
    const Row rows[] = {{40, 384, false}, {39, 384, true},  {49, 324, true}, {49, 325, false},
                        {33, 424, true},  {33, 425, false}, {0, 424, true},  {20, 323, false}};
    for (const Row &r : rows) {
        Emitters[0].BurnTime = r.BurnTime;
        p.Y = r.Y;
        EXPECT_EQ(PlayerInFlame(1, 0), r.In) << r.BurnTime << " " << r.Y;
    }
    p.Floor = 1;
    EXPECT_FALSE(PlayerInFlame(1, 0));
}

// Switching an emitter off does not cut a burn short: it runs from 20 down to 0 and costs 1.2 mana
// a step. SafeToPass is 1 in the step that ends the burn and back to 0 in the next.
TEST_F(EmitterTest, SwitchedOffMidBurnBurnsOut) {
    Make(0, 61);
    TPlayerRec &p = Hero(340, 10 + 300);
    Emitters[0].State = 0;
    Emitters[0].BurnTime = 20;
    SetEmitterState(0);
    EXPECT_EQ(Emitters[0].BurnTime, 19);
    EXPECT_NEAR(p.Mana, 100 - 1.2f, 1e-4);
    EXPECT_EQ(p.AiState.HurtByWorld, 1);
    for (int i = 0; i < 19; ++i)
        SetEmitterState(0);
    EXPECT_EQ(Emitters[0].BurnTime, 0);
    EXPECT_EQ(Emitters[0].SafeToPass, 1); // just out
    const float mana = p.Mana;
    SetEmitterState(0);
    EXPECT_EQ(p.Mana, mana);
    EXPECT_EQ(Emitters[0].SafeToPass, 0);
}

TEST_F(EmitterTest, EachFlameBurnsAPlayerStandingInTwo) {
    Make(2, 60);
    Emitters[1] = Emitters[0];
    Emitters[1].X = 305;
    EmitterCount = 2;
    // The emitter was copied and then moved, so its areas have to be worked out again from the new
    // X.
    InitEmitterRects();
    TPlayerRec &p = Hero(300, 330);
    p.ShieldLevel = 1;
    Emitters[0].BurnTime = Emitters[1].BurnTime = 40;
    TickEmitters();
    // One shield level divides the loss by 1.3, so two flames take 2 * 1.2 / 1.3, about 1.85.
    EXPECT_NEAR(p.Mana, 100 - 2 * 1.2f / 1.3f, 1e-4);
    // The forest's dust hurts only in its middle part.
    p.Mana = 100;
    Emitters[0].BurnTime = Emitters[1].BurnTime = 11;
    TickEmitters();
    EXPECT_EQ(p.Mana, 100);
    EXPECT_EQ(Emitters[0].SafeToPass, 1);
}

// In world 1 the flame of kind 60 is an ellipse in which Y counts double: 39 to the side is
// inside, 19 down counts as 38 and is inside, 20 down counts as 40 and is outside.
TEST_F(EmitterTest, FlameAreasByWorld) {
    Make(1, 62);
    EXPECT_FALSE(EmitterCovers(0, 300, 300, 0)); // a cave jet to the left has no flame
    Emitters[0].BurnTime = 30;
    InstallGlRecorder();
    DrawEmitters(0);
    EXPECT_TRUE(Recorded.Fans.empty());
    Make(1, 60);
    EXPECT_TRUE(EmitterCovers(0, 339, 300, 0));
    EXPECT_FALSE(EmitterCovers(0, 300, 320, 0)); // twice as flat as it is wide
    EXPECT_TRUE(EmitterCovers(0, 300, 319, 0));
    EXPECT_FALSE(EmitterCovers(1, 300, 300, 0));
    Emitters[0].State = 0;
    EXPECT_FALSE(EmitterCovers(0, 300, 300, 0));
    Make(0, 62);
    // Starts at a value no emitter here has, so the 0 below must have been written by the search.
    uint16_t found = 9;
    EXPECT_TRUE(FindEmitterAt(0, 200, 326, found));
    EXPECT_EQ(found, 0);
    EXPECT_FALSE(FindEmitterAt(0, 199, 326, found));
    Make(3, 710);
    EXPECT_FALSE(EmitterCovers(0, 300, 300, 0));
}

// Blame goes to the first that applies: the emitter's BlamedPlayer while BlameTime runs, the
// magnet's owner, the owner of a teleport less than 100 steps ago, whoever pushed the victim, and
// at last the victim himself. 65535 and 255 stand for nobody. In the fourth row the teleport is
// the victim's own, so the blame passes to pusher 2.
TEST_F(EmitterTest, BurnBlameFollowsTheFirstRuleThatApplies) {
    struct Row {
        uint16_t Blamed;
        int16_t BlameTime;
        uint8_t MagnetOwner;
        int32_t SinceTeleport;
        uint8_t TeleportOwner;
        int16_t PushedTime;
        int32_t Attacker;
        uint8_t Cause;
    };
    const Row rows[] = {
        {2, 5, 3, 0, 3, 9, 2, 3},    {65535, 5, 3, 0, 3, 9, 3, 7}, {2, 0, 255, 99, 3, 9, 3, 5},
        {2, 0, 255, 99, 1, 9, 2, 3}, {2, 0, 255, 100, 3, 9, 2, 3}, {2, 0, 255, 100, 3, 0, 1, 3},
    };
    Make(0, 60);
    for (int i = 0; i < 4; ++i)
        Hero(0, 0);
    TPlayerRec &v = PlayerRecords[1];
    v.PushedBy = 2;
    for (const Row &r : rows) {
        Emitters[0].BlamedPlayer = r.Blamed;
        Emitters[0].BlameTime = r.BlameTime;
        v.MagnetOwner = r.MagnetOwner;
        v.SinceTeleport = r.SinceTeleport;
        v.TeleportOwner = r.TeleportOwner;
        v.PushedTime = r.PushedTime;
        int32_t attacker = -9;
        uint8_t cause = 99;
        ChooseFlameAttacker(0, 1, attacker, cause);
        EXPECT_EQ(attacker, r.Attacker) << &r - rows;
        EXPECT_EQ(cause, r.Cause) << &r - rows;
    }
}

// In world 0 the light rises and falls over 20 steps: burn time 49 is one step in and gives 200 /
// 20 = 10, and 10 gives 200 * 10 / 20 = 100. World 2 leaves it unchanged.
TEST_F(EmitterTest, FlameFadesItsLight) {
    Make(0, 60);
    std::vector<TLightRec> lights(2);
    StaticLights = lights.data();
    StaticLightCount = 2;
    CurrentFloor = 0;
    struct Row {
        uint32_t World;
        int16_t BurnTime;
        int32_t Brightness;
    };
    const Row rows[] = {{0, 0, 0},    {0, 49, 10},  {0, 25, 200}, {0, 10, 100},
                        {1, 60, 100}, {1, 30, 133}, {1, 45, 200}, {2, 5, 200}};
    for (const Row &r : rows) {
        WorldNumber = r.World;
        Emitters[0].BurnTime = r.BurnTime;
        // The intensity is scaled in place, so each row needs the full value again.
        lights[0].Intensity = 200;
        ApplyEmitterLights();
        EXPECT_EQ(lights[0].Intensity, r.Brightness) << r.World << " " << r.BurnTime;
    }
    // An id past the floor's lights names no light.
    Emitters[0].LinkId = 2;
    // Burn time 0 would darken a linked light completely, so an intensity still at 200 shows that
    // id 2 was ignored with only lights 0 and 1 present.
    Emitters[0].BurnTime = 0;
    lights[1].Intensity = 200;
    ApplyEmitterLights();
    EXPECT_EQ(lights[1].Intensity, 200);
    // The pointer leads into a vector local to this test and must not outlive it.
    StaticLights = nullptr;
    StaticLightCount = 0;
}

// A client advances only as far as ClientSteps allows: five calls make two steps, taking the burn
// from 49 to 47. The host's level of 0 to 15 is scaled to the burn, so 7 gives 49 * 7 / 15 = 22.
// Emitter numbers 1 and -3 are out of range and change nothing.
TEST_F(EmitterTest, ClientFollowsTheHostsBurns) {
    Make(0, 60, 100, 0);
    NetGame = 1;
    TPlayerRec &p = Hero(310, 330);
    Emitters[0].ClientSteps = 2;
    for (int i = 0; i < 5; ++i)
        SetEmitterState(0);
    EXPECT_EQ(Emitters[0].Counter, 2); // two steps of allowance
    EXPECT_EQ(Emitters[0].BurnTime, 47);
    EXPECT_EQ(p.Mana, 100); // a client never burns anyone
    SetEmitterBurnNet(0, 15);
    EXPECT_EQ(Emitters[0].BurnTime, 49);
    SetEmitterBurnNet(0, 7);
    EXPECT_EQ(Emitters[0].BurnTime, 49 * 7 / 15);
    SetEmitterBurnNet(1, 15);
    SetEmitterBurnNet(-3, 15);
    EXPECT_EQ(Emitters[0].BurnTime, 49 * 7 / 15);
}

// The cover area joins the emitter's own point (300, 300) with the boxes of frames whose LightList
// holds its LinkId. The right side is 330 + 290 - 256 = 364 and the bottom 380 + 300 - 256 = 424.
// The frame at (900, 900) lists only 1 and does not stretch it.
TEST_F(EmitterTest, LinkedFramesMakeTheCoverArea) {
    Make(0, 60);
    TFrameRec box;
    box.Left = 246;
    box.Top = 236;
    box.Right = 290;
    box.Bottom = 300;
    TPlacedFrame &a = map_->PlaceShapeFrame(0, 0, 330, 380, {0, 0, 1, 1});
    a.FrameRec = &box;
    a.LightList = {3, 0};
    TPlacedFrame &b = map_->PlaceShapeFrame(0, 0, 900, 900, {0, 0, 1, 1});
    b.LightList = {1};
    BindEmitterCells();
    const int16_t *r = Emitters[0].CoverRect;
    EXPECT_EQ(r[0], 300);
    EXPECT_EQ(r[1], 300);
    EXPECT_EQ(r[2], 364);
    EXPECT_EQ(r[3], 424);
    EXPECT_TRUE(PlacedFrameHasLink(a, 0));
    EXPECT_FALSE(PlacedFrameHasLink(b, 0));
}

} // namespace
