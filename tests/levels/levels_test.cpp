// Whole levels played by computer players alone through the real program, headless. They run many
// thousands of steps each, so they stay out of the sanitizer's groups.
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TRun {
    int Status = -1;
    std::string Line; // the last "level-end:" line
    std::string Log;
};

TRun PlayItself(const std::string &args) {
    TempDir dir;
    LinkDemoData(dir);
    TRun run;
    run.Status = RunProgram(dir, args + " --computer-hero --exit-at-level-end");
    run.Log = ReadTextFile(dir.File("run.log"));
    const size_t at = run.Log.rfind("level-end:");
    if (at != std::string::npos)
        run.Line = run.Log.substr(at, run.Log.find('\n', at) - at);
    return run;
}

// The same seed plays the same game; another seed another one. 20,000 steps each, whether or not the
// level ends within them.
TEST(Levels, TheSameSeedPlaysTheSameGame) {
    const std::string steps = " --fixed-step 50 --exit-after 420";
    const TRun a = PlayItself("--play 0 --seed 11" + steps);
    const TRun b = PlayItself("--play 0 --seed 11" + steps);
    const TRun c = PlayItself("--play 0 --seed 12" + steps);
    ASSERT_FALSE(a.Line.empty()) << a.Log;
    EXPECT_TRUE(a.Status == 0 || a.Status == 3) << a.Log;
    EXPECT_EQ(a.Line, b.Line);
    EXPECT_EQ(a.Status, b.Status);
    ASSERT_FALSE(c.Line.empty()) << c.Log;
    EXPECT_NE(a.Line, c.Line);
}

// Two small levels, each won by computer players alone within 200,000 steps (100 steps a tick).
TEST(Levels, ComputerPlayersWinSmallLevels) {
    for (const char *level : {"0", "10"}) {
        const TRun run = PlayItself(std::string("--play ") + level + " --seed 1 --fixed-step 100 --exit-after 2200");
        EXPECT_EQ(run.Status, 0) << "level " << level << "\n" << run.Log;
        EXPECT_NE(run.Line.find("winner \""), std::string::npos) << "level " << level << ": " << run.Line;
    }
}

} // namespace
