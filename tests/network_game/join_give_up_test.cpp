// A join that finds no game ends: the program says what it searches and for how long, then gives up
// with the reason and status 4, instead of searching in silence for ever. Only this machine is asked:
// a ".invalid" name is never sent to a name server, and the game port is one of 127.0.0.1 where nothing
// listens.
#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>
#include <vector>

#include "tests/support/loopback.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(JoinGiveUp, ASearchThatFindsNoGameSaysWhyAndEndsWithStatusFour) {
    const std::string port = std::to_string(UnusedLoopbackPort(SOCK_DGRAM));
    struct Case {
        std::string target, said, reason;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1 --port " + port, "join: searching 127.0.0.1 port " + port + ", giving up after 1000 ms",
         "no game answered at 127.0.0.1 port " + port + " within 1000 ms"},
        {"nonexistent.invalid --port " + port,
         "join: looking up nonexistent.invalid, giving up after 1000 ms",
         "nonexistent.invalid: no computer of that name"},
        // The name as typed is told through the terminal's gate, in both lines.
        {"\"$(printf 'bad\\033[2J\\nname.invalid')\" --port " + port,
         "join: looking up bad\\x1b[2J\\x0aname.invalid, giving up after 1000 ms",
         "bad\\x1b[2J\\x0aname.invalid: no computer of that name"},
        // Numbers and dots are an address or nothing: no name server is asked.
        {"999.1.1.1", "", "999.1.1.1 is no IPv4 address"},
        // Nor are the classic library's octal, short and hex forms read as an address.
        {"192.168.010.1", "", "192.168.010.1 is no IPv4 address"},
        {"1.2.3", "", "1.2.3 is no IPv4 address"},
        {"0x7f.0.0.1", "", "0x7f.0.0.1 is no IPv4 address"},
    };
    std::vector<TempDir> dirs(cases.size());
    std::vector<pid_t> runs;
    for (size_t i = 0; i < cases.size(); ++i) {
        LinkDemoData(dirs[i]);
        runs.push_back(StartProgram(dirs[i], "--join " + cases[i].target + " --net-timeout 1000"));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        // A bound wide enough for a loaded machine: a run still searching then is stopped and fails.
        const int status = WaitProgram(runs[i], 120000);
        const std::string log = ReadTextFile(dirs[i].File("run.log"));
        SCOPED_TRACE(cases[i].target);
        EXPECT_EQ(status, 4) << log;
        EXPECT_NE(log.find(cases[i].said), std::string::npos) << log;
        EXPECT_NE(log.find("duskvorth: --join: " + cases[i].reason), std::string::npos) << log;
    }
}

} // namespace
