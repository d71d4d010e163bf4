// The network driver. It services the session object's search timer every tick and, in a network
// game, receives what arrived so that the session events fill the inboxes and queues; admitting
// players, handling leaves and draining the inboxes, the frames and the statistics are still to come.
#include "net/network.h"

#include "core/err_sites.h"
#include "core/game_state.h"
#include "net/web_game_list.h"
#include "world/flying_objects.h"

uint8_t InternetClient = 0;
uint8_t NetHoldState = 0;
uint8_t NetBackToMain = 0;
uint8_t ServerFrameReady = 0;
uint8_t ClientFrameFlag = 0;
int32_t ClientStepCount = 0;
uint8_t WaitingForPlayers = 0;
uint8_t ServerLevelFlag = 0;
uint8_t LockstepReady = 0;
uint8_t ConnectionLost = 0;
uint8_t NetReceiving = 0;
uint8_t NetQueueBusy = 0;
uint8_t ClientReady = 0;
int32_t EventRepeatCount = 5;
TNetMessageCopy ClientInbox[ClientInboxCapacity];
int32_t ClientInboxCount = 0;
int64_t FrameSizeSum = 0;
int16_t FrameSizeCount = 0;
int64_t FrameSizeAvg = 0;
int32_t SendFPS = 0;
int32_t ReceiveFPS = 0;
int32_t NetFrameSize = 0;
int32_t AvgFrameSize = 0;
int32_t MaxDroppedFrames = 0;

void ClearClientInbox() {
    for (int32_t i = 0; i < ClientInboxCount && i < ClientInboxCapacity; ++i)
        ClientInbox[i] = TNetMessageCopy();
    ClientInboxCount = 0;
}

void NetworkTick() {
    SetErrSite(81051);
    // The search timer runs while the multiplayer screens search, before any game is joined.
    if (NetObject != nullptr)
        NetObject->TimerTick();
    if (!NetGame || NetObject == nullptr)
        return;
    NetObject->ReceiveNetMessages(NetObject->NetMessageCount());
}

bool ServerSendFrames(bool) {
    if (!IsServer || !NetGame || NetObject == nullptr)
        return false;
    return false;
}

void HandlePhraseKeys() {}

void NetworkShutdown() {
    WebListShutdown();
    FreeNetwork();
}

void ResetNetFlags() { FlyingObjectSerial = 0; }

void WriteNetStatsLog(const std::string_view) {}
void ResetNetStats() {}

// The lobby settings are still to come: there is nothing to copy.
void CopyLobbySettings() {}
