#include "frontend/play_list.h"

#include <algorithm>

#include "core/ascii_case.h"
#include "core/err_sites.h"
#include "core/font_map.h"
#include "core/game_state.h"
#include "core/map_catalogue.h"
#include "core/random.h"
#include "data/binio.h"
#include "platform/files.h"
#include "platform/message_box.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

tCurrent_Map_List PlayList;
tCurrent_Map_List OwnPlayList;
uint8_t OwnPlayListKept = 0;
std::string MapListName = "Last played";
std::string PlayListSaveName = "Game 1";
uint8_t RandomWorlds[4] = {1, 1, 1, 1};
int16_t RandomMapsCount = 5;
int16_t RandomTotalGames = 20;
std::string PlayListWriteFailure;
TToldOnce PlayListFailureTold;
TToldOnce PlayListCutTold;

namespace {

constexpr int16_t MaxRepeat = 32767;
const char *const MapListExtension = ".MapList";

bool KnownMap(int world, int level) {
    return world >= 0 && world < 4 && level >= 0 && level < MapsInWorld(WorldTable[world]);
}

// A play-list name is a bare file name: nothing that leads into another folder.
bool BareName(const std::string &name) {
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
}

// A name of the folder's listing: a file there, whatever letters it holds (a backslash is a letter).
bool ListedName(const std::string &file) {
    return !file.empty() && file.find('/') == std::string::npos && file != "." && file != "..";
}

bool EndsWithMapListExtension(const std::string &name) {
    const std::string ext = LowerAscii(MapListExtension);
    return name.size() > ext.size() && LowerAscii(name.substr(name.size() - ext.size())) == ext;
}

// The file a list named Name was saved under before file names were written in UTF-8: its Windows-1250
// bytes. The same as its file now for a name of ASCII letters.
std::string EarlierFileName(const std::string &Name) {
    return Name + MapListExtension;
}

// Reads the list file at Path into the play list; Missing when no list file is there.
TBoundedRead ReadMapListFile(const std::string &Path) {
    std::vector<uint8_t> bytes;
    // No more than the largest list the game writes: what lies beyond could never be taken.
    const TBoundedRead read = ReadBoundedFile(Path, MaxMapListFileSize, bytes);
    if (read == TBoundedRead::Missing || read == TBoundedRead::Failed)
        return read;
    if (read == TBoundedRead::Cut) {
        const std::string told = "The play list " + Path +
                                 " is larger than any list the game writes: only its first " +
                                 std::to_string(MaxMapListFileSize) + " bytes are read";
        if (PlayListCutTold.First(told))
            std::fprintf(stderr, "%s\n", told.c_str());
    }
    ReadMapListBytes(bytes.data(), bytes.size());
    return read;
}

} // namespace

void CountPlayListGames() {
    int32_t sum = 0;
    for (int i = 0; i < MapsInPlayList(); ++i)
        sum += std::max<int16_t>(PlayList.Entries[i].Repeat, 0);
    PlayList.TotalGames = static_cast<int16_t>(std::min<int32_t>(sum, MaxRepeat));
}

void AddPlayListMap(int16_t World, int16_t Level) {
    SetErrSite(71070);
    if (!KnownMap(World, Level))
        return;
    const TWorldMapList &world = WorldTable[World];
    const int n = MapsInPlayList();
    if (n > 0 && PlayList.Entries[n - 1].FileName == world.Files[Level]) {
        TPlayListEntry &last = PlayList.Entries[n - 1];
        last.Repeat = static_cast<int16_t>(std::min<int>(last.Repeat + 1, MaxRepeat));
        return;
    }
    if (n >= PlayListCapacity)
        return;
    PlayList.Entries[n] = TPlayListEntry{world.Titles[Level], world.Files[Level], 1, World, Level};
    PlayList.Count = static_cast<int16_t>(n + 1);
    CountPlayListGames();
}

void RandomPlayList() {
    SetErrSite(71071);
    int16_t worlds[4];
    int worldCount = 0;
    // A world without maps cannot be drawn from.
    for (int16_t w = 0; w < 4; ++w)
        if (RandomWorlds[w] && WorldTable[w].Count > 0)
            worlds[worldCount++] = w;
    PlayList.Count = 0;
    int32_t remaining = RandomTotalGames;
    const int32_t maps = RandomMapsCount;
    for (int32_t i = 0; i < maps && worldCount > 0; ++i) {
        const int16_t w = worlds[Random(worldCount)];
        const int32_t mapCount = MapsInWorld(WorldTable[w]);
        int16_t l = static_cast<int16_t>(Random(mapCount));
        if (i > 0 && mapCount > 1)
            while (PlayList.Count > 0 && PlayList.Entries[PlayList.Count - 1].World == w &&
                   PlayList.Entries[PlayList.Count - 1].Level == l)
                l = static_cast<int16_t>(Random(mapCount));
        const int32_t n = i == maps - 1 ? remaining : Random(remaining / (maps - i)) + 1;
        remaining -= n;
        for (int32_t k = 0; k < n; ++k)
            AddPlayListMap(w, l);
    }
    CountPlayListGames();
}

void AddPlayListFile(const std::string &FileName, int16_t Repeat) {
    SetErrSite(71072);
    const size_t slash = FileName.find_last_of("/\\");
    const std::string s = slash == std::string::npos ? FileName : FileName.substr(slash + 1);
    // The world is the name's fifth character: a name too short has none.
    if (s.size() < 5 || s[4] < '1' || s[4] > '4' || MapsInPlayList() >= PlayListCapacity)
        return;
    const int16_t world = static_cast<int16_t>(s[4] - '1');
    const TWorldMapList &list = WorldTable[world];
    const std::string wanted = LowerAscii(FileName);
    for (int level = 0; level < MapsInWorld(list); ++level) {
        if (LowerAscii(list.Files[level]) != wanted)
            continue;
        TPlayListEntry &e = PlayList.Entries[MapsInPlayList()];
        e = TPlayListEntry{};
        MapTitle(s.substr(0, s.size() - 4), e.DisplayName);
        e.FileName = FileName;
        e.World = world;
        e.Level = static_cast<int16_t>(level);
        e.Repeat = Repeat;
        PlayList.Count = static_cast<int16_t>(MapsInPlayList() + 1);
        CountPlayListGames();
        return;
    }
}

std::string MapListFolder() {
    return NativePath(UserDataFolder() + "MapLists") + "/";
}

std::vector<std::string> MapListFiles() {
    std::vector<std::string> files;
    for (const std::string &name : ListFiles(MapListFolder()))
        if (EndsWithMapListExtension(name))
            files.push_back(name);
    return files;
}

std::string MapListFileName(const std::string &Name) {
    return Cp1250ToUtf8(Name) + MapListExtension;
}

std::string MapListShownName(const std::string &File) {
    const std::string name = File.size() > 8 ? File.substr(0, File.size() - 8) : File;
    return FontTextIsUtf8(name) ? Utf8ToCp1250(name, static_cast<char>(FontStandInChar)) : name;
}

bool MapListExists(const std::string &Name) {
    const std::string folder = MapListFolder();
    return BareName(Name) &&
           (FileExists(folder + MapListFileName(Name)) || FileExists(folder + EarlierFileName(Name)));
}

std::vector<uint8_t> MapListBytes() {
    std::vector<uint8_t> out;
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    const int n = MapsInPlayList();
    u16(static_cast<uint16_t>(n));
    u16(static_cast<uint16_t>(PlayList.ScrollTop));
    for (int i = 0; i < n; ++i) {
        const TPlayListEntry &e = PlayList.Entries[i];
        // The name is kept without its extension (the last 4 characters).
        std::string name =
            e.FileName.size() > 4 ? e.FileName.substr(0, e.FileName.size() - 4) : std::string();
        name.resize(std::min<size_t>(name.size(), 255));
        u16(static_cast<uint16_t>(e.Repeat));
        out.push_back(static_cast<uint8_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
    }
    return out;
}

void ReadMapListBytes(const uint8_t *Data, size_t Size) {
    SetErrSite(71073);
    BinReader r(Data, Size);
    const uint16_t n = r.U16();
    const uint16_t top = r.U16();
    if (!r.Ok())
        return;
    PlayList.Count = 0;
    for (uint32_t i = 0; i < n && MapsInPlayList() < PlayListCapacity; ++i) {
        const uint16_t repeat = r.U16();
        const uint8_t len = r.U8();
        const uint8_t *name = r.Take(len);
        if (!r.Ok())
            break;
        if (repeat == 0)
            continue;
        AddPlayListFile(std::string(reinterpret_cast<const char *>(name), len) + ".mpk",
                        static_cast<int16_t>(std::min<uint16_t>(repeat, MaxRepeat)));
    }
    PlayList.ScrollTop = static_cast<int16_t>(std::min<uint16_t>(top, PlayListCapacity));
    CountPlayListGames();
}

bool SaveMapList(const std::string &Name, const std::string &File) {
    SetErrSite(71074);
    CountPlayListGames();
    if (File.empty() ? !BareName(Name) : !ListedName(File)) {
        PlayListWriteFailure =
            "The play list \"" + Cp1250ToUtf8(Name) + "\" could not be saved: its name is no file name.";
        return false;
    }
    const std::string folder = MapListFolder();
    MakeDirs(folder);
    const std::vector<uint8_t> bytes = MapListBytes();
    const std::string path = folder + (File.empty() ? MapListFileName(Name) : File);
    // The list saved before under the name's Windows-1250 bytes is the one the player chose to overwrite:
    // kept, it would show as a second list of the same name, so a save under the name deletes it. One
    // the player made read-only is theirs to keep: then nothing is saved.
    const std::string earlier = folder + EarlierFileName(Name);
    const bool replacesEarlier = File.empty() && earlier != path;
    if (std::string kept; replacesEarlier && FileReadOnly(earlier, &kept)) {
        PlayListWriteFailure = "The play list \"" + Cp1250ToUtf8(Name) + "\" is not saved: the file " +
                               earlier + " it was saved in before is kept (" + kept + ").";
        return false;
    }
    // A read-only file of the list itself is kept by the writer, which says so.
    std::string why;
    if (!WriteFileAtomic(path, bytes.data(), bytes.size(), &why)) {
        PlayListWriteFailure =
            "The play list \"" + Cp1250ToUtf8(Name) + "\" could not be saved to " + path + " (" + why + ").";
        return false;
    }
    if (replacesEarlier && FileExists(earlier))
        DeleteFile(earlier);
    PlayListWriteFailure.clear();
    return true;
}

void KeepOwnPlayList() {
    if (OwnPlayListKept)
        return;
    OwnPlayList = PlayList;
    OwnPlayListKept = 1;
}

void RestoreOwnPlayList() {
    if (!OwnPlayListKept)
        return;
    PlayList = OwnPlayList;
    OwnPlayList = tCurrent_Map_List{};
    OwnPlayListKept = 0;
}

bool SaveMapListOrTell(const std::string &Name, const std::string &File) {
    if (SaveMapList(Name, File))
        return true;
    ShowMessageBox(MessageBoxKind::Warning, "Umbrathorn - Duskvorth",
                   PlayListWriteFailure + " The game goes on with the list as it is.");
    return false;
}

bool SaveCurrentMapList() {
    // Saved by the game itself at each series' start: the same failure is told once, until a save succeeds.
    if (SaveMapList(MapListName)) {
        PlayListFailureTold.Clear();
        return true;
    }
    if (PlayListFailureTold.First(PlayListWriteFailure))
        ShowMessageBox(MessageBoxKind::Warning, "Umbrathorn - Duskvorth",
                       PlayListWriteFailure + " The game goes on with the list as it is.");
    return false;
}

void LoadMapList(const std::string &Name) {
    SetErrSite(71075);
    if (!BareName(Name))
        return;
    const std::string folder = MapListFolder();
    if (ReadMapListFile(NativePath(folder + MapListFileName(Name))) == TBoundedRead::Missing)
        ReadMapListFile(NativePath(folder + EarlierFileName(Name)));
}

void LoadMapListFile(const std::string &File) {
    SetErrSite(71075);
    // The name as listed: the folder's own spelling, a backslash in it a letter of the name.
    if (ListedName(File))
        ReadMapListFile(MapListFolder() + File);
}

namespace {
// The entry of game GamesPlayed on the host; -1 when the series is over.
int CurrentEntry() {
    if (PlayList.GamesPlayed >= PlayList.TotalGames)
        return -1;
    int32_t sum = 0;
    for (int i = 0; i < MapsInPlayList(); ++i) {
        if (sum + PlayList.Entries[i].Repeat - 1 >= PlayList.GamesPlayed)
            return i;
        sum += PlayList.Entries[i].Repeat;
    }
    return -1;
}
bool OnClient() {
    return NetGame && !IsServer;
}
} // namespace

std::string CurrentPlayListMap() {
    if (OnClient())
        return PlayList.ServerMapName;
    const int e = CurrentEntry();
    return e < 0 ? std::string() : PlayList.Entries[e].FileName;
}

std::string CurrentPlayListTitle() {
    if (OnClient()) {
        const std::string &name = PlayList.ServerMapName;
        std::string title;
        MapTitle(name.size() > 4 ? name.substr(0, name.size() - 4) : std::string(), title);
        return title;
    }
    const int e = CurrentEntry();
    return e < 0 ? std::string() : PlayList.Entries[e].DisplayName;
}

bool DropUnavailablePlayListMaps() {
    SetErrSite(71076);
    const int n = MapsInPlayList();
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        const TPlayListEntry &e = PlayList.Entries[i];
        if (KnownMap(e.World, e.Level) && !WorldTable[e.World].Available[e.Level])
            continue;
        if (kept != i)
            PlayList.Entries[kept] = std::move(PlayList.Entries[i]);
        ++kept;
    }
    if (kept == n)
        return false;
    PlayList.Count = static_cast<int16_t>(kept);
    CountPlayListGames();
    return true;
}
