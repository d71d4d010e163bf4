// The main form's session events: received messages into the bounded inboxes (bundles split, checked
// first), the join and quit queues, the lost connection, and a join by address; then the whole road of
// a client's first messages over 127.0.0.1, to a game host and from a game client.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/command_line.h"
#include "core/session_events.h"
#include "core/settings.h"
#include "tests/net/net_state.h"
#include "tests/net/session_fixture.h"
#include "tests/support/loopback.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Hands the bytes straight to the receive handler, so the first two tests need no session object
// and no socket.
void Receive(DPID from, const Bytes &m) {
    DXNet_DataRecieve(from, m.data(), static_cast<int32_t>(m.size()));
}

// Reads only the entries below ClientInboxCount, in inbox order, so one comparison checks the
// number, sizes and order of the frames kept.
std::vector<size_t> ClientInboxSizes() {
    std::vector<size_t> sizes;
    for (int i = 0; i < ClientInboxCount; ++i)
        sizes.push_back(ClientInbox[i].size());
    return sizes;
}

TEST(SessionEvents, TheHostKeepsMessagesOfItsClientsOnly) {
    ResetNetPlayState(true, 0);
    AddNetPlayer(5);
    AddNetPlayer(6);
    Receive(5, {202, 1});
    Receive(9, {202, 1}); // no record
    EXPECT_EQ(NetClients[0].InboxCount(), 1);
    EXPECT_EQ(NetClients[0].Inbox[0], (Bytes{202, 1}));
    EXPECT_EQ(NetClients[1].InboxCount(), 0);
    // A full inbox drops what comes more, and counts it.
    for (int i = 0; i < NetInboxCapacity + 10; ++i)
        Receive(6, {193});
    // Player 6 had sent nothing before, so the first NetInboxCapacity messages fill its inbox and
    // exactly the last 10 are dropped.
    EXPECT_EQ(NetClients[1].InboxCount(), NetInboxCapacity);
    EXPECT_EQ(NetClients[1].InboxDropped, 10);
    // A client marked as refused keeps its record, but its messages are no longer stored: the
    // count stays at the 1 from before.
    NetClients[0].Refused = 1;
    Receive(5, {202, 0});
    EXPECT_EQ(NetClients[0].InboxCount(), 1);
    EXPECT_EQ(NetReceiving, 0);
}

// After the id, a bundle's header holds 16-bit sizes, low byte first, then the frames follow.
// {163, 10, 0, 0, 0, 5, 0} announces 10, 0 and 5 bytes, which fit the 15 that follow; the empty
// frame still gets its own inbox entry. Sizes 10 and 6 need 16 of 15 bytes, so the whole bundle is
// rejected and even its first frame is not kept. Bytes left after the last size are ignored.
TEST(SessionEvents, ClientBundlesAreSplitOnlyWhenTheirSizesFit) {
    struct Case {
        const char *Name;
        Bytes Message;
        std::vector<size_t> Sizes;
    };
    const Bytes frames(15, 160);
    // Joins a header and the first `body` bytes of `frames`; body must not exceed 15, the length
    // of `frames`.
    auto bundle = [&](std::initializer_list<uint8_t> head, size_t body) {
        Bytes b(head);
        b.insert(b.end(), frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(body));
        return b;
    };
    const Case cases[] = {
        {"three frames", bundle({163, 10, 0, 0, 0, 5, 0}, 15), {10, 0, 5}},
        {"trailing bytes", bundle({161, 4, 0}, 9), {4}},
        {"a frame alone", {160, 1, 2}, {3}},
        {"a lobby message", {201, 0}, {2}},
        {"an empty message", {}, {0}},
        {"sizes past the end", bundle({162, 10, 0, 6, 0}, 15), {}},
        {"a negative size", bundle({162, 0xFF, 0xFF, 2, 0}, 15), {}},
        {"a header cut short", {170, 1, 0, 1}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case needs an empty inbox, because the sizes are compared with everything it holds.
        ResetNetPlayState(false, 0);
        Receive(DpIdServer, c.Message);
        EXPECT_EQ(ClientInboxSizes(), c.Sizes);
    }
    // A client takes data from its host alone, and an inbox that is full takes no more frames.
    ResetNetPlayState(false, 0);
    Receive(7, {160});
    EXPECT_EQ(ClientInboxCount, 0);
    // The count is set by hand to leave two free entries: of the three one-byte frames that
    // follow, two are taken and the third is dropped.
    ClientInboxCount = ClientInboxCapacity - 2;
    Receive(DpIdServer, bundle({163, 1, 0, 1, 0, 1, 0}, 3));
    EXPECT_EQ(ClientInboxCount, ClientInboxCapacity);
    ClearClientInbox();
}

TEST(SessionEvents, JoinsAndQuitsAreQueuedOnTheHostAndALostHostIsMarkedOnAClient) {
    ResetNetPlayState(true, 0);
    DXNet_JoinPlayer(5);
    // A repeated join of the same id adds no second entry to the queue.
    DXNet_JoinPlayer(5);
    DXNet_PlayerQuit(6);
    EXPECT_EQ(JoinQueueCount, 1);
    EXPECT_EQ(QuitQueueCount, 1);
    DXNet_SessionLost();
    EXPECT_EQ(ConnectionLost, 0);

    ResetNetPlayState(false, 0);
    DXNet_JoinPlayer(5);
    EXPECT_EQ(JoinQueueCount, 0);
    DXNet_ServerQuit(); // no session object
    EXPECT_EQ(ConnectionLost, 0);
    DXNet_SessionLost();
    EXPECT_EQ(ConnectionLost, 1);
}

TEST(SessionEvents, AClientsFirstMessagesReachAGameHostAfterItsAdmission) {
    ResetNetPlayState(true, 0);
    InMenu = 1;
    // The port is chosen before the session starts, because StartNetSession hosts on
    // CommandLine.Port and the client must search the same one.
    CommandLine.Port = UnusedLoopbackPort(SOCK_DGRAM);
    StartNetSession("Duel", "Hoster", false);
    ASSERT_NE(NetObject, nullptr);
    ASSERT_EQ(NetObject->State, 1);
    EXPECT_EQ(NetObject->HostPort(), CommandLine.Port);
    EXPECT_EQ(NetObject->PlayerList[0].Name, "Hoster");

    TSessionPeer client(TestSessionOptions());
    client.Net.StartSessionSearch("127.0.0.1", CommandLine.Port);
    CommandLine.Port = 0;
    // PumpUntil works only the client; the global host session advances through the NetworkTick
    // inside the condition, so without that call the search would get no answer.
    ASSERT_TRUE(PumpUntil(
        [&] {
            NetworkTick();
            return client.Net.SessionCount() == 1;
        },
        {&client}));
    client.Net.JoinSession(0, "Cy");
    ASSERT_TRUE(client.Net.Joined);
    // The map list check and the join request leave at once, as a joined client sends them.
    client.Send(DpIdServer, {152, 0}, true);
    // The 4 after the id arrives as Hero1 and the closing letters as Name1, both checked below.
    client.Send(DpIdServer, {194, 4, 1, 2, 1, 0, 200, 0, 'C', 'y'}, true);
    // The network tick admits the client in the menus and hands its messages to the host's handler.
    ASSERT_TRUE(PumpUntil(
        [&] {
            NetworkTick();
            return NetClientCount == 1 && NetClients[0].JoinHandled == 1;
        },
        {&client}));
    tServer_Connection &c = NetClients[0];
    EXPECT_EQ(c.DpId, client.Net.LocalPlayerId);
    // Zero here means that both messages were taken out of the inbox and handled, not just stored.
    EXPECT_EQ(c.InboxCount(), 0);
    EXPECT_EQ(c.Name1, "Cy");
    EXPECT_EQ(c.Hero1, 4);
    EXPECT_EQ(c.JoinHandled, 1);
    FreeNetwork();
}

TEST(SessionEvents, AGameClientJoinsAtAnAddressAndSendsWithTheDeliveryOfItsMessage) {
    ResetNetPlayState(false, 1);
    NetGame = 0;
    InMenu = 1;
    NetSession host(GameApplicationId);
    ASSERT_TRUE(host.Host(0, "Duel", 7, 0, "Hoster"));
    std::vector<NetSessionEvent> got;
    // Takes every waiting event from the host but keeps only data, so joins and other events don't
    // shift the indexes compared at the end.
    auto pumpHost = [&] {
        host.Service();
        NetSessionEvent e;
        while (host.NextEvent(e))
            if (e.Kind == NetSessionEventKind::Data)
                got.push_back(e);
    };

    CreateNetwork();
    NetObject->Options = TestSessionOptions();
    NetObject->SearchPeriodMs = 20;
    NetObject->StartSessionSearch("127.0.0.1", host.Port());
    // Nothing below calls for the join directly: with this set, NetworkTick joins once the search
    // has found the host, then clears it.
    JoinByAddressPending = 1;
    P1Name = "Ann", P1Type = 2, P1Pal = 1, SplitScreen = 0;
    const uint32_t start = GetTickCount();
    // The two messages awaited are the map list check and the join request, which the client sends
    // by itself on joining. Client and host share this thread, so each pass must work both.
    while ((got.size() < 2 || !NetGame) && GetTickCount() - start < 15000) {
        NetworkTick();
        pumpHost();
        SleepMs(1);
    }
    EXPECT_EQ(JoinByAddressPending, 0);
    EXPECT_EQ(NetGame, 1);
    EXPECT_EQ(MenuState, 2);
    ServerFrameReady = 1;
    SendReady();
    SendChatToServer("gg");
    SendLoadedAck();
    SendPauseRequest();
    SendClientInput();
    SendClientQuit();
    // NetworkTick is not called after this point, so the messages must be flushed out here; the
    // loop below works only the host.
    NetObject->Flush();
    // Still measured from the first `start`, so both loops share the 15 seconds.
    while (got.size() < 8 && GetTickCount() - start < 15000) {
        pumpHost();
        SleepMs(1);
    }
    // Listed in sending order, the two join messages first and then the six calls above; got is
    // compared index by index, so a change in those calls must be matched here.
    const std::vector<uint8_t> ids = {MsgMapListCheck, MsgJoinRequest, MsgReady,     MsgChat,
                                      MsgLoaded,       MsgPauseToggle, MsgInputKeys, MsgClientQuit};
    ASSERT_EQ(got.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(static_cast<int>(ids[i]));
        ASSERT_FALSE(got[i].Data.empty());
        EXPECT_EQ(got[i].Data[0], ids[i]);
        EXPECT_EQ(got[i].PlayerId, NetObject->LocalPlayerId);
        const TNetMessageInfo *info = NetMessageInfo(ids[i]);
        ASSERT_NE(info, nullptr);
        EXPECT_NE(info->Direction, TNetDirection::ToClient);
        // Ties the way each message really travelled to the delivery its table entry declares.
        EXPECT_EQ(got[i].Reliable, info->Delivery == TNetDelivery::Guaranteed);
    }
    FreeNetwork();
}

} // namespace
