// A host under attack for a whole level, through the real programs over 127.0.0.1 on a free port: the
// hostile peer tool (tools/bin/hostile_peer) joins two players to the host's lobby and, during the level,
// sends random datagrams to the game port, messages with random bodies, messages larger than the game's
// or than the host takes, and a flood. The host must play the level to its end and its honest client
// must show the host's winner.
#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>

#include "tests/network_game/game_log.h"
#include "tests/support/loopback.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {
// The count after `key` in the hostile peer's summary line ("..., bodies N, ...").
long Count(const std::string &summary, const std::string &key) {
    const size_t at = summary.find(" " + key + " ");
    return at == std::string::npos ? -1 : std::stol(summary.substr(at + key.size() + 2));
}
} // namespace

TEST(HostilePeer, TheHostPlaysTheLevelOutAndItsClientShowsTheHostsWinner) {
    TempDir hostDir, clientDir, peerDir;
    LinkDemoData(hostDir);
    LinkDemoData(clientDir);
    const std::string port = std::to_string(UnusedLoopbackPort(SOCK_DGRAM));
    // The host starts once the honest client and the peer's two players are ready.
    const pid_t host = StartProgram(hostDir, "--host 0 --wait-clients 3 --computer-players 2 --computer-hero "
                                             "--seed 5 --fixed-step 5 --exit-at-level-end --port " +
                                                 port);
    const pid_t peer = StartTool(peerDir, "hostile_peer", "--level 0 --seed 9 --seconds 330 --port " + port, "peer.log");
    const pid_t client = StartProgram(clientDir, "--join 127.0.0.1 --exit-at-level-end --port " + port);
    // Bounds wide enough for a loaded machine; whatever has not ended in them is stopped.
    const int hostStatus = WaitProgram(host, 300000);
    const int clientStatus = WaitProgram(client, 30000);
    const int peerStatus = WaitProgram(peer, 30000);
    const std::string summary = ReadTextFile(peerDir.File("peer.log"));
    EXPECT_EQ(hostStatus, 0) << ReadTextFile(hostDir.File("run.log"));
    EXPECT_EQ(clientStatus, 0) << ReadTextFile(clientDir.File("run.log"));
    EXPECT_EQ(peerStatus, 0) << summary;
    const std::string winner = Winner(hostDir);
    EXPECT_EQ(winner.rfind("winner \"", 0), 0u) << ReadTextFile(hostDir.File("run.log"));
    EXPECT_EQ(Winner(clientDir), winner);
    EXPECT_EQ(Field(StateLine(hostDir), "players"), "6");
    // The attack ran during the level: its players got frames and it sent all of its kinds.
    for (const char *kind : {"raw", "bodies", "oversized", "frames"})
        EXPECT_GT(Count(summary, kind), 0) << kind << ": " << summary;
    EXPECT_EQ(Count(summary, "flood"), 6000) << summary;
}
