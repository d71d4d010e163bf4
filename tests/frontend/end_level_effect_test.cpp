// The end-of-level effect without a GL context: its time, the tunnel's steps, the end in the screen that
// follows the level, and the hosts' lobby slots made not ready again.
#include "tests/support/game_state_test.h"
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "core/tutorial.h"
#include "frontend/end_level_effect.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "frontend/menu_widgets.h"
#include "net/network.h"
#include "platform/gl.h"
#include "render/draw_record.h"

namespace {

// Every test starts from a local game outside the menu, so an InMenu of 1 afterwards can only come
// from the effect's end.
class EndEffect : public GameStateTest {
protected:
    void SetUp() override {
        // The effect makes GL calls as it runs; with no context, they must land in functions that
        // do nothing.
        FillGlTableWithNoOps(gl);
        DrawWithoutContext = true;
        NetGame = IsServer = NetBackToMain = 0;
        TutorialMode = 0;
        InMenu = 0;
        MenuState = 99;
    }
};

TEST_F(EndEffect, TicksCountTheirStepsAndTheLastEndsInTheMenu) {
    SetupBhEffect(390, 270);
    EXPECT_EQ(BhEffectRunning, 1);
    EXPECT_EQ(OneStepNext, 1);
    const float spin = BhSpin;
    // The ticks add up: 1 + 0 + 149 + 99 = 249 still runs, and 30 more pass the end, which sets
    // the time back to 0. A frame of 0 ticks changes nothing.
    struct {
        int32_t ticks;
        int16_t time;
        uint8_t running;
    } const steps[] = {{1, 1, 1}, {0, 1, 1}, {149, 150, 1}, {99, 249, 1}, {30, 0, 0}};
    for (const auto &s : steps) {
        FrameTicks = s.ticks;
        // Set anew before each run, so the 0 checked below is written by every call, even one of 0
        // ticks.
        MenuAnimTarget = 3;
        RunBhEffect();
        EXPECT_EQ(BhTime, s.time) << s.ticks;
        EXPECT_EQ(BhEffectRunning, s.running) << s.ticks;
        EXPECT_EQ(MenuAnimTarget, 0);
    }
    // All 279 steps count, including the whole last batch of 30.
    EXPECT_FLOAT_EQ(BhSpin, spin - 279.0f) << "one degree a step, kept for the next effect";
    EXPECT_EQ(InMenu, 1);
    EXPECT_EQ(MenuState, msLevelResults);
    // The tunnel streams faster each step, up to its limit.
    EXPECT_NEAR(BhEffect.Speed, 0.003f + 279 * 0.00004f, 1e-6f);
    // From 0.003, at 0.00004 a step, the limit of 0.15 takes 3675 steps, so 5000 more surely reach
    // it.
    for (int i = 0; i < 5000; ++i)
        BhEffectStep();
    EXPECT_FLOAT_EQ(BhEffect.Speed, 0.15f);
}

TEST_F(EndEffect, TheNextScreenFollowsTheKindOfGame) {
    struct {
        uint8_t net, backToMain, tutorial;
        uint16_t screen;
    } const cases[] = {
        {0, 0, 0, msLevelResults}, {0, 0, 1, msLevels}, {1, 0, 0, msMatchResults}, {1, 1, 0, msMainMenu}};
    // In a net game, NetBackToMain decides between the match results and the main menu.
    for (const auto &c : cases) {
        NetGame = c.net;
        NetBackToMain = c.backToMain;
        TutorialMode = c.tutorial;
        EXPECT_EQ(ScreenAfterLevel(), c.screen) << int(c.net) << int(c.backToMain) << int(c.tutorial);
    }
}

TEST_F(EndEffect, AHostsClientsAreNotReadyForTheNextGame) {
    NetGame = IsServer = 1;
    LobbySlots[0] = {"Host", 1, 0, 65535, 1, 1, 0};
    LobbySlots[1] = {"Client", 2, 0, 0, 1, 1, 0};
    ClientReady = 1;
    SetupBhEffect(10, 10);
    // One frame as long as the whole effect ends it in a single run.
    FrameTicks = BhDuration;
    RunBhEffect();
    EXPECT_EQ(ClientReady, 0);
    EXPECT_EQ(LobbySlots[0].Ready, 1);
    EXPECT_EQ(LobbySlots[1].Ready, 0);
    LobbySlots[0] = LobbySlots[1] = tPlayers_List_Player{};
}

} // namespace
