// The host's records of its client computers: what each client told the host when it joined, its
// lobby state, the inbox of messages received from it and its per-client sending state; and the
// queues of session players that joined or left since the last network tick.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "net/event_queue_types.h"
#include "net/session_object.h"

constexpr int NetClientCapacity = 8;
constexpr int MapNameCapacity = 201;
// One capacity for the messages of an inbox and their sizes: more messages from one client between
// two ticks are dropped (a client sends about one a tick).
constexpr int NetInboxCapacity = 1001;
// The most players of a session, the host's included.
constexpr int NetMaxPlayers = 7;

// A client's messages may make the host send to every client RelayBurst times at once, then once every
// RelayIntervalMs.
constexpr uint8_t RelayBurst = 4;
constexpr uint32_t RelayIntervalMs = 250;

// A received message, copied by the data handler and freed by the network tick.
using TNetMessageCopy = std::vector<uint8_t>;

// The event queues for the client are the record's base.
struct tServer_Connection : TClientEventQueues {
    // File names of the client's maps (message 152), at most MapNameCapacity.
    std::vector<std::string> MapNames;
    int32_t MapCount() const { return static_cast<int32_t>(MapNames.size()); }
    // The client's map list has arrived: until then the map check leaves the record out.
    uint8_t MapListReceived = 0;
    uint32_t FrameSequence = 0;
    // Copies of messages received from this client and not yet handled, at most NetInboxCapacity.
    std::vector<TNetMessageCopy> Inbox;
    int32_t InboxCount() const { return static_cast<int32_t>(Inbox.size()); }
    int32_t InboxDropped = 0; // messages refused since the last tick: the inbox was full
    // Frames waiting to be sent together as one bundle.
    int32_t BundleCount = 0;
    int32_t BundleLength = 0;
    uint16_t BundleSizes[10] = {};
    std::vector<uint8_t> BundleBuffer;
    DPID DpId = 0;
    uint8_t CullByDistance = 0; // the client asked for distance culling (its Internet flag at join)
    uint8_t RepeatCount = 1;    // frames that carry each queued event
    uint8_t Connected = 0;      // a record whose client left during a level stays with 0
    uint8_t Ready = 0;
    uint8_t Lockstep = 0;
    uint8_t Index = 0; // the record's position in NetClients
    uint8_t TwoPlayers = 0;
    uint8_t FirstPlayer = 0; // its lobby slot in the lobby, its player record in a level
    int8_t SecondPlayer = -1;
    // The names the client asked for, and those the host gave its players (what every screen shows):
    // the same, or with a number when another player of the game has the name already.
    std::string Name1, Name2;
    std::string GivenName1, GivenName2;
    uint8_t Hero1 = 0, Hero2 = 0;
    uint8_t Palette1 = 0, Palette2 = 0;
    uint8_t Loaded = 0;
    // The client's join request has been taken: only then do its players' inputs count.
    uint8_t JoinHandled = 0;
    // The client was refused (another game version): nothing more it sends is handled.
    uint8_t Refused = 0;
    // The turns left of this client's allowance of sends to every client, when it was last topped up,
    // and what waits for its next turn (TRelayHeld bits).
    uint8_t RelayAllowance = RelayBurst;
    uint32_t RelayTime = 0;
    uint8_t RelayHeld = 0;
    // When the session's player was admitted, on RelayClock: its join request is due within a deadline.
    uint32_t AdmittedAt = 0;
    // When the client last paused the game (once it has: PauseTaken), on RelayClock.
    uint8_t PauseTaken = 0;
    uint32_t PauseTime = 0;
};

// What a client's message made the host send to every client, held back while the client has sent too
// many such messages lately.
enum TRelayHeld : uint8_t { RelayPlayerList = 1, RelayReadyFlags = 2 };
// The clock of the allowances, in milliseconds (tests set their own).
extern uint32_t (*RelayClock)();
// Takes one turn of the client's allowance; false when it has none left now.
bool TakeRelayTurn(tServer_Connection &Client);
// A client may pause the game once in PauseIntervalMs (its resume is not bounded, nor the host's own
// key): every pause costs every player the steps it holds the game, so a client that paused in a loop
// would slow the game for all.
constexpr uint32_t PauseIntervalMs = 1000;
// Takes the client's turn to pause the game; false when its last pause was too recent.
bool TakePauseTurn(tServer_Connection &Client);
// A change of the client's lobby state goes to every client now, or with the client's next turn (in a
// level: once the menus are back).
void RelayPlayerChange(tServer_Connection &Client, TRelayHeld What);
// Sends what waits for clients whose turn has come again (every network tick of the host in the menus).
void SendHeldRelays();

extern tServer_Connection NetClients[NetClientCapacity];
extern uint16_t NetClientCount;
// The client records in use: NetClientCount, as far as the table holds them.
inline int32_t ClientRecordsInUse() {
    return std::min<int32_t>(NetClientCount, NetClientCapacity);
}

// Session players that joined or left since the last tick: bounded, each id at most once.
constexpr int NetPlayerQueueCapacity = 101;
extern DPID JoinQueue[NetPlayerQueueCapacity];
extern uint16_t JoinQueueCount;
extern DPID QuitQueue[NetPlayerQueueCapacity];
extern uint16_t QuitQueueCount;
// The ids waiting in each queue, as far as the queue holds them.
inline int32_t JoinsQueued() {
    return std::min<int32_t>(JoinQueueCount, NetPlayerQueueCapacity);
}
inline int32_t QuitsQueued() {
    return std::min<int32_t>(QuitQueueCount, NetPlayerQueueCapacity);
}
// Appends id unless the queue holds it already or is full; false when it was not added.
bool QueueNetPlayerId(DPID *Queue, uint16_t &Count, DPID Id);

// In the lobby screens, when `places` more would pass the lobby's capacity: the clients that have not
// asked to join the lobby give up their places to a newer join of client `Joining` (0: to a player of the
// host's own, a computer player or its second), the one admitted first first (each is let go, and leaves
// the lobby at once). A place held by a connection that never asks, or by a client that has left (its
// leave waiting for the tick's turn), is no reason to refuse one that does. True when the places are
// there now.
bool MakeRoomForJoin(DPID Joining, int32_t places);
// The game starts without the clients that have not asked to join (no player of theirs is in it, and none
// could load the level): each is let go, and leaves the lobby at once.
void LetGoOfClientsNotAsked();
// Appends a record for a session player; its position, or -1 when the table is full.
int32_t AddNetPlayer(DPID id);
int32_t AdmitQueuedJoin(DPID id);
void RemoveNetPlayer(DPID id);
// A client left: during a level its record stays (not connected); in the lobby it goes.
void NetPlayerLeft(DPID id);
// The host holds the level until every connected client has loaded it; once none is left loading,
// the hold ends and the clients are told.
void CheckClientsLoaded();
// At the start of each level, once every record is reset: the level is held while a connected client
// has to load it (with none it begins at once), and the hold's deadline counts from now.
void HoldLevelForClients();
// Clears the per-level state of a record: what it is sent, whether it has loaded the level and whether
// it is ready for the next.
void ResetNetPlayer(tServer_Connection &record);
void ResetAllNetPlayers();
// Frees the messages waiting in a record's inbox.
void FreeInbox(tServer_Connection &record);
int32_t CountNetPlayers();
int32_t CountOccupiedSlots();
// The places of the lobby the host would keep: its own players, the computer players and the players of
// every client that has asked to join the lobby. A client that has not asked holds none of them, since a
// join takes its place (MakeRoomForJoin). The lobby's free places, as the game list and a search are
// told, are the rest of its capacity.
int32_t KeptPlaces();
// Every record in use lists the map (letter case aside); true without records.
bool ClientHasMap(const std::string &name);
void CheckClientsHaveMaps();
// The position of the connected record of a session player; -1 when none.
int32_t FindNetClient(DPID id);
// On a host: the player belongs to a client computer that left during the level.
bool PlayerOfLostClient(int32_t Player);
