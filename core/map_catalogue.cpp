/*
 * Builds the four world lists: a scan passes each ".mpk" archive entry to the registration, which
 * checks the name, picks the list by the fifth character and appends title, file name and origin
 * at one shared index. Scanning again without clearing adds only names not yet listed.
 */
#include "core/map_catalogue.h"

#include "core/ascii_case.h"
#include "core/game_state.h"
#include "data/paks.h"
#include "frontend/texts.h"

TWorldMapList WorldTable[4];

namespace {

constexpr size_t ExtensionLength = 4; // ".mpk"
// "MAP0" and the world digit come before the extension; a shorter name cannot pass the tests.
constexpr size_t ShortestMapFile = 5 + ExtensionLength;

// Expects a name already in lower case, so names differing only in case count as duplicates.
bool Listed(const std::string &lowerName) {
    for (const TWorldMapList &list : WorldTable)
        for (int i = 0; i < MapsInWorld(list); ++i)
            if (LowerAscii(list.Files[i]) == lowerName)
                return true;
    return false;
}

bool EndsWith(const std::string &s, const std::string &tail) {
    // The size test comes first because the unsigned subtraction would wrap for a shorter string.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

void ClearWorldTable() {
    for (TWorldMapList &list : WorldTable)
        list = TWorldMapList{};
}

void ScanExtraMaps() {
    if (!UsePaks)
        return;
    for (const TPakEntry &e : Pak01Dir.Entries)
        if (EndsWith(LowerAscii(e.Name), ".mpk"))
            RegisterExtraMap(e.Name, true);
}

void RegisterExtraMap(const std::string &FileName, bool InArchive) {
    const std::string lower = LowerAscii(FileName);
    if (FileName.size() < ShortestMapFile || lower == "map01_02.mpk" || lower == "map03_03.mpk")
        return;
    if (UpperAscii(FileName.substr(0, 4)) != "MAP0" || FileName.back() == '~')
        return;
    const char digit = FileName[4];
    if (digit < '1' || digit > '4' || Listed(lower))
        return;
    TWorldMapList &list = WorldTable[digit - '1'];
    const int k = list.Count;
    if (k >= WorldMapCapacity)
        return;
    // The last four characters are cut unchecked; callers must pass a name with its extension.
    MapTitle(FileName.substr(0, FileName.size() - ExtensionLength), list.Titles[k]);
    list.Files[k] = FileName;
    list.InArchive[k] = InArchive ? 1 : 0;
    ++list.Count;
}

void MapTitle(const std::string &Name, std::string &Title) {
    const std::string lower = LowerAscii(Name);
    for (int world = 1; world <= 4; ++world)
        for (int level = 1; level <= 5; ++level)
            if (lower == "map0" + std::to_string(world) + "_0" + std::to_string(level)) {
                // For example, "map02_03" reads index (2 - 1) * 5 + 3 - 1 = 7.
                Title = MapNames[(world - 1) * 5 + level - 1];
                return;
            }
    // "MAP01_07_Keep" becomes "Keep"; "MAP01_07" stays whole.
    Title = Name.size() > 9 ? Name.substr(9) : Name;
}
