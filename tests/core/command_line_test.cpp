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
    for (const char *line : {"--fixed-step 0", "--fixed-step 101", "--fixed-step 4294967297",
                             "--fixed-step 5x", "--play 20", "--seed -1", "--computer-heroes"})
        EXPECT_NE(ParseCommandLine(Words(line)).Error, "") << line;
}

TEST(CommandLine, ReadsTheNetworkGameAids) {
    struct Case {
        const char *line;
        int32_t host, wait, computers;
        const char *address;
        uint16_t port;
        int64_t inLevel;
    };
    const Case cases[] = {
        {"--host 3", 3, 1, 0, "", 0, 0},
        {"--host 0 --wait-clients 0 --computer-players 6 --exit-in-level 9", 0, 0, 6, "", 0, 9},
        {"--join 127.0.0.1", -1, 1, 0, "127.0.0.1", 0, 0},
        {"--join 127.0.0.1:40100 --exit-in-level 300", -1, 1, 0, "127.0.0.1", 40100, 300},
        {"--host 2,4,2 --end-level-after 50", 2, 1, 0, "", 0, 0},
    };
    for (const Case &c : cases) {
        const TCommandLine cl = ParseCommandLine(Words(c.line));
        EXPECT_EQ(cl.Error, "") << c.line;
        EXPECT_EQ(cl.HostLevel, c.host) << c.line;
        EXPECT_EQ(cl.WaitClients, c.wait) << c.line;
        EXPECT_EQ(cl.ComputerPlayers, c.computers) << c.line;
        EXPECT_EQ(cl.JoinAddress, c.address) << c.line;
        EXPECT_EQ(cl.JoinPort, c.port) << c.line;
        EXPECT_EQ(cl.ExitInLevel, c.inLevel) << c.line;
    }
    const TCommandLine series = ParseCommandLine(Words("--host 2,4,2 --end-level-after 50"));
    EXPECT_EQ(series.HostLevels, (std::vector<int32_t>{2, 4, 2}));
    EXPECT_EQ(series.EndLevelAfter, 50);
    const TCommandLine paced = ParseCommandLine(Words("--host 0 --fixed-step 5 --tick-ms 20"));
    EXPECT_EQ(paced.Error, "");
    EXPECT_EQ(paced.TickMs, 20);
    EXPECT_EQ(ParseCommandLine(Words("--host 0")).TickMs, 0);
    for (const char *line :
         {"--host", "--host 20", "--host 2,", "--host ,2", "--host 2,20", "--wait-clients 7",
          "--computer-players 7", "--join", "--join :2350", "--join 127.0.0.1:0", "--join 127.0.0.1:70000",
          "--exit-in-level x", "--tick-ms", "--tick-ms 0", "--tick-ms 1001", "--host 1 --join 127.0.0.1",
          "--play 2 --host 1", "--join 127.0.0.1 --play 2"})
        EXPECT_NE(ParseCommandLine(Words(line)).Error, "") << line;
}

} // namespace
