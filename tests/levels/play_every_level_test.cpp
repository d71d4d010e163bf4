// Every campaign level and the tutorial started with --play through the real program, headless: each
// loads, plays twelve seconds and exits normally. (The core group, which runs under the sanitizers too,
// plays the first level of each world.)
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class PlayEveryLevel : public ::testing::TestWithParam<std::string> {};

TEST_P(PlayEveryLevel, RunsHeadlessAndExitsNormally) {
    TempDir dir;
    LinkDemoData(dir);
    // Drawn every fourth step: the drawing (in software on a machine without a graphics card) costs far
    // more than the steps, and three hundred frames go through all of it.
    ASSERT_EQ(RunProgram(dir, "--play " + GetParam() + " --seed 1 --fixed-step 4 --exit-after 300"), 0)
        << ReadTextFile(dir.File("run.log"));
    const std::string log = ReadTextFile(dir.File("run.log"));
    EXPECT_NE(log.find("play: level"), std::string::npos) << log;
    EXPECT_NE(log.find(" inmenu 0 "), std::string::npos) << log;
    EXPECT_NE(log.find(" p0 "), std::string::npos) << log; // the hero is in the level
    EXPECT_FALSE(std::filesystem::exists(dir.File("data/Error Map.txt")));
}

INSTANTIATE_TEST_SUITE_P(Levels, PlayEveryLevel,
                         ::testing::Values("0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12",
                                           "13", "14", "15", "16", "17", "18", "19", "tutorial"));

} // namespace
