// The command line's test aids and their refusals.
#include "core/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Words(const std::string &line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

TEST(CommandLine, ReadsTheTestAids) {
    struct Case {
        const char *line;
        bool fixed;
        int32_t steps, level;
        bool computerHero, exitAtEnd;
    };
    const Case cases[] = {
        {"", false, 1, -1, false, false},
        {"--fixed-step", true, 1, -1, false, false},
        {"--fixed-step 50", true, 50, -1, false, false},
        {"--fixed-step 100 --seed 3", true, 100, -1, false, false},
        {"--fixed-step --play 4", true, 1, 4, false, false},
        {"--play 19 --computer-hero --seed 9 --fixed-step 20 --exit-at-level-end", true, 20, 19, true, true},
        {"--play tutorial --exit-at-level-end", false, 1, PlayTutorial, false, true},
    };
    for (const Case &c : cases) {
        const TCommandLine cl = ParseCommandLine(Words(c.line));
        EXPECT_EQ(cl.Error, "") << c.line;
        EXPECT_EQ(cl.FixedStep, c.fixed) << c.line;
        EXPECT_EQ(cl.FixedSteps, c.steps) << c.line;
        EXPECT_EQ(cl.PlayLevel, c.level) << c.line;
        EXPECT_EQ(cl.ComputerHero, c.computerHero) << c.line;
        EXPECT_EQ(cl.ExitAtLevelEnd, c.exitAtEnd) << c.line;
    }
}

TEST(CommandLine, RefusesStepCountsOutsideTheClocksLimit) {
    for (const char *line : {"--fixed-step 0", "--fixed-step 101", "--fixed-step 4294967297", "--fixed-step 5x",
                             "--play 20", "--seed -1", "--computer-heroes"})
        EXPECT_NE(ParseCommandLine(Words(line)).Error, "") << line;
}

} // namespace
