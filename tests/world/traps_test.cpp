#include <gtest/gtest.h>

#include <vector>

#include "core/game_state.h"
#include "core/players.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "render/gl_context.h"
#include "render/lights.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/light_fixture.h"
#include "tests/support/map_fixture.h"
#include "tests/world/hazard_hero.h"
#include "world/emitters.h"
#include "world/map_objects.h"
#include "world/switches.h"
#include "world/traps.h"

namespace {

// One trap at (300, 300) on a small floor of the given world, with its kill box as the map-object
// pass makes it, and players standing where a test puts them.
class TrapTest : public ::testing::Test {
protected:
    void Make(uint32_t world, uint16_t kind, int16_t cycle, int16_t phase = 0, uint32_t floors = 1) {
        map_ = std::make_unique<MapFixture>(floors, 20, 20, world);
        NetGame = IsServer = 0;
        FrameTicks = 1;
        TTrap &t = Traps[0];
        t = TTrap{};
        t.X = 300;
        t.Y = 300;
        t.Kind = kind;
        t.Cycle = cycle;
        t.Phase = phase;
        const int16_t box[4] = {300, 285, 400, 298}; // kind 11: (X, Y - 15)..(X + 100, Y - 2)
        std::copy(box, box + 4, t.KillBox);
        TrapCount = 1;
    }
    TPlayerRec &Hero(int32_t x, int32_t y) { return AddHazardHero(*map_, x, y); }
    // The phases (after the step) in which the trap killed or hurt the player at (350, 290), and those
    // in which it was safe to pass, over `steps` steps; a killed player is put back.
    void Run(int steps, std::vector<int> &killed, std::vector<int> &safe) {
        TPlayerRec &p = Hero(350, 290);
        for (int i = 0; i < steps; ++i) {
            const float mana = p.Mana;
            TickTrap(0);
            if (p.IsOut || p.Mana < mana)
                killed.push_back(Traps[0].Phase);
            if (Traps[0].SafeToPass)
                safe.push_back(Traps[0].Phase);
            p.IsOut = 0;
            p.Mana = 100;
        }
    }
    static std::vector<int> Range(int from, int to) {
        std::vector<int> v;
        for (int i = from; i <= to; ++i)
            v.push_back(i);
        return v;
    }
    std::unique_ptr<MapFixture> map_;
};

TEST_F(TrapTest, EachCycleStrikesAndIsSafeInItsOwnPhases) {
    struct Row {
        uint32_t World;
        uint16_t Kind;
        int16_t Cycle;
        int KillFrom, KillTo, SafeFrom, SafeTo;
    };
    const Row rows[] = {
        {0, 11, 70, 21, 33, 34, 50},  // a free-running guillotine
        {1, 333, 40, 12, 19, 20, 29}, // spears a switch drives
        {2, 550, 70, 21, 33, 34, 50}, // nippers
        {3, 730, 90, 18, 43, 44, 65}, // steam burns from earlier on
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.World);
        Make(r.World, r.Kind, r.Cycle);
        std::vector<int> killed, safe;
        Run(r.Cycle, killed, safe);
        EXPECT_EQ(killed, Range(r.KillFrom, r.KillTo));
        EXPECT_EQ(safe, Range(r.SafeFrom, r.SafeTo));
        EXPECT_EQ(Traps[0].Phase, 0); // one whole cycle, wrapped
    }
}

TEST_F(TrapTest, ProgressRisesHoldsAndFalls) {
    Make(0, 11, 70);
    std::vector<float> seen;
    for (int i = 0; i < 70; ++i) {
        TickTrap(0);
        seen.push_back(Traps[0].Progress);
    }
    EXPECT_FLOAT_EQ(seen[0], 1.0f / 70 * 2.08f);
    EXPECT_FLOAT_EQ(seen[34], 1.0f); // phase 35: past 1, held at 1
    EXPECT_NEAR(seen[48], 2.08f - 49.0f / 70 * 2.08f, 1e-5);
    EXPECT_EQ(seen[69], 0.0f);
}

TEST_F(TrapTest, SteamDrainsTwentySixTimesACycle) {
    Make(3, 730, 90);
    TPlayerRec &p = Hero(350, 290);
    for (int i = 0; i < 90; ++i)
        TickTrap(0);
    EXPECT_NEAR(p.Mana, 100 - 26 * 1.5f, 1e-3);
    EXPECT_EQ(p.AiState.HurtByWorld, 1);
}

TEST_F(TrapTest, SwitchedOffMidStrikeFinishesItsCycleThenRests) {
    Make(0, 11, 70, 20);
    Traps[0].Active = 0;
    TPlayerRec &p = Hero(350, 290);
    TickTrap(0); // phase 21: still strikes
    EXPECT_EQ(p.IsOut, 1);
    for (int i = 0; i < 49; ++i)
        TickTrap(0);
    EXPECT_EQ(Traps[0].Phase, 0);
    EXPECT_EQ(Traps[0].SafeToPass, 1);
    TickTrap(0);
    EXPECT_EQ(Traps[0].Phase, 0);
    EXPECT_EQ(Traps[0].Progress, 0.0f);
}

TEST_F(TrapTest, TwoPlayersInTheBoxBothDie) {
    Make(0, 11, 70, 20);
    TPlayerRec &a = Hero(310, 290);
    TPlayerRec &b = Hero(390, 297);
    TPlayerRec &c = Hero(390, 299); // just below the box
    TickTrap(0);
    EXPECT_EQ(a.IsOut, 1);
    EXPECT_EQ(b.IsOut, 1);
    EXPECT_EQ(c.IsOut, 0);
}

TEST_F(TrapTest, BlameFollowsTheFirstRuleThatApplies) {
    struct Row {
        uint32_t World;
        int16_t Blamed, BlameTime;
        uint8_t MagnetOwner;
        int32_t SinceTeleport;
        uint8_t TeleportOwner;
        int16_t PushedTime;
        int32_t Killer;
        uint8_t Cause;
    };
    const Row rows[] = {
        {0, 2, 10, 3, 0, 3, 50, 2, 0},     // the switch user first
        {0, 2, 0, 3, 0, 3, 50, 3, 6},      // blame run out: the magnet's owner
        {0, -1, 0, 255, 79, 3, 50, 3, 4},  // teleported in by another
        {0, -1, 0, 255, 80, 3, 50, 2, 0},  // too long ago: the pusher
        {0, -1, 0, 255, 10, 1, 50, 2, 0},  // teleported in by itself: not its own killer
        {3, -1, 0, 255, 10, 1, 50, 1, 4},  // in steam it is
        {0, -1, 0, 255, 1000, 0, 0, -1, 1} // nobody
    };
    for (const Row &r : rows) {
        Make(r.World, 11, 70);
        Hero(0, 0);
        TPlayerRec &v = Hero(350, 290);
        Hero(0, 0);
        Hero(0, 0);
        Traps[0].BlamedPlayer = r.Blamed;
        Traps[0].BlameTime = r.BlameTime;
        v.MagnetOwner = r.MagnetOwner;
        v.SinceTeleport = r.SinceTeleport;
        v.TeleportOwner = r.TeleportOwner;
        v.PushedTime = r.PushedTime;
        v.PushedBy = 2;
        int32_t killer = 99;
        uint8_t cause = 99;
        ChooseTrapKiller(0, 1, killer, cause);
        EXPECT_EQ(killer, r.Killer) << &r - rows;
        EXPECT_EQ(cause, r.Cause) << &r - rows;
    }
}

TEST_F(TrapTest, BlameLastsFromTheSwitchUse) {
    Make(0, 11, 70);
    Traps[0].BlamedPlayer = 1;
    Traps[0].BlameTime = 2;
    TickTrap(0);
    EXPECT_EQ(Traps[0].BlamedPlayer, 1);
    TickTrap(0);
    TickTrap(0);
    EXPECT_EQ(Traps[0].BlamedPlayer, -1);
    EXPECT_EQ(Traps[0].BlameTime, 0);
}

TEST_F(TrapTest, KillBoxQueries) {
    Make(0, 11, 70, 0, 2);
    Traps[1] = Traps[0];
    Traps[1].Floor = 1;
    Traps[2] = Traps[0];
    TrapCount = 3;
    EXPECT_TRUE(InTrapBox(0, 300, 285, 0));
    EXPECT_TRUE(InTrapBox(0, 400, 298, 0));
    EXPECT_FALSE(InTrapBox(0, 401, 298, 0));
    EXPECT_FALSE(InTrapBox(1, 350, 290, 0));
    EXPECT_FALSE(InTrapBoxInner(0, 301, 290, 0));
    EXPECT_TRUE(InTrapBoxInner(0, 302, 287, 0));
    EXPECT_TRUE(InTrapBoxMargin(0, 290, 275, 0, 10));
    uint16_t found = 77;
    EXPECT_FALSE(FindTrapAt(0, 299, 290, found));
    EXPECT_EQ(found, 77);
    EXPECT_TRUE(FindTrapAt(0, 350, 290, found));
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(FindTrapAt(1, 350, 290, found));
    EXPECT_EQ(found, 1);
    EXPECT_FALSE(FindTrapAtInner(0, 300, 290, found));
    EXPECT_TRUE(FindTrapNear(0, 280, 290, found, 20));
    int16_t x = 280, y = 270;
    SnapToTrapCenter(0, x, y);
    EXPECT_EQ(x, 350);
    EXPECT_EQ(y, 291);
    x = 270;
    SnapToTrapCenter(0, x, y);
    EXPECT_EQ(x, 270); // 30 units off: stays
}

TEST_F(TrapTest, ClientFollowsWithoutKillingWithinItsSteps) {
    Make(0, 11, 70, 20);
    NetGame = 1;
    TPlayerRec &p = Hero(350, 290);
    Traps[0].ClientSteps = 3;
    for (int i = 0; i < 10; ++i)
        TickTrap(0);
    EXPECT_EQ(Traps[0].Phase, 23); // three steps of allowance
    EXPECT_EQ(p.IsOut, 0);
    EXPECT_EQ(Traps[0].SafeToPass, 0);
    FrameTicks = 4;
    ResetClientSteps();
    EXPECT_EQ(Traps[0].ClientSteps, 4);
    Traps[0].Active = 0;
    Traps[0].Phase = 69;
    TickTrap(0);
    EXPECT_EQ(Traps[0].SafeToPass, 1); // resting
    // The host's phases: a lower one is a new cycle; one past the cycle is refused.
    SetTrapPhaseNet(0, 30);
    EXPECT_EQ(Traps[0].Phase, 30);
    EXPECT_NEAR(Traps[0].Progress, 30.0f / 70 * 2.08f, 1e-6);
    SetTrapPhaseNet(0, 70);
    SetTrapPhaseNet(1, 5);
    SetTrapPhaseNet(-1, 5);
    EXPECT_EQ(Traps[0].Phase, 30);
}

TEST_F(TrapTest, SwitchTargetsResolveOrDriveNothing) {
    Make(1, 333, 70);
    Traps[1] = Traps[0];
    Traps[1].X = 500;
    Traps[1].Y = 517;
    TrapCount = 2;
    Emitters[0] = TEmitter{};
    Emitters[0].X = 40;
    Emitters[0].Y = 50;
    Emitters[0].Kind = 61;
    EmitterCount = 1;
    SwitchCount = 2;
    Switches[0] = TSwitch{};
    Switches[1] = TSwitch{};
    Switches[1].X = 9;
    Switches[1].Y = 8;
    Switches[1].Kind = 53;
    Switches[0].Targets = {{0, 333, 0, 500, 517}, {0, 53, 0, 9, 8},   {0, 61, 0, 40, 50},
                           {0, 333, 0, 501, 517}, {0, 60, 0, 40, 50}, {0, 99, 0, 300, 300}};
    InitTraps();
    const std::vector<uint16_t> want = {1, 1, 0, UnresolvedTarget, UnresolvedTarget, UnresolvedTarget};
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(Switches[0].Targets[i].Index, want[i]) << i;
    EXPECT_EQ(Traps[1].Cycle, 40);
    EXPECT_EQ(Traps[1].Phase, (500 + 517) % 40);
    EXPECT_EQ(Traps[0].Cycle, 70);                 // untouched
    EXPECT_EQ(FindTrapByPosition(0, 500, 534), 1); // caves: the parts stand 17 below
}

// The steam of a rock-world trap runs through frames 30..50 of its set over phases 1..69, tinted a little
// above the ambient light; phases 0 and 70 on show none.
TEST_F(TrapTest, SteamRunsThroughItsFramesByPhase) {
    Make(3, 730, 90);
    ResetLightsAndView();
    SetView(0, 0, 1000, 1000);
    for (int i = 30; i <= 50; ++i)
        FrameTable[31][i] = AtlasFrame(246, 246, 265, 265, static_cast<uint32_t>(1000 + i));
    AmbientLight = 100;
    const struct {
        int16_t phase;
        GLuint texture; // 0: nothing drawn
    } rows[] = {{0, 0}, {1, 1030}, {10, 1033}, {35, 1040}, {69, 1050}, {70, 0}, {89, 0}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.phase);
        InstallGlRecorder();
        BoundTexture = -1;
        Traps[0].Phase = r.phase;
        DrawSteamTrap(0);
        if (r.texture == 0) {
            EXPECT_TRUE(Recorded.Fans.empty());
            continue;
        }
        ASSERT_EQ(Recorded.Fans.size(), 1u);
        EXPECT_EQ(Recorded.Binds.back(), r.texture);
        const TRecordedVertex &v = Recorded.Fans[0].Vertices.at(0);
        EXPECT_FLOAT_EQ(v.X, 290);
        EXPECT_FLOAT_EQ(v.Y, 290);
        EXPECT_EQ(v.R, 150);
        EXPECT_EQ(v.B, 150);
    }
    for (int i = 30; i <= 50; ++i)
        FrameTable[31][i].reset();
}

} // namespace
