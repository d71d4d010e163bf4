// The demo-data generator is deterministic: two runs of it write the same files, byte for byte, so the
// stored pictures and every check over the data hold on any machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Every file under the folder by its relative path, with its bytes.
std::map<std::string, std::vector<char>> FilesUnder(const std::string &folder) {
    std::map<std::string, std::vector<char>> files;
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file())
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[fs::relative(e.path(), folder).string()] =
            std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// The files of a data folder that are the player's once the game has been played: saved heroes, play
// lists (the game writes "Last played" again for every network game), records, the crash report and the
// network log. They are not the generator's to compare.
bool PlayersFile(const std::string &name) {
    for (const char *folder : {"Saves/", "MapLists/", "Records/"})
        if (name.rfind(folder, 0) == 0)
            return true;
    return name == "Error Map.txt" || name == "CL_Info.txt";
}

using TFiles = std::map<std::string, std::vector<char>>;

// How the generator's files of two runs differ: each file written by one run only or with other bytes,
// the player's files and the build's stamp left out.
std::vector<std::string> RunDifferences(const TFiles &a, const TFiles &b) {
    std::vector<std::string> found;
    auto ours = [](const std::string &name) { return name != ".generated" && !PlayersFile(name); };
    for (const auto &[name, bytes] : b) {
        if (!ours(name))
            continue;
        const auto other = a.find(name);
        if (other == a.end() || bytes != other->second)
            found.push_back(name +
                            (other == a.end() ? " is written by one run only" : " differs between two runs"));
    }
    for (const auto &[name, bytes] : a)
        if (ours(name) && b.count(name) == 0)
            found.push_back(name + " is written by one run only");
    return found;
}

TEST(DemoDataGenerator, TwoRunsWriteIdenticalFiles) {
    // The first run is the one that wrote the demo data beside the build; the second writes a folder
    // of its own. The build's folder may hold the player's files besides.
    const std::string tool = std::string(DUSKVORTH_BINARY_DIR) + "/make_demo_data";
    TempDir second;
    // The second folder has been played on, as the build's is written again after a rebuild: the player's
    // files stay as they are.
    const std::string data = second.Path() + "data/";
    fs::create_directories(data + "Saves");
    fs::create_directories(data + "MapLists");
    const TFiles played = {{"Saves/00.save", {'\xDF', 'h', 'e', 'r', 'o'}},
                           {"MapLists/Last played.MapList", {1, 0, 0, 0, 1, 0, 3, 'M', 'a', 'p'}},
                           {"MapLists/Evening.MapList", {0, 0, 0, 0}}};
    for (const auto &[name, bytes] : played)
        std::ofstream(data + name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(std::system(("'" + tool + "' '" + second.Path() + "data' > /dev/null").c_str()), 0);
    const auto a = FilesUnder(std::string(DUSKVORTH_BINARY_DIR) + "/data");
    const auto b = FilesUnder(data);
    ASSERT_GE(b.size(), 3u); // the three archives at least
    EXPECT_EQ(RunDifferences(a, b), std::vector<std::string>{});
    for (const auto &[name, bytes] : played) {
        ASSERT_EQ(b.count(name), 1u) << name;
        EXPECT_TRUE(b.at(name) == bytes) << name << " is the player's and is left as it was";
    }
}

// A data folder the game has been played on: its saves, play lists, records and logs are no difference
// between two runs of the generator; a file of its own that differs or that one run alone wrote is.
TEST(DemoDataGenerator, ThePlayersFilesAreNoDifference) {
    auto bytes = [](const char *text) { return std::vector<char>(text, text + std::strlen(text)); };
    const TFiles generated = {{"01", bytes("paks")},
                              {"Video/04.mpg", bytes("video")},
                              {"MapLists/Last played.MapList", bytes("demo list")}};
    TFiles played = generated;
    played["MapLists/Last played.MapList"] = bytes("the list of the last network game");
    for (const char *name : {"Saves/00.save", "MapLists/Game 1.MapList", "Records/000.Record",
                             "Error Map.txt", "CL_Info.txt", ".generated"})
        played[name] = bytes("the player's");
    EXPECT_EQ(RunDifferences(played, generated), std::vector<std::string>{});

    played["01"] = bytes("other paks");
    played["Saves.txt"] = bytes("not in a folder of the player's");
    TFiles fewer = generated;
    fewer.erase("Video/04.mpg");
    EXPECT_EQ(RunDifferences(played, fewer),
              (std::vector<std::string>{"01 differs between two runs", "Saves.txt is written by one run only",
                                        "Video/04.mpg is written by one run only"}));
}

} // namespace
