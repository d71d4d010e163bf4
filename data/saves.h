// Saved heroes: one small file per hero ("NN.save") in the "Saves" folder of the data folder.
#pragma once

#include "data/save_types.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// The heroes listed by LoadSave, in file-name order.
extern std::vector<tSP_SaveGame> SaveGames;
extern uint16_t SaveGameCount;
// The heroes listed: SaveGameCount, as far as the list holds them.
inline int32_t SavesListed() {
    return std::min<int32_t>(SaveGameCount, static_cast<int32_t>(SaveGames.size()));
}
// The first entry the menu's list shows (its scroll position).
extern int16_t SaveGameIndex;

// The name a failed read leaves in the record.
inline constexpr const char *SaveReadFailedName = "file not found or wrong save";
// The first byte of every save file.
constexpr uint8_t SaveMarker = 223;
// The most level-up points a hero can hold, unspent or spent on strength or on speed: every point the
// campaign's twenty levels give. A hand-made save holding more is read with this many, and spending
// stops there, so no value ever wraps around its byte.
constexpr uint8_t MaxHeroPoints = 43;

// The save folder as a game path ("...\Saves\").
std::string SaveFolder();

// Writes the hero over its own file (same name and class) or into the first free number.
// Does nothing for an empty name. False when the file could not be written: the old save is kept, and
// SaveWriteFailure says which hero, which file and why, for the player (it is cleared by a save that
// was written).
bool WriteNewSave(tSP_SaveGame &Save);
extern std::string SaveWriteFailure;
// Reads one save file (a game path); on failure the record holds SaveReadFailedName, false is returned
// and `Why` (when given) says what is wrong with the file.
bool ReadSaveFile(const std::string &FileName, tSP_SaveGame &Save, std::string *Why = nullptr);
// The same over a whole file image.
bool ReadSaveBytes(const std::vector<uint8_t> &File, tSP_SaveGame &Save, std::string *Why = nullptr);
bool FindSave(const std::string &Name, uint8_t Hero);
// Lists the heroes of the save files. A file that cannot be read is left out of the list and as it is on
// disk, and is told on the terminal once a run (UnreadableSavesTold holds the files told).
void LoadSave();
extern std::vector<std::string> UnreadableSavesTold;
void DeleteSave(const tSP_SaveGame &Save);
void ScrambleSave(uint8_t *Buffer, uint16_t Length);
void UnscrambleSave(uint8_t *Buffer, uint16_t Length);

// The save file's name for number n: "00.save" .. "09.save", then "10.save", "11.save", ...
std::string SaveFileName(int n);
// The whole file image of a hero (marker byte and scrambled payload), as WriteNewSave writes it.
std::vector<uint8_t> BuildSaveFile(const tSP_SaveGame &Save);
