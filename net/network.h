// The network driver's services and flags used by the main loop, and the rest of network play's
// headers: the session object, the message envelope, the connected clients, the client and lobby
// messages.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "net/client_messages.h"
#include "net/connected_clients.h"
#include "net/lobby_messages.h"
#include "net/message_envelope.h"
#include "net/packed_position.h"
#include "net/session_object.h"

// This computer joined as an Internet client: it runs fewer world ticks itself.
extern uint8_t InternetClient;
extern uint8_t NetHoldState;
// The players of a finished network game go back to the main menu rather than to the results.
extern uint8_t NetBackToMain;
extern uint8_t ServerFrameReady;
extern uint8_t ClientFrameFlag;
extern int32_t ClientStepCount;
extern uint8_t WaitingForPlayers;
extern uint8_t ServerLevelFlag;
extern uint8_t LockstepReady;
// A client lost its host (set by the session events, handled by the network tick).
extern uint8_t ConnectionLost;
// A session event handler runs; the network tick works on the join and quit queues.
extern uint8_t NetReceiving;
extern uint8_t NetQueueBusy;
// The client's players are ready in the lobby.
extern uint8_t ClientReady;
// Frames that carry each queued event for an Internet client.
extern int32_t EventRepeatCount;

// The client's received messages in arrival order, each a copy the network tick frees after handling.
// More than fit between two ticks are dropped.
constexpr int ClientInboxCapacity = 10001;
extern TNetMessageCopy ClientInbox[ClientInboxCapacity];
extern int32_t ClientInboxCount;
// The messages waiting in the inbox: ClientInboxCount, as far as the inbox holds them.
inline int32_t MessagesInInbox() {
    return std::clamp<int32_t>(ClientInboxCount, 0, ClientInboxCapacity);
}
// Frees the client's inbox.
void ClearClientInbox();

// Once every tick of a network game, before the game or menu step: receives what arrived, handles a
// lost host, admits or refuses joining players (host, in the menus), handles those who left, and hands
// every received message to the host's or the client's handler. A client applies all but its newest
// frame when several are waiting ("Play frames minus N:"), so that one stays in hand.
void NetworkTick();
bool ServerSendFrames(bool Lockstep);
void HandlePhraseKeys();
// At program exit: the host leaves the web list and tells its clients it quits, a client tells its
// host; after a pause the session is closed or left, and after another the network object is freed.
// Host: a player who joined and sent data before the tick took the join is taken (or refused) at once,
// so that what it sent is kept; nothing for a player not waiting to join.
void AdmitJoinBeforeItsData(DPID Id);
void NetworkShutdown();
// The pause of the shutdown (ms); tests replace it.
extern void (*NetShutdownPause)(int32_t Milliseconds);
// Clears the event serials, the flying-object serial and the dropped-frame count.
void ResetNetFlags();
// A level that waits for every computer to load it before play begins: a client's from its host's game
// start to the host's "all loaded", a host's while a client of its own still loads it. The main loop
// takes only Escape then, which leaves the game.
bool NetLevelHeld();
// The state of a network game that the next game must start from, cleared as every game ends and so
// before every game begins (FreeNetwork, through which each session ends and each new one begins): the
// level's hold and its deadline, the pause, the client's watch of its host and a lost connection.
void ClearNetGameState();
// Client: one received message (a frame, a lobby or chat message).
void ClientHandleMessage(const uint8_t *Data, size_t Size);
// The message the client handler is given.
extern const uint8_t *NetFrameData;
// The most messages seen waiting in the client's inbox at one tick.
extern int32_t MaxInboxFrames;
// The host quit while a results screen showed.
extern uint8_t ServerQuitNotice;

// Why this computer's last attempt to host or to join a game came to nothing, as the network screens
// show it ("" when none); set by ReportNetStartFailure, which also writes it on the terminal.
extern std::string NetStartFailure;
void ReportNetStartFailure(const std::string &Text);
// A client whose join the host refused: the reason, told on the screen the player is on (a game already
// started, a full game, another version).
void JoinRefused(const std::string &Reason);
// The texts of the refusals and of a host that cannot open its port.
extern const char *const JoinRefusedStarted;
extern const char *const JoinRefusedFull;
extern const char *const JoinRefusedVersion;
// The host left the lobby the client was in (it quit, or could not be reached any more).
extern const char *const HostLeftGame;
std::string PortInUseText(uint16_t Port);

// Frame statistics of a client, from the frame-statistics sections a host may send.
struct TNetStatsSample {
    int32_t Frame = 0;
    int32_t Time = 0;
    int16_t Steps = 0; // client steps since the previous applied frame
};
struct TNetStats {
    uint32_t LastFrame = 0;
    uint32_t LastTime = 0;
    int32_t Received = 0;
    int32_t Lost = 0;
    std::vector<TNetStatsSample> Samples;
};
extern TNetStats NetStats;
void ResetNetStats();
// A frame-statistics entry: frame number and time value (u32 each, little-endian).
void CountFrameStats(const uint8_t *Entry);
// When a frame was counted: the statistics as text, replacing the file (nothing written otherwise; a
// read-only file is kept, and the terminal told).
void WriteNetStatsLog(const std::string_view FileName);
// Size statistics of frames built (host) or messages handled (client); nothing while the menu runs.
extern int16_t FrameSizeMin, FrameSizeMax;
void AddFrameSizeSample(int16_t Size);
// Client: a frame's tick length (10-ms steps) into the ring of 20 behind ReceiveFPS.
void UpdateReceiveRate(int32_t FrameTicks);

// Frame-size statistics of the level; cleared by every map load.
extern int64_t FrameSizeSum;
extern int16_t FrameSizeCount;
extern int64_t FrameSizeAvg;

// What the statistics display shows of a network game: frames sent (host) or received (client) per
// second, the last frame's size, the average size of the last 30 and the most frames dropped in a row.
extern int32_t SendFPS;
extern int32_t ReceiveFPS;
extern int32_t NetFrameSize;
extern int32_t AvgFrameSize;
extern int32_t MaxDroppedFrames;

// What a network game's level moved, for the line the network test aids print at exit: the host's
// game steps and the wall-clock time they took, a client's frames and bytes received from its host.
struct TNetTraffic {
    bool InLevel = false;
    uint32_t FirstMs = 0, LastMs = 0;
    int32_t FirstStep = 0, LastStep = 0;
    int64_t Frames = 0;
    int64_t Bytes = 0;
    int32_t ClientPauses = 0; // host: the pauses its clients asked for that it followed
};
extern TNetTraffic NetTraffic;
// Every network tick: the level's steps and time.
void CountLevelTime();
// Client: a message from the host that arrived during the level.
void CountClientTraffic(const uint8_t *Data, size_t Size);
// "net: host steps S in M ms (R steps/s), client pauses P" or "net: client frames F bytes B (P
// bytes/frame)": the run's role, also when its game could not start.
std::string NetTrafficLine(bool host);
