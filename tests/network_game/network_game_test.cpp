// A network game through the real program, headless, over 127.0.0.1 on a free port: a host whose lobby
// starts by itself and a client that joins it by address. They run the lobby's and the game start's
// real paths (the search, the join, the player list, the ready flags, the game start and its map), then
// the level to its end, the client showing the frames the host sends. They stay out of the sanitizer's
// groups, since each plays a level.
#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>
#include <utility>
#include <vector>

#include "tests/network_game/game_log.h"
#include "tests/support/loopback.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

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

TEST(NetworkGame, AHostAndAJoinedClientPlayALevelToTheSameWinner) {
    TempDir hostDir, clientDir;
    LinkDemoData(hostDir);
    LinkDemoData(clientDir);
    const std::string port = std::to_string(UnusedLoopbackPort(SOCK_DGRAM));
    // The host's own player and two computer players play the level out, ten steps a tick; each program
    // quits at the level's end.
    const pid_t host = StartProgram(hostDir, "--host 3 --wait-clients 1 --computer-players 2 --computer-hero "
                                             "--seed 5 --fixed-step 10 --exit-at-level-end --port " +
                                                 port);
    const pid_t client = StartProgram(clientDir, "--join 127.0.0.1 --exit-at-level-end --port " + port);
    // Bounds wide enough for a loaded machine; a run that does not end in them is stopped.
    const int hostStatus = WaitProgram(host, 180000);
    const int clientStatus = WaitProgram(client, 180000);
    const std::string hostLine = StateLine(hostDir), clientLine = StateLine(clientDir);
    EXPECT_EQ(hostStatus, 0) << ReadTextFile(hostDir.File("run.log"));
    EXPECT_EQ(clientStatus, 0) << ReadTextFile(clientDir.File("run.log"));
    // Both played the level of the host's play list, with the host's player, the client's and the two
    // computer players (the client plays the second of them), and saw the same winner.
    const std::string winner = Winner(hostDir);
    EXPECT_EQ(winner.rfind("winner \"", 0), 0u) << ReadTextFile(hostDir.File("run.log"));
    EXPECT_EQ(Winner(clientDir), winner);
    EXPECT_EQ(Field(hostLine, "level"), "3");
    EXPECT_EQ(Field(clientLine, "level"), "3");
    EXPECT_EQ(Field(hostLine, "players"), "4");
    EXPECT_EQ(Field(clientLine, "players"), "4");
    EXPECT_FALSE(Field(hostLine, "map").empty());
    EXPECT_EQ(Field(clientLine, "map"), Field(hostLine, "map"));
    EXPECT_EQ(Field(hostLine, "local"), "0");
    EXPECT_EQ(Field(clientLine, "local"), "1");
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
