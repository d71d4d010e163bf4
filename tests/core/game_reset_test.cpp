// The shared reset every test starts from: what one test sets, the next does not see.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_reset.h"
#include "core/settings.h"
#include "creatures/walk_paths.h"
#include "media/sound_catalogue.h"
#include "tests/support/temp_dir.h"

#include <sys/stat.h>

namespace {

// The path search's switches, which tests and benchmarks turn off to compare the two ways: a test that
// ends with one off must not leave the next one searching the slow way.
TEST(GameReset, TurnsThePathSearchSwitchesBackOn) {
    const struct {
        const char *Name;
        bool *Switch;
    } switches[] = {
        {"kept visible walk points", &WalkSeenCacheOn},
        {"bound by the goal", &WalkGoalBoundOn},
        {"kept reach orders", &WalkReachOrderOn},
    };
    for (const auto &s : switches) {
        *s.Switch = false;
        ResetGameState();
        EXPECT_TRUE(*s.Switch) << s.Name;
    }
}

// A sound file said to be missing or damaged is said once per run: after the reset it is said again, as
// in a fresh process, and the lines said before are gone.
TEST(GameReset, ForgetsTheSoundFilesAlreadyReported) {
    ReportSoundFile("Sound pak", "Sounds\\03", "is missing: the game plays without its sounds");
    ASSERT_EQ(SoundFileReports.size(), 1u);
    ResetGameState();
    EXPECT_TRUE(SoundFileReports.empty());
    ReportSoundFile("Sound pak", "Sounds\\03", "is missing: the game plays without its sounds");
    EXPECT_EQ(SoundFileReports.size(), 1u) << "the same file is said again";
    ResetGameState();
}

// A settings file that cannot be written is said once a run: after the reset it is said again.
TEST(GameReset, ForgetsTheSettingsFailureAlreadyTold) {
    TempDir dir;
    const std::string told =
        "Could not write the settings file " + dir.File("game.ini") + " (it is read-only)\n";
    std::string said;
    for (int run = 0; run < 2; ++run) {
        GameIniPath = dir.File("game.ini");
        WriteTextFile(GameIniPath, "[Game initialization]\r\n");
        chmod(GameIniPath.c_str(), 0444);
        LoadGameIni();
        testing::internal::CaptureStderr();
        SaveGameIni();
        SaveGameIni();
        said += testing::internal::GetCapturedStderr();
        chmod(GameIniPath.c_str(), 0644);
        ResetGameState();
    }
    EXPECT_EQ(said, told + told);
}

} // namespace
