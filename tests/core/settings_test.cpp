#include "core/debug_form.h"
#include "core/settings.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "tests/support/game_state_test.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
class SettingsTest : public GameStateTest {
protected:
    void SetUp() override { GameIniPath = dir.File("game.ini"); }
    void Write(const std::string &body) { WriteTextFile(GameIniPath, "[Game initialization]\r\n" + body); }
    std::string Saved() { return ReadTextFile(GameIniPath); }
    TempDir dir;
};

TEST_F(SettingsTest, FreshStartTakesEveryDefaultAndSavesEveryKey) {
    LoadGameIni();
    EXPECT_EQ(GameConfig.ColorDepth, 16);
    EXPECT_EQ(GameConfig.EscSkipsLogos, 0);
    EXPECT_EQ(MusicVolume, 55);
    EXPECT_EQ(MusicStyle, 2);
    EXPECT_FLOAT_EQ(GammaCorrection, 1.0f);
    EXPECT_EQ(P1Name, "Player1");
    EXPECT_EQ(P2Name, "Player2");
    EXPECT_EQ(P1Type, 1);
    EXPECT_EQ(P1Pal, 0);
    EXPECT_EQ(GameConfig.Device1, DeviceMouse);
    EXPECT_EQ(GameConfig.Device2, DeviceJoyStick);
    EXPECT_EQ(GameConfig.Split1024, 1);
    EXPECT_EQ(GameConfig.IPBookCount, 0);
    EXPECT_EQ(GameConfig.KeySets1[DeviceMouse].Fight, 59991);
    EXPECT_EQ(GameConfig.KeySets1[DeviceKeybOnly].Up, 40);
    EXPECT_EQ(GameConfig.KeySets2[DeviceKeybOnly].Right, 76);
    EXPECT_EQ(GameConfig.KeySets1[DeviceMouse].Up, 0); // direction slots only for keyboard-only sets

    SaveGameIni();
    std::string text = Saved();
    EXPECT_NE(text.find("ESC_Logos=1\r\n"), std::string::npos);
    EXPECT_NE(text.find("Color Depth=0\r\n"), std::string::npos);
    EXPECT_NE(text.find("Dev_KeybOnly2_Left=74\r\n"), std::string::npos);
    EXPECT_EQ(text.find("TextureDetail"), std::string::npos);
    int bindingKeys = 0;
    for (size_t at = text.find("Dev_"); at != std::string::npos; at = text.find("Dev_", at + 1))
        ++bindingKeys;
    EXPECT_EQ(bindingKeys, 112);
}

TEST_F(SettingsTest, ReadBackGivesTheSameSettings) {
    LoadGameIni();
    P1Name = "Zed";
    P2Type = 5;
    MusicVolume = 17;
    GammaCorrection = 1.37f;
    GameConfig.KeySets1[DeviceJoyPad].ZoomDef = 81;
    GameConfig.Device1 = DeviceKeybOnly;
    GameConfig.Device2 = DeviceMouse;
    SaveGameIni();
    std::string first = Saved();
    LoadGameIni();
    EXPECT_EQ(P1Name, "Zed");
    EXPECT_EQ(P2Type, 5);
    EXPECT_EQ(MusicVolume, 17);
    EXPECT_FLOAT_EQ(GammaCorrection, 1.37f);
    EXPECT_EQ(GameConfig.KeySets1[DeviceJoyPad].ZoomDef, 81);
    EXPECT_EQ(GameConfig.Device1, DeviceKeybOnly);
    SaveGameIni();
    EXPECT_EQ(Saved(), first);
}

TEST_F(SettingsTest, ValuesOutOfRangeAreClamped) {
    Write("P1Type=0\r\nP2Type=9\r\nP1Pal=5\r\nP2Pal=-3\r\nMusic_Volume=150\r\nGamma_Correction=-1\r\n"
          "Color Depth=7\r\nJoy_Device=9\r\nJoy_Device2=-1\r\nMusic_Style=12\r\n"
          "Dev_Mouse_T1=70000\r\nDev_Mouse_T2=0\r\n");
    LoadGameIni();
    EXPECT_EQ(P1Type, 1);
    EXPECT_EQ(P2Type, 7);
    EXPECT_EQ(P1Pal, 2);
    EXPECT_EQ(P2Pal, 0);
    EXPECT_EQ(MusicVolume, 100);
    EXPECT_FLOAT_EQ(GammaCorrection, 0.0f);
    EXPECT_EQ(GameConfig.ColorDepth, 32);
    EXPECT_EQ(GameConfig.Device1, DeviceMouse);
    EXPECT_EQ(GameConfig.Device2, DeviceMouse);
    EXPECT_EQ(MusicStyle, 2);
    EXPECT_EQ(GameConfig.KeySets1[DeviceMouse].T1, 35); // unusable code: the default
    EXPECT_EQ(GameConfig.KeySets1[DeviceMouse].T2, 40); // bound to 0: the default
    SaveGameIni();
    EXPECT_NE(Saved().find("Color Depth=1\r\n"), std::string::npos);
    Write("Music_Volume=-5\r\n");
    LoadGameIni();
    EXPECT_EQ(MusicVolume, 0);
}

TEST_F(SettingsTest, DamagedFilesLoadWithDefaults) {
    const char *cases[] = {
        "",
        "garbage without section\r\n=\r\n[[[\r\n",
        "Music_Volume=abc\r\nGamma_Correction=1e999\r\nP1Type=99999999999999999999\r\n",
        "IP_Book_C=2147483647\r\n",
        "IP_Book_C=-5\r\nP1Name=\r\n",
    };
    for (const char *body : cases) {
        MusicVolume = 55;
        GammaCorrection = 1.0f;
        Write(body);
        LoadGameIni();
        EXPECT_EQ(MusicVolume, 55) << body;
        EXPECT_FLOAT_EQ(GammaCorrection, 1.0f) << body;
        EXPECT_EQ(P1Type, 1) << body;
        EXPECT_GE(GameConfig.IPBookCount, 0) << body;
        EXPECT_LE(GameConfig.IPBookCount, IPBookMaxEntries) << body;
    }
}

// A game.ini another editor saved (LF as on Linux, CR, a mix, a byte-order mark, no end on the last line)
// keeps the settings, and its rewrite changes only the lines of the keys whose value changed: each other
// line keeps its bytes and its own line end, the mark stays, and the game's new keys take the line end
// most of the file's lines have. Saved again with nothing changed, the file is the same byte for byte.
TEST_F(SettingsTest, AnyLineEndAndAByteOrderMarkKeepTheSettings) {
    struct Case {
        const char *name, *start, *eol, *last, *added;
    };
    const Case cases[] = {
        {"CR LF", "", "\r\n", "\r\n", "\r\n"},
        {"LF", "", "\n", "\n", "\n"},
        {"CR", "", "\r", "\r", "\r"},
        {"LF, none on the last line", "", "\n", "", "\n"},
        {"BOM, CR LF", "\xEF\xBB\xBF", "\r\n", "\r\n", "\r\n"},
        {"BOM, LF", "\xEF\xBB\xBF", "\n", "\n", "\n"},
        {"mixed", "", "\r\n\n\r", "\r\n\n\r", "\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string eol = c.eol;
        const std::string keys = c.start + std::string("[Game initialization]") + eol + "P1Name=Zed" + eol +
                                 "Music_Volume=17" + eol + "Dev_Mouse_T1=65";
        WriteTextFile(GameIniPath, keys + c.last);
        LoadGameIni();
        EXPECT_EQ(P1Name, "Zed");
        EXPECT_EQ(MusicVolume, 17);
        EXPECT_EQ(GameConfig.KeySets1[DeviceMouse].T1, 65);
        SaveGameIni(); // written back as read, not as the defaults
        const std::string saved = Saved();
        // The player's lines as they were, then the game's keys, each ended as most lines of the file are.
        const std::string first = keys + (std::string(c.last).empty() ? c.added : eol.substr(0, 2));
        EXPECT_EQ(saved.substr(0, first.size()), first);
        EXPECT_NE(saved.find(std::string(c.added) + "Subtitles=0" + c.added), std::string::npos);
        if (std::string(c.eol) == c.added) {
            std::string others = saved;
            for (size_t at; (at = others.find(c.added)) != std::string::npos;)
                others.erase(at, std::strlen(c.added));
            EXPECT_EQ(others.find_first_of("\r\n"), std::string::npos) << "a line end the file did not have";
        }
        LoadGameIni();
        SaveGameIni();
        EXPECT_TRUE(Saved() == saved) << "a save with nothing changed changed the file";
    }
}

// A game.ini as a player keeps it in another editor: blanks and tabs around '=', keys in other cases,
// comments after values, numbers with a sign, in hex or followed by letters. Every value reads as the
// player meant it; the game's first save only adds the keys the file lacks, and a change of one option
// changes that option's value and nothing else of the file.
TEST_F(SettingsTest, AFileAsAPlayerKeepsItChangesByTheOneSettingChanged) {
    const std::string player = "; my settings\r\n"
                               "[Game initialization]\r\n"
                               "Music_Volume=40 ; quieter\r\n"
                               "music_style = 1\r\n"
                               "Gamma_Correction\t=\t1,25\t; a bit brighter\r\n"
                               "Subtitles=1 ; on\r\n"
                               "SOUNDS = +1\r\n"
                               "Dubbing=0x1\r\n"
                               "P1Name = Bob ; me\r\n"
                               "P1Type=3rd hero\r\n"
                               "P1Pal=-0\r\n"
                               "Joy_Device=3 ; the keyboard alone\r\n"
                               "Split_1024=false\r\n"
                               "FPS_View=TRUE ; statistics\r\n"
                               "Net_Port=2350  \r\n"
                               "Dev_KeybOnly_Up=38 ; arrow up\r\n"
                               "Dev_KeybOnly_Down=$28\r\n"
                               "IP_Book_C=1 ; one host\r\n"
                               "IP_Book_000=192.0.2.7\r\n"
                               "IP_Book_000_Name=Office ; desk\r\n"
                               "IP_Book_000_Port=2351 ; theirs\r\n";
    WriteTextFile(GameIniPath, player);
    LoadGameIni();
    EXPECT_EQ(MusicVolume, 40);
    EXPECT_EQ(MusicStyle, 1);
    EXPECT_FLOAT_EQ(GammaCorrection, 1.25f);
    EXPECT_EQ(Subtitles, 1);
    EXPECT_EQ(GameConfig.SoundsOn, 1);
    EXPECT_EQ(GameConfig.Dubbing, 1);
    EXPECT_EQ(P1Name, "Bob ; me");
    EXPECT_EQ(P1Type, 3);
    EXPECT_EQ(P1Pal, 0);
    EXPECT_EQ(GameConfig.Device1, DeviceKeybOnly);
    EXPECT_EQ(GameConfig.Split1024, 0);
    EXPECT_TRUE(Form2.CheckBox8);
    EXPECT_EQ(GameConfig.KeySets1[DeviceKeybOnly].Up, 38);
    EXPECT_EQ(GameConfig.KeySets1[DeviceKeybOnly].Down, 40);
    ASSERT_EQ(GameConfig.IPBookCount, 1);
    EXPECT_EQ(GameConfig.IPBook[0].Name, "Office ; desk");
    EXPECT_EQ(GameConfig.IPBook[0].Port, 2351);

    SaveGameIni(); // as the logo screens end
    const std::string first = Saved();
    EXPECT_EQ(first.substr(0, player.size()), player);
    EXPECT_EQ(first.find("Music_Volume", player.size()), std::string::npos) << "a key written twice";

    MusicStyle = 0; // an option changed on the option screen
    SaveGameIni();
    std::string expected = first;
    expected.replace(expected.find("music_style = 1"), 15, "music_style = 0");
    EXPECT_EQ(Saved(), expected);
    Form2.CheckBox8 = false;
}

// An address is one word: a comment may follow it after a blank, and the word must still be an address.
// A setting kept only in the file (no screen changes it) whose value the game refused is played on its
// default and its line left as the player wrote it.
TEST_F(SettingsTest, AnAddressMayHaveACommentAfterIt) {
    const std::string lines = "LAN_Search_Address=127.255.255.255 ; the lab\r\n"
                              "Game_List_Address = http://127.0.0.1:2399/list # ours\r\n"
                              "IP_Book_000=192.0.2.7 ; office\r\n"
                              "IP_Book_000_Name=Office\r\n"
                              "IP_Book_001=192.0.2.8 x\r\n"
                              "IP_Book_001_Name=Words after it\r\n"
                              "IP_Book_002=192.0.2.9;home\r\n"
                              "IP_Book_002_Name=No blank before the comment\r\n";
    Write(lines + "IP_Book_C=3\r\n");
    LoadGameIni();
    EXPECT_EQ(GameConfig.LanSearchAddress, "127.255.255.255");
    EXPECT_EQ(GameConfig.GameListAddress, "http://127.0.0.1:2399/list");
    ASSERT_EQ(GameConfig.IPBookCount, 1);
    EXPECT_EQ(GameConfig.IPBook[0].Address, "192.0.2.7");
    SaveGameIni();
    const std::string kept = "[Game initialization]\r\n" + lines + "IP_Book_C=1\r\n";
    EXPECT_EQ(Saved().substr(0, kept.size()), kept);

    const std::string refused = "LAN_Search_Address=10.0.0.2555 ; a slip\r\n"
                                "Game_List_Address=ftp://127.0.0.1/\r\n"
                                "Net_Port=70000 ; too high\r\n";
    Write(refused);
    LoadGameIni();
    EXPECT_EQ(GameConfig.LanSearchAddress, DefaultLanSearchAddress);
    EXPECT_EQ(GameConfig.GameListAddress, DefaultGameListAddress);
    EXPECT_EQ(GameConfig.NetPort, DefaultNetPort);
    SaveGameIni();
    const std::string left = "[Game initialization]\r\n" + refused;
    EXPECT_EQ(Saved().substr(0, left.size()), left);
}

TEST_F(SettingsTest, OverLongLinesAndFilesAreCut) {
    const std::string longText(MaxIniItemLength + 1, 'x');
    Write("P1Name=" + longText + "\r\nP2Name=Ann\r\n" + longText + "=1\r\nMusic_Volume=17\r\n");
    testing::internal::CaptureStderr();
    LoadGameIni();
    EXPECT_EQ(P1Name, "Player1"); // not read
    EXPECT_EQ(P2Name, "Ann");
    EXPECT_EQ(MusicVolume, 17);
    SaveGameIni();
    // Read again (as at the logo screens' end) and saved again, the same file is said once a run.
    LoadGameIni();
    SaveGameIni();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Settings file " + GameIniPath +
                  ": 2 over-long lines were not read (they stay in the file as "
                  "they are)\n");
    std::string saved = Saved();
    // What was not read is the player's: written back as it was, the game's own key after it.
    EXPECT_EQ(saved.rfind("[Game initialization]\r\nP1Name=" + longText + "\r\nP2Name=Ann\r\n" + longText +
                              "=1\r\nMusic_Volume=17\r\n",
                          0),
              0u);
    EXPECT_NE(saved.find("\r\nP1Name=Player1\r\n"), std::string::npos);

    // Past the size limit nothing more is read: the later key keeps its default.
    std::string big = "Music_Volume=17\r\n";
    while (big.size() < MaxIniFileSize)
        big += "Filler_" + std::to_string(big.size()) + "=1\r\n";
    Write(big + "Music_Style=0\r\n");
    LoadGameIni();
    EXPECT_EQ(MusicVolume, 17);
    EXPECT_EQ(MusicStyle, 2);
}

TEST_F(SettingsTest, IPBookDropsInvalidEntriesAndIsCappedAt100) {
    Write("IP_Book_C=3\r\nIP_Book_000=10.0.0.1\r\nIP_Book_000_Name=a\r\n"
          "IP_Book_001_Name=b\r\n"
          "IP_Book_002=10.0.0.3\r\nIP_Book_002_Name=c\r\nIP_Book_002_Port=99999\r\n");
    LoadGameIni();
    ASSERT_EQ(GameConfig.IPBookCount, 2);
    EXPECT_EQ(GameConfig.IPBook[1].Name, "c");
    EXPECT_EQ(GameConfig.IPBook[1].Port, 2350);
    SaveGameIni();
    EXPECT_NE(Saved().find("IP_Book_C=2\r\n"), std::string::npos);

    std::string big = "IP_Book_C=150\r\n";
    for (int i = 0; i < 150; ++i) {
        char key[16];
        std::snprintf(key, sizeof(key), "IP_Book_%03d", i);
        big += std::string(key) + "=10.0.1." + std::to_string(i % 250) + "\r\n" + key + "_Name=n" +
               std::to_string(i) + "\r\n";
    }
    Write(big);
    LoadGameIni();
    EXPECT_EQ(GameConfig.IPBookCount, 100);
    AddIPBookEntry("10.9.9.9", "full", 1); // a full book refuses new entries
    EXPECT_EQ(GameConfig.IPBookCount, 100);
}

TEST_F(SettingsTest, IPBookAddReplaceDelete) {
    LoadGameIni();
    AddIPBookEntry("10.0.0.1", "one", 1);
    AddIPBookEntry("10.0.0.2", "two", 2);
    AddIPBookEntry("10.0.0.9", "one", 9); // same name: replaced
    ASSERT_EQ(GameConfig.IPBookCount, 2);
    EXPECT_EQ(GameConfig.IPBook[0].Address, "10.0.0.9");
    DeleteIPBookEntry(0);
    ASSERT_EQ(GameConfig.IPBookCount, 1);
    EXPECT_EQ(GameConfig.IPBook[0].Name, "two");
    DeleteIPBookEntry(5);
    EXPECT_EQ(GameConfig.IPBookCount, 1);
    LoadGameIni();
    EXPECT_EQ(GameConfig.IPBookCount, 1);
}

TEST_F(SettingsTest, SavingMakesTheTwoDevicesFitTogether) {
    struct Case {
        uint16_t d1, d2, after;
    };
    for (Case c :
         {Case{0, 0, 1}, Case{1, 2, 0}, Case{2, 2, 0}, Case{3, 3, 0}, Case{0, 3, 3}, Case{1, 0, 0}}) {
        LoadGameIni();
        GameConfig.Device1 = c.d1;
        GameConfig.Device2 = c.d2;
        SaveGameIni();
        EXPECT_NE(Saved().find("Joy_Device2=" + std::to_string(c.d2) + "\r\n"), std::string::npos);
        EXPECT_EQ(GameConfig.Device2, c.after) << c.d1 << "," << c.d2;
    }
}

TEST_F(SettingsTest, NothingIsSavedBeforeTheFirstRead) {
    IniLoaded = 0;
    SaveGameIni();
    EXPECT_EQ(Saved(), "");
}

// Settings that are there but cannot be read (left owned by another user, a folder or a named pipe in the
// file's place, a file saved as UTF-16 by an editor): the player is told which file and why, the game plays
// on the defaults, and the file is never written over, so the names, keys and IP book in it are there for
// the next run that can read them. Nothing waits for a pipe nobody writes to.
TEST_F(SettingsTest, AFileThatCannotBeReadIsToldAndNeverWrittenOver) {
    const std::string kept = "[Game initialization]\r\nP1Name=Zed\r\nMusic_Volume=17\r\n";
    std::string wide = "\xFF\xFE";
    for (char c : kept)
        wide += std::string{c, '\0'};
    struct Case {
        const char *what;
        std::function<void(const std::string &)> make;
        std::string why;
        bool notAsRoot; // permission bits do not stop root
    };
    const Case cases[] = {
        {"a folder in its place", [](const std::string &path) { std::filesystem::create_directory(path); },
         "it is a folder, not a file", false},
        {"a named pipe in its place", [](const std::string &path) { mkfifo(path.c_str(), 0600); },
         "it is a named pipe, not a file", false},
        {"UTF-16 text", [&](const std::string &path) { WriteTextFile(path, wide); },
         "its text is UTF-16, which the game does not read", false},
        {"no permission to read it",
         [&](const std::string &path) {
             WriteTextFile(path, kept);
             chmod(path.c_str(), 0);
         },
         std::strerror(EACCES), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.notAsRoot && geteuid() == 0)
            continue;
        ResetGameState();
        GameIniPath = dir.File(std::string("game.ini.") + std::to_string(&c - cases));
        c.make(GameIniPath);
        struct stat before {};
        lstat(GameIniPath.c_str(), &before);
        testing::internal::CaptureStderr();
        LoadGameIni();
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find(GameIniPath), std::string::npos) << told;
        EXPECT_NE(told.find(c.why), std::string::npos) << told;
        EXPECT_EQ(P1Name, "Player1");
        EXPECT_EQ(MusicVolume, 55);
        EXPECT_EQ(GameConfig.KeySets1[DeviceMouse].Fight, 59991);

        testing::internal::CaptureStderr();
        LoadGameIni(); // the logo screens' end reads it again
        SaveGameIni(); // and writes it back
        P1Name = "Changed";
        SaveGameIni(); // as the options do, and the shut-down
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "told once";
        struct stat after {};
        lstat(GameIniPath.c_str(), &after);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not one put in its place";
        if (S_ISDIR(before.st_mode)) {
            // Not even once the place is free: what could not be read is not this run's to write.
            std::filesystem::remove(GameIniPath);
            SaveGameIni();
            EXPECT_FALSE(std::filesystem::exists(GameIniPath));
        } else if (S_ISREG(before.st_mode)) {
            chmod(GameIniPath.c_str(), 0600);
            EXPECT_EQ(Saved(), c.why == std::strerror(EACCES) ? kept : wide);
        }
    }
}

// A file readable at the start may not be when the game saves (replaced by a named pipe, say): the game
// does not wait for it, says so, and leaves it in place.
TEST_F(SettingsTest, AFileThatCannotBeReadWhenSavingIsNotWrittenOver) {
    Write("P1Name=Zed\r\n");
    LoadGameIni();
    ASSERT_EQ(P1Name, "Zed");
    std::filesystem::remove(GameIniPath);
    ASSERT_EQ(mkfifo(GameIniPath.c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    SaveGameIni();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find(GameIniPath + " could not be read again (it is a named pipe, not a file)"),
              std::string::npos)
        << told;
    EXPECT_EQ(std::filesystem::status(GameIniPath).type(), std::filesystem::file_type::fifo);
}

// A large file (the player's notes, a long IP book kept by hand) is read and written whole: every line is
// kept and a setting changed in the game is there at the next start. One too large to read whole is
// read as far as the game reads, said once, and never written over.
TEST_F(SettingsTest, ALargeFileKeepsEveryLineAndOneTooLargeIsLeftAsItIs) {
    auto filled = [](size_t size) {
        std::string text = "; the player's own notes\r\n[Game initialization]\r\nP1Name=Zed\r\n";
        for (int i = 0; text.size() < size; ++i)
            text += "Note_" + std::to_string(i) + "=something the player wrote down\r\n";
        return text;
    };
    const std::string large = filled(1'260'000) + "Music_Volume=17\r\n";
    WriteTextFile(GameIniPath, large);
    LoadGameIni();
    EXPECT_EQ(MusicVolume, 17);
    MusicVolume = 30;
    SaveGameIni();
    const std::string saved = Saved();
    const size_t lastLine = large.size() - 17;
    EXPECT_TRUE(saved.compare(0, lastLine, large, 0, lastLine) == 0) << "a line was lost";
    EXPECT_EQ(saved.compare(lastLine, 17, "Music_Volume=30\r\n"), 0);
    LoadGameIni();
    EXPECT_EQ(MusicVolume, 30);

    const std::string tooLarge = filled(MaxIniFileSize + 10) + "P2Name=Ann\r\n";
    WriteTextFile(GameIniPath, tooLarge);
    testing::internal::CaptureStderr();
    LoadGameIni();
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("The settings file " + GameIniPath + " is larger than the " +
                        std::to_string(MaxIniFileSize / 1024) + " KB the game reads"),
              std::string::npos)
        << told;
    EXPECT_EQ(P1Name, "Zed");     // what was read counts
    EXPECT_EQ(P2Name, "Player2"); // what was not keeps its default
    testing::internal::CaptureStderr();
    MusicVolume = 30;
    SaveGameIni();
    LoadGameIni();
    SaveGameIni();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "told once";
    EXPECT_TRUE(Saved() == tooLarge) << "written over";
}

// The game never writes a file it could not read back whole: a file just under the limit that its save
// would grow past it is left as it is, and said once, in words that fit.
TEST_F(SettingsTest, ASaveThatWouldPassTheSizeLimitIsNotWritten) {
    std::string text = "[Game initialization]\r\nP1Name=Zed\r\n; ";
    text += std::string(MaxIniFileSize - text.size() - 2, 'n') + "\r\n";
    ASSERT_EQ(text.size(), MaxIniFileSize);
    WriteTextFile(GameIniPath, text);
    testing::internal::CaptureStderr();
    LoadGameIni();
    EXPECT_EQ(P1Name, "Zed");
    for (int i = 0; i < 3; ++i)
        SaveGameIni();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Could not write the settings file " + GameIniPath + " (it would grow past the " +
                  std::to_string(MaxIniFileSize / 1024) + " KB the game reads)\n");
    EXPECT_TRUE(Saved() == text) << "written over";
    testing::internal::CaptureStderr();
    LoadGameIni();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A settings file the player made read-only (in a folder the game may write) is read and never replaced;
// said once.
TEST_F(SettingsTest, AReadOnlyFileIsReadAndNotWritten) {
    Write("P1Name=Zed\r\n");
    ASSERT_EQ(chmod(GameIniPath.c_str(), 0444), 0);
    LoadGameIni();
    EXPECT_EQ(P1Name, "Zed");
    P1Name = "Ann";
    testing::internal::CaptureStderr();
    SaveGameIni();
    SaveGameIni();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Could not write the settings file " + GameIniPath + " (it is read-only)\n");
    EXPECT_EQ(Saved(), "[Game initialization]\r\nP1Name=Zed\r\n");
    struct stat st {};
    ASSERT_EQ(stat(GameIniPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// A write that fails through a link names the file written (the one the link leads to), once a run.
TEST_F(SettingsTest, AFailedWriteThroughALinkNamesTheFileWrittenOnce) {
    MakeDir(dir.File("conf"));
    WriteTextFile(dir.File("conf/real.ini"), "[Game initialization]\r\nP1Name=Zed\r\n");
    ASSERT_EQ(symlink("conf/real.ini", GameIniPath.c_str()), 0);
    LoadGameIni();
    EXPECT_EQ(P1Name, "Zed");
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 100;
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    testing::internal::CaptureStderr();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    for (int i = 0; i < 3; ++i)
        SaveGameIni();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not write the settings file " +
                                                          dir.File("conf/real.ini") + " (" +
                                                          std::strerror(EFBIG) + ")\n");
    EXPECT_EQ(ReadTextFile(dir.File("conf/real.ini")), "[Game initialization]\r\nP1Name=Zed\r\n");
    EXPECT_EQ(ListFiles(dir.File("conf")), std::vector<std::string>{"real.ini"});
}
} // namespace

// The gamma slider's values are written as the short decimals they are, and read back as the same value.
TEST_F(SettingsTest, GammaIsWrittenAsItsShortestDecimal) {
    LoadGameIni();
    const struct {
        float Value;
        const char *Text;
    } rows[] = {{0.4f, "0.4"}, {1.0f, "1"},     {0.0f, "0"},
                {2.0f, "2"},   {1.37f, "1.37"}, {0.016666668f, "0.016666668"}};
    for (const auto &r : rows) {
        GammaCorrection = r.Value;
        SaveGameIni();
        EXPECT_NE(Saved().find(std::string("Gamma_Correction=") + r.Text + "\r\n"), std::string::npos)
            << r.Text;
        GammaCorrection = 5.0f;
        LoadGameIni();
        EXPECT_EQ(GammaCorrection, r.Value) << r.Text;
    }
}

// The statistics display (frames a second and the network figures) has a switch in the file.
TEST_F(SettingsTest, TheStatisticsDisplayIsSwitchedInTheFile) {
    Form2.CheckBox8 = false;
    LoadGameIni();
    EXPECT_FALSE(Form2.CheckBox8);
    SaveGameIni();
    EXPECT_NE(Saved().find("FPS_View=0\r\n"), std::string::npos);
    Write("FPS_View=1\r\n");
    LoadGameIni();
    EXPECT_TRUE(Form2.CheckBox8);
    SaveGameIni();
    EXPECT_NE(Saved().find("FPS_View=1\r\n"), std::string::npos);
    Form2.CheckBox8 = false;
}
