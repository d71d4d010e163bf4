// Network play is not built yet: there is never a session, so the driver has nothing to do and no
// frames go out.
#include "net/network.h"

#include "core/game_state.h"

TNetwork *NetObject = nullptr;
tServer_Connection NetClients[NetClientCapacity];

uint8_t InternetClient = 0;
uint8_t NetHoldState = 0;
uint16_t NetClientCount = 0;
uint8_t ServerFrameReady = 0;
uint8_t ClientFrameFlag = 0;
int32_t ClientStepCount = 0;
uint8_t WaitingForPlayers = 0;
uint8_t ServerLevelFlag = 0;
uint8_t LockstepReady = 0;
int64_t FrameSizeSum = 0;
int16_t FrameSizeCount = 0;
int64_t FrameSizeAvg = 0;

void NetworkTick() {}

bool ServerSendFrames(bool) {
    if (!IsServer || !NetGame || NetObject == nullptr)
        return false;
    return false;
}

void SendClientInput() {}
void SendClientQuit() {}
void SendServerQuit() {}
void HandlePhraseKeys() {}
void DestroyNetObject() { NetObject = nullptr; }
void NetworkShutdown() { DestroyNetObject(); }
void WriteNetStatsLog(const std::string_view) {}
void ResetNetStats() {}
