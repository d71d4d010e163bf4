// The demo data's play list: "Last played.MapList" in "MapLists", the list the game loads at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A ".MapList" file: u16 entries, u16 first visible row, then per entry u16 games, u8 length and the
// map's file name without its extension.
std::vector<uint8_t> MapListFile(const std::vector<std::pair<uint16_t, std::string>> &Entries,
                                 uint16_t ScrollTop);
bool WriteDemoPlayList(const std::string &DataDir);
