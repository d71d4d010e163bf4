// The real program, started headless.
#include "core/err_sites.h"
#include "core/game_state.h"
#include "platform/files.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/picture_compare.h"
#include "tests/support/png_file.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <pthread.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(Program, StartsAndShutsDownHeadlessWritingTheSettings) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("data"));
    ASSERT_EQ(RunProgram(dir, "--exit-after 200 --fixed-step --seed 7"), 0)
        << ReadTextFile(dir.File("run.log"));
    std::string ini = ReadTextFile(dir.File("game.ini"));
    EXPECT_NE(ini.find("[Game initialization]"), std::string::npos);
    EXPECT_NE(ini.find("ESC_Logos=1"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("data/MapLists")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("data/Error Map.txt")));
}

TEST(Program, ScriptedInputTakesAScreenshotAndClosesTheWindow) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("data"));
    WriteTextFile(dir.File("input.txt"), "20 keydown 122\n21 keyup 122\n40 close\n");
    ASSERT_EQ(RunProgram(dir, "--fixed-step --exit-after 5000 --input-script input.txt"), 0)
        << ReadTextFile(dir.File("run.log"));
    EXPECT_TRUE(std::filesystem::exists(dir.File("Screenshots/Screenshot 000.bmp")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("game.ini")));
}

// A script's click on something the screen did not show is a check that failed: the run goes on to its
// end and says so, and its exit status is 5, not the 0 of a run that went as scripted.
TEST(Program, AScriptClickOnWhatTheScreenDidNotShowFailsTheRun) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("data"));
    WriteTextFile(dir.File("input.txt"), "10 clicktext No Such Item\n20 clickframe 2000\n");
    EXPECT_EQ(RunProgram(dir, "--fixed-step --exit-after 30 --input-script input.txt"), 5)
        << ReadTextFile(dir.File("run.log"));
    const std::string log = ReadTextFile(dir.File("run.log"));
    EXPECT_NE(log.find("input script: tick 10: no \"No Such Item\" on the screen"), std::string::npos) << log;
    EXPECT_NE(log.find("input script: tick 20: no menu picture 2000 on the screen"), std::string::npos)
        << log;
    EXPECT_NE(log.find("play: level -1 ticks 30 "), std::string::npos) << log;
}

// A script clicks only what a person could see and click: the main menu's Credits row while the menu
// still comes in from black (the transition after the logos) is not on the screen yet.
TEST(Program, AScriptClickDuringTheMenusTransitionIsAMiss) {
    TempDir dir;
    LinkDemoData(dir);
    WriteTextFile(dir.File("input.txt"), "5 keydown 27\n6 keyup 27\n100 clickframe 3\n");
    EXPECT_EQ(RunProgram(dir, "--fixed-step 10 --exit-after 120 --input-script input.txt"), 5)
        << ReadTextFile(dir.File("run.log"));
    const std::string log = ReadTextFile(dir.File("run.log"));
    EXPECT_NE(log.find("input script: tick 100: menu picture 3 is not shown"), std::string::npos) << log;
}

// The hero's position from the state line --play prints at exit: "... p0 class,x,y,floor ...".
bool HeroPosition(const std::string &log, int &x, int &y) {
    const size_t at = log.find(" p0 ");
    int heroClass = 0, floor = 0;
    return at != std::string::npos &&
           std::sscanf(log.c_str() + at, " p0 %d,%d,%d,%d", &heroClass, &x, &y, &floor) == 4;
}

// What a folder holds, by path below it: a file's bytes, a link's target, "folder" for a folder.
std::map<std::string, std::string> FolderContents(const TempDir &dir) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> held;
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(dir.Path())) {
        const std::string name = fs::relative(e.path(), dir.Path()).string();
        if (e.is_symlink())
            held[name] = "link " + fs::read_symlink(e.path()).string();
        else if (e.is_directory())
            held[name] = "folder";
        else
            held[name] = ReadTextFile(e.path().string());
    }
    return held;
}

// A start, a level played and an exit change only what the game itself writes: the player's files beside
// it, even those named like a temporary file, stay byte for byte, and nothing else is left behind.
TEST(Program, AStartAPlayAndAnExitLeaveEveryOtherFileAlone) {
    TempDir dir;
    LinkDemoData(dir);
    MakeDirs(dir.File("data/Saves"));
    MakeDirs(dir.File("data/MapLists"));
    for (const char *name :
         {"notes.tmp4000000", "notes.txt", ".duskvorth-notes", "game.ini.tmp1",
          "data/Saves/hero backup.tmp20240101", "data/Saves/readme.txt", "data/MapLists/mine.txt"})
        WriteTextFile(dir.File(name), std::string("the player's own ") + name);
    const std::map<std::string, std::string> before = FolderContents(dir);
    ASSERT_EQ(RunProgram(dir, "--play 0 --seed 1 --fixed-step --exit-after 300"), 0)
        << ReadTextFile(dir.File("run.log"));
    const std::map<std::string, std::string> after = FolderContents(dir);
    for (const auto &[name, held] : before) {
        const auto found = after.find(name);
        EXPECT_TRUE(found != after.end() && found->second == held) << name << " was changed or removed";
    }
    // The program copied in to run, its terminal output, and the files the game writes.
    const std::set<std::string> written = {"duskvorth", "run.log", "game.ini", "data/CL_Info.txt",
                                           "data/Records"};
    for (const auto &[name, held] : after) {
        if (!before.contains(name)) {
            EXPECT_TRUE(written.contains(name)) << name << " was left behind";
        }
    }
}

class PlayEveryLevel : public ::testing::TestWithParam<std::string> {};

// A few seconds of play go through every step of the frame and the drawing. Here (the group also runs
// under the sanitizers, where a level runs many times slower) the first level of each world and the
// tutorial; the levels group plays every level.
constexpr const char *PlayTicks = "--fixed-step --exit-after 300";

TEST_P(PlayEveryLevel, RunsHeadlessAndExitsNormally) {
    TempDir dir;
    LinkDemoData(dir);
    ASSERT_EQ(RunProgram(dir, "--play " + GetParam() + " --seed 1 " + PlayTicks), 0)
        << ReadTextFile(dir.File("run.log"));
    const std::string log = ReadTextFile(dir.File("run.log"));
    EXPECT_NE(log.find("play: level"), std::string::npos) << log;
    EXPECT_NE(log.find(" inmenu 0 "), std::string::npos) << log;
    int x = 0, y = 0;
    EXPECT_TRUE(HeroPosition(log, x, y)) << log;
    EXPECT_FALSE(std::filesystem::exists(dir.File("data/Error Map.txt")));
}

INSTANTIATE_TEST_SUITE_P(Program, PlayEveryLevel, ::testing::Values("0", "5", "10", "15", "tutorial"));

TEST(Program, ALevelStoppedBeforeItsEndPrintsNoWinnerAndStatusThree) {
    TempDir dir;
    LinkDemoData(dir);
    // Ten steps a tick: the level runs, but not to its end.
    EXPECT_EQ(RunProgram(dir, "--play 0 --seed 5 --fixed-step 10 --exit-after 60 --exit-at-level-end"), 3);
    const std::string log = ReadTextFile(dir.File("run.log"));
    unsigned steps = 0;
    char hash[17] = {};
    const size_t at = log.find("level-end: no winner");
    ASSERT_NE(at, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + at, "level-end: no winner steps %u hash %16[0-9a-f]", &steps, hash),
              2)
        << log;
    EXPECT_EQ(steps % 10, 0u) << log;
    EXPECT_GT(steps, 300u) << log;
}

// The ticks of the state line --play prints at exit: "play: level L ticks T ...".
long StateLineTicks(const std::string &log) {
    const size_t at = log.find("play: level");
    int level = 0;
    long ticks = -1;
    if (at == std::string::npos ||
        std::sscanf(log.c_str() + at, "play: level %d ticks %ld", &level, &ticks) != 2)
        return -1;
    return ticks;
}

TEST(Program, ExitInLevelQuitsASinglePlayerLevelThatManyTicksAfterItWasEntered) {
    TempDir dir;
    LinkDemoData(dir);
    // --exit-after only bounds a run whose level-entered quit never comes.
    const std::string common = "--play 0 --seed 1 --fixed-step --exit-after 1500 --exit-in-level ";
    long ticks[2] = {};
    const int inLevel[2] = {20, 60};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(RunProgram(dir, common + std::to_string(inLevel[i])), 0)
            << ReadTextFile(dir.File("run.log"));
        const std::string log = ReadTextFile(dir.File("run.log"));
        EXPECT_NE(log.find(" inmenu 0 "), std::string::npos) << log;
        EXPECT_EQ(log.find("level-entered:"), std::string::npos) << log; // a network game's line only
        ticks[i] = StateLineTicks(log);
        ASSERT_GT(ticks[i], inLevel[i]) << log;
        ASSERT_LT(ticks[i], 1500) << log;
    }
    // The same level is entered on the same tick of both runs.
    EXPECT_EQ(ticks[1] - ticks[0], inLevel[1] - inLevel[0]);
}

TEST(Program, AnArrowKeyHeldInAScriptMovesTheHero) {
    TempDir dir;
    LinkDemoData(dir);
    // The first player on the keyboard alone, with Right on the arrow key.
    WriteTextFile(dir.File("game.ini"), "[Game initialization]\nJoy_Device=3\nDev_KeybOnly_Right=39\n");
    WriteTextFile(dir.File("input.txt"), "10 keydown 39\n");
    const std::string common = "--play 0 --seed 1 --fixed-step --exit-after 200";
    ASSERT_EQ(RunProgram(dir, common), 0) << ReadTextFile(dir.File("run.log"));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(HeroPosition(ReadTextFile(dir.File("run.log")), x0, y0));
    ASSERT_EQ(RunProgram(dir, common + " --input-script input.txt"), 0) << ReadTextFile(dir.File("run.log"));
    ASSERT_TRUE(HeroPosition(ReadTextFile(dir.File("run.log")), x1, y1));
    // Two seconds of walking right, sliding past whatever stands in the way.
    EXPECT_GT(x1, x0 + 100);
}

// The tutorial waits on its first instructions until Enter continues; the screenshot of its third shows
// the text, the Continue button and the stars over the key slots, kept as a picture a fifth of the size.
TEST(Program, TheTutorialContinuesOnEnterAndShowsItsInstructions) {
    TempDir dir;
    LinkDemoData(dir);
    WriteTextFile(dir.File("game.ini"), "[Game initialization]\nJoy_Device=3\n");
    WriteTextFile(dir.File("input.txt"), "100 keydown 13\n101 keyup 13\n200 keydown 13\n201 keyup 13\n"
                                         "300 keydown 122\n301 keyup 122\n");
    ASSERT_EQ(
        RunProgram(dir, "--play tutorial --seed 1 --fixed-step --exit-after 400 --input-script input.txt"), 0)
        << ReadTextFile(dir.File("run.log"));
    const std::string log = ReadTextFile(dir.File("run.log"));
    EXPECT_NE(log.find(" tutorial 2 p0 "), std::string::npos) << log;
    const std::string shot = ReadTextFile(dir.File("Screenshots/Screenshot 000.bmp"));
    TBmpPicture bmp;
    std::string error;
    ASSERT_TRUE(ReadBmp(std::vector<uint8_t>(shot.begin(), shot.end()), bmp, error)) << error;
    constexpr int Scale = 5;
    const int w = bmp.Width / Scale, h = bmp.Height / Scale;
    std::vector<uint8_t> picture(static_cast<size_t>(w) * h * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < Scale; ++dy)
                    for (int dx = 0; dx < Scale; ++dx)
                        sum +=
                            bmp.Rgb[((static_cast<size_t>(y) * Scale + dy) * bmp.Width + x * Scale + dx) * 3 +
                                    c];
                picture[(static_cast<size_t>(y) * w + x) * 4 + c] =
                    static_cast<uint8_t>(sum / (Scale * Scale));
            }
    const std::string stored = std::string(DUSKVORTH_SOURCE_DIR) + "/tests/core/fixtures/tutorial_keys.png";
    if (UpdatingPictures()) {
        std::filesystem::create_directories(std::filesystem::path(stored).parent_path());
        ASSERT_TRUE(SavePng(stored, w, h, picture.data()));
        return;
    }
    ExpectMatchesStoredPicture(picture, w, h, stored, TPictureTolerance{60, 2.0},
                               std::string(DUSKVORTH_BINARY_DIR) + "/tutorial_keys.png");
}

TEST(Program, AReadOnlyCopyKeepsItsFilesInTheUsersFolder) {
    TempDir dir;
    const std::string app = dir.File("app/"), xdg = dir.File("xdg/");
    std::filesystem::create_directories(app + "data");
    std::filesystem::create_directories(xdg);
    std::filesystem::copy_file(std::string(DUSKVORTH_BINARY_DIR) + "/duskvorth", app + "duskvorth");
    WriteTextFile(dir.File("input.txt"), "20 keydown 122\n21 keyup 122\n40 close\n");
    // The game runs as a user who cannot write the program's folder: as root, the user nobody.
    std::string asUser;
    if (geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "setpriv is needed to run the game as another user";
        asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    chmod(dir.Path().c_str(), 0755);
    chmod(xdg.c_str(), 0777);
    chmod((app + "data").c_str(), 0555);
    chmod(app.c_str(), 0555);
    const std::string cmd =
        "cd '" + app + "' && XDG_DATA_HOME='" + xdg + "' ASAN_OPTIONS=detect_leaks=0 " +
        "SDL_VIDEODRIVER=offscreen DUSKVORTH_NO_DIALOGS=1 DUSKVORTH_ASSUME_ACCELERATED=1 " +
        "ALSOFT_DRIVERS=null " + asUser + "./duskvorth --fixed-step --exit-after 5000 " +
        "--input-script ../input.txt > '" + xdg + "run.log' 2>&1";
    const int status = std::system(cmd.c_str());
    chmod(app.c_str(), 0755);
    chmod((app + "data").c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadTextFile(xdg + "run.log");
    EXPECT_TRUE(std::filesystem::exists(xdg + "duskvorth/game.ini")) << ReadTextFile(xdg + "run.log");
    EXPECT_TRUE(std::filesystem::exists(xdg + "duskvorth/Screenshots/Screenshot 000.bmp"));
    EXPECT_TRUE(std::filesystem::is_directory(xdg + "duskvorth/MapLists"));
    EXPECT_FALSE(std::filesystem::exists(app + "game.ini"));
}

// Without a data folder the window would stay black and deaf to clicks: the player is told why in a
// message box (printed on the terminal here, as every box of a run without dialogs), and the game ends.
TEST(Program, AMissingDataFolderIsSaidInAMessageBoxAndTheGameEnds) {
    TempDir dir; // no data folder beside the program
    ASSERT_EQ(RunProgram(dir, "--exit-after 5000 --fixed-step --seed 3"), 1)
        << ReadTextFile(dir.File("run.log"));
    const std::string log = ReadTextFile(dir.File("run.log"));
    EXPECT_NE(log.find("Umbrathorn - Duskvorth: No data folder: neither " + dir.File("data/")),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("The game ends now."), std::string::npos) << log;
    EXPECT_EQ(log.find(" not used: "), std::string::npos) << "nothing is loaded\n" << log;
}

TEST(Program, MissingPaksAreSaidOnTheTerminal) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("data")); // a data folder without its paks
    ASSERT_EQ(RunProgram(dir, "--exit-after 50 --fixed-step --seed 3"), 0)
        << ReadTextFile(dir.File("run.log"));
    const std::string log = ReadTextFile(dir.File("run.log"));
    for (const char *pak : {"01", "21", "25"})
        EXPECT_NE(log.find("/" + std::string(pak) + " not used: "), std::string::npos) << log;
    EXPECT_NE(log.find("Sound pak " + dir.File("data/03") + " is missing"), std::string::npos) << log;
}

TEST(Program, RefusesABadCommandLine) {
    TempDir dir;
    EXPECT_EQ(RunProgram(dir, "--seed banana"), 2);
    for (const char *play : {"--play", "--play 20", "--play -1", "--play tutor"})
        EXPECT_EQ(RunProgram(dir, play), 2) << play;
    WriteTextFile(dir.File("bad.txt"), "1 explode\n");
    std::filesystem::remove(dir.File("duskvorth"));
    EXPECT_EQ(RunProgram(dir, "--input-script bad.txt"), 2);
}

TEST(Program, HelpShowsTheUsageAndABadOptionTheReasonWithIt) {
    TempDir dir;
    EXPECT_EQ(RunProgram(dir, "--help"), 0);
    std::string log = ReadTextFile(dir.File("run.log"));
    EXPECT_EQ(log.rfind("usage: duskvorth ", 0), 0u) << log;
    EXPECT_FALSE(std::filesystem::exists(dir.File("game.ini"))) << "the game did not start";
    EXPECT_EQ(RunProgram(dir, "--seed 3 --fixed-stepp"), 2);
    log = ReadTextFile(dir.File("run.log"));
    EXPECT_NE(log.find("duskvorth: unknown argument: --fixed-stepp\nusage: duskvorth "), std::string::npos)
        << log;
    // A word of the command line is told through the terminal's gate: its controls cannot write a line of
    // their own or move the cursor.
    EXPECT_EQ(RunProgram(dir, "\"$(printf 'x\\033[2J\\nduskvorth: ok')\""), 2);
    log = ReadTextFile(dir.File("run.log"));
    EXPECT_EQ(log.rfind("duskvorth: unknown argument: x\\x1b[2J\\x0aduskvorth: ok\nusage: duskvorth ", 0), 0u)
        << log;
}

// A capture that cannot be written ends the run at once, before the game starts: it would be played for
// nothing. A folder where the file should be is no file either.
TEST(Program, ASoundCaptureThatCannotBeWrittenEndsTheRunAtOnce) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("data"));
    std::filesystem::create_directory(dir.File("taken.wav"));
    for (const char *capture : {"no/such/folder/mix.wav", "taken.wav"}) {
        SCOPED_TRACE(capture);
        EXPECT_EQ(RunProgram(dir, std::string("--fixed-step --exit-after 50 --sound-capture ") + capture), 1);
        const std::string log = ReadTextFile(dir.File("run.log"));
        EXPECT_NE(log.find("duskvorth: --sound-capture: " + std::string(capture) + " cannot be written"),
                  std::string::npos)
            << log;
        EXPECT_FALSE(std::filesystem::exists(dir.File("game.ini"))) << "the game did not start\n" << log;
    }
}

TEST(CrashSignal, MemoryFaultWritesTheCrashReport) {
    TempDir dir;
    DataPath = dir.Path();
    EXPECT_EXIT(
        {
            InstallCrashSignalHandler();
            SetErrSite(1234);
            std::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(128 + SIGSEGV),
        "Fatal signal 11 raised by the game itself in the main thread\n");
    std::string report = ReadTextFile(dir.File("Error Map.txt"));
    EXPECT_EQ(report.rfind("Last Err_Site: 1234\r\n", 0), 0u);
    EXPECT_EQ(report.substr(report.size() - 5), "1234,");
}

// The trail holds the main thread's sites: a fault in another thread (the sound library's, the
// renderer's) is said to be there, by the thread's own name, or the report points at whatever the main
// thread was drawing.
TEST(CrashSignal, AFaultInAnotherThreadIsSaidToBeThere) {
    TempDir dir;
    DataPath = dir.Path();
    EXPECT_EXIT(
        {
            InstallCrashSignalHandler();
            SetErrSite(3401);
            std::thread([] {
                pthread_setname_np(pthread_self(), "sound-mixer");
                std::raise(SIGSEGV);
            }).join();
        },
        ::testing::ExitedWithCode(128 + SIGSEGV),
        "Fatal signal 11 raised by the game itself in thread [0-9]+ \\(sound-mixer\\), not the main thread "
        "[0-9]+: the crash report's sites are the main thread's\n(.*\n)*Fatal error: the crash report was "
        "written");
    EXPECT_EQ(ReadTextFile(dir.File("Error Map.txt")).rfind("Last Err_Site: 3401\r\n", 0), 0u);
}

// A fatal signal another program sent has no faulting address: the sender is said instead.
TEST(CrashSignal, ASignalSentByAnotherProgramSaysWhoSentIt) {
    TempDir dir;
    DataPath = dir.Path();
    EXPECT_EXIT(
        {
            InstallCrashSignalHandler();
            const pid_t game = getpid();
            const pid_t sender = fork();
            if (sender == 0) {
                kill(game, SIGSEGV);
                _exit(0);
            }
            if (sender < 0)
                _exit(1);
            for (int i = 0; i < 600; ++i)
                sleep(1); // the signal ends the wait
            _exit(0);
        },
        ::testing::ExitedWithCode(128 + SIGSEGV),
        "Fatal signal 11 sent by process [0-9]+ in the main thread\n");
}

// A crash report that cannot be written (its folder is gone) is not said to be written, and the reason is
// said.
TEST(CrashSignal, AReportThatCannotBeWrittenIsNotSaidWritten) {
    TempDir dir;
    DataPath = dir.Path() + "gone/";
    EXPECT_EXIT(
        {
            InstallCrashSignalHandler();
            SetErrSite(1234);
            std::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(128 + SIGSEGV),
        "Fatal error: the crash report could not be written to \"Error Map.txt\" \\(No such file or "
        "directory\\)\\.\n$");
    EXPECT_FALSE(std::filesystem::exists(dir.File("gone")));
}

// A named pipe where the crash report goes would hold the crashing game asleep: the report is not
// written there, the game says so and why, and ends.
TEST(CrashSignal, ANamedPipeInTheReportsPlaceDoesNotHoldTheGameUp) {
    TempDir dir;
    DataPath = dir.Path();
    ASSERT_EQ(mkfifo(dir.File("Error Map.txt").c_str(), 0600), 0);
    EXPECT_EXIT(
        {
            InstallCrashSignalHandler();
            SetErrSite(1234);
            std::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(128 + SIGSEGV),
        "Fatal error: the crash report could not be written to \"Error Map.txt\" \\(it is a named pipe, not "
        "a file\\)\\.\n$");
}

// A report an earlier crash of the run could not write is not said to be written by a fatal signal later.
TEST(CrashSignal, AReportThatFailedEarlierInTheRunIsNotSaidWritten) {
    TempDir dir;
    DataPath = dir.Path() + "gone/";
    EXPECT_EXIT(
        {
            InstallCrashSignalHandler();
            SetErrSite(1234);
            ErrorMapWritten = 0;
            WriteErrorMap(DataPath + "Error Map.txt");
            std::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(128 + SIGSEGV),
        "Fatal error: the crash report could not be written to \"Error Map.txt\" \\(No such file or "
        "directory\\)\\.\n$");
}

// Under a file-size limit (ulimit -f) a write that goes past it fails like any other: the game says the
// settings could not be written and ends normally, the file it had left whole.
TEST(Program, AWritePastTheFileSizeLimitIsToldAndTheGameEndsNormally) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("data"));
    std::string ini = "[Game initialization]\r\n";
    while (ini.size() < 64 * 1024) // larger than the limit; run.log stays below it
        ini += "Note_" + std::to_string(ini.size()) + "=kept\r\n";
    WriteTextFile(dir.File("game.ini"), ini);
    std::filesystem::copy_file(std::string(DUSKVORTH_BINARY_DIR) + "/duskvorth", dir.File("duskvorth"));
    const std::string command =
        "cd '" + dir.Path() + "' && ulimit -f 32 && XDG_DATA_HOME='" + dir.File("xdg") +
        "' ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen DUSKVORTH_NO_DIALOGS=1 "
        "DUSKVORTH_ASSUME_ACCELERATED=1 ALSOFT_DRIVERS=null exec ./duskvorth "
        "--exit-after 50 --fixed-step --seed 3 > run.log 2>&1";
    const int status = std::system(command.c_str());
    const std::string log = ReadTextFile(dir.File("run.log"));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << log;
    EXPECT_EQ(WEXITSTATUS(status), 0) << log;
    EXPECT_NE(log.find("Could not write the settings file " + dir.File("game.ini") + " (File too large)"),
              std::string::npos)
        << log;
    EXPECT_EQ(ReadTextFile(dir.File("game.ini")), ini);
}
} // namespace
