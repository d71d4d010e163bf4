// The host's lobby messages to its clients (the version refusal, the game start, the end of loading, the
// host's quit, chat, the player list with the play list, the ready flags), the series record the host
// keeps across the levels of a match, and the client's handling of each lobby message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/play_list.h"
#include "net/session_object.h"

// 151 to one client: its game version is not the host's.
void SendVersionRefused(int16_t client);
// 180 to every client, each with its own first player: the map, and the lobby slots. False (nothing
// sent) for a name longer than the message holds.
bool SendGameStart(const std::string &MapFile);
// 184 to a session player whose join finds the game full.
void SendRefuseJoin(DPID id);
// 184 to every client: the host quits.
void SendServerQuit();
// 182 to every client: every client has loaded; play starts.
void SendAllLoaded();
// 200 to every client but `speaker` (a client index; -1 none): a lobby chat line, cut to 255 characters.
void SendChatToAll(const std::string &text, int16_t speaker);
// 201 or 204 to every client: the lobby's players and the play list, then the slot of the client's own
// first player.
void SendPlayerList();
// 203 to every client but `except` (-1 none): the lobby slots' ready flags.
void SendReadyFlags(int16_t except);
// True without clients; else true when every connected client that has asked to join the lobby is ready
// (false when none has).
bool AllClientsReady();

// One player's results across the series.
struct TLobbyHeroRecord {
    uint8_t Hero = 1;
    uint8_t Palette = 0;
    std::string Name;
    uint16_t LevelsWon = 0, Kills = 0, Deaths = 0, Points = 0;
};
// The host's series record: the play list, the players' results and the last level's winner (255 none).
struct TLobbySettings {
    tCurrent_Map_List PlayList;
    std::vector<TLobbyHeroRecord> Heroes;
    uint16_t Winner = 255;
};
extern TLobbySettings LobbySettings;
// The play list and the players' results into LobbySettings.
void CopyLobbySettings();
// The results of LobbySettings back into the new players of the next map.
void CopyHeroRecords();

// Client: a player list has arrived since the join (a quit before it is the host's refusal of a full game).
extern uint8_t PlayerListSeen;
// Client: the messages other than frames and chat its host sent while it was in a level.
extern int64_t LobbyMessagesInLevel;
// Client: handles one lobby message of its host (151, 180, 182, 184, 200, 201, 203, 204); false for any
// other id. Every count, index and name is checked; a game start names a map of this computer's
// catalogue or starts nothing.
bool ClientHandleLobbyMessage(const uint8_t *data, size_t size);
