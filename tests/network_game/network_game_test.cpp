// A network game through the real program, headless, over 127.0.0.1 on a free port: a host whose lobby
// starts by itself and a client that joins it by address. They run the lobby's and the game start's
// real paths (the search, the join, the player list, the ready flags, the game start and its map), then
// the level to its end, the client showing the frames the host sends. They stay out of the sanitizer's
// groups, since each plays a level.
#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>

#include "tests/support/loopback.h"
#include "tests/support/program_run.h"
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

// The winner part of the last "level-end:" line: `winner "NAME" class C` or `no winner`.
std::string Winner(const TempDir &dir) {
    const std::string log = ReadTextFile(dir.File("run.log"));
    const size_t at = log.rfind("level-end: ");
    return at == std::string::npos ? std::string() : log.substr(at + 11, log.find(" steps", at) - at - 11);
}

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
