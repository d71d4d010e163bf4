// Network play is not built yet: there is never a session, so the driver has nothing to do and no
// frames go out.
#include "net/network.h"

#include <algorithm>

#include "core/game_state.h"
#include "net/web_game_list.h"

TNetwork *NetObject = nullptr;
tServer_Connection NetClients[NetClientCapacity];

uint8_t InternetClient = 0;
uint8_t NetHoldState = 0;
uint8_t NetBackToMain = 0;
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
int32_t SendFPS = 0;
int32_t ReceiveFPS = 0;
int32_t NetFrameSize = 0;
int32_t AvgFrameSize = 0;
int32_t MaxDroppedFrames = 0;

bool PlayerOfLostClient(int32_t Player) {
    if (!NetGame || !IsServer || Player < 0)
        return false;
    const int clients = std::min<int>(NetClientCount, NetClientCapacity);
    for (int c = 0; c < clients; ++c) {
        const tServer_Connection &client = NetClients[c];
        if (!client.Connected &&
            (client.FirstPlayer == Player || (client.TwoPlayers && client.SecondPlayer == Player)))
            return true;
    }
    return false;
}

void PackPosition(int16_t X, int16_t Y, uint8_t Packed[3]) {
    const int32_t x = std::clamp(X + 300, 0, 4095), y = std::clamp(Y + 300, 0, 4095);
    Packed[0] = static_cast<uint8_t>(x & 0xFF);
    Packed[1] = static_cast<uint8_t>(((x >> 8) << 4) | (y >> 8));
    Packed[2] = static_cast<uint8_t>(y & 0xFF);
}

void UnpackPosition(const uint8_t Packed[3], int16_t &X, int16_t &Y) {
    X = static_cast<int16_t>((Packed[0] | ((Packed[1] >> 4) << 8)) - 300);
    Y = static_cast<int16_t>((Packed[2] | ((Packed[1] & 0x0F) << 8)) - 300);
}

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
void NetworkShutdown() {
    WebListShutdown();
    DestroyNetObject();
}
void WriteNetStatsLog(const std::string_view) {}
void ResetNetStats() {}

// The lobby settings are still to come: there is nothing to copy.
void CopyLobbySettings() {}
