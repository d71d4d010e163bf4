// The end of a --join run on a clock of the test's own: whichever way it gives up first (its own search,
// a refusal, a host lost or given up in a level), one reason is told, once, and the run ends as failed.
// The search goes to a free port of 127.0.0.1 where nothing answers.
#include "core/network_aid.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>

#include "core/game_state.h"
#include "core/main_loop.h"
#include "frontend/menu.h"
#include "net/network.h"
#include "platform/clock.h"
#include "tests/net/net_state.h"
#include "tests/support/loopback.h"

namespace {

uint32_t Now = 0;
int Closes = 0;

// A --join run at a free port of 127.0.0.1, on the test's clock, whose program end is counted.
void BeginJoinRun() {
    ResetNetPlayState(false, 2);
    NetStartFailure.clear();
    InMenu = 1;
    MenuState = msJoinGame;
    Now = 0xFFFFF000u; // the search's time runs across the tick count's wrap
    RelayClock = [] { return Now; };
    Closes = 0;
    InstallJoinAid("127.0.0.1", UnusedLoopbackPort(SOCK_DGRAM));
    TickCalls.CloseMainForm = [] { ++Closes; };
    StartJoinSearch();
}

void FinishTestRun() {
    FreeNetwork();
    ResetTickCalls();
    RelayClock = GetTickCount;
    NetStartFailure.clear();
    ServerQuitNotice = 0;
    LevelOver = 0;
    NetHoldState = WaitingForPlayers = 0;
    NetGame = 0;
    InMenu = 0;
}

// The lines the run told on its terminal ("duskvorth: ...").
int ToldLines(const std::string &err) {
    int n = 0;
    for (size_t at = err.find("duskvorth: "); at != std::string::npos; at = err.find("duskvorth: ", at + 1))
        ++n;
    return n;
}

// A level may begin before the run's first menu frame (the host starts while the lobby is still coming):
// the join's steps end at the join all the same, and a reason told ends them, so that the search's time
// running out later tells no second, false one.
TEST(JoinRunEnd, WhicheverWayTheJoinGivesUpFirstItsReasonIsToldOnce) {
    struct Case {
        const char *Name;
        bool Joined;      // the search joined the game, and a level began before any menu frame
        void (*GiveUp)(); // what gives up first, or nothing (the search's own time runs out)
        std::string Told; // the start of the one reason told
    };
    const Case cases[] = {
        {"the search's own time", false, nullptr, "--join: no game answered at 127.0.0.1 port "},
        {"a refusal", false, [] { JoinRefused(JoinRefusedStarted); }, JoinRefusedStarted},
        {"the host lost in the level", true, [] { ConnectionLost = 1; }, HostLeftGame},
        {"the host given up in the level", true,
         [] {
             ReportNetStartFailure("The host did not begin the level within 35 s: the game was left.");
             FreeNetwork(); // the level is left at once
         },
         "The host did not begin the level within 35 s"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        testing::internal::CaptureStderr();
        BeginJoinRun();
        ASSERT_NE(NetObject, nullptr);
        const uint32_t giveUpMs = NetObject->Options.TimeoutMaxMs;
        if (c.Joined) {
            NetObject->Joined = true;
            TickCalls.NetworkTick();
            InMenu = 0;
            NetHoldState = WaitingForPlayers = 1;
            TickCalls.NetworkTick();
        }
        if (c.GiveUp != nullptr) {
            c.GiveUp();
            TickCalls.NetworkTick();
        }
        // The menus come back long after the search's time, the session left.
        Now += giveUpMs + 1;
        if (NetObject != nullptr)
            NetObject->Joined = false;
        for (int tick = 0; tick < 3; ++tick) {
            InMenu = 1;
            MenuState = msMultiplayer;
            TickCalls.NetworkTick();
            TickCalls.MenuFrame();
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ToldLines(err), 1) << err;
        EXPECT_EQ(NetStartFailure.rfind(c.Told, 0), 0u) << NetStartFailure;
        EXPECT_TRUE(NetAidStartFailed());
        EXPECT_EQ(Closes, 1);
        FinishTestRun();
    }
}

} // namespace
