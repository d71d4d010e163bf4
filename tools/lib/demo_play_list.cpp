/*
 * Builds the whole play list in memory as bytes, then hands a fixed four-map list to the file
 * writer in one call.
 */
#include "tools/lib/demo_play_list.h"

#include "platform/files.h"

std::vector<uint8_t> MapListFile(const std::vector<std::pair<uint16_t, std::string>> &Entries,
                                 uint16_t ScrollTop) {
    std::vector<uint8_t> out;
    // Low byte first whatever the host's byte order, so 2 becomes 02 00.
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    u16(static_cast<uint16_t>(Entries.size()));
    u16(ScrollTop);
    for (const auto &[games, name] : Entries) {
        u16(games);
        // One length byte limits a name to 255 bytes; "Map01_01" with 2 games takes 2 + 1 + 8 = 11
        // bytes.
        out.push_back(static_cast<uint8_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
    }
    return out;
}

bool WriteDemoPlayList(const std::string &DataDir) {
    // A series through the four worlds, the first map twice.
    const std::vector<uint8_t> bytes =
        MapListFile({{2, "Map01_01"}, {1, "Map02_02"}, {1, "Map03_01"}, {1, "Map04_03"}}, 0);
    return WriteFileAtomic(DataDir + "/MapLists/Last played.MapList", bytes.data(), bytes.size());
}
