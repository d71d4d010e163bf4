// Whole levels played by computer players alone through the real program, headless. They run many
// thousands of steps each, so they stay out of the sanitizer's groups. Their sound is on: on the
// fixed-step clock it plays on the game's stepped device, whose time follows the steps, so the same seed
// plays the same game with its sound.
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TRun {
    int Status = -1;
    std::string Line; // the last "level-end:" line
    std::string Log;
    std::string Capture; // the mix, with --sound-capture
};

TRun PlayItself(const std::string &args, bool capture = false, const std::string &env = "") {
    TempDir dir;
    LinkDemoData(dir);
    TRun run;
    run.Status = RunProgram(dir, args + " --computer-hero --exit-at-level-end" +
                                     (capture ? " --sound-capture " + dir.File("mix.wav") : ""),
                            env);
    run.Log = ReadTextFile(dir.File("run.log"));
    const size_t at = run.Log.rfind("level-end:");
    if (at != std::string::npos)
        run.Line = run.Log.substr(at, run.Log.find('\n', at) - at);
    if (capture)
        run.Capture = ReadTextFile(dir.File("mix.wav"));
    return run;
}

// The share of a 16-bit capture's samples that are not 0.
double HeardShare(const std::string &wav) {
    size_t heard = 0, samples = 0;
    for (size_t i = 44; i + 1 < wav.size(); i += 2, ++samples)
        heard += wav[i] != 0 || wav[i + 1] != 0 ? 1 : 0;
    return samples == 0 ? 0 : static_cast<double>(heard) / static_cast<double>(samples);
}

// The same seed plays the same game, with the same sound; another seed another one. 20,000 steps each,
// whether or not the level ends within them. No sound card is needed for it: the runs hear the same with
// none at all.
TEST(Levels, TheSameSeedPlaysTheSameGame) {
    const std::string steps = " --fixed-step 50 --exit-after 420";
    const TRun a = PlayItself("--play 0 --seed 11" + steps, true, "ALSOFT_DRIVERS=none");
    const TRun b = PlayItself("--play 0 --seed 11" + steps, true);
    const TRun c = PlayItself("--play 0 --seed 12" + steps);
    ASSERT_FALSE(a.Line.empty()) << a.Log;
    EXPECT_TRUE(a.Status == 0 || a.Status == 3) << a.Log;
    EXPECT_EQ(a.Line, b.Line);
    EXPECT_EQ(a.Status, b.Status);
    EXPECT_GT(HeardShare(a.Capture), 0.5) << "the level's music and sounds";
    EXPECT_TRUE(a.Capture == b.Capture) << "the same mix, byte for byte";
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
