// Loading a map file (".mpk") into the map data, then preparing it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Loads the map at FileName (a full game path; the paks are searched first by its file name) and
// prepares it. LoadGraphics false resolves every placed frame in the menu's map set and loads no
// world graphics; MenuScene skips what only a playable level needs. The third flag has no effect.
// A map that breaks the format is refused: the failure is reported in the error-site trail, the map
// data are left empty (no map loaded) and the result is false. The game goes on either way.
bool LoadMap(const std::string &FileName, bool LoadGraphics, bool Unused, bool MenuScene);
// Why the last load failed, for the player: which map and what was wrong with it ("" after a load that
// succeeded).
extern std::string MapLoadFailure;
// The same on map bytes already in memory (no file is opened); FileName gives CurrentMapFile.
bool LoadMapFromBytes(const std::string &FileName, const std::vector<uint8_t> &Data, bool LoadGraphics,
                      bool MenuScene);

// The chunk buffer of the chunk being taken apart, and its read position.
extern std::vector<uint8_t> MapChunkBuffer;
extern uint32_t MapChunkPos;
// Copies Count bytes from the chunk buffer at its read position and advances it; false, copying
// nothing, when fewer than Count bytes remain.
bool ReadBlob(void *Dest, uint32_t Count);
