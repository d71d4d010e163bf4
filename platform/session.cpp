#include "platform/session.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <deque>
#include <enet/enet.h>
#include <random>

#include "platform/discovery.h"
#include "platform/net_address.h"

namespace {

// Channel 0 carries the application's messages, channel 1 the session's own.
constexpr uint8_t DataChannel = 0;
constexpr uint8_t ControlChannel = 1;
constexpr size_t ChannelCount = 2;
// How long a closing host waits for its clients to acknowledge what it sent last.
constexpr uint32_t CloseLingerMs = 1000;
// Room on a host for connections that are told why they are refused.
constexpr size_t SparePeers = 8;
// Events taken from the socket layer per Service call: a steady flood cannot keep it running.
constexpr int ServiceBudget = 8192;
// Sessions remembered by a search.
constexpr size_t MaxAnswers = 64;

// Session control messages (channel 1).
enum : uint8_t { CtlJoin = 1, CtlWelcome = 2, CtlPlayerAdded = 3, CtlPlayerRemoved = 4, CtlFlags = 5 };

// Discovery.
using discovery::AnswerMagic;
using discovery::KindEcho;
using discovery::KindSession;
using discovery::QueryMagic;
using discovery::QuerySize;

uint32_t NowMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Bounded little-endian reading of the session's own packets.
struct Reader {
    const uint8_t *P;
    size_t N;
    size_t Pos = 0;
    bool Ok = true;
    bool Need(size_t n) {
        if (!Ok || n > N - Pos) {
            Ok = false;
            return false;
        }
        return true;
    }
    uint8_t U8() { return Need(1) ? P[Pos++] : 0; }
    uint32_t U32() {
        if (!Need(4))
            return 0;
        const uint32_t v =
            P[Pos] | (P[Pos + 1] << 8) | (P[Pos + 2] << 16) | (static_cast<uint32_t>(P[Pos + 3]) << 24);
        Pos += 4;
        return v;
    }
    const uint8_t *Take(size_t n) {
        if (!Need(n))
            return nullptr;
        const uint8_t *p = P + Pos;
        Pos += n;
        return p;
    }
    std::string Name() {
        const size_t n = U8();
        const uint8_t *p = Take(n);
        return p ? std::string(reinterpret_cast<const char *>(p), n) : std::string();
    }
};

struct Writer {
    std::vector<uint8_t> B;
    void U8(uint8_t v) { B.push_back(v); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            B.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Bytes(const void *p, size_t n) {
        const auto *b = static_cast<const uint8_t *>(p);
        B.insert(B.end(), b, b + n);
    }
    void Name(const std::string &s) {
        const size_t n = std::min(s.size(), NetSession::MaxNameLength);
        U8(static_cast<uint8_t>(n));
        Bytes(s.data(), n);
    }
};

bool ParseAddress(const std::string &text, uint32_t &address) {
    in_addr a{};
    if (text.empty() || inet_pton(AF_INET, text.c_str(), &a) != 1)
        return false;
    address = a.s_addr;
    return true;
}

NetSessionGuid RandomGuid() {
    std::random_device rd;
    NetSessionGuid g{};
    for (size_t i = 0; i < g.size(); i += 4) {
        const uint32_t v = rd();
        for (size_t k = 0; k < 4; ++k)
            g[i + k] = static_cast<uint8_t>(v >> (8 * k));
    }
    return g;
}

int EnetUsers = 0;
bool EnetReady = false;

} // namespace

struct NetSession::Impl {
    struct PeerInfo {
        uint32_t Serial = 0;    // which connection of this peer slot
        uint32_t ConnectId = 0; // the transport's id of that connection
        // When it last took a step towards the lobby (first seen, connected, joined), in order: of two
        // that wait, the one that waited longer is ended first.
        uint32_t StepOrder = 0;
        uint32_t PlayerId = 0;
        bool Joined = false;
        bool Admitted = false; // taken in by the application (Admit), or at its join when no Admit is awaited
        bool Ending = false;   // dropped or disconnected by us: nothing more is taken from it
        uint32_t ConnectedAt = 0; // when it was first seen, on the handshake clock
        size_t QueuedMessages = 0;
        size_t QueuedBytes = 0;
        // The send interval: the time from which the next unguaranteed message is due.
        bool Paced = false;
        uint32_t PaceNext = 0;
    };
    struct Queued {
        NetSessionEvent Event;
        size_t Peer = SIZE_MAX;
        uint32_t Serial = 0;
    };
    struct StoredAnswer {
        NetSessionAnswer Answer;
        uint32_t LastSeen = 0;
    };

    NetSessionGuid Application;
    NetSessionOptions Options;
    ENetHost *Host = nullptr;
    bool Hosting = false;
    bool Servicing = false;
    std::vector<PeerInfo> Peers; // by the peer's slot in Host->peers
    uint32_t SerialCounter = 0;
    uint32_t StepCounter = 0;
    uint32_t StepsBeforeService = 0; // StepCounter as the host's service under way began
    std::deque<Queued> Events;
    NetSessionStats Stats;

    // The session.
    std::string SessionName;
    NetSessionGuid Instance{};
    uint32_t MaxPlayers = 0;
    uint32_t SessionFlags = 0;
    // The places a search is told of, once the application counts them (SetPlaces).
    bool PlacesSet = false;
    uint32_t PlacesMax = 0, PlacesTaken = 0;
    std::vector<NetSessionPlayer> Players;
    uint32_t LocalId = 0;
    uint32_t NextPlayerId = 2;

    // A client's connection to its host.
    ENetPeer *HostPeer = nullptr;
    bool Joining = false;
    bool IsJoined = false;
    uint32_t JoinEnd = 0; // the reason a join ended without success
    bool JoinDone = false;
    std::string JoinName;

    // A client's search.
    uint32_t Token = 0;
    std::vector<StoredAnswer> Found;

    static std::vector<Impl *> &Live() {
        static std::vector<Impl *> live;
        return live;
    }

    Impl(const NetSessionGuid &application, const NetSessionOptions &options)
        : Application(application), Options(options) {
        if (EnetUsers++ == 0)
            EnetReady = enet_initialize() == 0;
        Live().push_back(this);
    }
    ~Impl() {
        CloseAll();
        auto &live = Live();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
        if (--EnetUsers == 0 && EnetReady) {
            enet_deinitialize();
            EnetReady = false;
        }
    }

    static Impl *Of(ENetHost *host) {
        for (Impl *i : Live())
            if (i->Host == host)
                return i;
        return nullptr;
    }

    size_t SlotOf(const ENetPeer *peer) const { return static_cast<size_t>(peer - Host->peers); }
    PeerInfo &Info(const ENetPeer *peer) { return Peers[SlotOf(peer)]; }

    bool CreateHost(const ENetAddress *address, size_t peers) {
        if (!EnetReady)
            return false;
        Host = enet_host_create(address, peers, ChannelCount, 0, 0);
        if (Host == nullptr)
            return false;
        Host->intercept = &Intercept;
        if (Options.Compress && enet_host_compress_with_range_coder(Host) != 0) {
            enet_host_destroy(Host);
            Host = nullptr;
            return false;
        }
        Host->maximumPacketSize = Options.MaxMessageSize;
        Host->maximumWaitingData = Options.PeerQueueBytes;
        Peers.assign(Host->peerCount, PeerInfo{});
        return true;
    }

    uint32_t HandshakeNow() const {
        return Options.HandshakeClock != nullptr ? Options.HandshakeClock() : NowMs();
    }

    // Host: the connection in slot i has not joined the session: in the transport's handshake, awaiting
    // its join request, or being told it was refused.
    bool Unjoined(size_t i) const {
        const ENetPeer &p = Host->peers[i];
        const PeerInfo &info = Peers[i];
        return info.Serial != 0 && !info.Joined && p.state != ENET_PEER_STATE_DISCONNECTED &&
               p.state != ENET_PEER_STATE_ZOMBIE && p.connectID == info.ConnectId;
    }
    // Host: a player of the session that the application has not taken in yet.
    bool AwaitingAdmission(size_t i) const {
        const PeerInfo &info = Peers[i];
        return info.Joined && !info.Admitted && !info.Ending &&
               Host->peers[i].state == ENET_PEER_STATE_CONNECTED;
    }

    // Host: ends a connection that has not reached the application's lobby at once, without waiting for
    // its acknowledgement (a peer that never gives one would keep the slot until it times out); a player
    // of the session leaves it.
    void EndEarly(ENetPeer *peer, uint32_t reason) {
        RemovePlayer(peer, reason);
        enet_peer_disconnect_now(peer, reason);
        Info(peer) = PeerInfo{};
    }

    // Host: the slots of the connections that have not joined (or, with `admission`, of the players
    // awaiting it) of one address, or of any with `address` 0.
    std::vector<size_t> Waiting(uint32_t address, bool admission) const {
        std::vector<size_t> slots;
        for (size_t i = 0; i < Host->peerCount; ++i)
            if ((admission ? AwaitingAdmission(i) : Unjoined(i)) &&
                (address == 0 || Host->peers[i].address.host == address))
                slots.push_back(i);
        return slots;
    }

    // Host: ends connections of `slots` until `keep` are left, the one whose last step came first first
    // (a player takes its steps at once; one that stands still while newer ones come is the likelier to
    // be a flood), but none that took it in this service: it has not had a service to take its next. How
    // many ended.
    size_t EndLongestWaiting(std::vector<size_t> slots, size_t keep, uint32_t reason) {
        std::sort(slots.begin(), slots.end(),
                  [this](size_t a, size_t b) { return Peers[a].StepOrder < Peers[b].StepOrder; });
        size_t ended = 0;
        for (; ended + keep < slots.size() && Peers[slots[ended]].StepOrder <= StepsBeforeService; ++ended)
            EndEarly(&Host->peers[slots[ended]], reason);
        return ended;
    }

    // Host: an address holds at most UnjoinedPerAddress connections that have not joined (or players
    // awaiting admission), with room for `coming` more.
    void LimitPerAddress(uint32_t address, bool admission, size_t coming = 0) {
        EndLongestWaiting(Waiting(address, admission), NetSession::UnjoinedPerAddress - coming, NetEndFlood);
    }

    void Stepped(size_t i) { Peers[i].StepOrder = ++StepCounter; }

    // Host: a connection first seen in slot i.
    void Note(size_t i) {
        PeerInfo &info = Peers[i];
        info = PeerInfo{};
        info.Serial = ++SerialCounter;
        info.ConnectId = Host->peers[i].connectID;
        info.ConnectedAt = HandshakeNow();
        Stepped(i);
        Stats.ConnectionsSeen += Hosting ? 1 : 0;
    }

    // Host: connections in the transport's handshake are taken into the count of their address as soon
    // as they are seen (the transport reports a connection only once its handshake is done).
    void NoteHandshakes() {
        std::vector<uint32_t> addresses;
        for (size_t i = 0; i < Host->peerCount; ++i) {
            const ENetPeer &p = Host->peers[i];
            if (p.state < ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
                p.state > ENET_PEER_STATE_CONNECTION_SUCCEEDED ||
                (Peers[i].Serial != 0 && Peers[i].ConnectId == p.connectID))
                continue;
            Note(i);
            if (std::find(addresses.begin(), addresses.end(), p.address.host) == addresses.end())
                addresses.push_back(p.address.host);
        }
        for (uint32_t address : addresses)
            LimitPerAddress(address, false);
    }

    // Host: the players it keeps: its own, and those taken in. One still awaiting admission gives its
    // place up to a join (MakeRoom), so a search is not told of it.
    uint32_t PlayersKept() const { return static_cast<uint32_t>(Players.size() - Waiting(0, true).size()); }

    // Host: a join to a full session takes the place of the player that has waited longest for the
    // application to take it in; false when every player is in.
    bool MakeRoom() {
        const std::vector<size_t> slots = Waiting(0, true);
        return !slots.empty() && EndLongestWaiting(slots, slots.size() - 1, NetEndSessionFull) == 1;
    }

    void ConfigurePeer(ENetPeer *peer) {
        enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, Options.TimeoutMinMs, Options.TimeoutMaxMs);
        enet_peer_ping_interval(peer, Options.PingIntervalMs);
    }

    ENetPeer *PeerOfPlayer(uint32_t id) {
        if (Host == nullptr || !Hosting || id < 2)
            return nullptr;
        for (size_t i = 0; i < Host->peerCount; ++i)
            if (Peers[i].Joined && !Peers[i].Ending && Peers[i].PlayerId == id &&
                Host->peers[i].state == ENET_PEER_STATE_CONNECTED)
                return &Host->peers[i];
        return nullptr;
    }

    // An unguaranteed message to a client has gone: the next is due one interval after the last was
    // due, so that a sender that ticks unevenly keeps the rate on average; after a pause (late by an
    // interval or more) or when sent early, one interval from now.
    void Pace(const ENetPeer *peer) {
        PeerInfo &info = Info(peer);
        const uint32_t interval = Options.SendIntervalMs, now = NowMs();
        const auto late = [now](uint32_t t) { return static_cast<int32_t>(now - t); };
        const uint32_t from =
            info.Paced && late(info.PaceNext) < static_cast<int32_t>(interval) ? info.PaceNext : now;
        info.PaceNext = late(from) < 0 ? now + interval : from + interval;
        info.Paced = true;
    }

    bool Pacing(const ENetPeer *peer) const {
        const PeerInfo &info = Peers[SlotOf(peer)];
        return info.Paced && static_cast<int32_t>(info.PaceNext - NowMs()) > 0;
    }

    // The socket's counters move into the statistics (the transport's own are 32 bits wide).
    void CountDatagrams() {
        if (Host == nullptr)
            return;
        Stats.DatagramsSent += Host->totalSentPackets;
        Stats.BytesSent += Host->totalSentData;
        Stats.DatagramsReceived += Host->totalReceivedPackets;
        Stats.BytesReceived += Host->totalReceivedData;
        Host->totalSentPackets = Host->totalSentData = 0;
        Host->totalReceivedPackets = Host->totalReceivedData = 0;
    }

    void SendControl(ENetPeer *peer, const Writer &w) {
        ENetPacket *p = enet_packet_create(w.B.data(), w.B.size(), ENET_PACKET_FLAG_RELIABLE);
        if (p != nullptr && enet_peer_send(peer, ControlChannel, p) < 0)
            enet_packet_destroy(p);
    }
    // To every joined client but one.
    void BroadcastControl(const Writer &w, const ENetPeer *except) {
        for (size_t i = 0; i < Host->peerCount; ++i)
            if (Peers[i].Joined && !Peers[i].Ending && &Host->peers[i] != except)
                SendControl(&Host->peers[i], w);
    }

    void Queue(NetSessionEvent event, const ENetPeer *peer) {
        Queued q;
        q.Event = std::move(event);
        if (peer != nullptr) {
            q.Peer = SlotOf(peer);
            PeerInfo &info = Peers[q.Peer];
            q.Serial = info.Serial;
            info.QueuedMessages += 1;
            info.QueuedBytes += q.Event.Data.size();
        }
        Stats.QueuedMessages += 1;
        Stats.QueuedBytes += q.Event.Data.size();
        Stats.PeakQueuedBytes = std::max(Stats.PeakQueuedBytes, Stats.QueuedBytes);
        Events.push_back(std::move(q));
    }

    void QueuePlayerLeft(uint32_t id, uint32_t reason) {
        NetSessionEvent e;
        e.Kind = NetSessionEventKind::PlayerLeft;
        e.PlayerId = id;
        e.Reason = reason;
        Queue(std::move(e), nullptr);
    }

    // Host: a joined player leaves the list; the other clients are told.
    void RemovePlayer(ENetPeer *peer, uint32_t reason) {
        PeerInfo &info = Info(peer);
        if (!info.Joined || info.Ending)
            return;
        info.Ending = true;
        const uint32_t id = info.PlayerId;
        Players.erase(std::remove_if(Players.begin(), Players.end(),
                                     [id](const NetSessionPlayer &p) { return p.Id == id; }),
                      Players.end());
        Writer w;
        w.U8(CtlPlayerRemoved);
        w.U32(id);
        BroadcastControl(w, peer);
        QueuePlayerLeft(id, reason);
    }

    // A peer that has sent more than may wait for the game.
    bool Flooding(const ENetPeer *peer, size_t bytes) {
        const PeerInfo &info = Info(peer);
        return info.QueuedMessages + 1 > Options.PeerQueueMessages ||
               info.QueuedBytes + bytes > Options.PeerQueueBytes;
    }

    void EndClientConnection(uint32_t reason, bool quit) {
        const bool wasJoined = IsJoined;
        HostPeer = nullptr;
        IsJoined = false;
        Players.clear();
        LocalId = 0;
        if (Joining) {
            JoinDone = true;
            JoinEnd = reason == NetEndLost ? NetEndNoAnswer : reason;
        } else if (wasJoined) {
            NetSessionEvent e;
            e.Kind = quit ? NetSessionEventKind::HostQuit : NetSessionEventKind::SessionLost;
            e.Reason = reason;
            Queue(std::move(e), nullptr);
        }
    }

    void HandleConnect(ENetPeer *peer, uint32_t data) {
        PeerInfo &info = Info(peer);
        // A connection seen in its handshake keeps its deadline, and has taken a step.
        if (!Hosting || info.Serial == 0 || info.ConnectId != peer->connectID)
            Note(SlotOf(peer));
        else
            Stepped(SlotOf(peer));
        if (Hosting) {
            ConfigurePeer(peer);
            // Another program's connection cannot read our reasons: it ends at once.
            if (data != NetSession::ConnectData)
                EndEarly(peer, NetEndWrongApplication);
            else
                LimitPerAddress(peer->address.host, false);
        } else if (peer != HostPeer) {
            // Nobody connects to a client.
            enet_peer_reset(peer);
        } else {
            Writer w;
            w.U8(CtlJoin);
            w.Bytes(Application.data(), Application.size());
            w.Name(JoinName);
            SendControl(peer, w);
        }
    }

    void HandleHostControl(ENetPeer *peer, Reader &r) {
        PeerInfo &info = Info(peer);
        if (info.Joined || info.Ending)
            return;
        const uint8_t kind = r.U8();
        const uint8_t *app = r.Take(Application.size());
        std::string name = r.Name();
        if (!r.Ok || kind != CtlJoin) {
            EndEarly(peer, NetEndBadHandshake);
            return;
        }
        uint32_t refusal = 0;
        if (std::memcmp(app, Application.data(), Application.size()) != 0)
            refusal = NetEndWrongApplication;
        else if (SessionFlags & FlagJoinDisabled)
            refusal = NetEndGameStarted;
        else if (Players.size() >= MaxPlayers && !(Options.AdmitsJoins && MakeRoom()))
            refusal = NetEndSessionFull;
        if (refusal != 0) {
            // Told why, as a reason the joining program reads; until it has the news the connection
            // still counts among its address's unjoined ones, and ends at the join wait's end.
            info.Ending = true;
            enet_peer_disconnect(peer, refusal);
            return;
        }
        // A newer player of an address takes the place of its oldest that the application has not taken in.
        if (Options.AdmitsJoins)
            LimitPerAddress(peer->address.host, true, 1);
        info.Joined = true;
        info.Admitted = !Options.AdmitsJoins;
        Stepped(SlotOf(peer));
        info.PlayerId = NextPlayerId++;
        Players.push_back({info.PlayerId, name});
        Writer welcome;
        welcome.U8(CtlWelcome);
        welcome.U32(info.PlayerId);
        welcome.U32(SessionFlags);
        welcome.U8(static_cast<uint8_t>(Players.size()));
        for (const NetSessionPlayer &p : Players) {
            welcome.U32(p.Id);
            welcome.Name(p.Name);
        }
        SendControl(peer, welcome);
        Writer added;
        added.U8(CtlPlayerAdded);
        added.U32(info.PlayerId);
        added.Name(name);
        BroadcastControl(added, peer);
        NetSessionEvent e;
        e.Kind = NetSessionEventKind::PlayerJoined;
        e.PlayerId = info.PlayerId;
        e.Name = std::move(name);
        Queue(std::move(e), nullptr);
    }

    void HandleClientControl(Reader &r) {
        const uint8_t kind = r.U8();
        if (kind == CtlWelcome && Joining && !IsJoined) {
            const uint32_t id = r.U32();
            const uint32_t flags = r.U32();
            const size_t count = r.U8();
            std::vector<NetSessionPlayer> players;
            for (size_t i = 0; i < count && r.Ok; ++i) {
                NetSessionPlayer p;
                p.Id = r.U32();
                p.Name = r.Name();
                players.push_back(std::move(p));
            }
            if (!r.Ok)
                return;
            LocalId = id;
            SessionFlags = flags;
            Players = std::move(players);
            IsJoined = true;
            JoinDone = true;
        } else if (kind == CtlPlayerAdded && IsJoined) {
            NetSessionPlayer p;
            p.Id = r.U32();
            p.Name = r.Name();
            if (!r.Ok || Players.size() >= 255)
                return;
            Players.push_back(p);
            NetSessionEvent e;
            e.Kind = NetSessionEventKind::PlayerJoined;
            e.PlayerId = p.Id;
            e.Name = p.Name;
            Queue(std::move(e), nullptr);
        } else if (kind == CtlPlayerRemoved && IsJoined) {
            const uint32_t id = r.U32();
            if (!r.Ok)
                return;
            const size_t before = Players.size();
            Players.erase(std::remove_if(Players.begin(), Players.end(),
                                         [id](const NetSessionPlayer &p) { return p.Id == id; }),
                          Players.end());
            if (Players.size() != before)
                QueuePlayerLeft(id, NetEndLeft);
        } else if (kind == CtlFlags && IsJoined) {
            const uint32_t flags = r.U32();
            if (!r.Ok)
                return;
            const bool started = (flags & FlagJoinDisabled) && !(SessionFlags & FlagJoinDisabled);
            SessionFlags = flags;
            if (started) {
                NetSessionEvent e;
                e.Kind = NetSessionEventKind::GameStarted;
                Queue(std::move(e), nullptr);
            }
        }
    }

    void HandleReceive(ENetPeer *peer, uint8_t channel, ENetPacket *packet) {
        PeerInfo &info = Info(peer);
        Reader r{packet->data, packet->dataLength};
        if (Hosting) {
            if (channel == ControlChannel) {
                HandleHostControl(peer, r);
                return;
            }
            if (channel != DataChannel || !info.Joined || info.Ending) {
                Stats.DroppedMessages += 1;
                return;
            }
            if (Flooding(peer, packet->dataLength)) {
                Stats.FloodDisconnects += 1;
                RemovePlayer(peer, NetEndFlood);
                enet_peer_disconnect(peer, NetEndFlood);
                return;
            }
        } else {
            if (peer != HostPeer) {
                Stats.DroppedMessages += 1;
                return;
            }
            if (channel == ControlChannel) {
                HandleClientControl(r);
                return;
            }
            if (channel != DataChannel || !IsJoined) {
                Stats.DroppedMessages += 1;
                return;
            }
            if (Flooding(peer, packet->dataLength)) {
                Stats.FloodDisconnects += 1;
                enet_peer_disconnect(peer, NetEndFlood);
                EndClientConnection(NetEndFlood, false);
                return;
            }
        }
        NetSessionEvent e;
        e.Kind = NetSessionEventKind::Data;
        e.PlayerId = Hosting ? info.PlayerId : HostPlayer;
        e.Reliable = (packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
        e.Data.assign(packet->data, packet->data + packet->dataLength);
        Queue(std::move(e), peer);
    }

    void HandleDisconnect(ENetPeer *peer, uint32_t reason) {
        if (Hosting) {
            RemovePlayer(peer, reason);
            Info(peer) = PeerInfo{};
        } else if (peer == HostPeer) {
            EndClientConnection(reason, reason == NetEndHostClosed);
        }
    }

    // Host: connections that have not joined within the join wait of their first sight are let go,
    // whatever state the transport holds them in.
    void EndSilentConnections() {
        const uint32_t now = HandshakeNow();
        for (size_t i = 0; i < Host->peerCount; ++i)
            if (Unjoined(i) && now - Peers[i].ConnectedAt > Options.JoinWaitMs)
                EndEarly(&Host->peers[i], NetEndBadHandshake);
    }

    void Service() {
        if (Host == nullptr || Servicing)
            return;
        Servicing = true;
        StepsBeforeService = StepCounter;
        ENetEvent ev;
        for (int budget = ServiceBudget; budget > 0; --budget) {
            if (Host == nullptr || enet_host_service(Host, &ev, 0) <= 0)
                break;
            switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT:
                HandleConnect(ev.peer, ev.data);
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                HandleReceive(ev.peer, ev.channelID, ev.packet);
                enet_packet_destroy(ev.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                HandleDisconnect(ev.peer, ev.data);
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
            }
        }
        if (Host != nullptr && Hosting) {
            NoteHandshakes();
            EndSilentConnections();
        }
        CountDatagrams();
        Servicing = false;
    }

    // Discovery packets, taken off the socket before the connection protocol sees them.
    static int Intercept(ENetHost *host, ENetEvent *) {
        Impl *self = Of(host);
        const uint8_t *data = host->receivedData;
        const size_t size = host->receivedDataLength;
        if (self == nullptr || size < 4)
            return 0;
        if (std::memcmp(data, QueryMagic, 4) == 0) {
            if (self->Hosting)
                self->AnswerQuery(data, size, host->receivedAddress);
            return 1;
        }
        if (std::memcmp(data, AnswerMagic, 4) == 0) {
            if (!self->Hosting)
                self->TakeAnswer(data, size, host->receivedAddress);
            return 1;
        }
        return 0;
    }

    void DiscoveryHeader(Writer &w, const char *magic, uint8_t kind, uint32_t token) const {
        uint8_t header[discovery::HeaderSize];
        discovery::PutHeader(header, magic, kind, Application.data(), token);
        w.Bytes(header, sizeof(header));
    }

    // The header every discovery packet under magic begins with, of our version and application; the
    // reader is then past it.
    bool ReadDiscoveryHeader(Reader &r, const char *magic, uint8_t &kind, uint32_t &token) const {
        discovery::Header header;
        if (!discovery::ReadHeader(r.P, r.N, magic, Application.data(), header))
            return false;
        r.Take(discovery::HeaderSize);
        kind = header.Kind;
        token = header.Token;
        return true;
    }

    void AnswerQuery(const uint8_t *data, size_t size, const ENetAddress &from) {
        Reader r{data, size};
        uint8_t kind = 0;
        uint32_t token = 0;
        if (!ReadDiscoveryHeader(r, QueryMagic, kind, token) || size != QuerySize ||
            (kind != KindSession && kind != KindEcho))
            return;
        Writer w;
        DiscoveryHeader(w, AnswerMagic, kind, token);
        if (kind == KindSession) {
            w.Bytes(Instance.data(), Instance.size());
            w.U32(PlacesSet ? PlacesMax : MaxPlayers);
            w.U32(PlacesSet ? PlacesTaken : PlayersKept());
            w.U32(SessionFlags);
            w.Name(SessionName);
        }
        ENetBuffer buffer;
        buffer.data = w.B.data();
        buffer.dataLength = w.B.size();
        if (enet_socket_send(Host->socket, &from, &buffer, 1) > 0)
            Stats.AnswersSent += 1;
    }

    void TakeAnswer(const uint8_t *data, size_t size, const ENetAddress &from) {
        Reader r{data, size};
        uint8_t kind = 0;
        uint32_t token = 0;
        if (!ReadDiscoveryHeader(r, AnswerMagic, kind, token) || kind != KindSession || token != Token)
            return;
        NetSessionAnswer a;
        const uint8_t *instance = r.Take(a.Instance.size());
        a.MaxPlayers = r.U32();
        a.CurrentPlayers = r.U32();
        a.Flags = r.U32();
        a.Name = r.Name();
        if (!r.Ok)
            return;
        std::memcpy(a.Instance.data(), instance, a.Instance.size());
        a.Address = IPv4Text(from.host);
        a.Port = from.port;
        const uint32_t now = NowMs();
        for (StoredAnswer &s : Found)
            if (s.Answer.Instance == a.Instance && s.Answer.Address == a.Address && s.Answer.Port == a.Port) {
                s.Answer = std::move(a);
                s.LastSeen = now;
                return;
            }
        if (Found.size() >= MaxAnswers) {
            // The session heard from least recently makes room.
            auto oldest = std::min_element(Found.begin(), Found.end(), [now](const auto &x, const auto &y) {
                return now - x.LastSeen > now - y.LastSeen;
            });
            Found.erase(oldest);
        }
        Found.push_back({std::move(a), now});
    }

    bool AwaitingAcknowledgement() const {
        for (size_t i = 0; i < Host->peerCount; ++i) {
            ENetPeer &p = Host->peers[i];
            if (p.state == ENET_PEER_STATE_CONNECTED &&
                (!enet_list_empty(&p.sentReliableCommands) || !enet_list_empty(&p.outgoingCommands)))
                return true;
        }
        return false;
    }

    void CloseAll() {
        if (Host == nullptr)
            return;
        if (Hosting) {
            enet_host_flush(Host);
            // The last messages (a level's results go in the last frames) are sent again until each
            // client has them, for a moment at most: a datagram lost on a busy machine is not the end.
            const uint32_t start = NowMs();
            ENetEvent event;
            while (AwaitingAcknowledgement() && NowMs() - start < CloseLingerMs)
                while (NowMs() - start < CloseLingerMs && enet_host_service(Host, &event, 5) > 0)
                    if (event.type == ENET_EVENT_TYPE_RECEIVE)
                        enet_packet_destroy(event.packet);
            for (size_t i = 0; i < Host->peerCount; ++i)
                if (Host->peers[i].state != ENET_PEER_STATE_DISCONNECTED)
                    enet_peer_disconnect(&Host->peers[i], NetEndHostClosed);
        } else {
            LeaveHost();
        }
        enet_host_flush(Host);
        enet_host_destroy(Host);
        Host = nullptr;
        Hosting = false;
        Peers.clear();
        Players.clear();
        Events.clear();
        Stats.QueuedMessages = 0;
        Stats.QueuedBytes = 0;
        Found.clear();
        LocalId = 0;
        SessionFlags = 0;
        PlacesSet = false;
    }

    void LeaveHost() {
        if (HostPeer != nullptr) {
            enet_host_flush(Host);
            enet_peer_disconnect(HostPeer, NetEndLeft);
            enet_host_flush(Host);
        }
        HostPeer = nullptr;
        IsJoined = false;
        Joining = false;
        Players.clear();
        LocalId = 0;
        SessionFlags = 0;
        Events.clear();
        Stats.QueuedMessages = 0;
        Stats.QueuedBytes = 0;
        for (PeerInfo &p : Peers)
            p.QueuedMessages = p.QueuedBytes = 0;
    }
};

NetSession::NetSession(const NetSessionGuid &application, const NetSessionOptions &options)
    : impl_(std::make_unique<Impl>(application, options)) {}

NetSession::~NetSession() = default;

bool NetSession::Host(uint16_t port, const std::string &sessionName, uint32_t maxPlayers, uint32_t flags,
                      const std::string &playerName) {
    Impl &m = *impl_;
    if (m.Host != nullptr || maxPlayers < 1)
        return false;
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (!m.CreateHost(&address, maxPlayers + SparePeers))
        return false;
    // One address cannot take the whole room for connections, in any state of the transport, even between
    // two services (which end what is more than UnjoinedPerAddress of one address).
    m.Host->duplicatePeers = PeersPerAddress(maxPlayers);
    m.Hosting = true;
    m.SessionName = sessionName.substr(0, MaxNameLength);
    m.Instance = RandomGuid();
    m.MaxPlayers = maxPlayers;
    m.SessionFlags = flags;
    m.Players = {{HostPlayer, playerName}};
    m.LocalId = HostPlayer;
    m.NextPlayerId = 2;
    return true;
}

bool NetSession::IsHost() const {
    return impl_->Host != nullptr && impl_->Hosting;
}
uint16_t NetSession::Port() const {
    if (impl_->Host == nullptr)
        return 0;
    ENetAddress bound{};
    return enet_socket_get_address(impl_->Host->socket, &bound) == 0 ? bound.port : impl_->Host->address.port;
}
uint32_t NetSession::Flags() const {
    return impl_->SessionFlags;
}

void NetSession::SetFlags(uint32_t flags) {
    Impl &m = *impl_;
    if (!IsHost() || flags == m.SessionFlags)
        return;
    m.SessionFlags = flags;
    Writer w;
    w.U8(CtlFlags);
    w.U32(flags);
    m.BroadcastControl(w, nullptr);
}

bool NetSession::DropPlayer(uint32_t id, uint32_t reason) {
    Impl &m = *impl_;
    ENetPeer *peer = m.PeerOfPlayer(id);
    if (peer == nullptr)
        return false;
    m.RemovePlayer(peer, reason);
    // What was sent to it still arrives first.
    enet_peer_disconnect_later(peer, reason);
    return true;
}

void NetSession::SetPlaces(uint32_t maxPlayers, uint32_t taken) {
    Impl &m = *impl_;
    m.PlacesSet = true;
    m.PlacesMax = maxPlayers;
    m.PlacesTaken = taken;
}

bool NetSession::Admit(uint32_t id) {
    Impl &m = *impl_;
    ENetPeer *peer = m.PeerOfPlayer(id);
    if (peer == nullptr)
        return false;
    m.Info(peer).Admitted = true;
    return true;
}

size_t NetSession::ConnectionsHeld() const {
    const Impl &m = *impl_;
    size_t n = 0;
    for (size_t i = 0; m.Host != nullptr && i < m.Host->peerCount; ++i)
        n += m.Host->peers[i].state != ENET_PEER_STATE_DISCONNECTED ? 1 : 0;
    return n;
}

bool NetSession::OpenClient() {
    Impl &m = *impl_;
    if (m.Host != nullptr)
        return !m.Hosting;
    // A second slot lets a new join start while the last connection still says goodbye.
    if (!m.CreateHost(nullptr, 2))
        return false;
    std::random_device rd;
    m.Token = rd();
    return true;
}

bool NetSession::SendQuery(const std::string &address, uint16_t port) {
    Impl &m = *impl_;
    uint32_t host = 0;
    if (m.Host == nullptr || m.Hosting ||
        !ParseAddress(address.empty() ? m.Options.BroadcastAddress : address, host))
        return false;
    Writer w;
    m.DiscoveryHeader(w, QueryMagic, KindSession, m.Token);
    w.B.resize(QuerySize, 0);
    ENetAddress to;
    to.host = host;
    to.port = port;
    ENetBuffer buffer;
    buffer.data = w.B.data();
    buffer.dataLength = w.B.size();
    return enet_socket_send(m.Host->socket, &to, &buffer, 1) >= 0;
}

std::vector<NetSessionAnswer> NetSession::Answers(uint32_t maxAgeMs) const {
    std::vector<NetSessionAnswer> out;
    const uint32_t now = NowMs();
    for (const auto &s : impl_->Found)
        if (now - s.LastSeen <= maxAgeMs)
            out.push_back(s.Answer);
    return out;
}

bool NetSession::Join(const NetSessionAnswer &session, const std::string &playerName, uint32_t &reason) {
    Impl &m = *impl_;
    reason = NetEndNoAnswer;
    uint32_t host = 0;
    if (m.Host == nullptr || m.Hosting || m.HostPeer != nullptr || !ParseAddress(session.Address, host))
        return false;
    ENetAddress to;
    to.host = host;
    to.port = session.Port;
    ENetPeer *peer = enet_host_connect(m.Host, &to, ChannelCount, ConnectData);
    if (peer == nullptr)
        return false;
    m.ConfigurePeer(peer);
    m.HostPeer = peer;
    m.Joining = true;
    m.JoinDone = false;
    m.JoinEnd = NetEndNoAnswer;
    m.JoinName = playerName;
    const uint32_t start = NowMs();
    while (!m.JoinDone && NowMs() - start < m.Options.JoinWaitMs) {
        ServiceAll();
        if (m.JoinDone || m.Host == nullptr)
            break;
        enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
        enet_socket_wait(m.Host->socket, &condition, 1);
    }
    m.Joining = false;
    if (m.IsJoined)
        return true;
    reason = m.JoinEnd;
    // The host may take this attempt in yet, on a busy machine: it is told at once that the attempt ends,
    // and what it still sends for it goes to a socket this client no longer has. On the same socket and
    // slot, a later attempt would take it for its own (a welcome of a player nobody plays, the end of the
    // attempt's connection).
    if (m.HostPeer != nullptr)
        enet_peer_disconnect_now(m.HostPeer, NetEndLeft);
    m.HostPeer = nullptr;
    m.CountDatagrams();
    enet_host_destroy(m.Host);
    m.Host = nullptr;
    if (!m.CreateHost(nullptr, 2))
        m.Peers.clear();
    return false;
}

bool NetSession::Joined() const {
    return impl_->IsJoined;
}

void NetSession::Leave() {
    Impl &m = *impl_;
    if (m.Host != nullptr && !m.Hosting)
        m.LeaveHost();
}

void NetSession::Close() {
    impl_->CloseAll();
}
bool NetSession::IsOpen() const {
    return impl_->Host != nullptr;
}

bool NetSession::Send(uint32_t to, const void *data, size_t size, bool reliable) {
    Impl &m = *impl_;
    if (m.Host == nullptr || size > m.Options.MaxMessageSize)
        return false;
    std::vector<ENetPeer *> targets;
    if (m.Hosting) {
        if (to == AllPlayers) {
            for (size_t i = 0; i < m.Host->peerCount; ++i)
                if (m.Peers[i].Joined && !m.Peers[i].Ending)
                    targets.push_back(&m.Host->peers[i]);
        } else if (ENetPeer *peer = m.PeerOfPlayer(to)) {
            targets.push_back(peer);
        } else {
            return false;
        }
    } else {
        if (!m.IsJoined || m.HostPeer == nullptr || (to != AllPlayers && to != HostPlayer))
            return false;
        targets.push_back(m.HostPeer);
    }
    if (targets.empty())
        return true;
    // An unguaranteed message larger than a datagram travels in unguaranteed pieces: a lost piece costs
    // that message, not a resend that holds up the messages behind it.
    ENetPacket *packet = enet_packet_create(
        data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
    if (packet == nullptr)
        return false;
    bool sent = true;
    for (ENetPeer *peer : targets) {
        sent = enet_peer_send(peer, DataChannel, packet) == 0 && sent;
        if (m.Hosting && !reliable && m.Options.SendIntervalMs > 0)
            m.Pace(peer);
    }
    if (packet->referenceCount == 0)
        enet_packet_destroy(packet);
    return sent;
}

size_t NetSession::SendQueueLength(uint32_t to) const {
    Impl &m = *impl_;
    ENetPeer *peer = m.Hosting ? m.PeerOfPlayer(to) : (to == HostPlayer ? m.HostPeer : nullptr);
    if (peer == nullptr)
        return 0;
    size_t n = 0;
    for (ENetListNode *node = peer->outgoingCommands.sentinel.next; node != &peer->outgoingCommands.sentinel;
         node = node->next)
        ++n;
    return n + (m.Hosting && m.Pacing(peer) ? 1 : 0);
}

void NetSession::Flush() {
    if (impl_->Host != nullptr) {
        enet_host_flush(impl_->Host);
        impl_->CountDatagrams();
    }
}

void NetSession::Service() {
    impl_->Service();
}

bool NetSession::NextEvent(NetSessionEvent &event) {
    Impl &m = *impl_;
    if (m.Events.empty())
        return false;
    Impl::Queued q = std::move(m.Events.front());
    m.Events.pop_front();
    const size_t bytes = q.Event.Data.size();
    m.Stats.QueuedMessages -= 1;
    m.Stats.QueuedBytes -= bytes;
    if (q.Peer < m.Peers.size() && m.Peers[q.Peer].Serial == q.Serial) {
        m.Peers[q.Peer].QueuedMessages -= 1;
        m.Peers[q.Peer].QueuedBytes -= bytes;
    }
    event = std::move(q.Event);
    return true;
}

size_t NetSession::EventCount() const {
    return impl_->Events.size();
}

void NetSession::ServiceAll() {
    // A session closed while others are serviced leaves the list: walk a copy.
    const std::vector<Impl *> live = Impl::Live();
    for (Impl *i : live)
        if (std::find(Impl::Live().begin(), Impl::Live().end(), i) != Impl::Live().end())
            i->Service();
}

uint32_t NetSession::LocalPlayerId() const {
    return impl_->LocalId;
}
const std::vector<NetSessionPlayer> &NetSession::Players() const {
    return impl_->Players;
}

std::vector<std::string> NetSession::PlayerAddresses(uint32_t id) const {
    Impl &m = *impl_;
    if (m.Host == nullptr || id == 0)
        return {};
    if (id == m.LocalId)
        return LocalIPv4Addresses();
    ENetPeer *peer = m.Hosting ? m.PeerOfPlayer(id) : (id == HostPlayer ? m.HostPeer : nullptr);
    if (peer == nullptr)
        return {};
    return {IPv4Text(peer->address.host)};
}

const NetSessionStats &NetSession::Stats() const {
    return impl_->Stats;
}
