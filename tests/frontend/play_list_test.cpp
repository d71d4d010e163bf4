#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/game_state.h"
#include "core/map_catalogue.h"
#include "core/random.h"
#include "data/saves.h"
#include "frontend/current_save.h"
#include "frontend/play_list.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "tests/support/game_state_test.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/demo_play_list.h"

namespace {

// A catalogue of a few maps (Prisons 2, Forest 3, Caves 1, Rocks none) and a play-list folder of a test.
class PlayLists : public GameStateTest {
protected:
    void SetUp() override {
        ClearWorldTable();
        for (const char *name : {"MAP01_01.mpk", "MAP01_04.mpk", "MAP02_01.mpk", "MAP02_04.mpk",
                                 "map02_05.mpk", "MAP03_01.mpk", "MAP01_Extra long name of a map.mpk"})
            RegisterExtraMap(name, true);
        UserDataPath = dir.Path();
        PlayList = tCurrent_Map_List{};
        NetGame = 0;
        IsServer = 0;
        RandSeed = 77;
    }
    void Add(int world, const char *file) {
        for (int m = 0; m < WorldTable[world].Count; ++m)
            if (WorldTable[world].Files[m] == file)
                AddPlayListMap(static_cast<int16_t>(world), static_cast<int16_t>(m));
    }
    static std::vector<uint8_t> Entry(uint16_t repeat, const std::string &name) {
        std::vector<uint8_t> b = {static_cast<uint8_t>(repeat & 0xFF), static_cast<uint8_t>(repeat >> 8),
                                  static_cast<uint8_t>(name.size())};
        b.insert(b.end(), name.begin(), name.end());
        return b;
    }
    static std::vector<uint8_t> File(uint16_t n, std::initializer_list<std::vector<uint8_t>> entries) {
        std::vector<uint8_t> b = {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8), 0, 0};
        for (const auto &e : entries)
            b.insert(b.end(), e.begin(), e.end());
        return b;
    }
    TempDir dir;
};

} // namespace

TEST_F(PlayLists, AddingTheLastMapAgainRaisesItsRepeat) {
    Add(1, "MAP02_04.mpk");
    Add(1, "MAP02_04.mpk");
    Add(0, "MAP01_01.mpk");
    Add(1, "MAP02_04.mpk");
    ASSERT_EQ(PlayList.Count, 3);
    EXPECT_EQ(PlayList.Entries[0].Repeat, 2);
    EXPECT_EQ(PlayList.Entries[0].DisplayName, WorldTable[1].Titles[1]);
    EXPECT_EQ(PlayList.Entries[2].FileName, "MAP02_04.mpk");
    EXPECT_EQ(PlayList.TotalGames, 4);
}

TEST_F(PlayLists, AFullListTakesNoMoreMaps) {
    for (int i = 0; i < 120; ++i)
        Add(i % 2, i % 2 ? "MAP02_01.mpk" : "MAP01_01.mpk");
    EXPECT_EQ(PlayList.Count, PlayListCapacity);
    Add(0, "MAP01_01.mpk"); // the last entry is MAP02_01
    EXPECT_EQ(PlayList.Count, PlayListCapacity);
}

// The file of two entries {3 x map02_04, 1 x map01_01} is 26 bytes; its games are walked in order.
TEST_F(PlayLists, AListIsSavedLoadedAndEqual) {
    Add(1, "MAP02_04.mpk");
    Add(1, "MAP02_04.mpk");
    Add(1, "MAP02_04.mpk");
    Add(0, "MAP01_01.mpk");
    PlayList.ScrollTop = 1;
    ASSERT_TRUE(SaveMapList("Evening"));
    EXPECT_EQ(FileSize(MapListFolder() + "Evening.MapList"), 26);
    EXPECT_EQ(MapListFiles(), std::vector<std::string>{"Evening.MapList"});
    const tCurrent_Map_List saved = PlayList;
    PlayList = tCurrent_Map_List{};
    LoadMapList("Evening");
    ASSERT_EQ(PlayList.Count, saved.Count);
    for (int i = 0; i < saved.Count; ++i) {
        EXPECT_EQ(PlayList.Entries[i].FileName, saved.Entries[i].FileName);
        EXPECT_EQ(PlayList.Entries[i].DisplayName, saved.Entries[i].DisplayName);
        EXPECT_EQ(PlayList.Entries[i].Repeat, saved.Entries[i].Repeat);
        EXPECT_EQ(PlayList.Entries[i].World, saved.Entries[i].World);
        EXPECT_EQ(PlayList.Entries[i].Level, saved.Entries[i].Level);
    }
    EXPECT_EQ(PlayList.ScrollTop, 1);
    EXPECT_EQ(PlayList.TotalGames, 4);
    const char *expected[] = {"MAP02_04.mpk", "MAP02_04.mpk", "MAP02_04.mpk", "MAP01_01.mpk", ""};
    for (int16_t g = 0; g < 5; ++g) {
        PlayList.GamesPlayed = g;
        EXPECT_EQ(CurrentPlayListMap(), expected[g]) << "game " << g;
    }
}

// A list the player made read-only (in a folder the game may write) is theirs to keep: it still loads,
// is never replaced, and the save says so.
TEST_F(PlayLists, AReadOnlyListLoadsAndIsNotReplaced) {
    Add(0, "MAP01_01.mpk");
    ASSERT_TRUE(SaveMapList("Evening"));
    const std::string path = MapListFolder() + "Evening.MapList";
    std::vector<uint8_t> before;
    ASSERT_TRUE(ReadWholeFile(path, before));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    Add(1, "MAP02_04.mpk");
    EXPECT_FALSE(SaveMapList("Evening"));
    EXPECT_EQ(PlayListWriteFailure,
              "The play list \"Evening\" could not be saved to " + path + " (it is read-only).");
    std::vector<uint8_t> after;
    ASSERT_TRUE(ReadWholeFile(path, after));
    EXPECT_EQ(after, before);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(MapListFiles(), std::vector<std::string>{"Evening.MapList"});
    LoadMapList("Evening");
    ASSERT_EQ(PlayList.Count, 1);
    EXPECT_EQ(PlayList.Entries[0].FileName, "MAP01_01.mpk");
}

// What the game saves by itself (the hero at each level's end, "Last played" at each series' start) into
// a read-only file is told once a run; a list the player saves by hand is told each time they ask.
TEST_F(PlayLists, ReadOnlyFilesTheGameSavesByItselfAreToldOnce) {
    std::vector<std::string> told;
    SetMessageBoxHook([&](const std::string &, const std::string &text) {
        told.push_back(text);
        return true;
    });
    Add(0, "MAP01_01.mpk");
    ASSERT_TRUE(SaveCurrentMapList());
    ASSERT_EQ(chmod((MapListFolder() + MapListName + ".MapList").c_str(), 0444), 0);
    CurrentSave.Name = "Kept";
    CurrentSave.Hero = 3;
    ASSERT_TRUE(SaveCurrentHero());
    ASSERT_EQ(chmod((dir.Path() + "Saves/00.save").c_str(), 0444), 0);
    for (int round = 0; round < 3; ++round) {
        EXPECT_FALSE(SaveCurrentMapList());
        EXPECT_FALSE(SaveCurrentHero());
    }
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[0].find("is read-only"), std::string::npos) << told[0];
    EXPECT_NE(told[1].find("is read-only"), std::string::npos) << told[1];
    told.clear();
    EXPECT_FALSE(SaveMapListOrTell(MapListName));
    EXPECT_FALSE(SaveMapListOrTell(MapListName));
    EXPECT_EQ(told.size(), 2u);
    SetMessageBoxHook(nullptr);
}

TEST_F(PlayLists, ALoadedFileKeepsOnlyWhatItCanTrust) {
    struct Case {
        const char *What;
        std::vector<uint8_t> Bytes;
        int Count;
        int Total;
    };
    std::vector<uint8_t> many = File(300, {});
    for (int i = 0; i < 300; ++i) {
        auto e = Entry(1, i % 2 ? "map02_01" : "map01_01");
        many.insert(many.end(), e.begin(), e.end());
    }
    const Case cases[] = {
        {"names in another case", File(1, {Entry(2, "Map02_04")}), 1, 2},
        {"a map this computer lacks", File(2, {Entry(1, "map04_05"), Entry(1, "map01_01")}), 1, 1},
        {"a name too short for a world digit", File(3, {Entry(1, ""), Entry(1, "map"), Entry(1, "map01_01")}),
         1, 1},
        {"a world digit outside 1..4", File(1, {Entry(1, "map05_01")}), 0, 0},
        {"a repeat of 0", File(2, {Entry(0, "map01_01"), Entry(4, "map02_01")}), 1, 4},
        {"repeats beyond 16 bits signed, summed",
         File(3, {Entry(65535, "map01_01"), Entry(40000, "map02_01"), Entry(9, "map01_04")}), 3, 32767},
        {"a file that ends in an entry", File(2, {Entry(1, "map01_01"), {5, 0, 8, 'm', 'a'}}), 1, 1},
        {"more entries than the list holds", many, PlayListCapacity, PlayListCapacity},
        // Unchanged: the raised repeat of the last entry is not counted until the next count.
        {"a header alone, too short", {1}, 1, 1},
    };
    for (const Case &c : cases) {
        PlayList = tCurrent_Map_List{};
        Add(0, "MAP01_04.mpk");
        Add(0, "MAP01_04.mpk");
        Add(0, "MAP01_04.mpk");
        ReadMapListBytes(c.Bytes.data(), c.Bytes.size());
        EXPECT_EQ(PlayList.Count, c.Count) << c.What;
        EXPECT_EQ(PlayList.TotalGames, c.Total) << c.What;
        for (int i = 0; i < PlayList.Count; ++i)
            EXPECT_GE(PlayList.Entries[i].Repeat, 1) << c.What;
    }
    // The name keeps its spelling as read.
    const auto bytes = File(1, {Entry(2, "Map02_04")});
    ReadMapListBytes(bytes.data(), bytes.size());
    EXPECT_EQ(PlayList.Entries[0].FileName, "Map02_04.mpk");
}

TEST_F(PlayLists, NamesThatLeadIntoAnotherFolderAreNeitherSavedNorLoaded) {
    Add(0, "MAP01_01.mpk");
    for (const char *name : {"", "../outside", "a/b", "..\\up", ".."})
        EXPECT_FALSE(SaveMapList(name)) << name;
    WriteTextFile(dir.File("outside.MapList"), std::string("\1\0\0\0\1\0\x08map02_01", 15));
    LoadMapList("../outside");
    EXPECT_EQ(PlayList.Entries[0].FileName, "MAP01_01.mpk");
    LoadMapList("missing");
    EXPECT_EQ(PlayList.Count, 1);
}

// A list whose file name is as long as the system allows is saved: the file being written meanwhile has a
// name within the same bound, and none is left beside the list.
TEST_F(PlayLists, ListsNamedUpToTheLongestFileNameAreSaved) {
    Add(1, "MAP02_04.mpk");
    const long longest = pathconf(dir.Path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(longest, 20);
    for (const long fileLength : {longest - 18, longest - 9, longest - 1, longest}) {
        // Two-byte letters ("\xE8" is "č") and an ASCII tail: the file name has fileLength bytes.
        const size_t stem = static_cast<size_t>(fileLength) - 8, accented = stem / 3;
        const std::string name = std::string(accented, '\xE8') + std::string(stem - 2 * accented, 'a');
        ASSERT_EQ(MapListFileName(name).size(), static_cast<size_t>(fileLength));
        EXPECT_TRUE(SaveMapList(name)) << fileLength << ": " << PlayListWriteFailure;
        EXPECT_TRUE(MapListExists(name)) << fileLength;
        DeleteFile(MapListFolder() + MapListFileName(name));
        EXPECT_EQ(ListFiles(MapListFolder()), std::vector<std::string>{}) << fileLength;
    }
}

// A list is named in the game's letters (Windows-1250) and its file on disk in UTF-8, as every other
// program reads file names; a list saved before under the Windows-1250 bytes still loads, and saving
// that name again leaves one file of it, in UTF-8.
TEST_F(PlayLists, ListFilesAreNamedInUtf8AndThoseSavedBeforeStillLoad) {
    const std::string cernak = "\xC8"
                               "ern\xE1k Hry", // "Černák Hry" in the game's letters
        cernakOnDisk = "\xC4\x8C"
                       "ern\xC3\xA1k Hry.MapList",                // and in UTF-8
        skoda = "\x8Akoda", skodaOnDisk = "\xC5\xA0koda.MapList"; // "Škoda"
    Add(1, "MAP02_04.mpk");
    ASSERT_TRUE(SaveMapList(cernak));
    EXPECT_EQ(MapListFiles(), std::vector<std::string>{cernakOnDisk});
    PlayList = tCurrent_Map_List{};
    LoadMapList(cernak);
    ASSERT_EQ(PlayList.Count, 1);
    EXPECT_EQ(PlayList.Entries[0].FileName, "MAP02_04.mpk");

    WriteTextFile(MapListFolder() + skoda + ".MapList", std::string("\1\0\0\0\3\0\x08map01_04", 15));
    LoadMapList(skoda);
    ASSERT_EQ(PlayList.Count, 1);
    EXPECT_EQ(PlayList.Entries[0].FileName, "map01_04.mpk");
    EXPECT_EQ(PlayList.Entries[0].Repeat, 3);
    PlayList.Entries[0].Repeat = 5;
    ASSERT_TRUE(SaveMapList(skoda));
    EXPECT_EQ(MapListFiles(), (std::vector<std::string>{cernakOnDisk, skodaOnDisk}));
    PlayList = tCurrent_Map_List{};
    LoadMapList(skoda);
    ASSERT_EQ(PlayList.Count, 1);
    EXPECT_EQ(PlayList.Entries[0].Repeat, 5);
}

namespace {
// Loads the play list in an address space of 512 MB more than the test program takes already; 0 when
// its two entries came in.
int LoadWithLittleMemory(const std::string &name) {
    unsigned long pages = 0;
    if (std::FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    const rlim_t bytes = rlim_t{pages} * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{512} << 20);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
    LoadMapList(name);
    return PlayList.Count == 2 && PlayList.Entries[1].FileName == "MAP01_01.mpk" ? 0 : 1;
}
} // namespace

// "Last played" and every play list are read no further than the largest list the game writes: a list
// grown to gigabytes (a sparse file here) loads its entries, and what lies beyond is never read into
// memory, which the child proves by running within an address-space limit far below the file's size.
TEST_F(PlayLists, AHugeListIsReadOnlyAsFarAsAListCanGo) {
#if defined(DUSKVORTH_SANITIZED)
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit an address-space limit";
#endif
    Add(1, "MAP02_04.mpk");
    Add(0, "MAP01_01.mpk");
    ASSERT_TRUE(SaveMapList("Huge"));
    const std::string path = MapListFolder() + "Huge.MapList";
    ASSERT_EQ(truncate(path.c_str(), off_t{4} << 30), 0);
    PlayList = tCurrent_Map_List{};
    EXPECT_EXIT(std::_Exit(LoadWithLittleMemory("Huge")), ::testing::ExitedWithCode(0),
                "larger than any list the game writes");
    // A full list of the longest names, its last entry a map of this computer's, is read to its end.
    PlayList = tCurrent_Map_List{};
    const std::string name(255, 'x');
    std::vector<uint8_t> full = File(PlayListCapacity, {});
    for (int i = 0; i < PlayListCapacity; ++i) {
        const auto e = Entry(1, i + 1 < PlayListCapacity ? name : "map02_01");
        full.insert(full.end(), e.begin(), e.end());
    }
    ASSERT_EQ(full.size(), MaxMapListFileSize - (255 - 8));
    ASSERT_TRUE(WriteFileAtomic(MapListFolder() + "Full.MapList", full.data(), full.size()));
    LoadMapList("Full");
    ASSERT_EQ(PlayList.Count, 1) << "the last entry, the one map this computer has";
    EXPECT_EQ(PlayList.Entries[0].FileName, "map02_01.mpk");
}

// A list longer than any the game writes is said once a run, however often it is loaded.
TEST_F(PlayLists, AListCutShortIsSaidOnce) {
    Add(0, "MAP01_01.mpk");
    ASSERT_TRUE(SaveMapList("Long"));
    const std::string path = MapListFolder() + "Long.MapList";
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(MaxMapListFileSize + 1)), 0);
    testing::internal::CaptureStderr();
    for (int load = 0; load < 3; ++load) {
        PlayList = tCurrent_Map_List{};
        LoadMapList("Long");
        EXPECT_EQ(PlayList.Count, 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The play list " + path + " is larger than any list the game writes: only its first " +
                  std::to_string(MaxMapListFileSize) + " bytes are read\n");
}

TEST_F(PlayLists, ARandomDrawSharesTheGamesAmongItsMaps) {
    RandomMapsCount = 5;
    RandomTotalGames = 20;
    for (uint32_t seed : {1u, 2u, 3u, 99u}) {
        RandSeed = seed;
        RandomPlayList();
        ASSERT_EQ(PlayList.Count, 5) << seed;
        EXPECT_EQ(PlayList.TotalGames, 20);
        for (int i = 0; i < PlayList.Count; ++i) {
            EXPECT_GE(PlayList.Entries[i].Repeat, 1);
            EXPECT_NE(PlayList.Entries[i].World, 3); // Rocks has no maps here
            if (i > 0 && WorldTable[PlayList.Entries[i].World].Count > 1) {
                EXPECT_FALSE(PlayList.Entries[i].World == PlayList.Entries[i - 1].World &&
                             PlayList.Entries[i].Level == PlayList.Entries[i - 1].Level);
            }
        }
    }
    // One world of one map: one entry of every game.
    RandomWorlds[0] = RandomWorlds[1] = RandomWorlds[3] = 0;
    RandomMapsCount = 1;
    RandomPlayList();
    ASSERT_EQ(PlayList.Count, 1);
    EXPECT_EQ(PlayList.Entries[0].FileName, "MAP03_01.mpk");
    EXPECT_EQ(PlayList.Entries[0].Repeat, 20);
    RandomWorlds[0] = RandomWorlds[1] = RandomWorlds[3] = 1;
    RandomMapsCount = 5;
}

TEST_F(PlayLists, EntriesWhoseMapAClientLacksAreDropped) {
    Add(0, "MAP01_01.mpk");
    Add(1, "MAP02_04.mpk");
    Add(0, "MAP01_04.mpk");
    for (TWorldMapList &w : WorldTable)
        std::fill(std::begin(w.Available), std::end(w.Available), uint8_t{1});
    EXPECT_FALSE(DropUnavailablePlayListMaps());
    WorldTable[0].Available[0] = 0;
    EXPECT_TRUE(DropUnavailablePlayListMaps());
    ASSERT_EQ(PlayList.Count, 2);
    EXPECT_EQ(PlayList.Entries[0].FileName, "MAP02_04.mpk");
    EXPECT_EQ(PlayList.TotalGames, 2);
}

// The demo data's list, as the game loads it at start-up when the catalogue holds the demo maps. It is
// written here as the generator writes it: the copy in the build's data folder is the player's once a
// network game was played there.
TEST_F(PlayLists, TheDemoPlayListLoads) {
    for (const char *name : {"MAP02_02.mpk", "MAP04_03.mpk"})
        RegisterExtraMap(name, true);
    TempDir demo;
    ASSERT_TRUE(MakeDirs(demo.File("MapLists")));
    ASSERT_TRUE(WriteDemoPlayList(demo.Path()));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(demo.File("MapLists/Last played.MapList"), bytes));
    ReadMapListBytes(bytes.data(), bytes.size());
    ASSERT_EQ(PlayList.Count, 4);
    EXPECT_EQ(PlayList.TotalGames, 5);
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(PlayList.Entries[w].World, w);
}
