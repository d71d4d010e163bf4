// The real program, started headless.
#include "core/err_sites.h"
#include "core/game_state.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {
int RunProgram(const TempDir &dir, const std::string &args) {
    std::filesystem::copy_file(std::string(DUSKVORTH_BINARY_DIR) + "/duskvorth", dir.File("duskvorth"));
    // The GL driver keeps allocations of its own until exit; leaks are checked by the unit tests.
    std::string cmd = "cd '" + dir.Path() + "' && ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen DUSKVORTH_NO_DIALOGS=1 "
                      "DUSKVORTH_ASSUME_ACCELERATED=1 ALSOFT_DRIVERS=null ./duskvorth " +
                      args + " > run.log 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Program, StartsAndShutsDownHeadlessWritingTheSettings) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("data"));
    ASSERT_EQ(RunProgram(dir, "--exit-after 200 --fixed-step --seed 7"), 0) << ReadTextFile(dir.File("run.log"));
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

TEST(Program, RefusesABadCommandLine) {
    TempDir dir;
    EXPECT_EQ(RunProgram(dir, "--seed banana"), 2);
    WriteTextFile(dir.File("bad.txt"), "1 explode\n");
    std::filesystem::remove(dir.File("duskvorth"));
    EXPECT_EQ(RunProgram(dir, "--input-script bad.txt"), 2);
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
        ::testing::ExitedWithCode(128 + SIGSEGV), "crash report");
    std::string report = ReadTextFile(dir.File("Error Map.txt"));
    EXPECT_EQ(report.rfind("Last Err_Site: 1234\r\n", 0), 0u);
    EXPECT_EQ(report.substr(report.size() - 5), "1234,");
}
} // namespace
