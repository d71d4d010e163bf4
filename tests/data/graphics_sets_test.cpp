/*
 * Checks how a graphics set is found by file name and how a frame is found by name inside a set.
 * Most tests skip the loaders: Fill writes directly into the globals GraphicsSets and FrameTable,
 * and the lookups then read them. The last test goes through real files to show that lookups still
 * work when the data path is long. DataPath has to be set before sets are named or searched,
 * because stored set names contain it.
 */
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "data/graphics_files.h"
#include "data/graphics_names.h"
#include "platform/files.h"
#include "tests/support/game_state_test.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

class GraphicsSetLookup : public GameStateTest {
protected:
    void SetUp() override {
        ClearGraphicsState();
        DataPath = "C:\\Games\\Duskvorth\\Data\\";
    }
    // Puts named frames into a set as a loader would.
    static void Fill(int set, int first, const std::vector<std::string> &names, const std::string &file) {
        GraphicsSets[set].Name = GraphicsSetName(file);
        // As with a real load, the count covers just the names given here and ignores first, so a
        // second Fill on the same set replaces the earlier count.
        GraphicsSets[set].FrameCount = static_cast<uint32_t>(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            FrameTable[set][first + i] = std::make_unique<TFrameRec>();
            FrameTable[set][first + i]->Name = names[i];
        }
    }
};

TEST_F(GraphicsSetLookup, SetsAreFoundByFileNameInAnyCaseFromSetNineOn) {
    Fill(SetEffects, 0, {"a"}, "Effects.fc3");
    Fill(1, 0, {"h"}, "hero01.fcZ");
    Fill(SetMenuPostawyEff, 0, {"p"}, "Menu_Postawy Eff.fc3");
    Fill(SetCursors, 0, {"c"}, "xCursors.fc3");
    EXPECT_EQ(SetEffects, FindGraphicsSet("Effects.fc3"));
    EXPECT_EQ(SetEffects, FindGraphicsSet("eFFECTS.FC3"));
    EXPECT_EQ(-1, FindGraphicsSet("hero01.fcZ")); // below the searched range
    EXPECT_EQ(SetMenuPostawyEff, FindGraphicsSet("menu_postawy eff.fc3"));
    EXPECT_EQ(SetCursors, FindGraphicsSet("XCURSORS.fc3"));
    // The extension is part of the name, so a different one or none at all finds nothing.
    EXPECT_EQ(-1, FindGraphicsSet("Effects.fcZ"));
    EXPECT_EQ(-1, FindGraphicsSet("Effects"));
    // The same file in two sets: the lower set wins.
    Fill(SetLogos, 0, {"l"}, "Effects.fc3");
    EXPECT_EQ(SetEffects, FindGraphicsSet("Effects.fc3"));
}

TEST_F(GraphicsSetLookup, PspNamesAreLookedUpUnderTheirPakNames) {
    // Slot 2 holds the exact text wall.psp, yet a search for it yields slot 0, because the wanted
    // name is turned into wall.ppq before comparing.
    Fill(30, 0, {"wall.ppq", "wall.Ppq", "wall.psp", "wall.pspx"}, "001.fc3");
    EXPECT_EQ(0, FindFrameInSet(30, "wall.psp"));
    EXPECT_EQ(1, FindFrameInSet(30, "wall.PSP")); // only the last two characters change
    EXPECT_EQ(0, FindFrameInSet(30, "wall.pSp"));
    EXPECT_EQ(0, FindFrameInSet(30, "wall.ppq"));
    // This name does not end in .psp, so it is searched unchanged.
    EXPECT_EQ(3, FindFrameInSet(30, "wall.pspx"));
    EXPECT_EQ(-1, FindFrameInSet(30, "WALL.ppq")); // names compare with case
    EXPECT_EQ(-1, FindFrameInSet(30, "missing"));
    EXPECT_EQ("a.ppq", PakFrameName("a.psp"));
    // Without the dot there is no extension to replace, unlike .psp below, where the extension is
    // the whole name.
    EXPECT_EQ("psp", PakFrameName("psp"));
    EXPECT_EQ(".ppq", PakFrameName(".psp"));
}

TEST_F(GraphicsSetLookup, FramesAreSearchedBelowTheLastFilesCountOnly) {
    std::vector<std::string> walk, fight;
    for (int i = 0; i < 120; ++i)
        walk.push_back("w" + std::to_string(i));
    for (int i = 0; i < 40; ++i)
        fight.push_back("f" + std::to_string(i));
    Fill(1, 0, walk, "hero01.fcZ");
    Fill(1, 1000, fight, "hero01_fight.fcZ");
    // The second Fill lowered the count from 120 to 40, so only slots 0 to 39 are searched: w40 is
    // out of reach, and so is f0 in slot 1000.
    EXPECT_EQ(40u, GraphicsSets[1].FrameCount);
    EXPECT_EQ(39, FindFrameInSet(1, "w39"));
    EXPECT_EQ(-1, FindFrameInSet(1, "w40"));
    EXPECT_EQ(-1, FindFrameInSet(1, "f0"));
    // Empty slots never match; set numbers outside the table find nothing; a count beyond the
    // table is only searched as far as the table goes.
    FrameTable[1][5].reset();
    EXPECT_EQ(-1, FindFrameInSet(1, "w5"));
    EXPECT_EQ(-1, FindFrameInSet(-1, "w1"));
    EXPECT_EQ(-1, FindFrameInSet(GraphicsSetCount, "w1"));
    GraphicsSets[1].FrameCount = 0xFFFFFFFFu;
    // With the huge count the search runs on through the empty slots up to 1000; the failing
    // search after it has to stop at the end of the table.
    EXPECT_EQ(1000, FindFrameInSet(1, "f0"));
    EXPECT_EQ(-1, FindFrameInSet(1, "nothing"));
}

TEST_F(GraphicsSetLookup, LongDataPathStillFindsEverySet) {
    TempDir dir;
    // A data folder whose path is 150 characters long, in several levels.
    std::string path = dir.Path();
    int level = 0;
    while (path.size() < 149) {
        std::string part = "Level" + std::to_string(level++) + std::string(40, 'x');
        // Cuts the last folder name so that the path reaches 149 characters and its slash makes
        // 150. From 147, for example, only Le is added.
        part.resize(std::min(part.size(), 149 - path.size()));
        path += part + "/";
    }
    ASSERT_EQ(150u, path.size());
    ASSERT_TRUE(MakeDirs(path));
    DataPath = path;
    const char *files[] = {"Menu_Map", "Effects", "Game_Menu_Single", "xCursors"};
    const int sets[] = {SetMenuMap, SetEffects, SetGameMenuSingle, SetCursors};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(
            SaveGraphicsFile(path + files[i] + ".fc3", WriteFc3File({SampleFc3Frame("f.psp", i, false)})));
        ASSERT_TRUE(LoadFrameSetFile(files[i], sets[i], 0));
    }
    for (int i = 0; i < 4; ++i) {
        // Longer than the path alone, so the stored name holds the folder and the file name
        // without being cut off.
        EXPECT_GT(GraphicsSets[sets[i]].Name.size(), 150u);
        EXPECT_EQ(sets[i], FindGraphicsSet(std::string(files[i]) + ".FC3"));
        // Loading from a loose file stored the frame as f.ppq, and the search converts f.psp in
        // the same way, so the original name still finds it.
        EXPECT_EQ(0, FindFrameInSet(sets[i], "f.psp"));
    }
}

} // namespace
