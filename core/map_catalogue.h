// The world map catalogue: for each of the four worlds, the maps the menus offer, found in the map
// archive by their names, with the titles shown to the player.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

// Room for this many maps per world; further qualifying maps of a full world are left out.
constexpr int WorldMapCapacity = 256;

struct TWorldMapList {
    std::string Titles[WorldMapCapacity];
    std::string Files[WorldMapCapacity]; // as found, with ".mpk"
    uint16_t Count = 0;
    uint8_t InArchive[WorldMapCapacity] = {}; // 1 found in the archive, 0 a loose file
    uint8_t Available[WorldMapCapacity] = {}; // a host's: every connected client has the map
};

// Index = world digit of the map's name - 1 (1 Prisons, 2 Forest, 3 Caves, 4 Rocks).
extern TWorldMapList WorldTable[4];
// The maps of a world's list: its count, as far as the list holds them.
inline int32_t MapsInWorld(const TWorldMapList &World) {
    return std::min<int32_t>(World.Count, WorldMapCapacity);
}

// Fills the catalogue from the ".mpk" entries of archive "01", in directory order.
void ScanExtraMaps();
// Adds one map when its name qualifies: "MAP0" and a world digit 1..4, no "~" at the end, not one of
// the two campaign maps never offered, and not listed yet.
void RegisterExtraMap(const std::string &FileName, bool InArchive);
// The title of a map (a file name without its extension): a campaign map's name from MapNames, any
// other the name after its nine-character prefix, or the whole name when it is no longer than that.
void MapTitle(const std::string &Name, std::string &Title);
// Empties the catalogue.
void ClearWorldTable();
