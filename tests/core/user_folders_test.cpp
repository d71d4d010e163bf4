// Where the files the game writes go: beside the program and in the data folder, or in the user's
// folder when those cannot be written.
#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/settings.h"
#include "data/saves.h"
#include "data/screenshots.h"
#include "platform/files.h"
#include "tests/support/game_state_test.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
class UserFoldersTest : public GameStateTest {
protected:
    void SetUp() override {
        setenv("XDG_DATA_HOME", dir.File("xdg").c_str(), 1);
        MakeDirs(dir.File("program/data"));
        WriteTextFile(dir.File("plain"), "x"); // folders below a plain file can never be written
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        UserPath.clear();
    }
    TempDir dir;
};

TEST_F(UserFoldersTest, UnwritableFoldersFallBackToTheUsersFolder) {
    const std::string fallback = dir.File("xdg/duskvorth/");
    struct Case {
        const char *program, *data;
        std::string userPath, userDataPath;
    };
    const Case cases[] = {
        {"program/", "program/data\\", dir.File("program/"), dir.File("program/data\\")},
        {"plain/program/", "program/data\\", fallback, dir.File("program/data\\")},
        {"program/", "plain/data\\", dir.File("program/"), fallback},
        {"plain/program", "plain/data\\", fallback, fallback},
    };
    for (const Case &c : cases) {
        DataPath = dir.File(c.data);
        ChooseUserFolders(dir.File(c.program));
        EXPECT_EQ(UserPath, c.userPath) << c.program;
        EXPECT_EQ(UserDataPath, c.userDataPath) << c.data;
        EXPECT_EQ(UserFolder(), c.userPath);
        EXPECT_EQ(UserDataFolder(), c.userDataPath);
    }
    // Without XDG_DATA_HOME the fallback is ~/.local/share/duskvorth/.
    const char *home = std::getenv("HOME");
    const std::string savedHome = home != nullptr ? home : "";
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", dir.File("home").c_str(), 1);
    EXPECT_EQ(UserFallbackFolder(), dir.File("home/.local/share/duskvorth/"));
    setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(UserFoldersTest, EveryFileTheGameWritesFollowsTheChoice) {
    DataPath = dir.File("plain/data\\");
    ChooseUserFolders(dir.File("plain/program/"));
    const std::string user = dir.File("xdg/duskvorth/");
    GameIniPath = UserFolder() + "game.ini"; // as the start-up sets it
    LoadGameIni();
    SaveGameIni();
    EXPECT_TRUE(FileExists(user + "game.ini"));
    tSP_SaveGame hero;
    hero.Name = "Ann";
    hero.Hero = 2;
    WriteNewSave(hero);
    EXPECT_TRUE(FileExists(user + "Saves/00.save"));
    EXPECT_TRUE(FindSave("Ann", 2)); // and read back from there
    EXPECT_EQ(ScreenshotFolder(), user + "Screenshots/");
    ErrorMapWritten = 0;
    WriteErrorMap(NativePath(UserDataFolder() + "Error Map.txt"));
    EXPECT_TRUE(FileExists(user + "Error Map.txt"));
}

// Folders that cannot be written are named as they are on disk, with '/' between the names, each with
// the reason.
TEST_F(UserFoldersTest, FoldersThatCannotBeWrittenAreNamedAsOnDisk) {
    setenv("XDG_DATA_HOME", dir.File("plain/xdg").c_str(), 1);
    DataPath = dir.File("plain/data\\");
    testing::internal::CaptureStderr();
    ChooseUserFolders(dir.File("program/"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "Cannot write saves, play lists and the crash report to " + dir.File("plain/data/") +
                        " (" + std::strerror(ENOTDIR) + ") nor to " + dir.File("plain/xdg/duskvorth/") +
                        " (" + std::strerror(ENOTDIR) + "): they will not be kept\n");
}

// Only the game's own temporary files are removed: its prefix, the id of a process that no longer runs.
// The player's files that merely end in ".tmp" and digits are theirs, whatever the digits.
TEST_F(UserFoldersTest, StaleTemporaryFilesOfKilledRunsAreRemovedAtStartUp) {
    const std::string program = dir.File("program/");
    const std::string own = ".duskvorth-" + std::to_string(getpid()) + "-0.tmp";
    const char *stale[] = {".duskvorth-4999999-0.tmp", "Screenshots/.duskvorth-4999998-12.tmp",
                           "data/Saves/.duskvorth-4999997-1.tmp", "data/.duskvorth-4999996-0.tmp"};
    const std::string kept[] = {own,
                                "notes.tmp",
                                "game.ini.tmp",
                                "notes.tmp4000000",
                                "game.ini.tmp4999999",
                                "data/Saves/hero backup.tmp20240101",
                                "data/Saves/01.save",
                                "data/Saves/x.tmp12a",
                                "data/.duskvorth-4999999-0.tmp.bak",
                                "data/.duskvorth-4999999.tmp",
                                "data/duskvorth-4999999-0.tmp"};
    for (const char *name : stale) {
        MakeDirs(std::filesystem::path(program + name).parent_path().string());
        WriteTextFile(program + name, "half");
    }
    for (const std::string &name : kept)
        WriteTextFile(program + name, "keep");
    DataPath = program + "data/";
    ChooseUserFolders(program);
    for (const char *name : stale)
        EXPECT_FALSE(FileExists(program + name)) << name;
    for (const std::string &name : kept)
        EXPECT_TRUE(FileExists(program + name)) << name;
}

// A settings file kept elsewhere through a link is written in the folder of the file it names: what a
// killed rewrite left there is removed too, and nothing else of that folder.
TEST_F(UserFoldersTest, LeftoversBesideTheFileALinkedSettingsFileNamesAreRemoved) {
    const std::string program = dir.File("program/");
    MakeDirs(dir.File("conf"));
    WriteTextFile(dir.File("conf/real.ini"), "[S]\r\nK=1\r\n");
    WriteTextFile(dir.File("conf/.duskvorth-4999999-0.tmp"), "[S]\r\nK=");
    WriteTextFile(dir.File("conf/real.ini.tmp4999999"), "mine");
    ASSERT_EQ(symlink("../conf/real.ini", (program + "game.ini").c_str()), 0);
    DataPath = program + "data/";
    ChooseUserFolders(program);
    EXPECT_EQ(ListFiles(dir.File("conf")), (std::vector<std::string>{"real.ini", "real.ini.tmp4999999"}));
}

// While a file is written, its temporary file bears the game's prefix and the writer's process id, and
// is gone once the file is in place.
TEST(AtomicWrite, TheTemporaryFileIsNamedAsTheGamesOwn) {
    TempDir dir;
    AtomicFileWriter file;
    ASSERT_TRUE(file.Open(dir.File("game.ini")));
    const std::vector<std::string> during = ListFiles(dir.Path());
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0].rfind(".duskvorth-" + std::to_string(getpid()) + "-", 0), 0u) << during[0];
    EXPECT_TRUE(during[0].ends_with(".tmp")) << during[0];
    ASSERT_TRUE(file.Append("x", 1));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ListFiles(dir.Path()), std::vector<std::string>{"game.ini"});
}

TEST(AtomicWrite, KeepsTheOldFilesPermissions) {
    TempDir dir;
    const std::string path = dir.File("game.ini");
    WriteTextFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileAtomic(path, "new", 3));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadTextFile(path), "new");
    EXPECT_EQ(ListFiles(dir.Path()), std::vector<std::string>{"game.ini"});
}
} // namespace
