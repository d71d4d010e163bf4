// A host under attack for a whole level, through the real programs over 127.0.0.1 on a free port: the
// hostile peer tool (tools/bin/hostile_peer) joins two players to the host's lobby and, during the level,
// sends random datagrams to the game port, messages with random bodies, messages larger than the game's
// or than the host takes, and a flood. The host must play the level to its end and its honest client
// must show the host's winner.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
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
    // The host starts once the honest client and the peer's two players are ready. Its ticks of 20 ms at
    // least keep it in the level for seconds, long enough for every kind of attack, on any machine.
    const pid_t host =
        StartProgram(hostDir, "--host 0 --wait-clients 3 --computer-players 2 --computer-hero "
                              "--seed 5 --fixed-step 5 --tick-ms 20 --exit-at-level-end --port " +
                                  port);
    const pid_t peer =
        StartTool(peerDir, "hostile_peer", "--level 0 --seed 9 --seconds 450 --port " + port, "peer.log");
    const pid_t client = StartProgram(clientDir, "--join 127.0.0.1 --exit-at-level-end --port " + port);
    // Bounds wide enough for a loaded machine; whatever has not ended in them is stopped.
    const int hostStatus = WaitProgram(host, 420000);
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

namespace {
// The player indexes after "steered" in a host's "net: lockstep L steered ..." line.
std::set<int> Steered(const TempDir &dir) {
    std::set<int> players;
    const std::vector<std::string> lines = LinesStarting(dir, "net: lockstep ");
    const size_t at = lines.empty() ? std::string::npos : lines.back().find(" steered");
    if (at != std::string::npos) {
        std::istringstream in(lines.back().substr(at + 8));
        for (int p; in >> p;)
            players.insert(p);
    }
    return players;
}
// The first player of a client, from its "level-entered:" line.
int Local(const TempDir &dir) {
    const std::vector<std::string> lines = LinesStarting(dir, "level-entered: ");
    return lines.empty() ? -1 : std::stoi(Field(lines[0] + " ", "local"));
}
} // namespace

// A host, two honest clients and a hostile one play a level as separate programs; every player but the
// hostile one keeps the default name, Player1. The hostile client sends well-formed messages that act for
// others: it asks for the host's player's name and then for an honest client's, it writes chat in the
// host's player's name and says lines of its own player, sends join requests in the middle of the level,
// the lock-step flag, floods of "loaded" and "ready"; and one honest client plays through it as a proxy
// that numbers two server frames in a row a million ahead and later sends two old frames again. Every
// player of the game has a name of its own, the same on every computer; the honest players move only by
// their own input (they send none); a forged line shows on no honest screen but under a name the hostile
// player was given; every honest client shows the host's winner, and the proxied one plays every step.
TEST(HostilePeer, NoClientActsForAnotherAndFramesNumberedFarOffCostThoseFramesAlone) {
    TempDir hostDir, directDir, proxiedDir, peerDir;
    for (const TempDir *d : {&hostDir, &directDir, &proxiedDir})
        LinkDemoData(*d);
    const std::string port = std::to_string(UnusedLoopbackPort(SOCK_DGRAM));
    std::string proxyPort = port;
    while (proxyPort == port)
        proxyPort = std::to_string(UnusedLoopbackPort(SOCK_DGRAM));
    const pid_t host = StartProgram(
        hostDir, "--host 0 --wait-clients 3 --computer-hero --seed 5 --fixed-step 10 --tick-ms 30 "
                 "--exit-at-level-end --port " +
                     port);
    const pid_t peer =
        StartTool(peerDir, "hostile_peer",
                  "--forge --level 0 --seconds 450 --port " + port + " --proxy " + proxyPort, "peer.log");
    // The hostile client joins first: a player it added in a level would move the honest clients' players.
    const bool joined = WaitForLine(peerDir, "hostile_peer: joined", 150000, "peer.log");
    const pid_t direct = StartProgram(directDir, "--join 127.0.0.1 --exit-at-level-end --port " + port);
    const pid_t proxied =
        StartProgram(proxiedDir, "--join 127.0.0.1 --exit-at-level-end --port " + proxyPort);
    // Bounds wide enough for a loaded machine; whatever has not ended in them is stopped.
    const int hostStatus = WaitProgram(host, 420000);
    const int directStatus = WaitProgram(direct, 30000);
    const int proxiedStatus = WaitProgram(proxied, 30000);
    const int peerStatus = WaitProgram(peer, 30000);
    const std::string summary = ReadTextFile(peerDir.File("peer.log"));
    ASSERT_TRUE(joined) << summary;

    EXPECT_EQ(hostStatus, 0) << ReadTextFile(hostDir.File("run.log"));
    EXPECT_EQ(peerStatus, 0) << summary;
    const std::string winner = Winner(hostDir);
    EXPECT_EQ(winner.rfind("winner \"", 0), 0u) << ReadTextFile(hostDir.File("run.log"));
    // The attack ran in the level: the forger's own player walked, and the proxy sent both pairs.
    const std::vector<std::string> index = LinesStarting(peerDir, "hostile_peer: index ", "peer.log");
    ASSERT_EQ(index.size(), 1u) << summary;
    const std::set<int> steered = Steered(hostDir);
    EXPECT_EQ(steered, std::set<int>{std::stoi(index[0].substr(20))})
        << "players moved by any client's input";
    EXPECT_EQ(LinesStarting(peerDir, "hostile_peer: raised frame ", "peer.log").size(), 2u) << summary;
    EXPECT_EQ(LinesStarting(peerDir, "hostile_peer: replayed frame ", "peer.log").size(), 2u) << summary;
    EXPECT_EQ(LinesStarting(hostDir, "net: lockstep 0 ").size(), 1u) << "the join request's lock-step flag";
    // The level's players, one name each, alike on every computer: the host's own "Player1" and no other.
    const std::vector<std::string> players = LastNames(hostDir, "players: ");
    ASSERT_EQ(players.size(), 4u) << ReadTextFile(hostDir.File("run.log"));
    EXPECT_EQ(players[0], "Player1");
    EXPECT_EQ(std::set<std::string>(players.begin(), players.end()).size(), players.size());
    // The names the hostile player held, and the honest players'.
    std::set<std::string> forger;
    for (const std::string &line : LinesStarting(peerDir, "hostile_peer: named ", "peer.log"))
        forger.insert(line.substr(20));
    const int mallory = std::stoi(index[0].substr(20));
    ASSERT_GE(mallory, 0);
    ASSERT_LT(mallory, 4);
    EXPECT_EQ(forger.count(players[static_cast<size_t>(mallory)]), 1u) << summary;
    EXPECT_GE(Count(summary, "renames"), 1) << summary;
    std::set<std::string> honest(players.begin(), players.end());
    honest.erase(players[static_cast<size_t>(mallory)]);
    // Every forged line shows under a name the hostile player held, none an honest player's.
    int forgedShown = 0, sharedShown = 0;
    for (const TempDir *d : {&hostDir, &directDir, &proxiedDir}) {
        SCOPED_TRACE(d == &hostDir ? "host" : d == &directDir ? "direct" : "proxied");
        const std::string log = ReadTextFile(d->File("run.log"));
        EXPECT_EQ(LastNames(*d, "players: "), players) << log;
        for (const std::string &line : LinesStarting(*d, "chat: "))
            if (line.find("forged") != std::string::npos) {
                const std::string speaker = line.substr(6, line.find(": ", 6) - 6);
                EXPECT_EQ(forger.count(speaker), 1u) << line;
                EXPECT_EQ(honest.count(speaker), 0u) << line;
                ++forgedShown;
                sharedShown += line.find("forged under a shared name") != std::string::npos ? 1 : 0;
            }
        if (d == &hostDir)
            continue;
        EXPECT_EQ(d == &directDir ? directStatus : proxiedStatus, 0) << log;
        EXPECT_EQ(Winner(*d), winner) << log;
        ASSERT_GE(Local(*d), 0) << log;
        EXPECT_EQ(steered.count(Local(*d)), 0u) << "the honest player " << Local(*d) << " was moved";
        const std::vector<std::string> lobby = LinesStarting(*d, "net: lobby messages in level ");
        ASSERT_EQ(lobby.size(), 1u) << log;
        EXPECT_LE(std::stol(lobby[0].substr(29)), 10) << "the floods reached the honest clients";
    }
    EXPECT_GT(forgedShown, 0) << "the forger's lines show, under its own name";
    EXPECT_GT(sharedShown, 0) << "the lines of its own player show, under the name it was given";
    // The proxied client saw the level to its end: neither the pair far ahead nor the late pair stopped it.
    EXPECT_EQ(Field(StateLine(proxiedDir), "gametime"), Field(StateLine(directDir), "gametime"));
}

// A client that asks for the pause all the time in the level (the toggle every 40 ms, the pause control in
// every input every 5 ms) pauses the game once a second at most, on the host's clock: a client whose every
// toggle counted would pause it a dozen times a second. How long each pause lasts is the client's own doing
// (its next toggle ends it), and on a busy machine so are how many steps the host plays meanwhile and how
// many toggles the client gets to send.
TEST(HostilePeer, AClientThatTogglesThePauseInALoopDoesNotSlowTheGame) {
    TempDir hostDir, peerDir;
    LinkDemoData(hostDir);
    const std::string port = std::to_string(UnusedLoopbackPort(SOCK_DGRAM));
    // Nobody plays: the level runs until the host quits, 1000 ticks of 10 ms at least into it.
    constexpr int Ticks = 1000;
    const pid_t host =
        StartProgram(hostDir, "--host 0 --wait-clients 1 --seed 5 --fixed-step 10 --tick-ms 10 "
                              "--exit-in-level " +
                                  std::to_string(Ticks) + " --port " + port);
    const pid_t peer = StartTool(peerDir, "hostile_peer",
                                 "--pause-flood --level 0 --seconds 450 --port " + port, "peer.log");
    // Bounds wide enough for a loaded machine; whatever has not ended in them is stopped.
    const int hostStatus = WaitProgram(host, 420000);
    const int peerStatus = WaitProgram(peer, 30000);
    const std::string summary = ReadTextFile(peerDir.File("peer.log"));
    const std::string hostLog = ReadTextFile(hostDir.File("run.log"));
    EXPECT_EQ(hostStatus, 0) << hostLog;
    EXPECT_EQ(peerStatus, 0) << summary;
    EXPECT_GT(Count(summary, "toggles"), 0) << summary;
    EXPECT_GT(Count(summary, "frames"), 0) << summary;
    // "net: host steps S in M ms (R steps/s), client pauses P"
    const std::vector<std::string> steps = LinesStarting(hostDir, "net: host steps ");
    ASSERT_EQ(steps.size(), 1u) << hostLog;
    const long ms = std::stol(steps[0].substr(steps[0].find(" in ") + 4));
    const long pauses = std::stol(steps[0].substr(steps[0].find("client pauses ") + 14));
    EXPECT_GE(pauses, 1) << "the client's pause was followed: " << steps[0];
    // The first in the level's first tick, the last in its last at most.
    EXPECT_LE(pauses, ms / 1000 + 2) << steps[0];
    EXPECT_GT(std::stol(Field(StateLine(hostDir), "gametime")), 0) << hostLog;
}

// One address holds what it can before the lobby while an honest player of the same address joins a real
// host: session players that never ask to join the lobby and come back before they are let go (as many
// as the game has places for clients),
// another program's connections that answer nothing once connected, and connect datagrams whose handshake
// never ends (twenty each, a new one every 20 ms). The honest join gets into the lobby and the level each
// time. Without the rules it would be refused as full at once, or never get a connection while the hold
// lasts (300 s), however long it searched: its 30 s to find the game are for a busy machine.
TEST(HostilePeer, AnHonestJoinGetsInWhileOneAddressHoldsPlacesAndSlotsBeforeTheLobby) {
    const struct {
        const char *Kind;
        int Count;
    } holds[] = {{"returning", 6}, {"foreign", 20}, {"half-open", 20}};
    struct Run {
        TempDir Host, Peer, Client;
        pid_t HostPid = -1, PeerPid = -1, ClientPid = -1;
        bool Holding = false;
    };
    std::vector<Run> runs(std::size(holds));
    for (size_t i = 0; i < runs.size(); ++i) {
        Run &r = runs[i];
        LinkDemoData(r.Host);
        LinkDemoData(r.Client);
        const std::string port = std::to_string(UnusedLoopbackPort(SOCK_DGRAM));
        r.HostPid = StartProgram(r.Host, "--host 3 --wait-clients 1 --exit-in-level 50 --port " + port);
        r.PeerPid = StartTool(r.Peer, "hostile_peer",
                              "--hold " + std::string(holds[i].Kind) + " --count " +
                                  std::to_string(holds[i].Count) + " --seconds 300 --port " + port,
                              "peer.log");
        r.Holding = WaitForLine(r.Peer, "hostile_peer: holding", 150000, "peer.log");
        if (r.Holding)
            r.ClientPid = StartProgram(r.Client, "--join 127.0.0.1 --net-timeout 30000 --exit-in-level 50 "
                                                 "--port " +
                                                     port);
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        Run &r = runs[i];
        SCOPED_TRACE(holds[i].Kind);
        // Bounds wide enough for a loaded machine; whatever has not ended in them is stopped.
        const int clientStatus = WaitProgram(r.ClientPid, 150000);
        const int hostStatus = WaitProgram(r.HostPid, 60000);
        WaitProgram(r.PeerPid, 0);
        const std::string clientLog = ReadTextFile(r.Client.File("run.log"));
        ASSERT_TRUE(r.Holding) << ReadTextFile(r.Peer.File("peer.log"));
        // The client quits 50 ticks into the level; when the host's own quit comes first, the client
        // tells that loss, once, and ends as a join whose host went (status 4).
        if (clientStatus == 4)
            EXPECT_EQ(LinesStarting(r.Client, "duskvorth: "),
                      std::vector<std::string>{"duskvorth: The host left the game."})
                << clientLog;
        else
            EXPECT_EQ(clientStatus, 0) << clientLog;
        EXPECT_EQ(hostStatus, 0) << ReadTextFile(r.Host.File("run.log"));
        EXPECT_EQ(LinesStarting(r.Client, "level-entered:").size(), 1u) << clientLog;
        EXPECT_EQ(Field(StateLine(r.Host), "players"), "2") << ReadTextFile(r.Host.File("run.log"));
    }
}
