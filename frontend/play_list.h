// The play list of a network series: the maps in order, each played a number of times in a row; the
// random draw that fills it, the ".MapList" files it is saved to and loaded from in "MapLists", and the
// map of the game being played.
#pragma once

#include "core/told_once.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

struct TPlayListEntry {
    std::string DisplayName; // the map's title as shown
    std::string FileName;    // the map's file name as the catalogue lists it
    int16_t Repeat = 0;      // games in a row (>= 1 in a valid list)
    int16_t World = 0;       // 0..3
    int16_t Level = 0;       // the map's index in its world's list
};

constexpr int PlayListCapacity = 100;
// The largest ".MapList" file the game writes: the entry count, the scroll position, and a full list of
// entries, each a repeat count and a name of at most 255 characters.
constexpr size_t MaxMapListFileSize = 2 + 2 + PlayListCapacity * (2 + 1 + 255);
// Names longer than this cannot travel in a game start.
constexpr size_t GameStartNameLength = 29;

struct tCurrent_Map_List {
    TPlayListEntry Entries[PlayListCapacity + 1];
    int16_t GamesPlayed = 0;
    int16_t ScrollTop = 0;
    int16_t Count = 0;
    int16_t TotalGames = 0;
    // Client: the map the host plays next, and the games of the series still to play.
    std::string ServerMapName;
    uint16_t GamesRemaining = 0;
};
extern tCurrent_Map_List PlayList;
// A client's lobby shows its host's play list in PlayList (the titles alone): the player's own list is
// kept aside meanwhile (OwnPlayListKept), and comes back when the session ends.
extern tCurrent_Map_List OwnPlayList;
extern uint8_t OwnPlayListKept;
// The maps of the play list: its count, as far as the list holds them.
inline int32_t MapsInPlayList() {
    return std::clamp<int32_t>(PlayList.Count, 0, PlayListCapacity);
}

// The name the list of the current series is saved under and loaded from at start-up, and the name
// typed in the save screen.
extern std::string MapListName;
extern std::string PlayListSaveName;
// The random draw: the worlds it picks from, the maps and the games in all.
extern uint8_t RandomWorlds[4];
extern int16_t RandomMapsCount;
extern int16_t RandomTotalGames;

// Keeps the player's own list aside before the host's first list of a session replaces it; puts it back
// (when one was kept) as the session ends.
void KeepOwnPlayList();
void RestoreOwnPlayList();
// TotalGames := the sum of the repeats (counted in 32 bits, at most 32767).
void CountPlayListGames();
// One more game of map Level of World: the last entry's repeat rises when it is that map, else a new
// entry (nothing at 100 entries or for a map the catalogue does not hold).
void AddPlayListMap(int16_t World, int16_t Level);
// Replaces the list by a random draw from the random-draw settings.
void RandomPlayList();
// Appends the map named FileName with Repeat games, when its world digit and the catalogue know it.
void AddPlayListFile(const std::string &FileName, int16_t Repeat);
// The folder of the play-list files, ending in '/'.
std::string MapListFolder();
// The play-list files of the folder, names with their extension, sorted.
std::vector<std::string> MapListFiles();
// A list's name is in the game's letters (Windows-1250) and its file's name on disk in UTF-8, as other
// programs read file names. The file name of the list Name, with the extension:
std::string MapListFileName(const std::string &Name);
// and the name of the list in a file, as the game shows it: from a name in UTF-8 (a letter outside the
// game's letters as the font's stand-in), or from the Windows-1250 bytes lists were once saved under.
std::string MapListShownName(const std::string &File);
// Whether a list named Name is in the folder, under either kind of file name.
bool MapListExists(const std::string &Name);
// The bytes of the list as a ".MapList" file holds them.
std::vector<uint8_t> MapListBytes();
// Replaces the list by the entries of a ".MapList" image; entries beyond 100, with a repeat of 0, whose
// name is too short or whose map the catalogue lacks are dropped, repeats are capped at 32767.
void ReadMapListBytes(const uint8_t *Data, size_t Size);
// Writes the list as Name + ".MapList" (a file of the name saved before under Windows-1250 bytes is
// replaced too), or into File, a name of MapListFiles, when one is given (the list shown as Name that the
// player chose to save over, whatever its file is named). False when it could not be written:
// PlayListWriteFailure then says which list, which file and why, for the player (it is cleared by a list
// that was saved).
bool SaveMapList(const std::string &Name, const std::string &File = {});
extern std::string PlayListWriteFailure;
// The failures of the game's own save of "Last played" told (each said once, until a save succeeds).
extern TToldOnce PlayListFailureTold;
// The lists said to be read only in part (each once a run).
extern TToldOnce PlayListCutTold;
// Saves the list as SaveMapList does; one that could not be written is told to the player (a message box,
// which the terminal gets too) and the game goes on. False then.
bool SaveMapListOrTell(const std::string &Name, const std::string &File = {});
// The same under MapListName, as the start of a series saves it.
bool SaveCurrentMapList();
// Replaces the list by the list named Name (its UTF-8 file, else one saved under its Windows-1250 bytes)
// when there is one.
void LoadMapList(const std::string &Name);
// The same from the file File (a name of MapListFiles).
void LoadMapListFile(const std::string &File);
// The file name and the title of the map of game GamesPlayed (host), or of the host's next map (client);
// empty when the series is over.
std::string CurrentPlayListMap();
std::string CurrentPlayListTitle();
// Host: deletes the entries whose map some connected client lacks; true when any was deleted.
bool DropUnavailablePlayListMaps();
