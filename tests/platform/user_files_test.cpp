// The files a player may have changed by hand: whatever stands where the game looks for a file is read
// only when it is one, without waiting, and what the player wrote in the settings file stays there when
// the game writes it.
#include "platform/files.h"
#include "platform/ini.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A named pipe nobody writes to would hold a plain open for ever; a folder or a device is no file either.
TEST(UserFiles, OnlyARegularFileIsReadAndNothingWaits) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
    ASSERT_TRUE(MakeDir(dir.File("folder")));
    struct Case {
        std::string path, why;
    };
    const Case cases[] = {
        {dir.File("pipe"), "it is a named pipe, not a file"},
        {dir.File("folder"), "it is a folder, not a file"},
        {"/dev/null", "it is a device, not a file"},
        {dir.File("missing"), std::strerror(ENOENT)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        std::string why;
        std::vector<uint8_t> bytes;
        EXPECT_FALSE(ReadWholeFile(c.path, bytes, &why));
        EXPECT_EQ(why, c.why);
        why.clear();
        EXPECT_EQ(OpenFileToRead(c.path, why), nullptr);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(ReadBoundedFile(c.path, 64, bytes), TBoundedRead::Missing);
        const TIniFile ini(c.path);
        EXPECT_EQ(ini.ReadError() != 0, c.path != dir.File("missing"));
        EXPECT_EQ(ini.ReadFailure(), ini.ReadError() != 0 ? c.why : "");
        // Nor does the crash report's writer wait for a reader, or write into what is not its file.
        if (c.path != dir.File("missing")) {
            EXPECT_FALSE(WriteFileFromSignal(c.path.c_str(), "x", 1));
        }
    }
    WriteTextFile(dir.File("file"), "text");
    std::string why;
    std::FILE *f = OpenFileToRead(dir.File("file"), why);
    ASSERT_NE(f, nullptr) << why;
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, f), 4u);
    std::fclose(f);
    EXPECT_STREQ(text, "text");
}

// What stands at the path is looked at again once it is open: a file another program swaps for a named
// pipe between the look and the open is still no file to read, and nothing waits.
TEST(UserFiles, AFileSwappedForAPipeBeforeTheOpenIsNotRead) {
    static std::string swapped;
    TempDir dir;
    swapped = dir.File("game.ini");
    for (int round = 0; round < 3; ++round) {
        WriteTextFile(swapped, "[S]\r\nK=1\r\n");
        SetBeforeOpenToRead([](const std::string &path) {
            if (path == swapped && unlink(path.c_str()) == 0)
                mkfifo(path.c_str(), 0600);
        });
        std::string why;
        std::vector<uint8_t> bytes;
        bool read = false;
        if (round == 0) {
            std::FILE *f = OpenFileToRead(swapped, why);
            read = f != nullptr;
            if (f != nullptr)
                std::fclose(f);
        } else if (round == 1) {
            read = ReadWholeFile(swapped, bytes, &why);
        } else {
            read = ReadBoundedFile(swapped, 64, bytes) == TBoundedRead::Read;
            why = "it is a named pipe, not a file";
        }
        SetBeforeOpenToRead(nullptr);
        EXPECT_FALSE(read) << round;
        EXPECT_EQ(why, "it is a named pipe, not a file") << round;
        unlink(swapped.c_str());
    }
}

// Comments, keys before the first section and lines without '=' stay where the player put them, and a
// changed value keeps the blanks around its '='; keys the game adds to a section come after that
// section's last key, with the line end most of the file's lines have. Written again, the text is the same.
TEST(UserFiles, ARewriteKeepsWhatThePlayerWrote) {
    const std::string text = "; my settings\nLoose=1\n\n[Game initialization]\n# quieter at night\n"
                             "Music_Volume = 17\nno equals sign here\n\n[Other]\r\nX=1\r\n";
    TIniFile ini("game.ini", text);
    EXPECT_FALSE(ini.KeyExists("Game initialization", "Loose"));
    ini.WriteInteger("Game initialization", "Music_Volume", 20);
    ini.WriteInteger("Game initialization", "Sounds", 1);
    ini.WriteString("New", "Key", "v");
    const std::string written = ini.Text();
    EXPECT_EQ(written, "; my settings\nLoose=1\n\n[Game initialization]\n# quieter at night\n"
                       "Music_Volume = 20\nSounds=1\nno equals sign here\n\n[Other]\r\nX=1\r\n"
                       "[New]\nKey=v\n\n");
    EXPECT_EQ(TIniFile("game.ini", written).Text(), written);
    // Byte-order marks stay as they were; after them the text is still no UTF-16, written or not.
    EXPECT_EQ(TIniFile("game.ini", "\xEF\xBB\xBF\xEF\xBB\xBFLoose=1\n").Text(),
              "\xEF\xBB\xBF\xEF\xBB\xBFLoose=1\n");
    EXPECT_TRUE(TIniFile("game.ini", "\xEF\xBB\xBF\xFF\xFE[").WideText());
}

// Each line keeps its own line end, as another editor saved it: LF, CR, CR LF or a mix, the last line
// with none, a byte-order mark before the first. Nothing changed, the text comes back byte for byte; a
// changed key keeps its line's end, and a new key takes the end most of the file's lines have (the first
// of those as common), ending the last line first when it had none.
TEST(UserFiles, ARewriteKeepsEachLinesOwnLineEnd) {
    struct Case {
        const char *name, *text, *changed, *added;
    };
    const Case cases[] = {
        {"LF", "[S]\nA=1\nB=2\n", "[S]\nA=5\nB=2\n", "[S]\nA=5\nB=2\nC=3\n"},
        {"CR", "[S]\rA=1\rB=2\r", "[S]\rA=5\rB=2\r", "[S]\rA=5\rB=2\rC=3\r"},
        {"CR LF", "[S]\r\nA=1\r\nB=2\r\n", "[S]\r\nA=5\r\nB=2\r\n", "[S]\r\nA=5\r\nB=2\r\nC=3\r\n"},
        {"mostly LF", "[S]\r\nA=1\nB=2\n; note\r", "[S]\r\nA=5\nB=2\n; note\r",
         "[S]\r\nA=5\nB=2\nC=3\n; note\r"},
        {"as many CR as LF", "[S]\rA=1\nB=2\r\n", "[S]\rA=5\nB=2\r\n", "[S]\rA=5\nB=2\r\nC=3\r"},
        {"no end on the last line", "[S]\nB=2\nA=1", "[S]\nB=2\nA=5", "[S]\nB=2\nA=5\nC=3\n"},
        {"a mark", "\xEF\xBB\xBF[S]\r\nA=1\r\nB=2\r\n", "\xEF\xBB\xBF[S]\r\nA=5\r\nB=2\r\n",
         "\xEF\xBB\xBF[S]\r\nA=5\r\nB=2\r\nC=3\r\n"},
        {"a mark, LF, no last end", "\xEF\xBB\xBF[S]\nA=1", "\xEF\xBB\xBF[S]\nA=5",
         "\xEF\xBB\xBF[S]\nA=5\nC=3\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TIniFile ini("game.ini", c.text);
        EXPECT_EQ(ini.ReadInteger("S", "A", 0), 1);
        ini.WriteInteger("S", "A", 1);
        EXPECT_EQ(ini.Text(), c.text);
        ini.WriteInteger("S", "A", 5);
        EXPECT_EQ(ini.Text(), c.changed);
        ini.WriteInteger("S", "C", 3);
        EXPECT_EQ(ini.Text(), c.added);
        EXPECT_EQ(TIniFile("game.ini", c.added).Text(), c.added);
    }
    // A new section comes last, in the file's line end; a file without any line end gets the game's own.
    TIniFile lf("game.ini", "[S]\nA=1");
    lf.WriteString("T", "K", "v");
    EXPECT_EQ(lf.Text(), "[S]\nA=1\n[T]\nK=v\n\n");
    TIniFile none("game.ini", "");
    none.WriteString("T", "K", "v");
    EXPECT_EQ(none.Text(), "[T]\r\nK=v\r\n\r\n");
}

// Every line the game did not change is written back byte for byte: what it could not read (an over-long
// line, the keys under an over-long section name), a comment after a section name, a name without its
// closing bracket, the spaces around a key. The line the game changes is the one that counts when read.
TEST(UserFiles, ARewriteKeepsEveryLineItDidNotChange) {
    const std::string longNote = "note=" + std::string(100000, 'n');
    const std::string longSection = "[" + std::string(MaxIniItemLength + 1, 's') + "]";
    const std::string text =
        "[Game initialization] ; main settings\n  indented = yes  \nMusic_Volume = 17\n" + longNote +
        "\nTwice=1\nTwice = 2\n" + longSection + "\n; my notes under it\n" + "keep=me\n[Broken\nB=1\n";
    TIniFile ini("game.ini", text);
    EXPECT_EQ(ini.DroppedLines(), 2u);
    EXPECT_EQ(ini.ReadString("Game initialization", "indented", ""), "yes");
    EXPECT_EQ(ini.ReadInteger("Game initialization", "Twice", 0), 2);
    EXPECT_FALSE(ini.KeyExists("Game initialization", "keep")); // under a section the game cannot name
    EXPECT_EQ(ini.ReadInteger("Broken", "B", 0), 1);
    // Nothing changed: the text comes back as it was.
    ini.WriteInteger("Game initialization", "Music_Volume", 17);
    ini.WriteString("Game initialization", "indented", "yes");
    EXPECT_EQ(ini.Text(), text);
    ini.WriteInteger("Game initialization", "Music_Volume", 20);
    ini.WriteInteger("Game initialization", "Twice", 3);
    ini.WriteInteger("Game initialization", "Sounds", 1);
    const std::string written = ini.Text();
    EXPECT_EQ(written, "[Game initialization] ; main settings\n  indented = yes  \nMusic_Volume = 20\n" +
                           longNote + "\nTwice=1\nTwice = 3\nSounds=1\n" + longSection +
                           "\n; my notes under it\nkeep=me\n[Broken\nB=1\n");
    const TIniFile again("game.ini", written);
    EXPECT_EQ(again.ReadInteger("Game initialization", "Twice", 0), 3);
    EXPECT_EQ(again.Text(), written);
}

// A settings file that is a symbolic link (kept with the player's other files, say) is written through:
// the file it names gets the new text and the link stays.
TEST(UserFiles, ASymbolicLinkIsWrittenThrough) {
    TempDir dir;
    MakeDir(dir.File("kept"));
    WriteTextFile(dir.File("kept/real.ini"), "; mine\r\n[S]\r\nK=1\r\n");
    ASSERT_EQ(symlink("kept/real.ini", dir.File("game.ini").c_str()), 0);
    ASSERT_EQ(symlink("kept/new.ini", dir.File("dangling.ini").c_str()), 0); // names no file yet
    for (const char *name : {"game.ini", "dangling.ini"}) {
        SCOPED_TRACE(name);
        TIniFile ini(dir.File(name));
        ini.WriteInteger("S", "K", 2);
        ASSERT_TRUE(ini.UpdateFile());
        EXPECT_TRUE(std::filesystem::is_symlink(dir.File(name)));
    }
    EXPECT_EQ(ReadTextFile(dir.File("kept/real.ini")), "; mine\r\n[S]\r\nK=2\r\n");
    EXPECT_EQ(ReadTextFile(dir.File("kept/new.ini")), "[S]\r\nK=2\r\n\r\n");
    EXPECT_EQ(ListFiles(dir.File("kept")), (std::vector<std::string>{"new.ini", "real.ini"}));
}
} // namespace
