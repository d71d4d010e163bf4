// The lobby screen is not built yet; its slots are filled by whoever sets up a match.
#include "frontend/lobby.h"

tPlayers_List_Player LobbySlots[LobbySlotCapacity];
uint16_t LobbySlotCount = 0;
uint8_t LobbyEditPlayer1 = 1;
uint8_t LobbyOption = 1;
uint16_t ComputerPlayerCount = 0;
void RebuildLobbyList() {}
bool DropUnavailablePlayListMaps() { return false; }
