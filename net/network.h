// The network driver's services and flags used by the main loop, and the rest of network play's
// headers: the session object, the message envelope, the connected clients, the client and lobby
// messages.
#pragma once

#include <cstdint>
#include <string_view>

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
// Frees the client's inbox.
void ClearClientInbox();

void NetworkTick();
bool ServerSendFrames(bool Lockstep);
void HandlePhraseKeys();
void NetworkShutdown();
void ResetNetFlags();
void WriteNetStatsLog(const std::string_view FileName);
void ResetNetStats();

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
// The host copies the play list into the lobby settings for the clients.
void CopyLobbySettings();
