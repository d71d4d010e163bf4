// Network sessions over UDP: one host and its clients, with players, messages and a small discovery
// that finds hosted sessions at an address or by a broadcast on the local network.
//
// A session carries byte strings, guaranteed or not, and knows nothing of what they mean. What happens
// to the session itself (a player joined or left, the host quit, the connection was lost, the game
// started) arrives as events of its own kind on a channel of its own, so application data is never
// taken for one of them. A client talks only to its host; the host identifies every sender by its
// connection, never by anything the sender writes.
//
// Everything runs on the caller's thread: `Service` does the socket work and queues events, `NextEvent`
// hands them over in order. Between two calls of the game's receive, the events of one peer are bounded
// in number and bytes: a peer that sends more is disconnected, so a flood costs bounded memory.
//
// Discovery packets (little-endian; the query is padded so that no answer is larger than its query):
//   query  (320 bytes): "DKVQ", version 1, kind (1 session, 2 echo), 2 zero bytes, application id (16),
//                       token (u32), zero padding
//   answer (28 + ...):  "DKVA", version 1, kind, 2 zero bytes, application id (16), token (u32); for a
//                       session also: instance id (16), max players (u32), current players (u32),
//                       flags (u32), name length (u8), name
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using NetSessionGuid = std::array<uint8_t, 16>;

struct NetSessionOptions {
    // A peer that answers nothing is lost after between TimeoutMinMs and TimeoutMaxMs; idle peers are
    // pinged every PingIntervalMs. Long work that cannot service the session (a large map load between
    // its service points) must stay below the first.
    uint32_t TimeoutMinMs = 10000;
    uint32_t TimeoutMaxMs = 30000;
    uint32_t PingIntervalMs = 500;
    // How long a join waits for the host's answer, and a host for a new connection's join request.
    uint32_t JoinWaitMs = 5000;
    // The largest message sent or received.
    size_t MaxMessageSize = 65536;
    // What one peer may have waiting for the game between two receives; more and it is disconnected.
    size_t PeerQueueMessages = 4096;
    size_t PeerQueueBytes = size_t{1} << 20;
    // Datagrams travel compressed (each on its own, with the transport's range coder) where that makes
    // them smaller. Both ends must agree: every session of this program compresses.
    bool Compress = true;
    // Host: the shortest time between two unguaranteed messages to one client on average (0: none).
    // Within it the client's send queue counts one message more (SendQueueLength), so that a sender
    // that waits for an empty queue sends current messages at this rate at most, not old ones late.
    uint32_t SendIntervalMs = 0;
    // Where a search without an address is broadcast.
    std::string BroadcastAddress = "255.255.255.255";
    // The clock of a host's deadline for a new connection's join request, in milliseconds (null: the
    // steady clock; tests set their own).
    uint32_t (*HandshakeClock)() = nullptr;
    // Host: the application takes each joined player in itself (Admit), once the player has shown it is
    // one (a game: its lobby join request). Until then the player holds a place the way a connection that
    // never joins holds a slot: one address holds at most UnjoinedPerAddress such players (a newer one
    // ends its oldest), and a join to a full session takes the place of the one that has waited longest.
    // Off: a player is in once it has joined.
    bool AdmitsJoins = false;
};

enum class NetSessionEventKind : uint8_t {
    PlayerJoined, // PlayerId, Name
    PlayerLeft,   // PlayerId, Reason (NetEndLost when it timed out)
    HostQuit,     // client: the host closed the session
    SessionLost,  // client: the host stopped answering (Reason NetEndLost) or ended the connection
    GameStarted,  // client: the host closed the session to new players
    Data,         // PlayerId (the sender), Data, Reliable
};

// Why a connection ended: the reason a refused join or a disconnection carries.
enum NetEndReason : uint32_t {
    NetEndLost = 0, // nothing was heard for the time-out
    NetEndGameStarted = 1,
    NetEndSessionFull = 2,
    NetEndWrongApplication = 3,
    NetEndFlood = 4,
    NetEndDropped = 5,
    NetEndHostClosed = 6,
    NetEndLeft = 7,
    NetEndBadHandshake = 8,
    NetEndNoAnswer = 9,
};

struct NetSessionEvent {
    NetSessionEventKind Kind = NetSessionEventKind::Data;
    uint32_t PlayerId = 0;
    uint32_t Reason = 0;
    bool Reliable = false;
    std::string Name;
    std::vector<uint8_t> Data;
};

// A session found by a search.
struct NetSessionAnswer {
    std::string Name;
    NetSessionGuid Instance{};
    uint32_t MaxPlayers = 0;
    uint32_t CurrentPlayers = 0;
    uint32_t Flags = 0;
    std::string Address; // dotted IPv4 of the host
    uint16_t Port = 0;
};

struct NetSessionPlayer {
    uint32_t Id = 0;
    std::string Name;
};

struct NetSessionStats {
    size_t QueuedMessages = 0;   // events waiting for NextEvent
    size_t QueuedBytes = 0;      // their data
    size_t PeakQueuedBytes = 0;  // the most data that ever waited
    size_t FloodDisconnects = 0; // peers disconnected for sending too much
    size_t DroppedMessages = 0;  // data refused: from a peer not (or no longer) in the session
    size_t AnswersSent = 0;      // discovery answers of a host
    size_t ConnectionsSeen = 0;  // a host's connections, counted when first seen (in their handshake)
    // The datagrams of this session's socket and their bytes (after IP and UDP, compressed as sent).
    uint64_t DatagramsSent = 0;
    uint64_t BytesSent = 0;
    uint64_t DatagramsReceived = 0;
    uint64_t BytesReceived = 0;
};

class NetSession {
public:
    static constexpr uint32_t AllPlayers = 0;
    static constexpr uint32_t HostPlayer = 1;
    // A session flag: the host takes no further players.
    static constexpr uint32_t FlagJoinDisabled = 0x20;
    // Names longer than this are cut.
    static constexpr size_t MaxNameLength = 255;
    // The data of a connection request of this program's sessions: a connection without it is another
    // program's.
    static constexpr uint32_t ConnectData = 0x3156'4B44; // "DKV1"
    // A host keeps at most this many connections of one address that have not joined yet, in whatever
    // state of the transport (its handshake, awaiting the join request, being told it was refused), and
    // as many players of one address it has not admitted (AdmitsJoins): a newer one ends the one that has
    // waited longest since its last step (first seen, connected, joined), at once, so that one address
    // cannot fill the host's room for connections or its places; none is ended before it has had a
    // whole service of the host to take its next step. Each connection has the join wait (JoinWaitMs)
    // from the moment the host first sees it to join.
    static constexpr size_t UnjoinedPerAddress = 4;
    // The connections of one address a host takes at all, in any state: every client of a full game of
    // maxPlayers (the host's own player among them) behind one home router, and as many joining.
    static constexpr size_t PeersPerAddress(uint32_t maxPlayers) {
        return maxPlayers - 1 + UnjoinedPerAddress;
    }

    NetSession(const NetSessionGuid &application, const NetSessionOptions &options = {});
    ~NetSession();
    NetSession(const NetSession &) = delete;
    NetSession &operator=(const NetSession &) = delete;

    // Hosting on all of this computer's addresses; port 0 takes a free one. The host's own player is
    // HostPlayer. False when the port cannot be opened.
    bool Host(uint16_t port, const std::string &sessionName, uint32_t maxPlayers, uint32_t flags,
              const std::string &playerName);
    bool IsHost() const;
    // The port this session's socket uses (a client's is known after its first send).
    uint16_t Port() const;
    uint32_t Flags() const;
    // Host: changes the session's flags; with FlagJoinDisabled every later join is refused and the
    // clients get GameStarted.
    void SetFlags(uint32_t flags);
    // Host: ends a client's connection once what was sent to it has arrived, for `reason` (NetEndReason);
    // it leaves the player list at once. False for an id that is no client.
    bool DropPlayer(uint32_t id, uint32_t reason = NetEndDropped);

    // Host: takes a joined player in (AdmitsJoins): it no longer counts as one still joining. False for
    // an id that is no client.
    bool Admit(uint32_t id);
    // Host: the places a search is told of, as the application counts them (its players need not be the
    // session's: some play on the host, one client may bring two). Until it is called a search is told
    // MaxPlayers and the players the session keeps: the host's and those taken in, not one a join
    // would take the place of.
    void SetPlaces(uint32_t maxPlayers, uint32_t taken);
    // Host: the connections it holds, in any state of the transport.
    size_t ConnectionsHeld() const;

    // Client: opens the socket that searches and joins.
    bool OpenClient();
    // Sends a session query to an address (a dotted IPv4 address), or with an empty address to the
    // broadcast address. False for an address that cannot be read or a socket error.
    bool SendQuery(const std::string &address, uint16_t port);
    // The sessions that answered the queries of the last maxAgeMs milliseconds, in order of their
    // first answer.
    std::vector<NetSessionAnswer> Answers(uint32_t maxAgeMs) const;
    // Joins a session found by a search; waits up to JoinWaitMs, servicing every session of this
    // process meanwhile. On a refusal `reason` tells why (NetEndNoAnswer when none came).
    bool Join(const NetSessionAnswer &session, const std::string &playerName, uint32_t &reason);
    bool Joined() const;
    // Client: leaves the joined session (the socket stays open for searching). Queued events go.
    void Leave();
    // Ends everything: a host closes the session for every client, a client leaves; the socket closes.
    void Close();
    bool IsOpen() const;

    // Sends to one player, to AllPlayers (a host: every client; a client: its host) or to HostPlayer.
    // Sends leave at the next Service or Flush, all that waits for one player in as few datagrams as
    // fit. False when there is no such player or the message is too large.
    bool Send(uint32_t to, const void *data, size_t size, bool reliable);
    // Messages towards a player that have not left yet, and one more while a host's send interval
    // after its last unguaranteed message to that player runs.
    size_t SendQueueLength(uint32_t to) const;
    void Flush();

    void Service();
    bool NextEvent(NetSessionEvent &event);
    size_t EventCount() const;
    // Services every open session of this process: keeps connections alive during long work.
    static void ServiceAll();

    uint32_t LocalPlayerId() const;
    const std::vector<NetSessionPlayer> &Players() const;
    // A player's IPv4 addresses: the host's own are this computer's; a client's the one it comes from.
    std::vector<std::string> PlayerAddresses(uint32_t id) const;
    const NetSessionStats &Stats() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
