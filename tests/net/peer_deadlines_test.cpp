// The deadlines of the states in which a client computer holds a place of the host's game, on an injected
// clock: a client that never asks to join, one that never loads the level, one that says it quits; and a
// game host over 127.0.0.1 that lets such clients go from its session too, so their places are free.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/command_line.h"
#include "frontend/network_screens.h"
#include "net/client_messages.h"
#include "net/message_envelope.h"
#include "net/peer_deadlines.h"
#include "tests/net/net_state.h"
#include "tests/net/session_fixture.h"
#include "tests/support/game_state_test.h"
#include "tests/support/loopback.h"

namespace {

uint32_t TestNow = 0;

struct PeerDeadlines : public GameStateTest {
    void SetUp() override {
        ResetNetPlayState(true, 0);
        LoadWaitRunning = 0;
        TestNow = 50000;
        RelayClock = [] { return TestNow; };
    }
    void TearDown() override { FreeNetwork(); }
    bool Leaving(DPID id) const {
        return std::find(QuitQueue, QuitQueue + QuitsQueued(), id) != QuitQueue + QuitsQueued();
    }
};

// Each state with a deadline lets its client go one millisecond after it, and not before; the states
// without one keep their clients however long they last.
TEST_F(PeerDeadlines, EachStateLetsItsClientGoOnlyPastItsDeadline) {
    struct Case {
        const char *Name;
        uint8_t InMenu, Hold, JoinHandled, Loaded;
        uint32_t Deadline; // 0: none
    };
    const Case cases[] = {
        {"admitted, no join request", 1, 0, 0, 0, JoinRequestWaitMs},
        {"in the lobby", 1, 0, 1, 0, 0},
        {"loading the level", 0, 1, 1, 0, LoadWaitMs},
        {"loaded, the others still loading", 0, 1, 1, 1, 0},
        {"playing", 0, 0, 1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        InMenu = c.InMenu;
        LobbyScreenActive = c.InMenu;
        NetHoldState = c.Hold;
        AddNetPlayer(10);
        NetClients[0].JoinHandled = c.JoinHandled;
        NetClients[0].Loaded = c.Loaded;
        EnforcePeerDeadlines(); // the hold's clock starts here
        const uint32_t wait = c.Deadline != 0 ? c.Deadline : 3600000;
        TestNow += wait;
        EnforcePeerDeadlines();
        EXPECT_FALSE(Leaving(10)) << "at the deadline";
        TestNow += 1;
        EnforcePeerDeadlines();
        EXPECT_EQ(Leaving(10), c.Deadline != 0) << "past it";
        EXPECT_EQ(NetClients[0].Refused, c.Deadline != 0 ? 1 : 0) << "what it sends next is not taken";
    }
}

// The deadlines are 10 s for the join request and 60 s for the level's hold, on the relay clock, also where
// it wraps around within them (checked right after the start as well); what the host's terminal is told
// names them from the same constants.
TEST_F(PeerDeadlines, TheDeadlinesAreTenAndSixtySecondsAlsoWhereTheClockWraps) {
    struct Case {
        const char *Name;
        uint8_t InMenu, Hold, JoinHandled;
        uint32_t WaitMs;
        std::string Told;
    };
    const Case cases[] = {
        {"no join request", 1, 0, 0, 10000,
         "no join request within " + std::to_string(JoinRequestWaitMs / 1000) + " s"},
        {"the level not loaded", 0, 1, 1, 60000,
         "the level not loaded within " + std::to_string(LoadWaitMs / 1000) + " s"},
    };
    for (const Case &c : cases)
        for (const uint32_t start : {50000u, 0xFFFFFFFFu - 3000}) {
            SCOPED_TRACE(std::string(c.Name) + " from " + std::to_string(start));
            SetUp();
            TestNow = start;
            InMenu = c.InMenu;
            LobbyScreenActive = c.InMenu;
            NetHoldState = c.Hold;
            AddNetPlayer(10);
            NetClients[0].JoinHandled = c.JoinHandled;
            testing::internal::CaptureStderr();
            EnforcePeerDeadlines(); // the hold's clock starts here
            for (const uint32_t at : {1u, c.WaitMs / 2, c.WaitMs}) {
                TestNow = start + at;
                EnforcePeerDeadlines();
                EXPECT_FALSE(Leaving(10)) << at << " ms after the start";
            }
            TestNow = start + c.WaitMs + 1;
            EnforcePeerDeadlines();
            EXPECT_TRUE(Leaving(10)) << "past the deadline";
            EXPECT_EQ(testing::internal::GetCapturedStderr(),
                      "duskvorth: client 10 dropped: " + c.Told + "\n");
        }
}

// A join to a full lobby takes the place of the client admitted first that has not asked to join: it is
// let go and leaves the lobby at once. Clients that asked keep their places, and outside the lobby's
// screens (where records stay for the series) nothing is taken. A second player asked for is a join too.
TEST_F(PeerDeadlines, AJoinToAFullLobbyTakesThePlaceOfTheClientThatNeverAskedAdmittedFirst) {
    struct Case {
        const char *Name;
        bool LobbyScreen;
        std::vector<uint8_t> Asked; // of the clients 11, 12 and 13, admitted in that order
        bool SecondPlayer;          // client 12 asks for two players; otherwise client 14 joins
        std::vector<DPID> Records;  // afterwards
        bool Taken;                 // the join, or the second player
        DPID Gone;                  // the client that gave up its place (0: none)
    };
    const Case cases[] = {
        {"a join, the first not asked", true, {0, 1, 0}, false, {12, 13, 14}, true, 11},
        {"a join, the first two asked", true, {1, 1, 0}, false, {11, 12, 14}, true, 13},
        {"a join, all asked", true, {1, 1, 1}, false, {11, 12, 13}, false, 0},
        {"a join on the results", false, {0, 0, 0}, false, {11, 12, 13}, false, 0},
        {"a second player, the first not asked", true, {0, 1, 0}, true, {12, 13}, true, 11},
        {"a second player, all asked", true, {1, 1, 1}, true, {11, 12, 13}, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        InMenu = 1;
        LobbyScreenActive = c.LobbyScreen ? 1 : 0;
        ResultsScreenActive = c.LobbyScreen ? 0 : 1;
        HostMaxPlayers = 4; // the host's player and three clients
        for (DPID id : {11u, 12u, 13u}) {
            AddNetPlayer(id);
            NetClients[NetClientCount - 1].JoinHandled = c.Asked[id - 11];
        }
        testing::internal::CaptureStderr();
        if (c.SecondPlayer) {
            const std::vector<uint8_t> two = {MsgJoinRequestTwo, 2, 0,   2,   5,   1,  2, 1, 0,
                                              GameVersion,       0, 'C', 'y', 'D', 'i'};
            ServerHandleMessage(12, two.data(), two.size());
            const int32_t k = FindNetClient(12);
            ASSERT_GE(k, 0);
            EXPECT_EQ(NetClients[k].TwoPlayers, c.Taken ? 1 : 0);
        } else {
            QueueNetPlayerId(JoinQueue, JoinQueueCount, 14u);
            AdmitJoinBeforeItsData(14);
            EXPECT_EQ(FindNetClient(14) >= 0, c.Taken);
        }
        const std::string told = testing::internal::GetCapturedStderr();
        std::vector<DPID> records;
        for (int i = 0; i < ClientRecordsInUse(); ++i)
            records.push_back(NetClients[i].DpId);
        EXPECT_EQ(records, c.Records);
        for (DPID id : {11u, 12u, 13u})
            EXPECT_EQ(Leaving(id), id == c.Gone) << id;
        EXPECT_EQ(told, c.Gone == 0 ? std::string()
                                    : "duskvorth: client " + std::to_string(c.Gone) +
                                          " dropped: its place taken by a client that asked to join\n");
    }
    HostMaxPlayers = 7;
}

// The level's hold is timed from its start: a hold that ended and began again starts the clock anew.
TEST_F(PeerDeadlines, EachHoldOfALevelIsTimedFromItsOwnStart) {
    AddNetPlayer(10);
    NetClients[0].JoinHandled = 1;
    NetHoldState = 1;
    EnforcePeerDeadlines();
    TestNow += LoadWaitMs;
    NetHoldState = 0;
    EnforcePeerDeadlines();
    NetHoldState = 1;
    EnforcePeerDeadlines();
    TestNow += LoadWaitMs;
    EnforcePeerDeadlines();
    EXPECT_FALSE(Leaving(10));
    TestNow += 1;
    EnforcePeerDeadlines();
    EXPECT_TRUE(Leaving(10));
}

// A client let go of in the level is shown as gone once, however its leaving comes again (its own
// session's notice follows the host's own drop), and the hold ends for the others.
TEST_F(PeerDeadlines, AClientLetGoWhileLoadingEndsTheHoldAndIsShownGoneOnce) {
    PlayerCount = 3;
    for (DPID id : {10u, 11u})
        AddNetPlayer(id);
    NetClients[0].FirstPlayer = 1;
    NetClients[1].FirstPlayer = 2;
    NetClients[0].JoinHandled = NetClients[1].JoinHandled = 1;
    NetClients[0].Loaded = 1;
    NetHoldState = WaitingForPlayers = 1;
    EnforcePeerDeadlines();
    TestNow += LoadWaitMs + 1;
    EnforcePeerDeadlines();
    ASSERT_TRUE(Leaving(11));
    EXPECT_FALSE(Leaving(10));
    NetPlayerLeft(11);
    EXPECT_EQ(NetHoldState, 0);
    EXPECT_EQ(WaitingForPlayers, 0);
    EXPECT_EQ(NetClients[0].PlayerLeftNotice.Player, 2) << "the client still there is told";
    EXPECT_EQ(PlayerLeftTimer, 700);
    PlayerLeftTimer = 0;
    NetClients[0].PlayerLeftNotice.Player = -1;
    NetPlayerLeft(11);
    EXPECT_EQ(PlayerLeftTimer, 0) << "shown once";
    EXPECT_EQ(NetClients[0].PlayerLeftNotice.Player, -1);
}

// A game host in its lobby with three clients over 127.0.0.1: one never asks to join, one asks and then
// says it quits but stays connected, one plays along. The first two lose their places in the session as
// well as in the lobby; the third keeps its own.
TEST_F(PeerDeadlines, AGameHostLetsGoOfClientsThatHoldAPlaceWithoutPlaying) {
    InMenu = 1;
    LobbyScreenActive = 1;
    CommandLine.Port = UnusedLoopbackPort(SOCK_DGRAM);
    ASSERT_TRUE(StartNetSession("Duel", "Hoster", false));
    const uint16_t port = CommandLine.Port;
    CommandLine.Port = 0;
    TSessionPeer silent(TestSessionOptions()), quitter(TestSessionOptions()), player(TestSessionOptions());
    for (TSessionPeer *p : {&silent, &quitter, &player}) {
        p->Net.StartSessionSearch("127.0.0.1", port);
        ASSERT_TRUE(PumpUntil(
            [&] {
                NetworkTick();
                return p->Net.SessionCount() == 1;
            },
            {p}));
        p->Net.JoinSession(0, "Cy");
        ASSERT_TRUE(p->Net.Joined);
    }
    for (TSessionPeer *p : {&quitter, &player}) {
        p->Send(DpIdServer, {152, 0}, true);
        p->Send(DpIdServer, {194, 4, 1, 2, 1, 0, 200, 0, 'C', 'y'}, true);
    }
    auto sessionHolds = [](DPID id) {
        for (const NetSessionPlayer &p : NetObject->DirectPlay->Players())
            if (p.Id == id)
                return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil(
        [&] {
            NetworkTick();
            return NetClientCount == 3 && NetClients[1].JoinHandled && NetClients[2].JoinHandled;
        },
        {&silent, &quitter, &player}));
    EXPECT_EQ(NetObject->DirectPlay->Players().size(), 4u);

    quitter.Send(DpIdServer, {MsgClientQuit}, true); // the connection stays
    ASSERT_TRUE(PumpUntil(
        [&] {
            NetworkTick();
            return !sessionHolds(quitter.Net.LocalPlayerId) && NetClientCount == 2;
        },
        {&silent, &quitter, &player}))
        << "the quitter still holds a place of the session";

    TestNow += JoinRequestWaitMs + 1;
    ASSERT_TRUE(PumpUntil(
        [&] {
            NetworkTick();
            return !sessionHolds(silent.Net.LocalPlayerId) && NetClientCount == 1;
        },
        {&silent, &quitter, &player}))
        << "the silent client still holds a place";
    EXPECT_TRUE(sessionHolds(player.Net.LocalPlayerId));
    EXPECT_EQ(NetClients[0].DpId, player.Net.LocalPlayerId);
    EXPECT_EQ(NetObject->DirectPlay->Players().size(), 2u);
}

// The client's side: a client in a level gives up on its host one millisecond past the deadline of the
// state it waits in, and not before, also when its wait begins before the clock's wrap and ends after
// it; the states without one wait however long they last.
TEST_F(PeerDeadlines, AClientGivesUpOnItsHostOnlyPastTheDeadlineOfItsState) {
    constexpr uint32_t Timeout = 2500;
    struct Case {
        const char *Name;
        uint8_t InMenu, Hold, Paused, PauseRequested, LevelOver;
        uint32_t Deadline; // 0: none
        const char *Told;
    };
    const Case cases[] = {
        {"loaded, the others loading", 0, 1, 0, 0, 0, LoadWaitMs + Timeout,
         "The host did not begin the level within 62.5 s: the game was left."},
        {"the level's first frame awaited", 0, 0, 0, 0, 0, EntryTransitionMs + Timeout,
         "The host sent nothing of the game for 3.5 s: the game was left."},
        {"paused by the host", 0, 0, 1, 0, 0, 0, ""},
        {"the frame that begins the pause shown", 0, 0, 0, 1, 0, 0, ""},
        {"the level over", 0, 0, 0, 0, 1, 0, ""},
        {"in the lobby or on the results", 1, 0, 0, 0, 0, 0, ""},
    };
    for (const uint32_t start : {50000u, 0xFFFFFFFFu - Timeout / 2})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.Name) + " from " + std::to_string(start));
            ResetNetPlayState(false, 2);
            CreateNetwork();
            NetObject->Options.TimeoutMaxMs = Timeout;
            InMenu = c.InMenu;
            NetHoldState = c.Hold;
            Paused = c.Paused;
            PauseRequested = c.PauseRequested;
            LevelOver = c.LevelOver;
            TestNow = start;
            EXPECT_EQ(WatchHost(false), ""); // the wait begins here
            // A moment later, still before the clock wraps while the deadline falls after it.
            TestNow = start + 1;
            EXPECT_EQ(WatchHost(false), "") << "a moment into the wait";
            TestNow = start + (c.Deadline != 0 ? c.Deadline : 3600000);
            EXPECT_EQ(WatchHost(false), "") << "at the deadline";
            TestNow += 1;
            EXPECT_EQ(WatchHost(false), c.Told) << "past it";
            LevelOver = 0;
        }
}

// In play a frame restarts the wait, the pause stops it and the frame that ends the pause starts it anew;
// the hold waits from its own start, whatever comes.
TEST_F(PeerDeadlines, AClientsWaitInPlayCountsFromTheLastFrameAndStopsWhileThePauseLasts) {
    constexpr uint32_t Timeout = 3000;
    ResetNetPlayState(false, 2);
    CreateNetwork();
    NetObject->Options.TimeoutMaxMs = Timeout;
    InMenu = 0;
    const auto after = [](uint32_t ms, bool frame) {
        TestNow += ms;
        return !WatchHost(frame).empty();
    };
    EXPECT_FALSE(after(0, false));
    EXPECT_FALSE(after(EntryTransitionMs + Timeout, true)) << "the first frame came in time";
    EXPECT_FALSE(after(Timeout, true)) << "a frame came in time";
    EXPECT_FALSE(after(Timeout, false));
    PauseRequested = 1; // the frame that begins the pause
    EXPECT_FALSE(after(1, true));
    PauseRequested = 0;
    Paused = 1;
    EXPECT_FALSE(after(3600000, false)) << "an hour's pause";
    Paused = 0; // the frame that ends it
    EXPECT_FALSE(after(1, true));
    EXPECT_FALSE(after(Timeout, false));
    EXPECT_TRUE(after(1, false));

    ResetNetPlayState(false, 2);
    CreateNetwork();
    NetObject->Options.TimeoutMaxMs = Timeout;
    InMenu = 0;
    NetHoldState = 1;
    EXPECT_FALSE(after(0, false));
    EXPECT_FALSE(after(LoadWaitMs, true)) << "the level's first frame does not restart the hold";
    EXPECT_FALSE(after(Timeout, false));
    EXPECT_TRUE(after(1, false));
}

// The hold ends with the host's transition into the level, which sends no frame: the first frame is awaited
// for the transition and the time-out beyond it, also under the shortest time-out; every later one for the
// time-out alone.
TEST_F(PeerDeadlines, AClientAwaitsTheLevelsFirstFrameThroughTheHostsTransition) {
    for (const uint32_t timeout : {500u, 3000u}) {
        SCOPED_TRACE(timeout);
        ResetNetPlayState(false, 2);
        CreateNetwork();
        NetObject->Options.TimeoutMaxMs = timeout;
        InMenu = 0;
        const auto after = [](uint32_t ms, bool frame) {
            TestNow += ms;
            return !WatchHost(frame).empty();
        };
        NetHoldState = 1;
        EXPECT_FALSE(after(0, false));
        EXPECT_FALSE(after(5000, false));
        NetHoldState = 0; // all loaded: the host's transition begins
        EXPECT_FALSE(after(1, false));
        EXPECT_FALSE(after(EntryTransitionMs + timeout, false)) << "through the transition";
        EXPECT_FALSE(after(0, true)) << "the first frame";
        EXPECT_FALSE(after(timeout, false));
        EXPECT_TRUE(after(1, false)) << "past the time-out after a frame";
    }
}

} // namespace
