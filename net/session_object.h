// The session object: hosts a session, searches for sessions at an address or on the local network and
// joins one, keeps the lists of sessions found and of the players in the session, sends and receives
// messages, and turns what happens to the session into eight events. It knows nothing of the game's
// messages and holds no game state: every received message is handed unchanged to the data event.
//
// All of its work runs on the main thread: its events fire inside ReceiveNetMessages, and inside
// TimerTick while a search runs (the main loop calls it every tick).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/session.h"

using DPID = uint32_t;

// The id of every player of a session, and of the host's own player.
constexpr DPID DpIdAll = 0;
constexpr DPID DpIdServer = 1;

// Session flags as a search reports them.
constexpr uint32_t SessionJoinDisabled = NetSession::FlagJoinDisabled;
constexpr uint32_t SessionKeepAlive = 0x40;
constexpr uint32_t SessionReliableProtocol = 0x2000;
constexpr uint32_t SessionOptimizeLatency = 0x8000;

// The game's application identifier: sessions of other programs are neither found nor joined.
extern const NetSessionGuid GameApplicationId;

// A session found by a search: its name, instance, maximum and current players, flags, and where it
// answered from.
using TSession = NetSessionAnswer;
using TSessionList = std::vector<TSession>;

struct TPlayer {
    std::string Name;
    DPID Id = 0;
};
using TPlayerList = std::vector<TPlayer>;

// Codes of LastError: the step that failed.
enum : int32_t {
    NetErrCreate = 1,
    NetErrHost = 3,
    NetErrCloseHost = 4,
    NetErrSessionDesc = 5,
    NetErrJoin = 6,
    NetErrEnumSessions = 7,
    NetErrLeave = 8,
    NetErrEnumPlayers = 9,
    NetErrSend = 12,
    NetErrReceive = 13,
    NetErrCreatePlayer = 14,
    NetErrAddress = 16,
    NetErrConnection = 17,
    NetErrQueue = 20,
    NetErrPlayerAddress = 21,
};

class TNetwork {
public:
    TNetwork();
    ~TNetwork();
    TNetwork(const TNetwork &) = delete;
    TNetwork &operator=(const TNetwork &) = delete;

    int32_t LastError = 0;
    // The connection; absent while idle.
    std::unique_ptr<NetSession> DirectPlay;
    std::string ComputerName; // at most 15 characters, "unknown" when it cannot be read
    int32_t State = -1;       // -1 idle, 0 client (searching; joined when Joined is set), 1 host
    bool GameStarted = false;
    std::vector<std::string> Addresses;
    TSessionList Sessions;
    TSessionList FoundSessions;
    // Sessions the last search pass heard that take no player (started, or full): not listed.
    TSessionList UnjoinableSessions;
    int32_t MaxPlayers = 7;
    TPlayerList PlayerList;
    bool Joined = false;
    DPID LocalPlayerId = 0;
    std::string PlayerName;
    bool EnumSessionsBusy = false;
    bool EnumPlayersBusy = false;
    // Why the last join was refused or the connection ended (NetEndReason).
    uint32_t LastResult = 0;

    // How connections are made: time-outs, limits and the broadcast address of a local search. Read
    // when hosting or searching starts.
    NetSessionOptions Options = GameSessionOptions();
    // The game's own: a host sends a client frames at 25 a second at most (its send queue stays full
    // in between, so frames are skipped rather than sent late): the bytes a client receives stay
    // small, and a frame still leaves in the tick that built it. A host takes a player in once its
    // client has asked to join the lobby (AdmitPlayer).
    static NetSessionOptions GameSessionOptions() {
        NetSessionOptions o;
        o.SendIntervalMs = 40;
        o.AdmitsJoins = true;
        return o;
    }
    // The period of the search timer.
    uint32_t SearchPeriodMs = 500;

    std::function<void()> OnListChange;
    std::function<void(DPID id)> OnJoinPlayer;
    std::function<void(DPID toId, uint32_t messageId, int32_t result)> OnSendComplete;
    std::function<void()> OnSessionLost;
    std::function<void()> OnGameStart;
    std::function<void()> OnServerQuit;
    std::function<void(DPID id)> OnPlayerQuit;
    std::function<void(DPID fromId, const uint8_t *data, int32_t size)> OnDataRecieve;

    // Hosting. Port 0 takes a free port (HostPort tells which).
    void HostSession(const std::string &name, const std::string &playerName, uint16_t port,
                     bool optimizeLatency);
    void CloseHost();
    void AnnounceGameStart();
    uint16_t HostPort() const;
    // Host: the places a search is told of (the lobby's capacity and the places taken of it).
    void SetPlaces(int32_t maxPlayers, int32_t taken);
    // Hosting ends, but its session goes on as a started one: a search hears the game as started and a
    // join is refused for it, on the same port, while the caller keeps it and services it. A client
    // still in it is told the host quit. Nothing unless hosting.
    std::unique_ptr<NetSession> KeepStartedSession();

    // Searching and joining. An empty address searches the local network.
    void StartSessionSearch(const std::string &address, uint16_t port);
    void StopSessionSearch();
    void JoinSession(int32_t index, const std::string &playerName);
    void LeaveSession();
    bool IsClient() const { return State == 0; }
    int32_t SessionCount() const { return static_cast<int32_t>(Sessions.size()); }
    int32_t PlayerCount() const { return static_cast<int32_t>(PlayerList.size()); }
    void EnumSessionsNow();
    // The search timer: while a search runs, an enumeration pass every SearchPeriodMs.
    void TimerTick();

    // Messages.
    void NetSend(DPID toId, const void *data, uint32_t size, uint32_t priority, uint32_t timeout,
                 bool guaranteed, bool noCompleteMessage, uint32_t *messageId);
    int32_t NetMessageCount();
    int32_t NetSendQueueLength(DPID toId);
    bool ReceiveNetMessages(int32_t maxCount);
    // Sends what waits now, and keeps the connection alive without handing out events (long work).
    void Flush();
    void Service();

    // Players and addresses.
    void AddPlayer(const std::string &name, DPID id);
    void RemovePlayer(DPID id);
    int32_t FindPlayerIndex(DPID id) const;
    void DropPlayer(DPID id);
    // Host: the player's client has asked to join the lobby: it holds its place as a player, no longer
    // as a connection still joining (which a newer one may take).
    void AdmitPlayer(DPID id);
    void RefreshPlayers();
    void CollectPlayerAddresses(DPID id);
    int32_t AddressCount() const;
    std::string AddressAt(int32_t index) const;

private:
    void Dispatch(NetSessionEvent &event, bool &data, bool &stop);
    void StartTimer();

    std::string searchAddress_;
    uint16_t searchPort_ = 0;
    bool timerRunning_ = false;
    uint32_t lastPass_ = 0;
    uint32_t nextMessageId_ = 1;
    struct SendComplete {
        DPID To;
        uint32_t Id;
    };
    std::vector<SendComplete> sendCompletes_;
};
