// The network driver's services and flags used by the main loop.
#pragma once

#include <cstdint>
#include <string_view>

class TNetwork;
extern TNetwork *NetObject;

// A client computer of the host (the fields the game reads so far).
struct tServer_Connection {
    uint32_t DpId = 0;       // the client's session player id
    uint8_t Connected = 0;   // a client that left during a level stays in the table with 0
    uint8_t TwoPlayers = 0;  // two players at one computer (split screen)
    uint8_t FirstPlayer = 0; // its first player's record in a level
    int8_t SecondPlayer = -1;
    uint8_t InternetClient = 0; // asked on joining for distance culling and repeated events
};
constexpr int NetClientCapacity = 8;
extern tServer_Connection NetClients[NetClientCapacity];
// On a host: the player belongs to a client computer that left during the level.
bool PlayerOfLostClient(int32_t Player);

// This computer joined as an Internet client: it runs fewer world ticks itself.
extern uint8_t InternetClient;
extern uint8_t NetHoldState;
// The players of a finished network game go back to the main menu rather than to the results.
extern uint8_t NetBackToMain;
extern uint16_t NetClientCount;
extern uint8_t ServerFrameReady;
extern uint8_t ClientFrameFlag;
extern int32_t ClientStepCount;
extern uint8_t WaitingForPlayers;
extern uint8_t ServerLevelFlag;
extern uint8_t LockstepReady;

// A map point in three bytes: each coordinate plus 300, clamped to 0..4095; byte 0 the low 8 bits of x,
// byte 2 those of y, byte 1 the top 4 bits of x in its high half and those of y in its low half.
void PackPosition(int16_t X, int16_t Y, uint8_t Packed[3]);
void UnpackPosition(const uint8_t Packed[3], int16_t &X, int16_t &Y);

void NetworkTick();
bool ServerSendFrames(bool Lockstep);
void SendClientInput();
void SendClientQuit();
void SendServerQuit();
void HandlePhraseKeys();
void DestroyNetObject();
void NetworkShutdown();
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
