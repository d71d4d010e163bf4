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

extern uint8_t NetHoldState;
extern uint16_t NetClientCount;
extern uint8_t ServerFrameReady;
extern uint8_t ClientFrameFlag;
extern int32_t ClientStepCount;
extern uint8_t WaitingForPlayers;
extern uint8_t ServerLevelFlag;
extern uint8_t LockstepReady;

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
