/*
 * Packs known files and reads them back through the game's own look-up. FillFolder makes the
 * input, a pak writer or the command-line tool packs it, PakPath is pointed at the result, and
 * OpenDataPaks fills the global directories and streams that the checks read. PakPath must be set
 * before the paks are opened, and each test that opens them closes them at its end.
 */
#include "core/game_state.h"
#include "data/paks.h"
#include "platform/files.h"
#include "tests/support/pak_fixture.h"
#include "tools/lib/pak_writer.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {
// A folder of files of varied names and sizes; returns name -> bytes.
std::vector<PakFile> FillFolder(const std::string &folder) {
    MakeDirs(folder + "/sub");
    WriteTextFile(folder + "/sub/IGNORED.TXT", "sub-folders are not packed");
    // Mixed case, a space and an empty file are covered here. big.bin must stay last, because the
    // loop below fills files.back().
    std::vector<PakFile> files = {MakePakFile("Map01_01.mpk", "a small map"), MakePakFile("font de.fc3", ""),
                                  MakePakFile("EFFECTS.FCT", "atlas"), PakFile{"big.bin", {}}};
    // The fixed seed gives the same bytes on every run. Unsigned arithmetic wraps at 32 bits and
    // the top byte is kept: the first step gives 1655067934, whose top byte is 98.
    uint32_t seed = 12345;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 134775813u + 1;
        files.back().Bytes.push_back(static_cast<uint8_t>(seed >> 24));
    }
    for (const PakFile &f : files)
        EXPECT_TRUE(WriteFileAtomic(folder + "/" + f.Name, f.Bytes.data(), f.Bytes.size()));
    return files;
}

void ExpectEveryFileReadsBack(const std::vector<PakFile> &files) {
    for (const PakFile &f : files) {
        SCOPED_TRACE(f.Name);
        // ASSERT leaves only this helper, so the caller still reaches CloseDataPaks.
        ASSERT_TRUE(SeekInPaks(f.Name));
        EXPECT_EQ(PakEntrySize, f.Bytes.size());
        EXPECT_EQ(ReadFromPakStream(f.Bytes.size()), f.Bytes);
    }
}
} // namespace

TEST(PakTool, AFolderRoundTripsByteForByte) {
    TempDir dir;
    const std::vector<PakFile> files = FillFolder(dir.File("in"));
    std::string error;
    size_t count = 0;
    ASSERT_TRUE(WritePakFromFolder(dir.File("01"), dir.File("in"), &error, &count)) << error;
    EXPECT_EQ(count, files.size());
    PakPath = dir.Path();
    OpenDataPaks();
    EXPECT_EQ(Pak01Dir.Count, files.size());
    ExpectEveryFileReadsBack(files);
    EXPECT_FALSE(SeekInPaks("IGNORED.TXT"));
    CloseDataPaks();
}

TEST(PakTool, CommandLineToolPacksAFolder) {
    const std::string tool = std::string(DUSKVORTH_BINARY_DIR) + "/make_pak";
    if (!FileExists(tool))
        GTEST_SKIP() << "make_pak not built";
    TempDir dir;
    const std::vector<PakFile> files = FillFolder(dir.File("in"));
    const std::string cmd = "'" + tool + "' '" + dir.File("25") + "' '" + dir.File("in") + "' > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // A source folder that does not exist must give a failing exit status.
    EXPECT_NE(std::system(
                  ("'" + tool + "' '" + dir.File("x") + "' '" + dir.File("none") + "' 2> /dev/null").c_str()),
              0);
    PakPath = dir.Path();
    OpenDataPaks();
    // The pak is named "25" here, so the same read-back goes through another stream than in the
    // test above.
    ExpectEveryFileReadsBack(files);
    CloseDataPaks();
}

TEST(PakTool, BadNamesAreRefusedAndWriteNothing) {
    TempDir dir;
    const std::vector<std::vector<PakFile>> bad = {
        {MakePakFile(std::string(36, 'A'), "x")},
        {MakePakFile("", "x")},
        {MakePakFile("data\\MAP.MPK", "x")},
        {MakePakFile("ok.bin", "x"), MakePakFile("dir/MAP.MPK", "x")},
    };
    // All cases share one path, so a file left by one would also fail the next. The last case has
    // a good name first: it must not leave a half-written pak.
    for (const auto &files : bad) {
        std::string error;
        EXPECT_FALSE(WritePak(dir.File("01"), files, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(FileExists(dir.File("01")));
    }
    // 35 characters is the longest name that fits.
    EXPECT_TRUE(WritePak(dir.File("01"), {MakePakFile(std::string(35, 'a'), "x")}));
}

TEST(DemoData, WritesTheThreePaksAndTheSaveFolder) {
    // The demo data beside the build, written by the same generator (in a sanitizer build, under the
    // sanitizers too).
    const std::string data = std::string(DUSKVORTH_BINARY_DIR) + "/data";
    EXPECT_TRUE(DirExists(data + "/Saves"));
    PakPath = data + "\\";
    OpenDataPaks();
    EXPECT_TRUE(Pak01Stream.IsOpen());
    EXPECT_TRUE(Pak21Stream.IsOpen());
    EXPECT_TRUE(Pak25Stream.IsOpen());
    CloseDataPaks();
}
