// A client whose host sends no frames, through the real programs over 127.0.0.1 on free ports: a host that
// stops sending the game while its connection lives (seen through the hostile peer tool as a proxy that
// passes nothing of the host's after its 100th frame) is given up after the session's time-out, with the
// reason told; a host that pauses its game for longer than that time-out is waited for.
#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>

#include "tests/network_game/game_log.h"
#include "tests/support/loopback.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

// Two free ports, one for the host and one for the proxy.
std::pair<std::string, std::string> TwoPorts() {
    const std::string port = std::to_string(UnusedLoopbackPort(SOCK_DGRAM));
    std::string other = port;
    while (other == port)
        other = std::to_string(UnusedLoopbackPort(SOCK_DGRAM));
    return {port, other};
}

// The number after `key` in a line of the log ("... after 6.1 s").
double After(const std::string &line, const std::string &key) {
    const size_t at = line.find(key);
    return at == std::string::npos ? -1 : std::stod(line.substr(at + key.size()));
}

} // namespace

// The client gives up 10 s (its --net-timeout) after the last frame, says why on its terminal, tells its
// host it quits (the host shows its player gone) and, run with --join, ends with status 4. A frame late by
// less on a busy machine is no reason to give up, and the client searches only once the host is up.
// The host's ticks of 20 ms at least keep it in the level for 30 s at least, much longer than the client
// needs from the host's 100th frame.
TEST(HostSilence, AClientGivesUpOnAHostThatStopsSendingTheGameAndSaysWhy) {
    TempDir hostDir, clientDir, peerDir;
    LinkDemoData(hostDir);
    LinkDemoData(clientDir);
    const auto [port, proxyPort] = TwoPorts();
    const pid_t host =
        StartProgram(hostDir, "--host 0 --wait-clients 1 --seed 5 --fixed-step 10 --tick-ms 20 "
                              "--exit-in-level 1500 --port " +
                                  port);
    const bool up = WaitForLine(hostDir, "lobby: ", 150000);
    const pid_t peer =
        StartTool(peerDir, "hostile_peer",
                  "--proxy " + proxyPort + " --silent-after 100 --seconds 400 --port " + port, "peer.log");
    const pid_t client = StartProgram(clientDir, "--join 127.0.0.1 --net-timeout 10000 --port " + proxyPort);
    // Bounds wide enough for a loaded machine; whatever has not ended in them is stopped.
    const int clientStatus = WaitProgram(client, 200000);
    const int hostStatus = WaitProgram(host, 300000);
    const int peerStatus = WaitProgram(peer, 30000);
    const std::string clientLog = ReadTextFile(clientDir.File("run.log"));
    const std::string hostLog = ReadTextFile(hostDir.File("run.log"));
    const std::string summary = ReadTextFile(peerDir.File("peer.log"));

    ASSERT_TRUE(up) << hostLog;
    EXPECT_EQ(peerStatus, 0) << summary;
    ASSERT_NE(summary.find("hostile_peer: silent after frame 100\n"), std::string::npos) << summary;
    const size_t entered = clientLog.find("level-entered: ");
    const size_t told =
        clientLog.find("duskvorth: The host sent nothing of the game for 10 s: the game was left.\n");
    ASSERT_NE(entered, std::string::npos) << clientLog;
    EXPECT_NE(told, std::string::npos) << clientLog;
    EXPECT_GT(told, entered) << clientLog;
    EXPECT_EQ(clientStatus, 4) << clientLog;
    // Its quit reached the host, which let its player go.
    EXPECT_EQ(hostStatus, 0) << hostLog;
    EXPECT_NE(hostLog.find("player-left: 1 "), std::string::npos) << hostLog;
}

// Another client pauses the game for 15 s, longer than the honest client's --net-timeout of 10 s: the host
// rightly sends nothing meanwhile, and the honest client waits and plays on until the host quits in the
// level.
TEST(HostSilence, AClientWaitsOutAPauseLongerThanTheTimeOut) {
    TempDir hostDir, clientDir, peerDir;
    LinkDemoData(hostDir);
    LinkDemoData(clientDir);
    const std::string port = std::to_string(UnusedLoopbackPort(SOCK_DGRAM));
    // 25 frames, the pause, then play again: the host's 1500 ticks of 20 ms at least outlast them.
    const pid_t host =
        StartProgram(hostDir, "--host 0 --wait-clients 2 --seed 5 --fixed-step 10 --tick-ms 20 "
                              "--exit-in-level 1500 --port " +
                                  port);
    // The client searches once the host is up.
    const bool up = WaitForLine(hostDir, "lobby: ", 150000);
    const pid_t peer = StartTool(peerDir, "hostile_peer",
                                 "--pause-for 15 --level 0 --seconds 400 --port " + port, "peer.log");
    const pid_t client =
        StartProgram(clientDir, "--join 127.0.0.1 --net-timeout 10000 --exit-at-level-end --port " + port);
    // Bounds wide enough for a loaded machine; whatever has not ended in them is stopped.
    const int hostStatus = WaitProgram(host, 400000);
    const int clientStatus = WaitProgram(client, 30000);
    const int peerStatus = WaitProgram(peer, 30000);
    const std::string clientLog = ReadTextFile(clientDir.File("run.log"));
    const std::string summary = ReadTextFile(peerDir.File("peer.log"));

    ASSERT_TRUE(up) << ReadTextFile(hostDir.File("run.log"));
    EXPECT_EQ(hostStatus, 0) << ReadTextFile(hostDir.File("run.log"));
    EXPECT_EQ(peerStatus, 0) << summary;
    const std::vector<std::string> again =
        LinesStarting(peerDir, "hostile_peer: frames came again", "peer.log");
    ASSERT_EQ(again.size(), 1u) << summary;
    EXPECT_GT(After(again[0], "after "), 10.0) << "the pause outlasted the time-out";
    // The client played the level on to the host's quit.
    EXPECT_EQ(clientStatus, 0) << clientLog;
    EXPECT_EQ(clientLog.find("the game was left"), std::string::npos) << clientLog;
    EXPECT_EQ(Winner(clientDir), "server quit") << clientLog;
}
