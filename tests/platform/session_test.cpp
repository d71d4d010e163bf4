// The session layer's discovery and connections on 127.0.0.1: the answer to a search against its byte
// layout, what gets no answer, a program of another application refused with its reason, a client
// that takes connections and data from nobody but its host, and what goes on the wire: the messages
// of one flush in one compressed datagram, a host's send interval, and the tally of a datagram's bytes.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <enet/enet.h>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/clock.h"
#include "platform/net_address.h"
#include "platform/ping.h"
#include "platform/session.h"
#include "platform/session_wire.h"

namespace {

const NetSessionGuid App = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// A plain UDP socket on 127.0.0.1, as another program would send a search.
struct TUdp {
    int Fd = socket(AF_INET, SOCK_DGRAM, 0);
    ~TUdp() { close(Fd); }
    void SendTo(uint16_t port, const std::vector<uint8_t> &bytes) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(sendto(Fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof(to)),
                  static_cast<ssize_t>(bytes.size()));
    }
    // The next datagram, servicing the host while waiting; empty when none came in time.
    std::vector<uint8_t> Receive(NetSession &host) const {
        const uint32_t start = GetTickCount();
        while (GetTickCount() - start < 10000) {
            host.Service();
            pollfd p{Fd, POLLIN, 0};
            if (poll(&p, 1, 1) == 1) {
                std::vector<uint8_t> b(2048);
                const ssize_t n = recv(Fd, b.data(), b.size(), 0);
                b.resize(n > 0 ? static_cast<size_t>(n) : 0);
                return b;
            }
        }
        return {};
    }
};

std::vector<uint8_t> Query(uint8_t kind, uint32_t token, const NetSessionGuid &app = App, size_t size = 320) {
    std::vector<uint8_t> q = {'D', 'K', 'V', 'Q', 1, kind, 0, 0};
    q.insert(q.end(), app.begin(), app.end());
    for (int i = 0; i < 4; ++i)
        q.push_back(static_cast<uint8_t>(token >> (8 * i)));
    q.resize(size, 0);
    return q;
}

uint32_t U32At(const std::vector<uint8_t> &b, size_t at) {
    return b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) |
           (static_cast<uint32_t>(b.at(at + 3)) << 24);
}

TEST(SessionDiscovery, AnswersFollowTheirLayoutAndOnlyProperQueriesAreAnswered) {
    NetSession host(App);
    ASSERT_TRUE(host.Host(0, "Cellar", 7, 0x40, "Ann"));
    TUdp udp;

    // Refused queries are sent first: the first answer must be the one to the proper query.
    NetSessionGuid other = App;
    other[15] = 99;
    udp.SendTo(host.Port(), Query(1, 11, other));
    udp.SendTo(host.Port(), Query(1, 12, App, 100)); // short
    udp.SendTo(host.Port(), Query(3, 13));           // no such kind
    udp.SendTo(host.Port(), Query(1, 0xA1B2C3D4));
    const std::vector<uint8_t> a = udp.Receive(host);
    ASSERT_EQ(a.size(), 57u + 6);
    struct Field {
        size_t Offset, Width;
        uint32_t Value;
    };
    const Field fields[] = {
        {0, 1, 'D'},   {1, 1, 'K'}, {2, 1, 'V'},  {3, 1, 'A'},         {4, 1, 1},  {5, 1, 1},
        {6, 2, 0},     {8, 1, 1},   {23, 1, 16},  {24, 4, 0xA1B2C3D4}, {44, 4, 7}, {48, 4, 1},
        {52, 4, 0x40}, {56, 1, 6},  {57, 1, 'C'}, {62, 1, 'r'},
    };
    for (const Field &f : fields) {
        SCOPED_TRACE(f.Offset);
        const uint32_t v = f.Width == 4   ? U32At(a, f.Offset)
                           : f.Width == 2 ? (a.at(f.Offset) | a.at(f.Offset + 1) << 8)
                                          : a.at(f.Offset);
        EXPECT_EQ(v, f.Value);
    }

    // An echo is answered with its token alone; an answer is never longer than its query.
    udp.SendTo(host.Port(), Query(2, 77));
    const std::vector<uint8_t> echo = udp.Receive(host);
    ASSERT_EQ(echo.size(), 28u);
    EXPECT_EQ(echo[5], 2);
    EXPECT_EQ(U32At(echo, 24), 77u);
    EXPECT_EQ(host.Stats().AnswersSent, 2u);
}

TEST(SessionDiscovery, AHostedSessionAnswersTheUdpEchoOfAPing) {
    NetSession host(App);
    ASSERT_TRUE(host.Host(0, "Cellar", 7, 0, "Ann"));
    Pinger pinger(UdpEchoTarget{host.Port(), App}, PingMethod::UdpEcho);
    ASSERT_EQ(pinger.Method(), PingMethod::UdpEcho);
    std::atomic<bool> stop{false};
    // The host answers while it is serviced: a thread of this test does that meanwhile.
    std::atomic<bool> done{false};
    std::thread service([&] {
        for (int i = 0; i < 20000 && !done.load(); ++i) {
            host.Service();
            SleepMs(1);
        }
    });
    const PingReply reply = pinger.Echo("127.0.0.1", 10000, stop);
    done.store(true);
    service.join();
    EXPECT_EQ(reply.Status, PingStatus::Echo);
    EXPECT_GE(reply.RoundTripMs, 0);
}

TEST(SessionConnections, OtherApplicationsAreRefusedAndClientsTakeNoStrangers) {
    NetSession host(App);
    ASSERT_TRUE(host.Host(0, "Cellar", 7, 0, "Ann"));
    NetSessionAnswer there;
    there.Address = "127.0.0.1";
    there.Port = host.Port();

    NetSessionGuid otherApp = App;
    otherApp[0] = 42;
    NetSession foreign(otherApp);
    ASSERT_TRUE(foreign.OpenClient());
    uint32_t reason = 0;
    EXPECT_FALSE(foreign.Join(there, "X", reason));
    EXPECT_EQ(reason, NetEndWrongApplication);

    NetSession client(App);
    ASSERT_TRUE(client.OpenClient());
    ASSERT_TRUE(client.Join(there, "Bo", reason));
    EXPECT_EQ(client.LocalPlayerId(), 2u);

    // Nobody connects to a client: a stranger's join finds no session there, and sends nothing in.
    NetSessionOptions quick;
    quick.JoinWaitMs = 1500;
    NetSession stranger(App, quick);
    ASSERT_TRUE(stranger.OpenClient());
    NetSessionAnswer atClient;
    atClient.Address = "127.0.0.1";
    atClient.Port = client.Port();
    ASSERT_NE(atClient.Port, 0);
    EXPECT_FALSE(stranger.Join(atClient, "S", reason));
    EXPECT_FALSE(stranger.Send(NetSession::HostPlayer, "x", 1, true));
    client.Service();
    EXPECT_EQ(client.EventCount(), 0u);
    EXPECT_EQ(client.Players().size(), 2u);
}

// The session a host of this process hosts, as a search at 127.0.0.1 finds it.
NetSessionAnswer HostedHere(const NetSession &host) {
    NetSessionAnswer there;
    there.Address = "127.0.0.1";
    there.Port = host.Port();
    return there;
}

// Connections made with the transport alone to a host on 127.0.0.1, each from a port of its own and from a
// loopback address of its own choosing (127.0.0.2 is another computer to the host): by default of this
// game's kind, they complete the transport's handshake and then never ask to join. A deaf one is never
// serviced after its connect datagram (or, with `answered`, after the acknowledgement of the host's reply
// has left): it answers nothing.
struct TSilentConnections {
    enum : int { Connecting = 0, Connected = 1, Ended = 2, Joined = 3 };
    uint16_t Port;
    std::vector<ENetHost *> Hosts;
    std::vector<int> State;
    std::vector<bool> Deaf, DeafOnceConnected;
    TSilentConnections(uint16_t port, size_t count) : Port(port) {
        for (size_t i = 0; i < count; ++i)
            Open();
    }
    ~TSilentConnections() {
        for (ENetHost *h : Hosts)
            enet_host_destroy(h);
    }
    // The index of the new connection (-1 when no socket could be had).
    int Open(const char *from = "127.0.0.1", uint32_t data = NetSession::ConnectData, bool deaf = false,
             bool deafOnceConnected = false) {
        ENetAddress local{}, to{};
        enet_address_set_host_ip(&local, from);
        enet_address_set_host_ip(&to, "127.0.0.1");
        to.port = Port;
        ENetHost *h = enet_host_create(&local, 1, 2, 0, 0);
        if (h == nullptr)
            return -1;
        enet_host_compress_with_range_coder(h);
        enet_host_connect(h, &to, 2, data);
        if (deaf)
            enet_host_flush(h);
        Hosts.push_back(h);
        State.push_back(Connecting);
        Deaf.push_back(deaf);
        DeafOnceConnected.push_back(deafOnceConnected);
        return static_cast<int>(Hosts.size()) - 1;
    }
    // Asks to join the session as a player of this game named `name`.
    void Join(size_t i, const std::string &name) {
        std::vector<uint8_t> m = {1}; // the session's join request
        m.insert(m.end(), App.begin(), App.end());
        m.push_back(static_cast<uint8_t>(name.size()));
        m.insert(m.end(), name.begin(), name.end());
        ENetPacket *p = enet_packet_create(m.data(), m.size(), ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(&Hosts[i]->peers[0], 1, p) < 0)
            enet_packet_destroy(p);
    }
    void Service() {
        for (size_t i = 0; i < Hosts.size(); ++i) {
            ENetEvent e;
            while (!Deaf[i] && enet_host_service(Hosts[i], &e, 0) > 0) {
                if (e.type == ENET_EVENT_TYPE_CONNECT) {
                    State[i] = Connected;
                    if (DeafOnceConnected[i]) {
                        enet_host_flush(Hosts[i]);
                        Deaf[i] = true;
                    }
                } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
                    State[i] = Ended;
                } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                    if (e.channelID == 1 && e.packet->dataLength > 0 && e.packet->data[0] == 2) // welcome
                        State[i] = Joined;
                    enet_packet_destroy(e.packet);
                }
            }
        }
    }
    // Deaf ones hear what the host told them after all: whether it ended them.
    void Hear() {
        std::fill(Deaf.begin(), Deaf.end(), false);
        std::fill(DeafOnceConnected.begin(), DeafOnceConnected.end(), false);
        Service();
    }
    size_t Count(int state) const {
        return static_cast<size_t>(std::count(State.begin(), State.end(), state));
    }
};

// Services the host and the connections until `done` answers true, or ten seconds have passed.
bool PumpUntil(NetSession &host, TSilentConnections &connections, const std::function<bool()> &done) {
    const uint32_t start = GetTickCount();
    for (int pass = 0; pass < 100000 && GetTickCount() - start < 10000; ++pass) {
        host.Service();
        connections.Service();
        if (done())
            return true;
        SleepMs(1);
    }
    return false;
}

uint32_t HandshakeNow = 0;

// Connections of one address that never ask to join hold a few places of the host's room at most (a
// newer one ends the oldest), so an honest join still finds room; and each is let go once the join wait
// has passed on the host's clock, and not before.
TEST(SessionConnections, ConnectionsThatNeverAskToJoinHoldLittleAndNotForLong) {
    NetSessionOptions options;
    options.HandshakeClock = [] { return HandshakeNow; };
    HandshakeNow = 1000;
    NetSession host(App, options);
    ASSERT_TRUE(host.Host(0, "Cellar", 7, 0, "Ann")); // room for 15 connections
    TSilentConnections silent(host.Port(), 24);
    ASSERT_EQ(silent.Hosts.size(), 24u);
    // Until every connection was taken and the host's ends have arrived: those beyond what one address
    // may hold at once are taken when the transport sends them again, in rounds of a few seconds.
    const auto settle = [&](size_t held) {
        const uint32_t start = GetTickCount();
        while ((silent.Count(0) > 0 || silent.Count(1) > held) && GetTickCount() - start < 30000) {
            host.Service();
            silent.Service();
            SleepMs(1);
        }
    };
    const size_t limit = NetSession::UnjoinedPerAddress;
    settle(limit);
    EXPECT_EQ(silent.Count(0), 0u) << "every connection was taken, the room never full";
    EXPECT_EQ(silent.Count(1), limit);

    NetSession client(App);
    ASSERT_TRUE(client.OpenClient());
    uint32_t reason = 0;
    ASSERT_TRUE(client.Join(HostedHere(host), "Bo", reason)) << reason;
    settle(limit - 1); // the honest connection, the newest of the address, ended the oldest
    EXPECT_EQ(silent.Count(1), limit - 1);

    // The join wait, on the host's clock: the silent ones still there stay until it has passed.
    const size_t waiting = silent.Count(1);
    HandshakeNow += options.JoinWaitMs;
    for (int i = 0; i < 50; ++i) {
        host.Service();
        silent.Service();
        SleepMs(1);
    }
    EXPECT_EQ(silent.Count(1), waiting);
    HandshakeNow += 1;
    const uint32_t again = GetTickCount();
    while (silent.Count(1) > 0 && GetTickCount() - again < 10000) {
        host.Service();
        silent.Service();
        SleepMs(1);
    }
    EXPECT_EQ(silent.Count(1), 0u);
    EXPECT_EQ(host.Players().size(), 2u) << "the joined client stays";
}

// One address's connections that have not joined, in each state before the session's lobby, and the
// players it has not admitted: the newest four of the address stay, its older ones end, and another
// address's stay however many the first holds.
TEST(SessionConnections, AnAddressLosesItsOldestConnectionsNotItsNewestNorAnotherAddresss) {
    enum Kind { Handshake, NoJoinRequest, NotAdmitted };
    const struct {
        const char *Name;
        Kind Is;
    } kinds[] = {
        {"transport handshakes never finished", Handshake},
        {"connected, no join request", NoJoinRequest},
        {"joined, not admitted", NotAdmitted},
    };
    // The order the connections come in: 127.0.0.1 six times, 127.0.0.2 four times between.
    const char *const order[] = {"127.0.0.1", "127.0.0.2", "127.0.0.1", "127.0.0.1", "127.0.0.2",
                                 "127.0.0.1", "127.0.0.2", "127.0.0.1", "127.0.0.2", "127.0.0.1"};
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.Name);
        NetSessionOptions options;
        options.AdmitsJoins = true;
        options.HandshakeClock = [] { return 1000u; }; // no join wait ends on its own
        NetSession host(App, options);
        ASSERT_TRUE(host.Host(0, "Cellar", 12, 0, "Ann")); // places for every player here
        TSilentConnections c(host.Port(), 0);
        // A player of 127.0.0.1 the host took in first: it is no connection still joining.
        if (kind.Is == NotAdmitted) {
            const int in = c.Open();
            ASSERT_TRUE(PumpUntil(host, c, [&] { return c.State[in] == c.Connected; }));
            c.Join(in, "In");
            ASSERT_TRUE(PumpUntil(host, c, [&] { return c.State[in] == c.Joined; }));
            ASSERT_TRUE(host.Admit(host.Players().back().Id));
        }
        const size_t first = c.Hosts.size();
        for (const char *from : order) {
            // One at a time, each seen by the host before the next comes.
            const size_t seen = host.Stats().ConnectionsSeen;
            const int i = c.Open(from, NetSession::ConnectData, kind.Is == Handshake);
            ASSERT_GE(i, 0) << from;
            if (kind.Is == Handshake) {
                ASSERT_TRUE(PumpUntil(host, c, [&] { return host.Stats().ConnectionsSeen > seen; })) << from;
            } else {
                ASSERT_TRUE(PumpUntil(host, c, [&] { return c.State[i] == c.Connected; })) << from;
                if (kind.Is == NotAdmitted) {
                    c.Join(i, "P");
                    ASSERT_TRUE(PumpUntil(host, c, [&] { return c.State[i] == c.Joined; })) << from;
                }
            }
        }
        const int kept = kind.Is == NotAdmitted ? c.Joined : c.Connected;
        for (int pass = 0; pass < 20; ++pass) {
            host.Service();
            c.Hear();
            SleepMs(1);
        }
        ASSERT_TRUE(PumpUntil(host, c, [&] { return c.Count(c.Connecting) == 0; }));
        std::vector<int> expected;
        int seen = 0;
        for (const char *from : order)
            expected.push_back(std::string(from) == "127.0.0.1" && seen++ < 2 ? c.Ended : kept);
        EXPECT_EQ(std::vector<int>(c.State.begin() + static_cast<long>(first), c.State.end()), expected);
        if (kind.Is == NotAdmitted) {
            EXPECT_EQ(c.State[0], c.Joined) << "the admitted player stays";
            EXPECT_EQ(host.Players().size(), 10u);
        }
    }
}

// Connections that hold the transport's slots without ever joining: another program's, which finish the
// transport's handshake and answer nothing after, and handshakes never finished. Twenty from one address
// leave room for an honest join from the same address, and none holds a slot past the join wait of 5 s
// from the moment the host first saw it, on its clock, also where the clock wraps around.
TEST(SessionConnections, NoAddressHoldsTheTransportsSlotsWithConnectionsThatNeverJoin) {
    const struct {
        const char *Name;
        uint32_t Data;
        bool Deaf, DeafOnceConnected;
        size_t Left; // held once every connection was made and heard
    } attacks[] = {
        {"another program's connections", 0, false, true, 0},
        {"handshakes never finished", NetSession::ConnectData, true, false, NetSession::UnjoinedPerAddress},
    };
    for (const auto &attack : attacks)
        for (const uint32_t start : {1000u, 0xFFFFFFFFu - 1000}) {
            SCOPED_TRACE(std::string(attack.Name) + " from " + std::to_string(start));
            NetSessionOptions options;
            options.HandshakeClock = [] { return HandshakeNow; };
            HandshakeNow = start;
            NetSession host(App, options);
            ASSERT_TRUE(host.Host(0, "Cellar", 7, 0, "Ann")); // room for 15 connections
            TSilentConnections c(host.Port(), 0);
            // Those still in their handshake count among their address's connections that have not joined:
            // beyond four, the one that waited longest ends once a newer one has come and the host has
            // serviced the two (ten of one address at most are taken at all).
            size_t most = 0, settled = 0;
            for (int i = 0; i < 20; ++i) {
                ASSERT_GE(c.Open("127.0.0.1", attack.Data, attack.Deaf, attack.DeafOnceConnected), 0);
                for (int pass = 0; pass < 5; ++pass) {
                    host.Service();
                    c.Service();
                    most = std::max(most, host.ConnectionsHeld());
                    SleepMs(1);
                }
                settled = std::max(settled, host.ConnectionsHeld());
            }
            EXPECT_LE(most, NetSession::PeersPerAddress(7));
            EXPECT_LE(settled, NetSession::UnjoinedPerAddress);
            ASSERT_TRUE(
                PumpUntil(host, c, [&] { return c.Count(c.Connecting) == (attack.Deaf ? 20u : 0u); }));
            EXPECT_EQ(host.ConnectionsHeld(), attack.Left);
            NetSession client(App);
            ASSERT_TRUE(client.OpenClient());
            uint32_t reason = 0;
            ASSERT_TRUE(client.Join(HostedHere(host), "Bo", reason)) << reason;
            // The join wait, on the host's clock: what is held stays until it has passed, and not after.
            const size_t held = host.ConnectionsHeld();
            HandshakeNow += 5000;
            for (int pass = 0; pass < 20; ++pass) {
                host.Service();
                SleepMs(1);
            }
            EXPECT_EQ(host.ConnectionsHeld(), held);
            HandshakeNow += 1;
            host.Service();
            EXPECT_EQ(host.ConnectionsHeld(), 1u) << "the joined client alone";
            EXPECT_EQ(host.Players().size(), 2u);
        }
}

// Twenty connections of one address arrive in one burst, before the host services once, with an honest
// one first among them and one of another address after them. The transport takes ten of the address
// (room for every client of a full game behind one router, and four joining) and the other address's;
// none is ended in the service that first saw it, so the honest one, the oldest, can still answer, and
// both honest ones join.
TEST(SessionConnections, TwentyConnectionsInOneBurstLeaveRoomAndEndNoneBeforeItCouldAnswer) {
    NetSessionOptions options;
    options.HandshakeClock = [] { return 1000u; }; // no join wait ends on its own
    NetSession host(App, options);
    ASSERT_TRUE(host.Host(0, "Cellar", 7, 0, "Ann")); // room for 15 connections
    TSilentConnections c(host.Port(), 0);
    const int honest = c.Open();
    ASSERT_GE(honest, 0);
    enet_host_flush(c.Hosts[static_cast<size_t>(honest)]);
    for (int i = 0; i < 19; ++i)
        ASSERT_GE(c.Open("127.0.0.1", NetSession::ConnectData, true), 0);
    const int other = c.Open("127.0.0.2");
    ASSERT_GE(other, 0);
    enet_host_flush(c.Hosts[static_cast<size_t>(other)]);
    // Datagrams on the loopback wait in the host's socket once sent: one service takes all of them.
    host.Service();
    EXPECT_EQ(host.ConnectionsHeld(), NetSession::PeersPerAddress(7) + 1);

    ASSERT_TRUE(PumpUntil(host, c,
                          [&] { return c.State[honest] != c.Connecting && c.State[other] != c.Connecting; }));
    c.Join(static_cast<size_t>(honest), "Bo");
    c.Join(static_cast<size_t>(other), "Cy");
    ASSERT_TRUE(
        PumpUntil(host, c, [&] { return c.State[honest] != c.Connected && c.State[other] != c.Connected; }));
    EXPECT_EQ(c.State[honest], c.Joined);
    EXPECT_EQ(c.State[other], c.Joined);
    // Of the address's silent ones, the newest three stay: four, with the honest one before it joined.
    EXPECT_EQ(host.ConnectionsHeld(), 2 + NetSession::UnjoinedPerAddress - 1);
}

// The first answer to a search for the session hosted here.
NetSessionAnswer Ask(NetSession &host) {
    NetSession search(App);
    std::vector<NetSessionAnswer> answers;
    if (!search.OpenClient() || !search.SendQuery("127.0.0.1", host.Port()))
        return {};
    const uint32_t start = GetTickCount();
    while (answers.empty() && GetTickCount() - start < 10000) {
        NetSession::ServiceAll();
        answers = search.Answers(60000);
        SleepMs(1);
    }
    return answers.empty() ? NetSessionAnswer{} : answers[0];
}

// A search is told the players the host keeps: its own and those it has taken in. A player that has not
// been taken in yet gives its place up to a join, so a session that answers with a free place takes the
// next join, and one that answers full refuses it. An application that counts its places itself has a
// search told its count.
TEST(SessionDiscovery, ASearchIsToldThePlayersTheHostKeeps) {
    const struct {
        const char *Name;
        bool AdmitsJoins;
        int Admitted; // of the two players there
        uint32_t Told;
    } cases[] = {
        {"none taken in", true, 0, 1},
        {"one taken in", true, 1, 2},
        {"both taken in", true, 2, 3},
        {"every player in at its join", false, 0, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        NetSessionOptions options;
        options.AdmitsJoins = c.AdmitsJoins;
        NetSession host(App, options);
        ASSERT_TRUE(host.Host(0, "Cellar", 3, 0, "Ann"));
        NetSession first(App), second(App), late(App);
        uint32_t reason = 0;
        for (NetSession *s : {&first, &second}) {
            ASSERT_TRUE(s->OpenClient());
            ASSERT_TRUE(s->Join(HostedHere(host), "P", reason)) << reason;
        }
        for (int i = 0; i < c.Admitted; ++i)
            ASSERT_TRUE(host.Admit((i == 0 ? first : second).LocalPlayerId()));
        const NetSessionAnswer answer = Ask(host);
        EXPECT_EQ(answer.MaxPlayers, 3u);
        EXPECT_EQ(answer.CurrentPlayers, c.Told);
        ASSERT_TRUE(late.OpenClient());
        EXPECT_EQ(late.Join(answer, "Late", reason), c.Told < 3) << reason;
    }
    NetSession host(App);
    ASSERT_TRUE(host.Host(0, "Cellar", 7, 0, "Ann"));
    host.SetPlaces(4, 3);
    const NetSessionAnswer answer = Ask(host);
    EXPECT_EQ(answer.MaxPlayers, 4u);
    EXPECT_EQ(answer.CurrentPlayers, 3u);
}

// A join to a full session takes the place of the player the host has waited longest to admit; a session
// whose players are all admitted, or a host that admits every player at its join, refuses it as full.
TEST(SessionConnections, AJoinToAFullSessionTakesThePlaceOfAPlayerNotYetAdmitted) {
    const struct {
        const char *Name;
        bool AdmitsJoins;
        int Admitted; // of the two players there (the first ones)
        bool Joins;
    } cases[] = {
        {"none admitted", true, 0, true},
        {"the first admitted", true, 1, true},
        {"both admitted", true, 2, false},
        {"every player in at its join", false, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        NetSessionOptions options;
        options.AdmitsJoins = c.AdmitsJoins;
        NetSession host(App, options);
        ASSERT_TRUE(host.Host(0, "Cellar", 3, 0, "Ann"));
        const NetSessionAnswer there = HostedHere(host);
        NetSession first(App), second(App), late(App);
        uint32_t reason = 0;
        for (NetSession *s : {&first, &second}) {
            ASSERT_TRUE(s->OpenClient());
            ASSERT_TRUE(s->Join(there, "P", reason)) << reason;
        }
        for (int i = 0; i < c.Admitted; ++i)
            ASSERT_TRUE(host.Admit((i == 0 ? first : second).LocalPlayerId()));
        ASSERT_TRUE(late.OpenClient());
        EXPECT_EQ(late.Join(there, "Late", reason), c.Joins);
        if (!c.Joins) {
            EXPECT_EQ(reason, NetEndSessionFull);
            continue;
        }
        // The one that gave up its place is told the session is full.
        NetSession &gone = c.Admitted == 0 ? first : second;
        NetSessionEvent e;
        bool told = false;
        const uint32_t wait = GetTickCount();
        while (!told && GetTickCount() - wait < 10000) {
            NetSession::ServiceAll();
            while (gone.NextEvent(e))
                told = told || (e.Kind == NetSessionEventKind::SessionLost && e.Reason == NetEndSessionFull);
            SleepMs(1);
        }
        EXPECT_TRUE(told);
        EXPECT_EQ(host.Players().size(), 3u);
        EXPECT_TRUE((c.Admitted == 0 ? second : first).Joined());
    }
}

// A host in a process of its own, serviced until its parent says "q" (or 30 s have passed), that does
// nothing for `stallMs` once it first sees a connection. It tells its port, then at the end its players.
struct TStallingHost {
    pid_t Child = -1;
    int Out[2] = {-1, -1}, In[2] = {-1, -1};
    uint16_t Port = 0;
    TStallingHost(uint32_t stallMs, uint32_t joinWaitMs) {
        if (pipe(Out) != 0 || pipe(In) != 0)
            return;
        Child = fork();
        if (Child == 0) {
            NetSessionOptions options;
            options.JoinWaitMs = joinWaitMs;
            NetSession host(App, options);
            const uint16_t port = host.Host(0, "Cellar", 7, 0, "Ann") ? host.Port() : 0;
            bool stalled = false;
            char c = 0;
            if (write(Out[1], &port, sizeof port) == sizeof port)
                for (const uint32_t start = GetTickCount(); GetTickCount() - start < 30000;) {
                    host.Service();
                    if (!stalled && host.Stats().ConnectionsSeen > 0) {
                        stalled = true;
                        SleepMs(stallMs);
                    }
                    pollfd p{In[0], POLLIN, 0};
                    if (poll(&p, 1, 1) == 1 && read(In[0], &c, 1) == 1)
                        break;
                }
            const uint32_t players = static_cast<uint32_t>(host.Players().size());
            _exit(write(Out[1], &players, sizeof players) == sizeof players ? 0 : 1);
        }
        pollfd p{Out[0], POLLIN, 0};
        if (Child > 0 && poll(&p, 1, 30000) == 1 && read(Out[0], &Port, sizeof Port) != sizeof Port)
            Port = 0;
    }
    // The host's players once it has stopped; 0 when it could not say.
    uint32_t Stop() {
        uint32_t players = 0;
        pollfd p{Out[0], POLLIN, 0};
        if (Child > 0 && write(In[1], "q", 1) == 1 && poll(&p, 1, 30000) == 1 &&
            read(Out[0], &players, sizeof players) != sizeof players)
            players = 0;
        return players;
    }
    ~TStallingHost() {
        if (Child > 0) {
            kill(Child, SIGKILL);
            waitpid(Child, nullptr, 0);
        }
        for (int fd : {Out[0], Out[1], In[0], In[1]})
            if (fd >= 0)
                close(fd);
    }
};

// A join whose wait ran out while the host was busy, tried again at once: the host took the first attempt
// in after all, and its end (or, for the host, the second attempt's) must not reach the other. The client
// plays one player of the session, which stays after the host's wait for a join request has passed.
TEST(SessionConnections, AJoinTriedAgainAfterItsWaitRanOutIsTheOnePlayerItPlays) {
    TStallingHost host(1500, 1000);
    ASSERT_NE(host.Port, 0);
    NetSessionAnswer there;
    there.Address = "127.0.0.1";
    there.Port = host.Port;
    NetSessionOptions options;
    options.JoinWaitMs = 1000;
    NetSession client(App, options);
    ASSERT_TRUE(client.OpenClient());
    uint32_t reason = 0;
    EXPECT_FALSE(client.Join(there, "Bo", reason)) << "the host answers nothing for longer than the wait";
    EXPECT_EQ(reason, NetEndNoAnswer);
    bool joined = false;
    for (int attempt = 0; attempt < 10 && !joined; ++attempt)
        joined = client.Join(there, "Bo", reason);
    ASSERT_TRUE(joined) << reason;
    // Past the host's wait for the join request of every connection it saw.
    bool lost = false;
    for (const uint32_t start = GetTickCount(); GetTickCount() - start < 3000;) {
        client.Service();
        NetSessionEvent e;
        while (client.NextEvent(e))
            lost =
                lost || e.Kind == NetSessionEventKind::SessionLost || e.Kind == NetSessionEventKind::HostQuit;
        SleepMs(5);
    }
    EXPECT_FALSE(lost);
    EXPECT_TRUE(client.Joined());
    EXPECT_EQ(host.Stop(), 2u) << "the host's player and the client's, none the client does not play";
}

// A host and one client joined to it on 127.0.0.1, with the host's options given.
struct TJoinedPair {
    NetSession Host, Client;
    explicit TJoinedPair(const NetSessionOptions &hostOptions = {}) : Host(App, hostOptions), Client(App) {}
    bool Join() {
        if (!Host.Host(0, "Cellar", 7, 0, "Ann") || !Client.OpenClient())
            return false;
        NetSessionAnswer there;
        there.Address = "127.0.0.1";
        there.Port = Host.Port();
        uint32_t reason = 0;
        return Client.Join(there, "Bo", reason);
    }
    // The client's data events until `count` arrived (or ten seconds passed).
    std::vector<NetSessionEvent> ClientData(size_t count) {
        std::vector<NetSessionEvent> got;
        const uint32_t start = GetTickCount();
        while (got.size() < count && GetTickCount() - start < 10000) {
            Host.Service();
            Client.Service();
            NetSessionEvent e;
            while (Client.NextEvent(e))
                if (e.Kind == NetSessionEventKind::Data)
                    got.push_back(std::move(e));
            SleepMs(1);
        }
        return got;
    }
};

std::vector<uint8_t> Compressible(uint8_t id, size_t size) {
    std::vector<uint8_t> m(size);
    for (size_t i = 0; i < size; ++i)
        m[i] = static_cast<uint8_t>(i % 8 == 0 ? id : i % 3);
    return m;
}

TEST(SessionWire, TheMessagesOfOneFlushLeaveInOneCompressedDatagramAndArriveWhole) {
    TJoinedPair pair;
    ASSERT_TRUE(pair.Join());
    pair.ClientData(0);
    pair.Host.Flush();
    const NetSessionStats before = pair.Host.Stats();
    const uint64_t clientBefore = pair.Client.Stats().DatagramsReceived;
    // A tick's messages to one client, guaranteed and not: 1,200 bytes that compress well.
    std::vector<std::vector<uint8_t>> sent;
    for (uint8_t i = 0; i < 6; ++i) {
        sent.push_back(Compressible(static_cast<uint8_t>(160 + i), 200));
        ASSERT_TRUE(pair.Host.Send(2, sent.back().data(), sent.back().size(), i == 3));
    }
    pair.Host.Flush();
    const NetSessionStats &after = pair.Host.Stats();
    EXPECT_EQ(after.DatagramsSent - before.DatagramsSent, 1u);
    EXPECT_LT(after.BytesSent - before.BytesSent, 600u);

    const std::vector<NetSessionEvent> got = pair.ClientData(sent.size());
    ASSERT_EQ(got.size(), sent.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].Data, sent[i]) << i;
        EXPECT_EQ(got[i].Reliable, i == 3) << i;
    }
    EXPECT_GE(pair.Client.Stats().DatagramsReceived - clientBefore, 1u);
}

TEST(SessionWire, AnUnguaranteedMessageLargerThanADatagramArrivesWhole) {
    TJoinedPair pair;
    ASSERT_TRUE(pair.Join());
    std::vector<uint8_t> big(9000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 7919 >> 3);
    ASSERT_TRUE(pair.Host.Send(2, big.data(), big.size(), false));
    pair.Host.Flush();
    const std::vector<NetSessionEvent> got = pair.ClientData(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Data, big);
    EXPECT_FALSE(got[0].Reliable);
}

TEST(SessionWire, AHostsSendIntervalCountsInTheQueueAfterUnguaranteedMessagesOnly) {
    // An interval far longer than the test: the queue's answer does not depend on the machine's speed.
    NetSessionOptions paced;
    paced.SendIntervalMs = 600000;
    struct Case {
        const char *Name;
        NetSessionOptions Options;
        bool Reliable;
        size_t Queue;
    } cases[] = {
        {"guaranteed, paced", paced, true, 0},
        {"unguaranteed, paced", paced, false, 1},
        {"unguaranteed, no interval", NetSessionOptions{}, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TJoinedPair pair(c.Options);
        ASSERT_TRUE(pair.Join());
        pair.ClientData(0);
        EXPECT_EQ(pair.Host.SendQueueLength(2), 0u);
        const uint8_t m[3] = {160, 1, 2};
        ASSERT_TRUE(pair.Host.Send(2, m, sizeof m, c.Reliable));
        pair.Host.Flush();
        EXPECT_EQ(pair.Host.SendQueueLength(2), c.Queue);
        // The message left all the same.
        EXPECT_EQ(pair.ClientData(1).size(), 1u);
    }
}

TEST(SessionWire, ADatagramIsTalliedByKindOfByte) {
    struct Case {
        const char *Name;
        std::vector<uint8_t> Datagram;
        NetWireBytes Expected;
    };
    NetWireBytes query, plain, timed, cut;
    query.Discovery = 320;
    // Peer 0, no sent time; an acknowledgement (8), then an unguaranteed message (8 + 3 bytes).
    plain.Header = 2;
    plain.Acknowledgements = 8;
    plain.MessageHeaders = 8;
    plain.Messages = 3;
    // With a sent time; a guaranteed message (6 + 2 bytes), then a ping (4).
    timed.Header = 4;
    timed.MessageHeaders = 6;
    timed.Messages = 2;
    timed.Control = 4;
    // A message whose length runs past the datagram's end.
    cut.Header = 2;
    cut.Unreadable = 10;
    std::vector<uint8_t> q = Query(1, 5);
    const Case cases[] = {
        {"discovery", q, query},
        {"plain", {0x00, 0x00, 0x81, 0, 0, 1, 0, 1, 0x12, 0x34, 0x07, 0, 0, 0, 0, 1, 0, 3, 160, 1, 2}, plain},
        {"sent time", {0x80, 0x00, 0x12, 0x34, 0x86, 0, 0, 2, 0, 2, 200, 1, 0x85, 0xFF, 0, 3}, timed},
        {"cut", {0x00, 0x00, 0x07, 0, 0, 0, 0, 1, 0, 99, 160, 1}, cut},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        NetWireBytes t;
        TallyDatagram(c.Datagram.data(), c.Datagram.size(), t);
        EXPECT_EQ(t.Datagrams, 1);
        EXPECT_EQ(t.IpUdp, 28);
        EXPECT_EQ(t.Discovery, c.Expected.Discovery);
        EXPECT_EQ(t.Header, c.Expected.Header);
        EXPECT_EQ(t.MessageHeaders, c.Expected.MessageHeaders);
        EXPECT_EQ(t.Messages, c.Expected.Messages);
        EXPECT_EQ(t.Acknowledgements, c.Expected.Acknowledgements);
        EXPECT_EQ(t.Control, c.Expected.Control);
        EXPECT_EQ(t.Unreadable, c.Expected.Unreadable);
        EXPECT_EQ(t.Total(), 28 + static_cast<double>(c.Datagram.size()));
    }
}

} // namespace

// A look-up answers on its own thread without holding up its caller: a dotted address is answered as
// itself, a ".invalid" name fails at once without a name server, and a look-up dropped before its answer
// leaves its thread nothing freed to write to. No name server is asked.
TEST(NameLookup, AnswersAddressesAndRefusesReservedNamesWithoutANameServer) {
    uint32_t address = 0;
    std::string error;
    const IPv4NameLookup invalid("nonexistent.INVALID.");
    ASSERT_TRUE(invalid.Done(address, error));
    EXPECT_EQ(error, "no computer of that name");
    // Resolvers that answer on real threads only once every look-up that asked them was dropped.
    std::atomic<bool> release{false};
    std::atomic<int> answered{0};
    const IPv4NameLookup::Resolver late = [&](const std::string &, uint32_t &found, std::string &) {
        for (int pass = 0; pass < 1500 && !release.load(); ++pass)
            SleepMs(20);
        found = 0x0100007Fu;
        answered.fetch_add(1);
    };
    const IPv4NameLookup::ThreadStarter detached = [](std::function<void()> work) {
        std::thread(std::move(work)).detach();
    };
    for (int i = 0; i < 8; ++i)
        IPv4NameLookup dropped("host" + std::to_string(i) + ".example", late, detached);
    release.store(true);
    for (int pass = 0; pass < 1500 && answered.load() < 8; ++pass)
        SleepMs(20);
    EXPECT_EQ(answered.load(), 8) << "no answers in 30 s";
    const IPv4NameLookup dotted("127.0.0.9");
    ASSERT_TRUE(dotted.Done(address, error)) << "an address is its own answer at once";
    EXPECT_EQ(error, "");
    EXPECT_EQ(IPv4Text(address), "127.0.0.9");
}

// Only four decimal numbers from 0 to 255 are an address: the classic library's octal (a leading zero),
// hex and short forms are refused, and a name of such numbers is never sent to a name server.
TEST(NameLookup, AnAddressIsFourDecimalNumbers) {
    enum Kind { Address, Numbers, Name }; // Numbers: refused without a name server; Name: looked up
    struct Case {
        const char *Text;
        Kind Is;
        const char *Dotted;
    };
    const Case cases[] = {
        {"192.168.10.1", Address, "192.168.10.1"},
        {"0.0.0.0", Address, "0.0.0.0"},
        {"255.255.255.255", Address, "255.255.255.255"},
        {"192.168.010.1", Numbers, nullptr},
        {"1.2.3", Numbers, nullptr},
        {"2350", Numbers, nullptr},
        {"0x7f.0.0.1", Numbers, nullptr},
        {"127.0.0.01", Numbers, nullptr},
        {"017700000001", Numbers, nullptr},
        {"256.1.1.1", Numbers, nullptr},
        {"1.2.3.4.", Numbers, nullptr},
        {"1.2.3.4.5", Numbers, nullptr},
        {".1.2.3", Numbers, nullptr},
        {"1..2.3", Numbers, nullptr},
        {"1.2.3.1000", Numbers, nullptr},
        {"1.2.3.4 ", Numbers, nullptr},
        {" 1.2.3.4", Name, nullptr},
        {"+1.2.3.4", Name, nullptr},
        {"1.2.3.4:5", Name, nullptr},
        {"host-1.example", Name, nullptr},
        {"7.example", Name, nullptr},
    };
    const IPv4NameLookup::Resolver anywhere = [](const std::string &, uint32_t &found, std::string &) {
        found = 0x04030201u;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        uint32_t address = 0;
        std::string error;
        EXPECT_EQ(ParseIPv4(c.Text, address), c.Is == Address);
        if (c.Is == Address) {
            EXPECT_EQ(IPv4Text(address), c.Dotted);
        }
        EXPECT_EQ(ClassicNumericAddress(c.Text), c.Is != Name);
        int threads = 0;
        const IPv4NameLookup lookup(c.Text, anywhere, [&](std::function<void()> work) {
            ++threads;
            work();
        });
        ASSERT_TRUE(lookup.Done(address, error));
        EXPECT_EQ(threads, c.Is == Name ? 1 : 0) << "a name server is asked about names alone";
        EXPECT_EQ(error.empty(), c.Is != Numbers) << error;
        if (c.Is != Numbers) {
            EXPECT_EQ(IPv4Text(address), c.Is == Address ? c.Dotted : "1.2.3.4");
        }
    }
}

// A look-up whose thread cannot be started is answered at once with the reason; the program goes on.
TEST(NameLookup, AThreadThatCannotStartIsToldAsTheAnswer) {
    const IPv4NameLookup::ThreadStarter refused = [](std::function<void()>) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    const IPv4NameLookup lookup(
        "host.example", [](const std::string &, uint32_t &, std::string &) {}, refused);
    uint32_t address = 1;
    std::string error;
    ASSERT_TRUE(lookup.Done(address, error));
    EXPECT_EQ(address, 0u);
    EXPECT_NE(error.find("could not be looked up"), std::string::npos) << error;
}
