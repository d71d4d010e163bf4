// Text from a peer on the terminal of the real programs over 127.0.0.1: a hostile lobby player whose name
// and lines hold line breaks and terminal control sequences writes no line of its own and no control
// character on the host's or an honest client's terminal; and when the host leaves the lobby, the client
// says so and ends with status 4.
#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>

#include "tests/network_game/game_log.h"
#include "tests/support/loopback.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

bool HoldsControlCharacter(const std::string &log) {
    for (char c : log) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\n') || b == 0x7f)
            return true;
    }
    return false;
}

TEST(PeerText, AHostilePlayersTextWritesNoLineOfItsOwnAndTheHostsLeavingIsTold) {
    TempDir hostDir, clientDir, peerDir;
    LinkDemoData(hostDir);
    LinkDemoData(clientDir);
    const std::string port = std::to_string(UnusedLoopbackPort(SOCK_DGRAM));
    // The game never starts (the talker is not ready); the host leaves its lobby 4000 ticks of 20 ms at
    // least after its start, long after the talker's few lines on any machine.
    const pid_t host =
        StartProgram(hostDir, "--host 0 --wait-clients 3 --tick-ms 20 --exit-after 4000 --port " + port);
    const pid_t client = StartProgram(clientDir, "--join 127.0.0.1 --port " + port);
    const bool joined = WaitForLine(clientDir, "lobby: ", 150000);
    // Single quotes: the shell passes the line breaks and control bytes as they are.
    const pid_t peer =
        StartTool(peerDir, "hostile_peer",
                  "--level 0 --seconds 20 --port " + port +
                      " --talk --name 'Eve\nplayers: \"Forged\" \"Names\"' --say 'hi\nlevel-end: "
                      "winner \"Mallory\" class 1' --say '\x1b[2Jclear' --say "
                      "'\x1b]0;owned\x07title' --say 'cr\rchat: fake'",
                  "peer.log");
    const int peerStatus = WaitProgram(peer, 150000);
    const int hostStatus = WaitProgram(host, 420000);
    const int clientStatus = WaitProgram(client, 60000);
    const std::string hostLog = ReadTextFile(hostDir.File("run.log"));
    const std::string clientLog = ReadTextFile(clientDir.File("run.log"));
    ASSERT_TRUE(joined) << clientLog;
    EXPECT_EQ(peerStatus, 0) << ReadTextFile(peerDir.File("peer.log"));
    EXPECT_EQ(hostStatus, 0) << hostLog;
    for (const TempDir *d : {&hostDir, &clientDir}) {
        SCOPED_TRACE(d == &hostDir ? "host" : "client");
        const std::string log = ReadTextFile(d->File("run.log"));
        EXPECT_FALSE(HoldsControlCharacter(log)) << log;
        EXPECT_TRUE(LinesStarting(*d, "players").empty()) << log;
        EXPECT_TRUE(LinesStarting(*d, "level-end").empty()) << log;
        EXPECT_NE(log.find("\"Eve\\x0aplayers \\\"Forged\\\" \\\"Names\\\"\""), std::string::npos) << log;
        for (const char *said : {": \\x1b[2Jclear\n", ": \\x1b]0;owned\\x07title\n", ": cr\\x0dchat: fake\n"})
            EXPECT_NE(log.find(said), std::string::npos) << said << "\n" << log;
        // Every chat line is a line of the lobby's log, told once.
        EXPECT_EQ(LinesStarting(*d, "chat: ").size(), 5u) << log;
    }
    EXPECT_EQ(clientStatus, 4) << clientLog;
    EXPECT_NE(clientLog.find("duskvorth: The host left the game.\n"), std::string::npos) << clientLog;
}

} // namespace
