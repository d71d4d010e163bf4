// Who plays a level: the campaign hero against the computer opponents of its class and level, or one
// player per lobby slot in a network or split-screen match.
#pragma once

#include <cstdint>

#include "data/save_types.h"

constexpr int RosterCapacity = 6;

// The opponents of one hero class on one level (their number is returned separately).
struct TLevelRoster {
    uint8_t Heroes[RosterCapacity] = {};    // opponent classes 1..7
    uint8_t NameIndex[RosterCapacity] = {}; // which of the class's six computer-player names
    uint8_t Palettes[RosterCapacity] = {};
};

// Count is 0 and the roster untouched for a class outside 1..7 or a level outside 0..19.
void GetLevelRoster(int16_t Hero, int16_t Level, uint8_t &Count, TLevelRoster &Roster);
// Stores Count and the classes (each clamped to 1..7); identical opponents get different names and
// palettes, mixed ones all name 0 and palette 0.
void FillLevelRoster(uint8_t Count, const uint8_t (&Classes)[RosterCapacity], uint8_t &OutCount,
                     TLevelRoster &Roster);
// The speed and strength bonus of the level's opponents for the hero's difficulty.
int16_t OpponentBonus(uint8_t Difficulty, int16_t Level);
// Creates the hero (player 0) and the level's opponents on the loaded map.
void StartSinglePlayerLevel(tSP_SaveGame Hero, int16_t Level);
// Creates one player per lobby slot.
void CreateLobbyPlayers();
