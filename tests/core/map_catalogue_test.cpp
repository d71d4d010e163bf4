/*
 * Checks how map file names become the lists of maps kept for each world. One test puts entries
 * into Pak01Dir and lets ScanExtraMaps sort them into WorldTable; the others call RegisterExtraMap
 * and MapTitle directly. Both tables are global, so the fixture empties WorldTable before a test
 * and Pak01Dir after it.
 */
#include "tests/support/game_state_test.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/map_catalogue.h"
#include "data/paks.h"

namespace {

class MapCatalogue : public GameStateTest {
protected:
    void SetUp() override { ClearWorldTable(); }
    // Entries left in the directory would be picked up by a later scan in the same process.
    void TearDown() override { Pak01Dir = TPakDir{}; }
    static int TotalCount() {
        int n = 0;
        for (const TWorldMapList &l : WorldTable)
            n += l.Count;
        return n;
    }
};

TEST_F(MapCatalogue, ArchiveMapsAreListedByWorldWithTheirTitles) {
    struct Case {
        const char *entry;
        int world; // -1: not listed
        const char *title;
    };
    const Case cases[] = {
        {"MAP02_01.MPK", 1, "Realm Of Stragyr"},
        {"map02_07_Arena.mpk", 1, "Arena"},
        {"MAP04_05.MPK", 3, "Great Finale"},
        {"map1.mpk", -1, ""},      // too short for the world digit
        {"MAP02.MPK", 1, "MAP02"}, // a title of nine characters or fewer is the name
        {"map03_03.mpk", -1, ""},  // never offered
        {"MAP01_02.MPK", -1, ""},
        {"map05_01.mpk", -1, ""},
        {"MAP03_02.MPK~", -1, ""},
        {"TUTORIAL", -1, ""},
        {"MAPS_01.MPK", -1, ""},
        {"map02_01.mpk", -1, ""}, // listed already, whatever its capitals
    };
    for (const Case &c : cases)
        Pak01Dir.Entries.push_back(TPakEntry{c.entry, 0, 0});
    Pak01Dir.Entries.push_back(TPakEntry{"MAP03_02.BIN", 0, 0}); // not a map
    ScanExtraMaps();
    // The loop below skips the cases with world -1, so it is this total that catches one listed by
    // mistake: four of the twelve cases have a world.
    EXPECT_EQ(TotalCount(), 4);
    for (const Case &c : cases) {
        if (c.world < 0)
            continue;
        const TWorldMapList &l = WorldTable[c.world];
        bool found = false;
        for (int i = 0; i < l.Count; ++i)
            if (l.Files[i] == c.entry) {
                found = true;
                EXPECT_EQ(l.Titles[i], c.title) << c.entry;
                EXPECT_EQ(l.InArchive[i], 1);
            }
        EXPECT_TRUE(found) << c.entry;
    }
    EXPECT_EQ(WorldTable[1].Files[0], "MAP02_01.MPK"); // directory order
}

TEST_F(MapCatalogue, AFullWorldTakesNoMore) {
    char name[32];
    for (int i = 0; i < WorldMapCapacity + 5; ++i) {
        // The title is what follows the first nine characters: "map01_000_x" leaves "_x", just as
        // "map02_07_Arena" leaves "Arena".
        std::snprintf(name, sizeof name, "map01_%03d_x.mpk", i);
        RegisterExtraMap(name, false);
    }
    EXPECT_EQ(WorldTable[0].Count, WorldMapCapacity);
    EXPECT_EQ(WorldTable[0].Titles[WorldMapCapacity - 1], "_x");
    EXPECT_EQ(WorldTable[0].InArchive[0], 0);
    // The limit counts for each world by itself: world 1 still takes a map while world 0 is full.
    RegisterExtraMap("map02_01.mpk", true);
    EXPECT_EQ(WorldTable[1].Count, 1);
}

TEST_F(MapCatalogue, TitlesOfCampaignAndOtherMaps) {
    std::string title;
    MapTitle("Map03_04", title);
    EXPECT_EQ(title, "Black Mood");
    MapTitle("map02_07_Arena", title);
    EXPECT_EQ(title, "Arena");
    MapTitle("tutorial", title);
    EXPECT_EQ(title, "tutorial");
}

} // namespace
