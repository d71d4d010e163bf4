// A network game through the real program, headless, over 127.0.0.1 on a free port: a host whose lobby
// starts by itself and a client that joins it by address. They run the lobby's and the game start's
// real paths (the search, the join, the player list, the ready flags, the game start and its map), then
// the level to its end, the client showing the frames the host sends. They stay out of the sanitizer's
// groups, since each plays a level.
#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <string>
#include <sys/socket.h>
#include <utility>
#include <vector>

#include "tests/support/loopback.h"
#include "tests/support/program_run.h"
#include "platform/clock.h"
#include "tests/support/temp_dir.h"

namespace {

// The state line a run prints at its end: "play: level L ... inmenu I ... players N map M local P ...".
std::string StateLine(const TempDir &dir) {
    const std::string log = ReadTextFile(dir.File("run.log"));
    const size_t at = log.rfind("play:");
    return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
}

// The word after `key` in a state line.
std::string Field(const std::string &line, const std::string &key) {
    const size_t at = line.find(" " + key + " ");
    if (at == std::string::npos)
        return {};
    const size_t from = at + key.size() + 2;
    return line.substr(from, line.find(' ', from) - from);
}

// The winner part of the last "level-end:" line: `winner "NAME" class C`, `no winner` or `server quit`.
std::string Winner(const TempDir &dir) {
    const std::string log = ReadTextFile(dir.File("run.log"));
    const size_t at = log.rfind("level-end: ");
    return at == std::string::npos ? std::string() : log.substr(at + 11, log.find(" steps", at) - at - 11);
}

// Waits at most `ms` milliseconds for `text` in the run's log.
bool WaitForLine(const TempDir &dir, const std::string &text, int ms) {
    const uint32_t start = GetTickCount();
    while (GetTickCount() - start < static_cast<uint32_t>(ms)) {
        if (ReadTextFile(dir.File("run.log")).find(text) != std::string::npos)
            return true;
        SleepMs(50);
    }
    return false;
}

// A host whose own player and `computers` computer players play the level out, and `clients` programs
// that join it; each quits at the level's end. Every program is waited for (and stopped when it overruns
// bounds wide enough for a loaded machine) before anything is checked.
struct HostedGame {
    TempDir HostDir;
    std::vector<TempDir> ClientDirs;
    pid_t Host = -1;
    std::vector<pid_t> Clients;
    int HostStatus = -1;
    std::vector<int> ClientStatus;

    HostedGame(int clients, const std::string &hostArgs) : ClientDirs(static_cast<size_t>(clients)) {
        LinkDemoData(HostDir);
        for (TempDir &d : ClientDirs)
            LinkDemoData(d);
        const std::string port = std::to_string(UnusedLoopbackPort(SOCK_DGRAM));
        Host = StartProgram(HostDir, "--host 3 --wait-clients " + std::to_string(clients) +
                                         " --computer-players 2 --computer-hero --port " + port + " " + hostArgs);
        for (TempDir &d : ClientDirs)
            Clients.push_back(StartProgram(d, "--join 127.0.0.1 --exit-at-level-end --port " + port));
    }
    void Wait() {
        HostStatus = WaitProgram(Host, 150000);
        for (pid_t &c : Clients)
            ClientStatus.push_back(WaitProgram(std::exchange(c, -1), 20000));
        Host = -1;
    }
    // A test that stops early stops them all.
    ~HostedGame() {
        for (pid_t c : Clients)
            WaitProgram(c, 0);
        WaitProgram(Host, 0);
    }
};

} // namespace

TEST(NetworkGame, AHostAndThreeJoinedClientsPlayALevelToTheSameWinner) {
    // Fifty steps a tick keep the level short in real time.
    HostedGame game(3, "--seed 5 --fixed-step 50 --exit-at-level-end");
    game.Wait();
    const std::string hostLine = StateLine(game.HostDir);
    EXPECT_EQ(game.HostStatus, 0) << ReadTextFile(game.HostDir.File("run.log"));
    // All played the level of the host's play list, with the host's player, the three clients' and the
    // two computer players (each client plays one of its own), and saw the same winner.
    const std::string winner = Winner(game.HostDir);
    EXPECT_EQ(winner.rfind("winner \"", 0), 0u) << ReadTextFile(game.HostDir.File("run.log"));
    EXPECT_EQ(Field(hostLine, "level"), "3");
    EXPECT_EQ(Field(hostLine, "players"), "6");
    EXPECT_FALSE(Field(hostLine, "map").empty());
    EXPECT_EQ(Field(hostLine, "local"), "0");
    std::set<std::string> locals;
    for (size_t i = 0; i < game.ClientDirs.size(); ++i) {
        SCOPED_TRACE(i);
        const TempDir &dir = game.ClientDirs[i];
        const std::string line = StateLine(dir);
        EXPECT_EQ(game.ClientStatus[i], 0) << ReadTextFile(dir.File("run.log"));
        EXPECT_EQ(Winner(dir), winner);
        EXPECT_EQ(Field(line, "level"), "3");
        EXPECT_EQ(Field(line, "players"), "6");
        EXPECT_EQ(Field(line, "map"), Field(hostLine, "map"));
        locals.insert(Field(line, "local"));
    }
    EXPECT_EQ(locals, (std::set<std::string>{"1", "2", "3"}));
}

TEST(NetworkGame, AHostShowsAKilledClientAsGoneAndPlaysOn) {
    // A silent client is given up after a second and a half. The host plays fifteen hundred ticks of one
    // step (a level takes several thousand), so that it is still in the level long after that.
    HostedGame game(2, "--seed 5 --fixed-step 1 --exit-in-level 1500 --net-timeout 1500");
    const bool entered = WaitForLine(game.ClientDirs[0], "level-entered:", 90000);
    const std::string log = ReadTextFile(game.ClientDirs[0].File("run.log"));
    kill(-game.Clients[0], SIGKILL);
    game.Wait();
    ASSERT_TRUE(entered) << log;
    const std::string hostLog = ReadTextFile(game.HostDir.File("run.log"));
    const size_t at = log.find("level-entered:");
    const std::string local = Field(log.substr(at, log.find('\n', at) - at) + " ", "local");
    // The host names the killed client's player as gone and plays on in the level until it quits; the
    // other client plays with it until then.
    EXPECT_NE(hostLog.find("player-left: " + local + " "), std::string::npos) << hostLog;
    EXPECT_EQ(game.HostStatus, 0) << hostLog;
    const std::string hostLine = StateLine(game.HostDir);
    EXPECT_EQ(Field(hostLine, "inmenu"), "0") << hostLog;
    EXPECT_EQ(Field(hostLine, "over"), "0") << hostLog;
    EXPECT_EQ(game.ClientStatus[1], 0) << ReadTextFile(game.ClientDirs[1].File("run.log"));
    EXPECT_EQ(Winner(game.ClientDirs[1]), "server quit");
}

TEST(NetworkGame, TheClientsOfAHostThatQuitsGoBackToTheMenusAndExitCleanly) {
    // The host quits three hundred ticks into the level, one step each, long before anyone can win it.
    HostedGame game(2, "--seed 5 --fixed-step 1 --exit-in-level 300");
    game.Wait();
    EXPECT_EQ(game.HostStatus, 0) << ReadTextFile(game.HostDir.File("run.log"));
    EXPECT_EQ(Field(StateLine(game.HostDir), "inmenu"), "0");
    for (size_t i = 0; i < game.ClientDirs.size(); ++i) {
        SCOPED_TRACE(i);
        const TempDir &dir = game.ClientDirs[i];
        // Each client's level ended with the host's quit, it went back to the menus and, asked to quit
        // there, exited normally.
        EXPECT_EQ(game.ClientStatus[i], 0) << ReadTextFile(dir.File("run.log"));
        EXPECT_EQ(Winner(dir), "server quit") << ReadTextFile(dir.File("run.log"));
        EXPECT_EQ(Field(StateLine(dir), "inmenu"), "1");
    }
}
