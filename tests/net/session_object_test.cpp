// The session object over 127.0.0.1 in one process: a host and its clients find each other by a search
// of the local network (broadcast to 127.255.255.255) or at an address, join, exchange guaranteed and
// unguaranteed messages, are refused with a reason, leave, are dropped, time out, and flood.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/clock.h"
#include "tests/net/session_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Sessions : testing::Test {
    NetSessionOptions Options = TestSessionOptions();
    std::unique_ptr<TSessionPeer> Host;
    std::vector<std::unique_ptr<TSessionPeer>> Clients;

    void StartHost() {
        Host = std::make_unique<TSessionPeer>(Options);
        Host->Net.HostSession("Test", "Hoster", 0, true);
        ASSERT_EQ(Host->Net.LastError, 0);
        ASSERT_NE(Host->Net.HostPort(), 0);
    }
    TSessionPeer &AddClient() {
        Clients.push_back(std::make_unique<TSessionPeer>(Options));
        return *Clients.back();
    }
    // Everyone but the silent ones works until `done`.
    bool Pump(const std::function<bool()> &done, std::vector<TSessionPeer *> silent = {}) {
        const uint32_t start = GetTickCount();
        for (int pass = 0; pass < 2000000; ++pass) {
            std::vector<TSessionPeer *> all{Host.get()};
            for (auto &c : Clients)
                all.push_back(c.get());
            for (TSessionPeer *p : all)
                if (p != nullptr && std::find(silent.begin(), silent.end(), p) == silent.end()) {
                    p->Net.TimerTick();
                    p->Net.ReceiveNetMessages(100000);
                }
            if (done())
                return true;
            if (GetTickCount() - start > 15000)
                return false;
            SleepMs(1);
        }
        return false;
    }
};

TEST_F(Sessions, SixClientsFindTheHostByBroadcastAndByAddressJoinAndTradeMessages) {
    StartHost();
    TSessionPeer &late = AddClient(); // finds the session now and tries to join once it is full
    ASSERT_TRUE(FindSession(late, *Host, ""));
    EXPECT_EQ(late.Net.Sessions[0].Name, "Test (" + Host->Net.ComputerName + ")");
    EXPECT_EQ(late.Net.Sessions[0].MaxPlayers, 7u);
    EXPECT_EQ(late.Net.Sessions[0].CurrentPlayers, 1u);
    EXPECT_EQ(late.Net.Sessions[0].Address, "127.0.0.1");

    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        TSessionPeer &c = AddClient();
        ASSERT_TRUE(FindAndJoin(c, *Host, i < 3 ? "" : "127.0.0.1", "Player" + std::to_string(i)));
        EXPECT_EQ(c.Net.SessionCount(), 0); // the list is emptied by a join
    }
    std::vector<TSessionPeer *> joined;
    for (size_t i = 1; i < Clients.size(); ++i)
        joined.push_back(Clients[i].get());
    // The late client's search rests meanwhile: a renewed list drops the session once it is full, and
    // the late client is to try the session it found while it had room.
    const std::vector<TSessionPeer *> resting{&late};
    ASSERT_TRUE(Pump(
        [&] {
            return Host->Joined.size() == 6 && std::all_of(joined.begin(), joined.end(),
                                                           [](auto *c) { return c->Net.PlayerCount() == 7; });
        },
        resting));
    std::set<DPID> ids;
    for (TSessionPeer *c : joined) {
        EXPECT_GE(Host->Net.FindPlayerIndex(c->Net.LocalPlayerId), 1);
        ids.insert(c->Net.LocalPlayerId);
    }
    EXPECT_EQ(ids.size(), 6u);
    EXPECT_EQ(ids.count(DpIdServer), 0u);
    EXPECT_EQ(Host->Net.PlayerList[0].Name, "Hoster");

    // Guaranteed and unguaranteed messages from every client arrive, with the sender's id.
    for (size_t i = 0; i < joined.size(); ++i) {
        joined[i]->Send(DpIdServer, {static_cast<uint8_t>(200 + i), 1}, true);
        joined[i]->Send(DpIdServer, {static_cast<uint8_t>(200 + i), 2}, false);
    }
    ASSERT_TRUE(Pump([&] { return Host->Data.size() == 12; }, resting));
    for (size_t i = 0; i < joined.size(); ++i)
        EXPECT_EQ(
            Host->DataFrom(joined[i]->Net.LocalPlayerId),
            (std::vector<Bytes>{{static_cast<uint8_t>(200 + i), 1}, {static_cast<uint8_t>(200 + i), 2}}));

    // To one client, then to all.
    Host->Send(joined[2]->Net.LocalPlayerId, {7, 7}, true);
    Host->Send(DpIdAll, {9}, false);
    ASSERT_TRUE(Pump(
        [&] {
            return std::all_of(joined.begin(), joined.end(),
                               [](auto *c) { return c->DataFrom(DpIdServer).size() >= 1; }) &&
                   joined[2]->Data.size() == 2;
        },
        resting));
    for (TSessionPeer *c : joined)
        EXPECT_EQ(c->DataFrom(DpIdServer).back(), Bytes{9});
    EXPECT_EQ(joined[2]->DataFrom(DpIdServer).front(), (Bytes{7, 7}));
    EXPECT_EQ(joined[3]->Data.size(), 1u);

    // The seventh client found the session while it had room: its join is refused, with the reason.
    late.Net.LastError = 0;
    late.Net.JoinSession(0, "Late");
    EXPECT_EQ(late.Net.LastError, NetErrJoin);
    EXPECT_EQ(late.Net.LastResult, NetEndSessionFull);
    EXPECT_FALSE(late.Net.Joined);
    EXPECT_EQ(Host->Net.PlayerCount(), 7);
}

TEST_F(Sessions, TheListChangesOnlyWithItsSessionsAndWrongStatesChangeNothing) {
    StartHost();
    TSessionPeer &searcher = AddClient();
    ASSERT_TRUE(FindSession(searcher, *Host, "127.0.0.1"));
    EXPECT_EQ(searcher.ListChange, 1);
    // Passes that find the same session change nothing; a new player count does.
    const uint32_t start = GetTickCount();
    ASSERT_TRUE(Pump([&] { return GetTickCount() - start > 200; }));
    EXPECT_EQ(searcher.ListChange, 1);
    TSessionPeer &joiner = AddClient();
    ASSERT_TRUE(FindAndJoin(joiner, *Host, "127.0.0.1", "J"));
    ASSERT_TRUE(Pump([&] { return searcher.ListChange == 2; }));
    EXPECT_EQ(searcher.Net.Sessions[0].CurrentPlayers, 2u);

    // Hosting while searching or hosting, and joining past the list, do nothing.
    for (TSessionPeer *p : {&searcher, Host.get()}) {
        const int32_t state = p->Net.State;
        p->Net.HostSession("Other", "X", 0, false);
        EXPECT_EQ(p->Net.State, state);
        EXPECT_EQ(p->Net.LastError, 0);
    }
    searcher.Net.JoinSession(searcher.Net.SessionCount(), "Z");
    EXPECT_FALSE(searcher.Net.Joined);
    EXPECT_EQ(searcher.Net.LastError, 0);

    // The player list holds seven; unknown ids and addresses out of range change and give nothing.
    TNetwork idle;
    for (DPID id = 1; id <= 8; ++id)
        idle.AddPlayer("P", id);
    EXPECT_EQ(idle.PlayerCount(), 7);
    idle.RemovePlayer(99);
    EXPECT_EQ(idle.PlayerCount(), 7);
    Host->Net.CollectPlayerAddresses(DpIdServer);
    EXPECT_GE(Host->Net.AddressCount(), 1);
    EXPECT_EQ(Host->Net.AddressAt(-1), "");
    EXPECT_EQ(Host->Net.AddressAt(Host->Net.AddressCount()), "");
    Host->Net.CollectPlayerAddresses(joiner.Net.LocalPlayerId);
    EXPECT_EQ(Host->Net.Addresses, std::vector<std::string>{"127.0.0.1"});
}

TEST_F(Sessions, AStartedGameRefusesJoinsAndLeavesTheSearchList) {
    StartHost();
    TSessionPeer &in = AddClient();
    ASSERT_TRUE(FindAndJoin(in, *Host, "127.0.0.1", "In"));
    TSessionPeer &late = AddClient();
    ASSERT_TRUE(FindSession(late, *Host, ""));

    Host->Net.AnnounceGameStart();
    EXPECT_TRUE(Host->Net.GameStarted);
    ASSERT_TRUE(Pump([&] { return in.GameStart == 1; }));
    EXPECT_TRUE(in.Net.GameStarted);

    late.Net.JoinSession(0, "Late");
    EXPECT_EQ(late.Net.LastError, NetErrJoin);
    EXPECT_EQ(late.Net.LastResult, NetEndGameStarted);
    // The search lists only sessions that take players.
    ASSERT_TRUE(Pump([&] { return late.Net.SessionCount() == 0; }));
    EXPECT_EQ(Host->Net.PlayerCount(), 2);
}

// A host that plays on alone gives up hosting but keeps its session's port: a search hears the game as
// started (so it is not listed), a join is refused for it, and a client still in the session is let go.
TEST_F(Sessions, AHostPlayingOnAloneKeepsSayingItsGameHasStarted) {
    StartHost();
    const uint16_t port = Host->Net.HostPort();
    TSessionPeer &in = AddClient();
    ASSERT_TRUE(FindAndJoin(in, *Host, "127.0.0.1", "In"));
    TSessionPeer &late = AddClient();
    ASSERT_TRUE(FindSession(late, *Host, "127.0.0.1"));

    std::unique_ptr<NetSession> kept = Host->Net.KeepStartedSession();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(Host->Net.State, -1);
    EXPECT_EQ(Host->Net.DirectPlay, nullptr);
    EXPECT_EQ(Host->Net.KeepStartedSession(), nullptr); // hosting has ended
    EXPECT_EQ(kept->Port(), port);
    EXPECT_TRUE(kept->Flags() & SessionJoinDisabled);
    EXPECT_EQ(kept->Players().size(), 1u);
    const auto serviced = [&](const std::function<bool()> &done) {
        return Pump([&] {
            kept->Service();
            NetSessionEvent e;
            while (kept->NextEvent(e)) {
            }
            return done();
        });
    };
    ASSERT_TRUE(serviced([&] { return in.ServerQuit == 1; }));
    EXPECT_FALSE(in.Net.Joined);
    ASSERT_TRUE(
        serviced([&] { return late.Net.SessionCount() == 0 && !late.Net.UnjoinableSessions.empty(); }));
    EXPECT_TRUE(late.Net.UnjoinableSessions[0].Flags & SessionJoinDisabled);

    // A join of the session as it was found is refused for the start.
    TSessionPeer &direct = AddClient();
    direct.Net.StartSessionSearch("127.0.0.1", port);
    NetSessionAnswer target;
    target.Address = "127.0.0.1";
    target.Port = port;
    uint32_t reason = 0;
    EXPECT_FALSE(direct.Net.DirectPlay->Join(target, "Late", reason));
    EXPECT_EQ(reason, NetEndGameStarted);
}

TEST_F(Sessions, ClientsLeaveAreDroppedAndSeeTheHostQuit) {
    StartHost();
    TSessionPeer &leaver = AddClient(), &dropped = AddClient(), &stayer = AddClient();
    for (TSessionPeer *c : {&leaver, &dropped, &stayer})
        ASSERT_TRUE(FindAndJoin(*c, *Host, "127.0.0.1", "C"));
    ASSERT_TRUE(Pump([&] { return Host->Joined.size() == 3 && stayer.Net.PlayerCount() == 4; }));

    const DPID leaverId = leaver.Net.LocalPlayerId;
    leaver.Net.LeaveSession();
    EXPECT_TRUE(leaver.Net.IsClient());
    EXPECT_FALSE(leaver.Net.Joined);
    ASSERT_TRUE(Pump([&] { return Host->Quit.size() == 1 && stayer.Quit.size() == 1; }));
    EXPECT_EQ(Host->Quit[0], leaverId);
    EXPECT_EQ(stayer.Quit[0], leaverId);
    EXPECT_EQ(Host->Net.FindPlayerIndex(leaverId), -1);

    // What was sent before the drop still arrives.
    const DPID droppedId = dropped.Net.LocalPlayerId;
    Host->Send(droppedId, {151}, true);
    Host->Net.DropPlayer(droppedId);
    ASSERT_TRUE(Pump([&] { return dropped.SessionLost == 1 && Host->Quit.size() == 2; }));
    EXPECT_EQ(dropped.DataFrom(DpIdServer), std::vector<Bytes>{{151}});
    EXPECT_EQ(dropped.Net.LastResult, NetEndDropped);
    EXPECT_EQ(Host->Quit[1], droppedId);

    Host->Net.CloseHost();
    EXPECT_EQ(Host->Net.State, -1);
    ASSERT_TRUE(Pump([&] { return stayer.ServerQuit == 1; }));
    EXPECT_EQ(stayer.Net.LastResult, NetEndHostClosed);
    EXPECT_TRUE(stayer.Net.IsClient()); // searching again at the same address
    EXPECT_FALSE(stayer.Net.Joined);
    EXPECT_EQ(stayer.SessionLost, 0);
}

TEST_F(Sessions, SilentPeersTimeOutAsLost) {
    // Short enough for a quick test, long enough that a loaded machine's pauses lose nobody else.
    Options.TimeoutMinMs = 1000;
    Options.TimeoutMaxMs = 3000;
    Options.PingIntervalMs = 100;
    StartHost();
    TSessionPeer &silent = AddClient(), &other = AddClient();
    ASSERT_TRUE(FindAndJoin(silent, *Host, "127.0.0.1", "S"));
    ASSERT_TRUE(FindAndJoin(other, *Host, "127.0.0.1", "O"));
    ASSERT_TRUE(Pump([&] { return Host->Joined.size() == 2; }));

    const DPID silentId = silent.Net.LocalPlayerId;
    ASSERT_TRUE(Pump([&] { return Host->Quit.size() == 1 && other.Quit.size() == 1; }, {&silent}));
    EXPECT_EQ(Host->Quit[0], silentId);
    EXPECT_EQ(other.Quit[0], silentId);

    // Now the host falls silent: its client finds the session lost.
    ASSERT_TRUE(Pump([&] { return other.SessionLost == 1; }, {&silent, Host.get()}));
    EXPECT_EQ(other.Net.LastResult, NetEndLost);
    EXPECT_EQ(other.ServerQuit, 0);
}

TEST_F(Sessions, ApplicationDataIsNeverTakenForASessionEvent) {
    StartHost();
    TSessionPeer &a = AddClient(), &b = AddClient();
    ASSERT_TRUE(FindAndJoin(a, *Host, "127.0.0.1", "A"));
    ASSERT_TRUE(FindAndJoin(b, *Host, "127.0.0.1", "B"));
    ASSERT_TRUE(Pump([&] { return Host->Joined.size() == 2 && a.Net.PlayerCount() == 3; }));

    // Messages shaped like the session's own (player created, destroyed, session lost, the join
    // handshake, a player removed) are data like any other.
    const DPID bId = b.Net.LocalPlayerId;
    const std::vector<Bytes> shapes = {
        {3, 0, 0, 0, 9, 0, 0, 0},
        {5, 0, 0, 0, 1, 0, 0, 0},
        {49, 0, 0, 0},
        {1, 0x5d, 0x1b, 0x8e, 0x42},
        {4, static_cast<uint8_t>(bId), 0, 0, 0},
        {2, 9, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Bytes &s : shapes) {
        a.Send(DpIdServer, s, true);
        Host->Send(DpIdAll, s, true);
    }
    ASSERT_TRUE(Pump([&] { return Host->Data.size() == shapes.size() && b.Data.size() == shapes.size(); }));
    EXPECT_EQ(Host->DataFrom(a.Net.LocalPlayerId), shapes);
    EXPECT_EQ(b.DataFrom(DpIdServer), shapes);
    EXPECT_EQ(Host->Net.PlayerCount(), 3);
    EXPECT_EQ(a.Net.PlayerCount(), 3);
    EXPECT_TRUE(Host->Quit.empty() && a.Quit.empty() && b.Quit.empty());
    EXPECT_EQ(a.SessionLost + a.ServerQuit + b.SessionLost + b.ServerQuit, 0);
}

TEST_F(Sessions, AFloodOfMessagesCostsTheHostBoundedMemoryAndDoesNotStopIt) {
    StartHost();
    TSessionPeer &flooder = AddClient(), &honest = AddClient();
    ASSERT_TRUE(FindAndJoin(flooder, *Host, "127.0.0.1", "F"));
    ASSERT_TRUE(FindAndJoin(honest, *Host, "127.0.0.1", "H"));
    ASSERT_TRUE(Pump([&] { return Host->Joined.size() == 2; }));
    NetSession &host = *Host->Net.DirectPlay;

    // 100,000 messages between two of the host's receives; its connections are serviced meanwhile, as
    // during a map load.
    const Bytes message(24, 0xAB);
    int sent = 0;
    for (int batch = 0; batch < 100 && flooder.Net.Joined; ++batch) {
        for (int i = 0; i < 1000; ++i, ++sent)
            flooder.Send(DpIdServer, message, (i % 10) == 0);
        flooder.Net.Flush();
        for (int k = 0; k < 4; ++k) {
            host.Service();
            flooder.Net.Service();
        }
    }
    EXPECT_EQ(sent, 100000);
    EXPECT_EQ(host.Stats().FloodDisconnects, 1u);
    EXPECT_LE(host.Stats().PeakQueuedBytes, Options.PeerQueueBytes);
    EXPECT_LE(host.EventCount(), Options.PeerQueueMessages + 8);
    const size_t handed = host.EventCount();

    // The next receive hands over what was kept, and the flooder is gone.
    Host->Net.ReceiveNetMessages(Host->Net.NetMessageCount());
    EXPECT_LE(Host->Data.size(), handed);
    ASSERT_TRUE(Pump([&] { return Host->Quit.size() == 1 && flooder.SessionLost == 1; }));
    EXPECT_EQ(flooder.Net.LastResult, NetEndFlood);
    std::cout << "flood: " << sent << " messages sent, " << handed << " events kept, peak "
              << host.Stats().PeakQueuedBytes << " bytes waiting\n";

    // The host goes on: the honest client's message arrives and a new search finds the session.
    Host->Data.clear();
    honest.Send(DpIdServer, {42}, true);
    ASSERT_TRUE(Pump([&] { return Host->Data.size() == 1; }));
    EXPECT_EQ(Host->Data[0].Bytes, Bytes{42});
    TSessionPeer &searcher = AddClient();
    EXPECT_TRUE(FindSession(searcher, *Host, "127.0.0.1"));
}

} // namespace
