// The host's client records: slots taken, records added and removed, a client leaving by screen, the
// map check, and the bounded queues of joining and leaving session players.
#include <gtest/gtest.h>

#include "core/map_catalogue.h"
#include "frontend/play_list.h"
#include "tests/net/net_state.h"
#include "tests/support/game_state_test.h"

namespace {

struct Clients : public GameStateTest {
    void SetUp() override { ResetNetPlayState(true, 0); }
};

TEST_F(Clients, OccupiedSlotsCountTheHostTheClientsAndTheComputerPlayers) {
    struct Case {
        const char *Name;
        bool Split;
        int OnePlayerClients, TwoPlayerClients, Computers, Expected;
    };
    const Case cases[] = {
        {"the host alone", false, 0, 0, 0, 1},
        {"six clients", false, 6, 0, 0, 7},
        {"split screen, three computers, two clients", true, 2, 0, 3, 7},
        {"two-player clients", false, 1, 2, 0, 6},
        {"capped at seven", true, 3, 1, 2, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        SplitScreen = c.Split;
        ComputerPlayerCount = static_cast<uint16_t>(c.Computers);
        for (int i = 0; i < c.OnePlayerClients + c.TwoPlayerClients; ++i)
            NetClients[AddNetPlayer(10 + i)].TwoPlayers = i >= c.OnePlayerClients;
        EXPECT_EQ(CountOccupiedSlots(), c.Expected);
    }
}

TEST_F(Clients, RemovingARecordMovesTheLaterOnesDown) {
    for (DPID id : {10u, 11u, 12u})
        AddNetPlayer(id);
    NetClients[0].Inbox = {{1, 2, 3}};
    RemoveNetPlayer(10);
    ASSERT_EQ(NetClientCount, 2);
    EXPECT_EQ(NetClients[0].DpId, 11u);
    EXPECT_EQ(NetClients[0].Index, 0);
    EXPECT_EQ(NetClients[1].DpId, 12u);
    EXPECT_EQ(NetClients[1].Index, 1);
    EXPECT_EQ(NetClients[0].InboxCount(), 0);
    RemoveNetPlayer(99); // no such record
    EXPECT_EQ(NetClientCount, 2);
    // The table holds eight records at most.
    for (DPID id = 20; id < 26; ++id)
        EXPECT_GE(AddNetPlayer(id), 0);
    EXPECT_EQ(AddNetPlayer(30), -1);
}

TEST_F(Clients, AClientLeavingALevelKeepsItsRecordAndTheLobbyRemovesIt) {
    AddNetPlayer(10);
    AddNetPlayer(11);
    NetClients[1].Inbox = {{7}};
    LobbySlotCount = 3;
    LobbySlots[2].ClientIndex = 1;
    LobbySlots[2].Connected = 1;
    InMenu = 0;
    NetPlayerLeft(11);
    EXPECT_EQ(NetClientCount, 2);
    EXPECT_EQ(NetClients[1].Connected, 0);
    EXPECT_EQ(NetClients[1].InboxCount(), 0);
    EXPECT_EQ(LobbySlots[2].Connected, 0);
    EXPECT_EQ(CountNetPlayers(), 1);
    EXPECT_EQ(CountOccupiedSlots(), 3);

    InMenu = 1;
    LobbyScreenActive = 1;
    NetPlayerLeft(11);
    EXPECT_EQ(NetClientCount, 1);
    EXPECT_EQ(CountOccupiedSlots(), 2);
}

// The host shows the player of a client who left a level as gone, and tells the clients still there; a
// client who leaves the lobby or a results screen is no news on the level's screen.
TEST_F(Clients, AClientLeavingALevelIsShownAsGoneToEveryoneStillThere) {
    struct Case {
        const char *Name;
        uint8_t InMenu, Results;
        bool Shown;
    };
    const Case cases[] = {
        {"in a level", 0, 0, true}, {"on a results screen", 1, 1, false}, {"in the lobby", 1, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        PlayerCount = 4;
        for (DPID id : {10u, 11u})
            AddNetPlayer(id);
        NetClients[0].FirstPlayer = 1;
        NetClients[1].FirstPlayer = 3;
        InMenu = c.InMenu;
        ResultsScreenActive = c.Results;
        LobbyScreenActive = c.InMenu && !c.Results;
        PlayerLeftTimer = 0;
        PlayerLeftIndex = 0;
        NetPlayerLeft(11);
        EXPECT_EQ(PlayerLeftTimer, c.Shown ? 700 : 0);
        EXPECT_EQ(PlayerLeftIndex, c.Shown ? 3 : 0);
        EXPECT_EQ(NetClients[0].PlayerLeftNotice.Player, c.Shown ? 3 : -1)
            << "told to the client still there";
    }
    ResultsScreenActive = LobbyScreenActive = 0;
}

TEST_F(Clients, TheLoadHoldEndsWhenTheLastClientStillLoadingLeaves) {
    for (DPID id : {10u, 11u, 12u})
        NetClients[AddNetPlayer(id)].Connected = 1;
    InMenu = 0;
    NetHoldState = 1;
    WaitingForPlayers = 1;
    NetClients[0].Loaded = 1;
    NetPlayerLeft(12);
    EXPECT_EQ(NetHoldState, 1) << "client 11 is still loading";
    NetPlayerLeft(11);
    EXPECT_EQ(NetHoldState, 0);
    EXPECT_EQ(WaitingForPlayers, 0);
}

TEST_F(Clients, TheMapCheckMarksTheMapsEveryClientHas) {
    ClearWorldTable();
    RegisterExtraMap("MAP01_01.mpk", true);
    RegisterExtraMap("MAP02_04.mpk", true);
    EXPECT_TRUE(ClientHasMap("anything")); // no records
    AddNetPlayer(10);
    AddNetPlayer(11);
    NetClients[0].MapNames = {"map01_01.MPK", "MAP02_04.mpk"};
    NetClients[1].MapNames = {"Map01_01.mpk"};
    NetClients[0].MapListReceived = NetClients[1].MapListReceived = 1;
    CheckClientsHaveMaps();
    EXPECT_EQ(WorldTable[0].Available[0], 1);
    EXPECT_EQ(WorldTable[1].Available[0], 0);
    // A client admitted a moment ago, whose map list is still on its way, drops no map of the play list.
    AddPlayListMap(0, 0);
    AddNetPlayer(12);
    CheckClientsHaveMaps();
    EXPECT_EQ(WorldTable[0].Available[0], 1);
    EXPECT_EQ(PlayList.Count, 1);
    NetClients[2].MapListReceived = 1;
    CheckClientsHaveMaps();
    EXPECT_EQ(WorldTable[0].Available[0], 0);
    EXPECT_EQ(PlayList.Count, 0);
}

// Between the levels of a series a record starts its level anew: nothing queued or numbered for the last
// level is sent, and the client loads the next map and says it is ready for it again; what the client
// told at its join stays.
TEST_F(Clients, ARecordStartsEachLevelAnewAndKeepsItsPlayers) {
    AddNetPlayer(10);
    tServer_Connection &c = NetClients[0];
    c.Name1 = "Cy", c.GivenName1 = "Cy", c.Hero1 = 6, c.TwoPlayers = 1, c.FirstPlayer = 2, c.JoinHandled = 1;
    c.Loaded = 1, c.Ready = 1, c.FrameSequence = 500;
    c.BundleCount = 3, c.BundleLength = 90, c.BundleBuffer = {1, 2, 3};
    c.PlayerLeftNotice.Player = 3;
    ResetNetPlayer(c);
    EXPECT_EQ(c.Ready, 0) << "ready for the next map only once it says so again";
    EXPECT_EQ(c.Loaded, 0);
    EXPECT_EQ(c.FrameSequence, 0u);
    EXPECT_EQ(c.BundleCount, 0);
    EXPECT_EQ(c.BundleLength, 0);
    EXPECT_TRUE(c.BundleBuffer.empty());
    EXPECT_EQ(c.PlayerLeftNotice.Player, -1);
    EXPECT_EQ(c.GivenName1, "Cy");
    EXPECT_EQ(c.Hero1, 6);
    EXPECT_EQ(c.TwoPlayers, 1);
    EXPECT_EQ(c.FirstPlayer, 2);
    EXPECT_EQ(c.JoinHandled, 1);
    EXPECT_EQ(c.Connected, 1);
    EXPECT_EQ(c.DpId, 10u);
}

TEST_F(Clients, JoinAndQuitQueuesAreBoundedAndHoldEachIdOnce) {
    for (DPID id = 0; id < 150; ++id)
        QueueNetPlayerId(QuitQueue, QuitQueueCount, id);
    EXPECT_EQ(QuitQueueCount, NetPlayerQueueCapacity);
    EXPECT_EQ(QuitQueue[NetPlayerQueueCapacity - 1], static_cast<DPID>(NetPlayerQueueCapacity - 1));
    EXPECT_TRUE(QueueNetPlayerId(JoinQueue, JoinQueueCount, 7));
    EXPECT_FALSE(QueueNetPlayerId(JoinQueue, JoinQueueCount, 7));
    EXPECT_EQ(JoinQueueCount, 1);
}

} // namespace
