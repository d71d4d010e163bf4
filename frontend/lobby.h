// The lobby of a network or split-screen match: who plays (the host's own players, the clients' players
// and the computer players the host added), the choosers that give computer players heroes, palettes and
// names, the start of the match, and the lobby screen.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/play_list.h"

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
constexpr uint16_t NoClient = 65535;
extern tPlayers_List_Player LobbySlots[LobbySlotCapacity];
extern uint16_t LobbySlotCount;
// The lobby's slots in use: LobbySlotCount, as far as the table holds them.
inline int32_t LobbySlotsInUse() {
    return std::min<int32_t>(LobbySlotCount, LobbySlotCapacity);
}
// With split screen, which local player the lobby's hero panel edits: 1 the first, 0 the second.
extern uint8_t LobbyEditPlayer1;
// The computer players' difficulty: 0 easy, 1 medium, 2 hard.
extern uint8_t LobbyOption;

// One computer player the host added: which of its hero's six names, its hero and palette.
struct TLobbyComputer {
    uint8_t NameIndex = 0;
    uint8_t Hero = 1;
    uint8_t Palette = 0;
};
constexpr int ComputerPlayerCapacity = 6;
extern TLobbyComputer ComputerPlayers[ComputerPlayerCapacity];
extern uint16_t ComputerPlayerCount;
// The computer players the host added, as far as the table holds them.
inline int32_t ComputerPlayersAdded() {
    return std::min<int32_t>(ComputerPlayerCount, ComputerPlayerCapacity);
}

// The lobby's capacity (the host screens' player limit, 1..7).
int32_t LobbyCapacity();
// Host: the names of the lobby's players, given so that no player's looks like another's (DistinctName).
// The host's players keep theirs; a client's player keeps the name it was given while it asks for the same
// one (its record's GivenName1/GivenName2, which this sets; a client whose join request has not come has
// none); a computer player's name, or a name asked for anew, takes a number when it looks like one of
// theirs or like a name that headed a line of the lobby's log lately (LobbySpeakers).
struct TLobbyNames {
    std::string Host1, Host2;           // the host's players ("" for a second without split screen)
    std::vector<std::string> Computers; // the computer players the lobby holds, in order
};
TLobbyNames NameLobbyPlayers();
// Host: names the players (NameLobbyPlayers) and rebuilds LobbySlots: the host's players, the clients'
// players (a client once its join request named it; until then it holds a place unlisted) and the computer
// players.
void RebuildLobbyList();
// A name as every screen draws it, for telling names apart: letters the font shows alike are alike, and
// blanks at either end show as nothing (colons aside, which no name given keeps).
std::string NameAsShown(const std::string &Name);
// The name for a player whom no name of `Taken` may look like: Name without its colons (a line's speaker
// ends at its first colon) and the blanks at its ends, cut to a player's name field, or, when that looks
// like one of them, the same with " 2", " 3", ... (cut further so that the number fits). A name the font
// takes as UTF-8 is given as it draws (each letter of more than one byte as the stand-in), so that it
// draws alike alone and at the head of any line; a name that is nothing once fitted is the default first
// player's name.
std::string DistinctName(const std::string &Name, const std::vector<std::string> &Taken);
// Host: the names that headed lines of the lobby's message log lately (as shown, NameAsShown), the newest
// last: the speakers, and the names that a row of a long line shows at its head where the log breaks it. A
// player who asks for a name is not given one of them, so that no line in the log passes for a newcomer's
// (the lines of a player who left or took another name, or a line made to look like a newcomer's). A name
// stays until MessageLogCapacity other names have been noted after it, when its rows are gone from the log
// (a name noted again moves to the end: one chatty player pushes out nobody else's).
extern std::vector<std::string> LobbySpeakers;
void NoteLobbySpeaker(const std::string &Name);
// Notes a line about to go into the log: its speaker, and the names its rows show at their heads.
void NoteLobbyLine(const std::string &Speaker, const std::string &Line);
// Host: a lobby line whose wrapped rows in the log would show one that begins with the name of a player
// (of the lobby, or that headed a line lately) and a colon, as the row draws: that row would pass for the
// player's own.
bool WrapsIntoAnotherLine(const std::string &Line);
// The slot of a client's first player in its host's list, as the host last said (-1: not said).
extern int16_t OwnLobbySlot;
// The name of this computer's first (or, with split screen, second) player in the game: what the lobby's
// list shows for it (the host's slots 0 and 1, the slot a client's host named and the next), else the
// player's own setting.
std::string OwnLobbyName(bool Second = false);
// The computer players' slots, named by Names (their own names where Names has none), as far as the
// lobby's capacity holds them beside the places the clients not yet listed hold.
void AppendComputerSlots(const std::vector<std::string> &Names);
bool AddComputerPlayer();
// The computer player shown in lobby slot Slot: removed, its hero changed, its name drawn again; false
// when the slot holds none (or no other name is free).
bool RemoveComputerPlayer(int16_t Slot);
bool CycleComputerHero(int16_t Slot, bool Forward);
bool RerollBotName(int16_t Slot);
uint16_t RandomFreeHero();
uint16_t RandomFreePalette(uint8_t Hero);
bool PickBotName(uint8_t Hero, uint8_t &NameIndex, int16_t Except);
void FixBotNameClash(int16_t Index);
// Every slot in use has a hero (true with none).
bool AllSlotsHaveHero();
// The host's "Start Game!": with a play list, every client ready, every hero known and two players at
// least, the first game of the play list starts at the end of this menu frame (true); with an empty
// play list the map browser opens.
bool LobbyStartGame();

// The chat panel, message log and decoration shared by the lobby, the map browser and the play-list
// file screens.
void DrawLobbyChat();
// The chat line and the message log of the lobby and the match results: Enter sends the typed line.
void DrawChatPanel();
void DrawLobbyBottom();
// Menu screen 2.
void LobbyScreen();
