// The lobby's player slots: who plays a network or split-screen match.
#pragma once

#include <cstdint>
#include <string>

struct tPlayers_List_Player {
    std::string Name;
    uint8_t Hero = 0;    // hero class 1..7; 0 while a client's hero is not yet known
    uint8_t Palette = 0; // colour variant 0..2
    uint16_t ClientIndex =
        65535; // the client's record in NetClients; 65535 for the host's and computer players
    uint8_t Ready = 0;
    uint8_t Connected = 0;
    uint8_t IsComputer = 0;
};

constexpr int LobbySlotCapacity = 7;
extern tPlayers_List_Player LobbySlots[LobbySlotCapacity];
extern uint16_t LobbySlotCount;
// With split screen, which local player the lobby's hero panel edits: 1 the first, 0 the second.
extern uint8_t LobbyEditPlayer1;
// The computer players' difficulty: 0 easy, 1 medium, 2 hard.
extern uint8_t LobbyOption;
// The computer players the host added (at most 6).
extern uint16_t ComputerPlayerCount;
// Host: rebuilds LobbySlots from the host's players, the clients' records and the computer players.
void RebuildLobbyList();
// Deletes the play-list entries whose map some client lacks (WorldTable's available flags); true when
// any was deleted (the total of games is then recomputed).
bool DropUnavailablePlayListMaps();
