#include "data/saves.h"

#include "core/ascii_case.h"
#include "core/err_sites.h"
#include "core/game_state.h"
#include "data/binio.h"
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

std::vector<tSP_SaveGame> SaveGames;
uint16_t SaveGameCount = 0;
int16_t SaveGameIndex = 0;
std::string SaveWriteFailure;
std::vector<std::string> UnreadableSavesTold;

namespace {
// The scrambling key of payload byte i: (i + SaveKeyAdd) * SaveKeyMul, modulo 256.
constexpr uint8_t SaveKeyAdd = 0x3D;
constexpr uint8_t SaveKeyMul = 0x65;
constexpr size_t MaxNameLength = 255;
// Marker, length byte, name, the guarded bytes twice, videos and difficulty.
constexpr size_t MaxSaveFileSize = 1 + 1 + MaxNameLength + 7 + 7 + 1 + 1;
constexpr size_t GuardedCount = 7;

uint8_t SaveKey(uint16_t i) {
    return static_cast<uint8_t>((static_cast<uint8_t>(i) + SaveKeyAdd) * SaveKeyMul);
}

bool EndsWithSave(const std::string &name) {
    static const std::string ext = ".save";
    if (name.size() <= ext.size())
        return false;
    return LowerAscii(name.substr(name.size() - ext.size())) == ext;
}

// The save folder as a Linux path ending in '/', created when missing.
std::string PrepareSaveFolder() {
    std::string dir = NativePath(SaveFolder());
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    MakeDirs(dir.substr(0, dir.size() - 1));
    return dir;
}

// The save files of the folder, in file-name order (full Linux paths).
std::vector<std::string> EnumerateSaves(const std::string &dir) {
    std::vector<std::string> paths;
    for (const std::string &name : ListFiles(dir.substr(0, dir.size() - 1)))
        if (EndsWithSave(name))
            paths.push_back(dir + name);
    return paths;
}

// The first save file holding this name and class; empty when none.
std::string FindSaveFile(const std::string &dir, const std::string &name, uint8_t hero) {
    for (const std::string &path : EnumerateSaves(dir)) {
        tSP_SaveGame rec;
        if (ReadSaveFile(path, rec) && rec.Name == name && rec.Hero == hero)
            return path;
    }
    return {};
}

// A save file the list leaves out is told on the terminal, once a run: the file is kept as it is (the
// player may mend it or take it elsewhere), and a new hero takes another number.
void TellUnreadableSave(const std::string &path, const std::string &why) {
    if (std::find(UnreadableSavesTold.begin(), UnreadableSavesTold.end(), path) != UnreadableSavesTold.end())
        return;
    UnreadableSavesTold.push_back(path);
    std::fprintf(
        stderr,
        "The save file %s could not be read (%s): its hero is not listed; the file is left as it is\n",
        path.c_str(), why.c_str());
}

void FailRecord(tSP_SaveGame &Save) {
    Save.Name = SaveReadFailedName;
    Save.Hero = 1;
    Save.Palette = 0;
    Save.LevelReached = 0;
}
} // namespace

std::string SaveFolder() {
    return UserDataFolder() + "Saves\\";
}

std::string SaveFileName(int n) {
    std::string name = n < 10 ? "0" : "";
    name += std::to_string(n);
    name += ".save";
    return name;
}

void ScrambleSave(uint8_t *Buffer, uint16_t Length) {
    SetErrSite(2015);
    for (uint16_t i = 0; i < Length; ++i)
        Buffer[i] = static_cast<uint8_t>(Buffer[i] + SaveKey(i));
}

void UnscrambleSave(uint8_t *Buffer, uint16_t Length) {
    SetErrSite(2016);
    for (uint16_t i = 0; i < Length; ++i)
        Buffer[i] = static_cast<uint8_t>(Buffer[i] - SaveKey(i));
}

std::vector<uint8_t> BuildSaveFile(const tSP_SaveGame &Save) {
    const std::string name = Save.Name.substr(0, MaxNameLength);
    const uint8_t guarded[GuardedCount] = {Save.Hero,   Save.Palette,        Save.LevelReached,
                                           Save.Points, Save.StrengthPoints, Save.SpeedPoints,
                                           Save.Level};
    BinWriter w;
    w.U8(static_cast<uint8_t>(name.size()));
    w.Bytes(name.data(), name.size());
    w.Bytes(guarded, GuardedCount);
    w.Bytes(guarded, GuardedCount);
    w.U8(Save.WorldVideos);
    w.U8(Save.Difficulty);
    std::vector<uint8_t> payload = w.Take();
    ScrambleSave(payload.data(), static_cast<uint16_t>(payload.size()));
    std::vector<uint8_t> file;
    file.reserve(payload.size() + 1);
    file.push_back(SaveMarker);
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

bool WriteNewSave(tSP_SaveGame &Save) {
    SetErrSite(2010);
    if (Save.Name.empty())
        return true;
    Save.Hero = std::clamp<uint8_t>(Save.Hero, 1, 7);
    Save.Palette = std::min<uint8_t>(Save.Palette, 2);
    if (Save.Name.size() > MaxNameLength)
        Save.Name.resize(MaxNameLength); // the file's length byte holds no more
    const std::string dir = PrepareSaveFolder();
    std::string target = FindSaveFile(dir, Save.Name, Save.Hero);
    // Written beside the target and renamed over it: a failure keeps the old save intact, and a save the
    // player made read-only is theirs to keep (it is read, never replaced).
    const std::vector<uint8_t> file = BuildSaveFile(Save);
    std::string why;
    // A new hero takes the first number whose name nothing holds when the save is put in place, so that
    // it replaces nothing: no named pipe, no link that leads nowhere, no hero another copy of the game
    // saved under that number meanwhile.
    const bool written = target.empty() ? WriteNewFileAtomic(
                                              dir, [&](int n) { return NativePath(dir + SaveFileName(n)); },
                                              file.data(), file.size(), target, &why)
                                        : WriteFileAtomic(target, file.data(), file.size(), &why);
    if (!written) {
        // A new hero's file is named as the one it would have taken.
        SaveWriteFailure =
            "The hero \"" + Save.Name + "\" could not be saved to " + target + " (" + why + ").";
        return false;
    }
    SaveWriteFailure.clear();
    return true;
}

bool ReadSaveFile(const std::string &FileName, tSP_SaveGame &Save, std::string *Why) {
    SetErrSite(2011);
    const std::string path = NativePath(FileName);
    // Anything bigger than the largest save was not written by the game: refused, read no further.
    std::vector<uint8_t> file;
    const TBoundedRead read = ReadBoundedFile(path, MaxSaveFileSize, file);
    if (read != TBoundedRead::Read) {
        if (Why != nullptr)
            *Why = read == TBoundedRead::Cut       ? "it is larger than any save"
                   : read == TBoundedRead::Missing ? "it is gone"
                                                   : std::strerror(errno);
        FailRecord(Save);
        return false;
    }
    return ReadSaveBytes(file, Save, Why);
}

bool ReadSaveBytes(const std::vector<uint8_t> &file, tSP_SaveGame &Save, std::string *Why) {
    auto fail = [&](const char *why) {
        if (Why != nullptr)
            *Why = why;
        FailRecord(Save);
        return false;
    };
    if (file.size() < 2)
        return fail(file.empty() ? "it is empty" : "it is cut short");
    if (file.size() > static_cast<size_t>(MaxSaveFileSize))
        return fail("it is larger than any save");
    if (file[0] != SaveMarker)
        return fail("it is not a save file");
    std::vector<uint8_t> payload(file.begin() + 1, file.end());
    const size_t p = payload.size();
    UnscrambleSave(payload.data(), static_cast<uint16_t>(p));

    BinReader r(payload);
    const size_t len = r.U8();
    if (len + 15 > p)
        return fail("it is cut short");
    std::string name(reinterpret_cast<const char *>(r.Take(len)), len);
    uint8_t guarded[GuardedCount], copy[GuardedCount];
    r.Bytes(guarded, GuardedCount);
    r.Bytes(copy, GuardedCount);
    const uint8_t videos = p > len + 15 ? r.U8() : 1;
    const uint8_t difficulty = p > len + 16 ? r.U8() : 1;
    if (!r.Ok())
        return fail("it is cut short");

    Save.Name = name.empty() ? "Hero" : name;
    guarded[0] = std::clamp<uint8_t>(guarded[0], 1, 7);
    guarded[1] = std::min<uint8_t>(guarded[1], 2);
    Save.Hero = guarded[0];
    Save.Palette = guarded[1];
    Save.LevelReached = guarded[2];
    Save.Points = std::min(guarded[3], MaxHeroPoints);
    Save.StrengthPoints = std::min(guarded[4], MaxHeroPoints);
    Save.SpeedPoints = std::min(guarded[5], MaxHeroPoints);
    Save.Level = guarded[6];
    Save.WorldVideos = std::min<uint8_t>(videos, 4);
    Save.Difficulty = difficulty > 2 ? 1 : difficulty;
    if (!std::equal(guarded, guarded + GuardedCount, copy)) {
        // Tampered progress: the hero keeps name and class only.
        Save.LevelReached = 0;
        Save.Points = 0;
        Save.StrengthPoints = 0;
        Save.SpeedPoints = 0;
        Save.Level = 0;
        Save.WorldVideos = 0;
        Save.Difficulty = 2;
    }
    // The campaign has twenty levels; the menu indexes its level tables with these.
    Save.LevelReached = std::min<uint8_t>(Save.LevelReached, 20);
    Save.Level = std::min<uint8_t>(Save.LevelReached, 19);
    return true;
}

bool FindSave(const std::string &Name, uint8_t Hero) {
    SetErrSite(2012);
    return !FindSaveFile(PrepareSaveFolder(), Name, Hero).empty();
}

void LoadSave() {
    SetErrSite(2013);
    SaveGames.clear();
    for (const std::string &path : EnumerateSaves(PrepareSaveFolder())) {
        tSP_SaveGame rec;
        std::string why;
        if (!ReadSaveFile(path, rec, &why))
            TellUnreadableSave(path, why);
        if (rec.Name != SaveReadFailedName && SaveGames.size() < UINT16_MAX)
            SaveGames.push_back(rec);
    }
    SaveGameCount = static_cast<uint16_t>(SaveGames.size());
    if (SaveGameIndex > static_cast<int>(SaveGameCount) - 1)
        SaveGameIndex = static_cast<int16_t>(std::max(static_cast<int>(SaveGameCount) - 1, -1));
    if (SaveGameIndex < 0)
        SaveGameIndex = 0;
}

void DeleteSave(const tSP_SaveGame &Save) {
    SetErrSite(2014);
    const std::string path = FindSaveFile(PrepareSaveFolder(), Save.Name, Save.Hero);
    if (path.empty())
        return;
    DeleteFile(path);
    LoadSave();
}
