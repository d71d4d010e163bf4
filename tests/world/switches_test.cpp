#include <gtest/gtest.h>

#include <memory>

#include "core/game_state.h"
#include "core/player_view.h"
#include "data/map_data.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/game_state_test.h"
#include "tests/support/light_fixture.h"
#include "tests/support/map_fixture.h"
#include "world/emitters.h"
#include "world/switches.h"
#include "world/traps.h"
#include "world/world_tables.h"

namespace {

// A master switch 0 driving a trap, a fire jet, a launcher and the slave switches 1 and 2; switch 3
// stands alone. The targets are resolved as level set-up resolves them.
class SwitchTest : public GameStateTest {
protected:
    void SetUp() override { Make(0); }
    void Make(uint32_t world) {
        map_ = std::make_unique<MapFixture>(2, 20, 20, world);
        NetGame = IsServer = 0;
        FrameTicks = 1;
        GameTime = 1000;
        TTrap &t = Traps[0];
        t = TTrap{};
        t.X = 300;
        t.Y = 300;
        t.Kind = 11;
        t.Active = 0;
        TrapCount = 1;
        for (int i = 0; i < 2; ++i) {
            Emitters[i] = TEmitter{};
            Emitters[i].X = static_cast<int16_t>(100 + i * 100);
            Emitters[i].Y = 100;
            Emitters[i].Kind = i == 0 ? 60 : 711;
            Emitters[i].Delay = 30;
            Emitters[i].Period = 100;
            Emitters[i].Counter = 7;
        }
        EmitterCount = 2;
        SwitchCount = 4;
        for (int i = 0; i < 4; ++i) {
            Switches[i] = TSwitch{};
            Switches[i].X = static_cast<uint16_t>(500 + i * 40);
            Switches[i].Y = 500;
            Switches[i].Kind = 50;
            Switches[i].UsePoint = {static_cast<int16_t>(500 + i * 40), 520};
        }
        Switches[1].Master = 0;
        Switches[2].Master = 0;
        Switches[0].Targets = {{0, 11, 0, 300, 300},
                               {0, 60, 0, 100, 100},
                               {0, 711, 0, 200, 100},
                               {0, 50, 0, 540, 500},
                               {0, 11, 0, 999, 999}}; // matches nothing
        InitTraps();
    }
    std::unique_ptr<MapFixture> map_;
};

TEST_F(SwitchTest, UsingASlaveFlipsItsMasterTargetsAndEverySlave) {
    UseSwitch(2, GameTime, 4);
    for (int i : {0, 1, 2})
        EXPECT_EQ(Switches[i].State, 1) << i;
    EXPECT_EQ(Switches[3].State, 0);
    EXPECT_EQ(Traps[0].Active, 1);
    EXPECT_EQ(Traps[0].BlamedPlayer, 4);
    EXPECT_EQ(Traps[0].BlameTime, 120);
    EXPECT_EQ(Traps[0].Cycle, 40); // a driven trap's cycle
    EXPECT_EQ(Emitters[0].State, 1);
    EXPECT_EQ(Emitters[0].BlamedPlayer, 4);
    EXPECT_EQ(Emitters[0].BlameTime, 120);
    EXPECT_EQ(Emitters[0].Counter, -30); // a cold jet restarts its cycle
    EXPECT_EQ(Emitters[1].State, 1);
    EXPECT_EQ(Emitters[1].BlameTime, 5);
    EXPECT_EQ(Emitters[1].Counter, 7); // a launcher keeps its count

    UseSwitch(0, GameTime, 5); // off: no new blame
    EXPECT_EQ(Traps[0].Active, 0);
    EXPECT_EQ(Traps[0].BlamedPlayer, 4);
    EXPECT_EQ(Switches[1].State, 0);
    Emitters[0].BurnTime = 12;
    Emitters[0].Counter = 9;
    UseSwitch(1, GameTime, 6); // on again: the new user is blamed, a burning jet keeps its cycle
    EXPECT_EQ(Traps[0].BlamedPlayer, 6);
    EXPECT_EQ(Emitters[0].Counter, 9);
}

TEST_F(SwitchTest, UnresolvedTargetDrivesNothing) {
    Traps[1] = TTrap{};
    TrapCount = 2;
    EXPECT_EQ(Switches[0].Targets[4].Index, UnresolvedTarget);
    UseSwitch(0, GameTime, 0);
    EXPECT_EQ(Traps[1].BlamedPlayer, -1);
    Switches[3].Targets = {{0, 11, 1, 0, 0}};
    InitTraps();
    UseSwitch(3, GameTime, 1); // an unresolved entry is never trap 0
    EXPECT_EQ(Traps[0].BlamedPlayer, 0);
    UseSwitch(-1, GameTime, 1);
    UseSwitch(4, GameTime, 1);
}

TEST_F(SwitchTest, StoredStatesReachTheMachinery) {
    Traps[0].Kind = 730;
    Traps[0].Phase = 33;
    Traps[0].Active = 1;
    Switches[0].Targets[0].Kind = 730;
    InitTraps();
    Switches[0].State = 0;
    Switches[3].State = 1;
    Emitters[0].State = Emitters[1].State = 1;
    ApplySwitchStates();
    EXPECT_EQ(Traps[0].Active, 0);
    EXPECT_EQ(Traps[0].Phase, 0); // steam starts from rest
    EXPECT_EQ(Traps[0].Cycle, 90);
    EXPECT_EQ(Emitters[0].State, 0);
    EXPECT_EQ(Emitters[1].State, 0);
    EXPECT_EQ(Switches[1].State, 0); // the master's own target entry
}

TEST_F(SwitchTest, ClientCatchesUpALateUse) {
    NetGame = 1;
    FrameTicks = 3;
    Traps[0].ClientSteps = 20;
    Traps[0].Phase = 0;
    // The host used switch 2 at 1000 and turned it on; the report arrives 10 steps later.
    GameTime = 1010;
    UseSwitchNet(2, 1, 1000);
    EXPECT_EQ(Switches[0].State, 1);
    EXPECT_EQ(Switches[1].State, 1);
    EXPECT_EQ(Traps[0].Active, 1);
    EXPECT_EQ(Traps[0].Phase, 13); // 10 + FrameTicks steps
    EXPECT_EQ(Traps[0].ClientSteps, 0);
    EXPECT_EQ(Emitters[0].ClientSteps, 0);
    // Bounded by what the trap may still advance.
    Traps[0].Phase = 0;
    Traps[0].ClientSteps = 5;
    UseSwitchNet(0, 1, 990);
    EXPECT_EQ(Traps[0].Phase, 5);
    // Indexes the map does not have are ignored; the time is a 24-bit count.
    UseSwitchNet(4, 0, 1000);
    UseSwitchNet(300, 0, 1000);
    EXPECT_EQ(Switches[0].State, 1);
    GameTime = 0x1000005;
    Traps[0].ClientSteps = 30;
    Traps[0].Phase = 0;
    UseSwitchNet(0, 1, 0x000002);
    EXPECT_EQ(Traps[0].Phase, 6);
}

TEST_F(SwitchTest, StateByteNamesSwitchAndState) {
    SetSwitchNet(2 * 1 + 1); // slave 1 on: its master and the other slave follow
    EXPECT_EQ(Switches[0].State, 1);
    EXPECT_EQ(Switches[2].State, 1);
    EXPECT_EQ(Traps[0].Active, 0); // targets untouched
    SetSwitchNet(2 * 3 + 1);
    EXPECT_EQ(Switches[3].State, 1);
    SetSwitchNet(2 * 100 + 1); // past the map's switches
    SetSwitchNet(255);
}

TEST_F(SwitchTest, OnlyASwitchThatIsOnAndOnThisFloorIsDrawn) {
    ResetLightsAndView();
    SetView(0, 0, 1000, 1000);
    InstallGlRecorder();
    FrameTable[38][0] = AtlasFrame(256, 256, 265, 265);
    CurrentFloor = 0;
    Switches[3].DrawOffset = 7;
    DrawSwitch(3);
    EXPECT_TRUE(Recorded.Fans.empty()); // off
    Switches[3].State = 1;
    Switches[3].Floor = 1;
    DrawSwitch(3);
    EXPECT_TRUE(Recorded.Fans.empty()); // another floor
    DrawSwitch(-1);
    DrawSwitch(9);
    Switches[3].Floor = 0;
    DrawSwitch(3);
    ASSERT_EQ(Recorded.Fans.size(), 1u);
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].X, 620);
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].Y, 493);
    FrameTable[38][0].reset();
}

} // namespace
