// The network tick: a client's frame budget that keeps its newest frame in hand, the host's admission,
// leaves and inbox draining, a lost host by screen (its last frames all applied); the shutdown's order;
// the network statistics.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "core/debug_form.h"
#include "core/session_events.h"
#include "frontend/network_screens.h"
#include "net/event_queues.h"
#include "tests/net/net_state.h"
#include "tests/net/session_fixture.h"
#include "tests/support/temp_dir.h"
#include "world/flying_objects.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A host or client of a network game with a network object that is in no session.
void StartTickState(bool host) {
    ResetNetPlayState(host, 0);
    CreateNetwork();
}

void FillClientInbox(const std::vector<Bytes> &messages) {
    ClearClientInbox();
    for (const Bytes &m : messages)
        ClientInbox[ClientInboxCount++] = m;
}

TEST(NetworkTick, AClientAppliesAllButItsNewestFrameWhenSeveralWait) {
    struct Case {
        const char *Name;
        std::vector<Bytes> Inbox;
        int32_t MinusN;
        std::vector<Bytes> Left;
    };
    const Bytes frame1{160, 1}, frame2{160, 2}, frame3{160, 3}, chat{186, 'h', 'i'}, ready{182, 1};
    const Case cases[] = {
        {"frame, chat, frame, frame", {frame1, chat, frame2, frame3}, 1, {frame3}},
        {"one frame", {frame1}, 1, {}},
        {"lobby messages only", {chat, ready, chat}, 1, {}},
        {"N = 0 applies every frame", {frame1, frame2, frame3}, 0, {}},
        {"a message behind a waiting frame waits too", {frame1, frame2, chat}, 1, {frame2, chat}},
        {"N larger than the frames keeps one", {frame1, frame2, frame3}, 100, {frame2, frame3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        StartTickState(false);
        Form2.SpinEdit17 = c.MinusN;
        FillClientInbox(c.Inbox);
        NetworkTick();
        ASSERT_EQ(ClientInboxCount, static_cast<int32_t>(c.Left.size()));
        for (size_t i = 0; i < c.Left.size(); ++i)
            EXPECT_EQ(ClientInbox[i], c.Left[i]);
        EXPECT_GE(MaxInboxFrames, static_cast<int32_t>(c.Inbox.size()));
    }
    Form2.SpinEdit17 = 1;
    ClearClientInbox();
    FreeNetwork();
}

TEST(NetworkTick, TheHostAdmitsWhileSlotsAreFreeHandlesLeavesAndDrainsInboxes) {
    StartTickState(true);
    InMenu = 1;
    ComputerPlayerCount = 4; // with the host's own player: two slots are free
    for (DPID id : {11u, 12u, 13u})
        QueueNetPlayerId(JoinQueue, JoinQueueCount, id);
    NetworkTick();
    EXPECT_EQ(JoinQueueCount, 0);
    ASSERT_EQ(NetClientCount, 2);
    EXPECT_EQ(NetClients[0].DpId, 11u);
    EXPECT_EQ(NetClients[1].DpId, 12u);

    // The inbox of a connected record is handled and emptied; a record that is not connected keeps its own.
    NetClients[0].Inbox.push_back({194, 4, 1, 2, 1, 0, 200, 0, 'C', 'y'});
    NetClients[1].Connected = 0;
    NetClients[1].Inbox.push_back({193});
    NetworkTick();
    EXPECT_EQ(NetClients[0].InboxCount(), 0);
    EXPECT_EQ(NetClients[0].Name1, "Cy");
    EXPECT_EQ(NetClients[1].InboxCount(), 1);

    // A join in a level waits in its queue; a leave is handled in a level too.
    InMenu = 0;
    NetClients[1].Connected = 1;
    QueueNetPlayerId(JoinQueue, JoinQueueCount, 14u);
    QueueNetPlayerId(QuitQueue, QuitQueueCount, 12u);
    NetworkTick();
    EXPECT_EQ(JoinQueueCount, 1);
    EXPECT_EQ(QuitQueueCount, 0);
    EXPECT_EQ(NetClients[1].Connected, 0);
    EXPECT_EQ(NetQueueBusy, 0);
    FreeNetwork();
}

// A client that left holds no place of the lobby: a join that comes in the same tick as its leave takes its
// place, also when the lobby was full of clients that asked to join.
TEST(NetworkTick, AJoinInTheTickOfALeaveTakesThePlaceLeft) {
    StartTickState(true);
    InMenu = 1;
    LobbyScreenActive = 1;
    HostMaxPlayers = 3; // the host's player and two clients
    for (DPID id : {11u, 12u})
        QueueNetPlayerId(JoinQueue, JoinQueueCount, id);
    NetworkTick();
    ASSERT_EQ(NetClientCount, 2);
    NetClients[0].JoinHandled = NetClients[1].JoinHandled = 1;
    QueueNetPlayerId(QuitQueue, QuitQueueCount, 12u);
    QueueNetPlayerId(JoinQueue, JoinQueueCount, 13u);
    NetworkTick();
    EXPECT_EQ(FindNetClient(12), -1);
    EXPECT_GE(FindNetClient(13), 0) << "the join took the place left";
    EXPECT_GE(FindNetClient(11), 0);
    HostMaxPlayers = 7;
    LobbyScreenActive = 0;
    InMenu = 0;
    FreeNetwork();
}

TEST(NetworkTick, WhatAJoiningPlayerSendsBeforeTheTickTakesItsJoinIsKept) {
    StartTickState(true);
    InMenu = 1;
    // Its join and its first message arrive in one receive, before the tick works off the queue.
    QueueNetPlayerId(JoinQueue, JoinQueueCount, 21u);
    const Bytes join{194, 4, 1, 2, 1, 0, 200, 0, 'C', 'y'};
    DXNet_DataRecieve(21u, join.data(), static_cast<int32_t>(join.size()));
    EXPECT_EQ(JoinQueueCount, 0);
    ASSERT_EQ(NetClientCount, 1);
    NetworkTick();
    EXPECT_EQ(NetClients[0].Name1, "Cy");
    // Data from a player that is not joining stays dropped.
    DXNet_DataRecieve(22u, join.data(), static_cast<int32_t>(join.size()));
    EXPECT_EQ(NetClientCount, 1);
    FreeNetwork();
    InMenu = 0;
}

TEST(NetworkTick, AClientThatLostItsHostEndsTheLevelOrLeavesTheScreen) {
    StartTickState(false);
    LevelOver = 0;
    WaitingForPlayers = 1;
    ServerFrameReady = 0;
    FillClientInbox({{160, 1}, {160, 2}});
    ConnectionLost = 1;
    // In a level, the frames the host sent before it left are applied, none kept in hand.
    FillClientInbox({{160, 1}, {160, 2}});
    NetworkTick();
    EXPECT_EQ(ClientInboxCount, 0);
    EXPECT_EQ(LevelOver, 1);
    EXPECT_EQ(WaitingForPlayers, 0);
    EXPECT_EQ(ConnectionLost, 0);
    // No frame comes any more: none is kept in hand (the last may hold the results), and the tick draws
    // the level's end.
    EXPECT_EQ(ClientInboxCount, 0);
    EXPECT_EQ(ServerFrameReady, 1);
    ServerFrameReady = 0;

    StartTickState(false);
    InMenu = 1;
    ResultsScreenActive = 1;
    ServerQuitNotice = 0;
    ConnectionLost = 1;
    NetworkTick();
    EXPECT_EQ(ServerQuitNotice, 1);
    ServerQuitNotice = 0;

    StartTickState(false);
    InMenu = 1;
    LobbyScreenActive = 1;
    MenuState = 2;
    ConnectionLost = 1;
    NetStartFailure.clear();
    NetworkTick();
    EXPECT_EQ(MenuState, 20);
    EXPECT_EQ(ConnectionLost, 0);
    EXPECT_EQ(NetStartFailure, HostLeftGame) << "the player is told why the lobby closed";
    // A reason told already (a refused join) stays.
    StartTickState(false);
    InMenu = 1;
    LobbyScreenActive = 1;
    MenuState = 2;
    NetStartFailure = JoinRefusedFull;
    ConnectionLost = 1;
    NetworkTick();
    EXPECT_EQ(NetStartFailure, JoinRefusedFull);
    NetStartFailure.clear();
    FreeNetwork();
    LevelOver = 0;
    InMenu = 0;
}

// A client whose host leaves while the lobby's screen does not run (its transition from the join, its
// options) is told once the lobby shows, and goes back to the multiplayer screen then; the loss is not
// dropped, which would leave the player in the lobby of a game that is gone.
TEST(NetworkTick, AHostLostBeforeTheLobbyShowsIsToldOnceItDoes) {
    struct Case {
        const char *Name;
        uint16_t State;
        uint8_t Transition;
    };
    for (const Case &c : {Case{"the transition into the lobby", msLobby, 1},
                          Case{"the lobby's options", msLobbyOptions, 0}}) {
        SCOPED_TRACE(c.Name);
        StartTickState(false);
        InMenu = 1;
        MenuState = c.State;
        TransitionActive = c.Transition;
        NetStartFailure.clear();
        ConnectionLost = 1;
        NetworkTick();
        EXPECT_EQ(MenuState, c.State);
        EXPECT_EQ(ConnectionLost, 1) << "kept for the lobby";
        TransitionActive = 0;
        MenuState = msLobby;
        LobbyScreenActive = 1;
        NetworkTick();
        EXPECT_EQ(MenuState, msMultiplayer);
        EXPECT_EQ(ConnectionLost, 0);
        EXPECT_EQ(NetStartFailure, HostLeftGame);
        NetStartFailure.clear();
        LobbyScreenActive = 0;
        FreeNetwork();
    }
    InMenu = 0;
}

// A client that loses its host, in every state it can be in with a session, says why once (on the
// terminal, and on the screen that follows) and ends what it was in: the level ends with the results
// saying the host quit, the results say so, the lobby goes back to the multiplayer screen.
TEST(NetworkTick, AClientThatLostItsHostSaysWhyOnceInEveryState) {
    enum class TThen { LevelEnds, ResultsSay, BackToMultiplayer };
    struct Case {
        const char *Name;
        uint8_t InMenu;
        uint16_t State;
        uint8_t Transition, Lobby, Results, Hold, Paused;
        TThen Then;
    };
    const Case cases[] = {
        {"joining, the lobby still coming", 1, msLobby, 1, 0, 0, 0, 0, TThen::BackToMultiplayer},
        {"in the lobby", 1, msLobby, 0, 1, 0, 0, 0, TThen::BackToMultiplayer},
        {"loading the level", 0, 0, 0, 0, 0, 1, 0, TThen::LevelEnds},
        {"playing", 0, 0, 0, 0, 0, 0, 0, TThen::LevelEnds},
        {"paused", 0, 0, 0, 0, 0, 0, 1, TThen::LevelEnds},
        {"on the results", 1, msMatchResults, 0, 0, 1, 0, 0, TThen::ResultsSay},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        StartTickState(false);
        InMenu = c.InMenu;
        MenuState = c.State;
        TransitionActive = c.Transition;
        LobbyScreenActive = c.Lobby;
        ResultsScreenActive = c.Results;
        NetHoldState = WaitingForPlayers = c.Hold;
        Paused = c.Paused;
        LevelOver = 0;
        ServerQuitNotice = 0;
        NetStartFailure.clear();
        testing::internal::CaptureStderr();
        ConnectionLost = 1;
        NetworkTick();
        if (c.Transition) {
            // Told once the lobby runs.
            TransitionActive = 0;
            LobbyScreenActive = 1;
        }
        for (int i = 0; i < 3 && NetObject != nullptr; ++i)
            NetworkTick();
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(told, "duskvorth: " + std::string(HostLeftGame) + "\n");
        EXPECT_EQ(NetStartFailure, HostLeftGame);
        EXPECT_EQ(ConnectionLost, 0);
        switch (c.Then) {
        case TThen::LevelEnds:
            EXPECT_EQ(LevelOver, 1);
            EXPECT_EQ(WaitingForPlayers, 0);
            EXPECT_EQ(ServerQuitNotice, 1) << "the results that follow say the host quit";
            break;
        case TThen::ResultsSay:
            EXPECT_EQ(ServerQuitNotice, 1);
            EXPECT_EQ(MenuState, msMatchResults);
            break;
        case TThen::BackToMultiplayer:
            EXPECT_EQ(MenuState, msMultiplayer);
            break;
        }
    }
    NetStartFailure.clear();
    ServerQuitNotice = 0;
    LevelOver = 0;
    Paused = 0;
    LobbyScreenActive = ResultsScreenActive = 0;
    NetHoldState = WaitingForPlayers = 0;
    FreeNetwork();
    InMenu = 0;
}

// A host playing alone has no network object, but the tick keeps its port answering that the game has
// started; once the network is freed (back in the menus) the port is free for the next game.
TEST(NetworkTick, AHostPlayingAloneAnswersAsStartedUntilTheNetworkIsFreed) {
    StartTickState(true);
    NetObject->HostSession("Test", "Hoster", 0, false);
    const uint16_t port = NetObject->HostPort();
    ASSERT_NE(port, 0);
    FreeNetworkPlayingAlone();
    EXPECT_EQ(NetObject, nullptr);

    TSessionPeer searcher(TestSessionOptions());
    searcher.Net.StartSessionSearch("127.0.0.1", port);
    ASSERT_TRUE(PumpUntil(
        [&] {
            NetworkTick();
            return !searcher.Net.UnjoinableSessions.empty();
        },
        {&searcher}));
    EXPECT_EQ(searcher.Net.SessionCount(), 0);
    EXPECT_TRUE(searcher.Net.UnjoinableSessions[0].Flags & SessionJoinDisabled);

    FreeNetwork();
    NetSession next(GameApplicationId, TestSessionOptions());
    EXPECT_TRUE(next.Host(port, "Next", 2, 0, "Hoster"));
}

TEST(NetworkTick, ShutdownPausesTwiceAroundLeavingAndFreesTheNetwork) {
    static int pauses;
    pauses = 0;
    void (*pause)(int32_t) = NetShutdownPause;
    NetShutdownPause = [](int32_t ms) {
        EXPECT_EQ(ms, 200);
        ++pauses;
    };
    StartTickState(false);
    NetworkShutdown();
    EXPECT_EQ(pauses, 2);
    EXPECT_EQ(NetObject, nullptr);
    // Outside a network game nothing is sent and nothing waited for.
    ResetNetPlayState(true, 0);
    NetGame = 0;
    CreateNetwork();
    NetworkShutdown();
    EXPECT_EQ(pauses, 2);
    EXPECT_EQ(NetObject, nullptr);
    NetShutdownPause = pause;
}

TEST(NetworkTick, ResettingTheFlagsClearsEverySerial) {
    std::fill(std::begin(EventSerials), std::end(EventSerials), uint8_t{9});
    FlyingObjectSerial = 7;
    MaxDroppedFrames = 3;
    ResetNetFlags();
    EXPECT_TRUE(
        std::all_of(std::begin(EventSerials), std::end(EventSerials), [](uint8_t s) { return s == 0; }));
    EXPECT_EQ(FlyingObjectSerial, 0);
    EXPECT_EQ(MaxDroppedFrames, 0);
}

TEST(NetworkStats, FrameSizesReceiveRateAndTheLogOfCountedFrames) {
    InMenu = 1;
    FrameSizeMin = -1, FrameSizeMax = 0, FrameSizeSum = 0, FrameSizeCount = 0, FrameSizeAvg = 0;
    AddFrameSizeSample(50);
    EXPECT_EQ(FrameSizeCount, 0);
    InMenu = 0;
    for (int16_t s : {50, 10, 30})
        AddFrameSizeSample(s);
    EXPECT_EQ(FrameSizeMin, 10);
    EXPECT_EQ(FrameSizeMax, 50);
    EXPECT_EQ(FrameSizeAvg, 30);

    // Frames every 3 ticks of 10 ms: 33 a second; a tick length of 0 counts as 1.
    for (int i = 0; i < 20; ++i)
        UpdateReceiveRate(3);
    EXPECT_EQ(ReceiveFPS, 33);
    for (int i = 0; i < 20; ++i)
        UpdateReceiveRate(0);
    EXPECT_EQ(ReceiveFPS, 100);

    TempDir dir;
    const std::string log = dir.File("CL_Info.txt");
    ResetNetStats();
    WriteNetStatsLog(log);
    EXPECT_FALSE(std::filesystem::exists(log));
    auto entry = [](uint32_t frame, uint32_t time) {
        return Bytes{static_cast<uint8_t>(frame), static_cast<uint8_t>(frame >> 8), 0, 0,
                     static_cast<uint8_t>(time),  static_cast<uint8_t>(time >> 8),  0, 0};
    };
    ClientStepCount = 2;
    CountFrameStats(entry(1, 300).data());
    ClientStepCount = 4;
    CountFrameStats(entry(4, 310).data()); // frames 2 and 3 lost
    WriteNetStatsLog(log);
    EXPECT_EQ(ReadTextFile(log),
              "Recieved: 2  Lost: 2\n1  at time  300||| CCC= 2\n4  at time  310||| CCC= 4\n");
    // A file the player made read-only keeps the statistics they kept.
    ASSERT_EQ(chmod(log.c_str(), 0444), 0);
    CountFrameStats(entry(5, 320).data());
    testing::internal::CaptureStderr();
    WriteNetStatsLog(log);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Could not write the statistics file " + log + " (it is read-only)\n");
    EXPECT_EQ(ReadTextFile(log),
              "Recieved: 2  Lost: 2\n1  at time  300||| CCC= 2\n4  at time  310||| CCC= 4\n");
    ResetNetStats();
    // Frame numbers far apart from a hostile host: the lost count stays at its largest value.
    CountFrameStats(Bytes{0xff, 0xff, 0xff, 0x7f, 0, 0, 0, 0}.data());
    CountFrameStats(Bytes{0xfe, 0xff, 0xff, 0xff, 0, 0, 0, 0}.data());
    EXPECT_EQ(NetStats.Lost, INT32_MAX);
    ResetNetStats();
    ClientStepCount = 0;
}

} // namespace
