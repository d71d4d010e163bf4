// A network game through the real program, headless, over 127.0.0.1 on a free port: a host whose lobby
// starts by itself and clients that join it by address. They run the lobby's and the game start's
// real paths (the search, the join, the player list, the ready flags, the game start and its map), then
// the level to its end, the client showing the frames the host sends. They stay out of the sanitizer's
// groups, since each plays a level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <set>
#include <string>
#include <sys/socket.h>
#include <tuple>
#include <utility>
#include <vector>

#include "net/network.h"
#include "platform/clock.h"
#include "platform/session.h"
#include "tests/network_game/game_log.h"
#include "tests/support/loopback.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

// A host of campaign level `level` whose own player and two computer players play the level, and
// `clients` programs that join it; each client quits at the level's end. Every program is waited for
// (and stopped when it overruns bounds wide enough for a loaded machine) before anything is checked.
// Level 0 is played where a level must be played out: the clients' players stand still and whoever
// finds the keys first wins it, in a few thousand steps whatever the moment each client's input arrives.
struct HostedGame {
    TempDir HostDir;
    std::vector<TempDir> ClientDirs;
    pid_t Host = -1;
    std::vector<pid_t> Clients;
    int HostStatus = -1;
    std::vector<int> ClientStatus;

    HostedGame(int level, int clients, const std::string &hostArgs)
        : ClientDirs(static_cast<size_t>(clients)) {
        LinkDemoData(HostDir);
        for (TempDir &d : ClientDirs)
            LinkDemoData(d);
        const std::string port = std::to_string(UnusedLoopbackPort(SOCK_DGRAM));
        Host = StartProgram(HostDir,
                            "--host " + std::to_string(level) + " --wait-clients " + std::to_string(clients) +
                                " --computer-players 2 --computer-hero --port " + port + " " + hostArgs);
        for (TempDir &d : ClientDirs)
            Clients.push_back(StartProgram(d, "--join 127.0.0.1 --exit-at-level-end --port " + port));
    }
    void Wait() {
        HostStatus = WaitProgram(Host, 420000);
        for (pid_t &c : Clients)
            ClientStatus.push_back(c < 0 ? -1 : WaitProgram(std::exchange(c, -1), 30000));
        Host = -1;
    }
    // A test that stops early stops them all.
    ~HostedGame() {
        for (pid_t c : Clients)
            if (c >= 0)
                WaitProgram(c, 0);
        WaitProgram(Host, 0);
    }
};

// The host and `clients` joined clients play level 0 out, ten steps a tick.
void PlayLevelOut(int clients) {
    HostedGame game(0, clients, "--seed 5 --fixed-step 10 --exit-at-level-end");
    game.Wait();
    const std::string hostLine = StateLine(game.HostDir);
    const std::string players = std::to_string(3 + clients);
    EXPECT_EQ(game.HostStatus, 0) << ReadTextFile(game.HostDir.File("run.log"));
    // All played the level of the host's play list, with the host's player, the clients' and the two
    // computer players (each client plays one of its own), and saw the same winner.
    const std::string winner = Winner(game.HostDir);
    EXPECT_EQ(winner.rfind("winner \"", 0), 0u) << ReadTextFile(game.HostDir.File("run.log"));
    EXPECT_EQ(Field(hostLine, "level"), "0");
    EXPECT_EQ(Field(hostLine, "players"), players);
    EXPECT_FALSE(Field(hostLine, "map").empty());
    EXPECT_EQ(Field(hostLine, "local"), "0");
    std::set<std::string> locals;
    for (size_t i = 0; i < game.ClientDirs.size(); ++i) {
        SCOPED_TRACE(i);
        const TempDir &dir = game.ClientDirs[i];
        const std::string line = StateLine(dir);
        EXPECT_EQ(game.ClientStatus[i], 0) << ReadTextFile(dir.File("run.log"));
        EXPECT_EQ(Winner(dir), winner);
        EXPECT_EQ(Field(line, "level"), "0");
        EXPECT_EQ(Field(line, "players"), players);
        EXPECT_EQ(Field(line, "map"), Field(hostLine, "map"));
        locals.insert(Field(line, "local"));
    }
    std::set<std::string> expected;
    for (int c = 1; c <= clients; ++c)
        expected.insert(std::to_string(c));
    EXPECT_EQ(locals, expected);
}

} // namespace

TEST(NetworkGame, AHostAndAJoinedClientPlayALevelToTheSameWinner) {
    PlayLevelOut(1);
}

TEST(NetworkGame, AHostAndThreeJoinedClientsPlayALevelToTheSameWinner) {
    PlayLevelOut(3);
}

TEST(NetworkGame, AHostShowsAKilledClientAsGoneAndPlaysTheLevelOut) {
    // A silent client is given up after five seconds (a client that is only slow, on a busy machine, is
    // not). The level's 2,660 steps at five a tick, each tick 20 ms at least, keep the host in the level
    // for more than ten seconds however fast the machine draws.
    HostedGame game(0, 2, "--seed 5 --fixed-step 5 --tick-ms 20 --exit-at-level-end --net-timeout 5000");
    const bool entered = WaitForLine(game.ClientDirs[0], "level-entered:", 150000);
    const std::string log = ReadTextFile(game.ClientDirs[0].File("run.log"));
    kill(-game.Clients[0], SIGKILL);
    WaitProgram(std::exchange(game.Clients[0], -1), 10000);
    game.Wait();
    ASSERT_TRUE(entered) << log;
    const std::string hostLog = ReadTextFile(game.HostDir.File("run.log"));
    const size_t at = log.find("level-entered:");
    const std::string local = Field(log.substr(at, log.find('\n', at) - at) + " ", "local");
    // The host names the killed client's player as gone and plays the level out with the other client,
    // which shows the host's winner.
    EXPECT_NE(hostLog.find("player-left: " + local + " "), std::string::npos) << hostLog;
    EXPECT_EQ(game.HostStatus, 0) << hostLog;
    const std::string winner = Winner(game.HostDir);
    EXPECT_EQ(winner.rfind("winner \"", 0), 0u) << hostLog;
    EXPECT_EQ(game.ClientStatus[1], 0) << ReadTextFile(game.ClientDirs[1].File("run.log"));
    EXPECT_EQ(Winner(game.ClientDirs[1]), winner);
}

TEST(NetworkGame, TheClientsOfAHostThatQuitsGoBackToTheMenusAndExitCleanly) {
    // The host quits three hundred ticks into the level, one step each, long before anyone can win it.
    HostedGame game(3, 2, "--seed 5 --fixed-step 1 --exit-in-level 300");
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

// A client asked for no level end (the host's series goes on) whose host quits in the level: its level
// ends, it says why once, and it ends as a join that failed instead of waiting on a results screen for a
// next map that never comes.
TEST(NetworkGame, AClientWhoseHostQuitsInTheLevelSaysWhyAndEndsWithStatusFour) {
    TempDir hostDir, clientDir;
    LinkDemoData(hostDir);
    LinkDemoData(clientDir);
    const std::string port = std::to_string(UnusedLoopbackPort(SOCK_DGRAM));
    const pid_t host = StartProgram(hostDir, "--host 3,0 --wait-clients 1 --seed 5 --fixed-step 1 "
                                             "--exit-in-level 300 --port " +
                                                 port);
    const pid_t client = StartProgram(clientDir, "--join 127.0.0.1 --port " + port);
    // Bounds wide enough for a loaded machine; a client still waiting then is stopped and fails.
    const int hostStatus = WaitProgram(host, 300000);
    const int clientStatus = WaitProgram(client, 60000);
    const std::string clientLog = ReadTextFile(clientDir.File("run.log"));
    EXPECT_EQ(hostStatus, 0) << ReadTextFile(hostDir.File("run.log"));
    const size_t entered = clientLog.find("level-entered: ");
    const size_t told = clientLog.find("duskvorth: The host left the game.\n");
    ASSERT_NE(entered, std::string::npos) << clientLog;
    ASSERT_NE(told, std::string::npos) << clientLog;
    EXPECT_GT(told, entered) << clientLog;
    EXPECT_EQ(clientLog.find("duskvorth: ", told + 1), std::string::npos) << "said once\n" << clientLog;
    EXPECT_EQ(clientStatus, 4) << clientLog;
}

// Levels 1 and 12 are no network maps: hosting one is refused at once instead of waiting for ever.
TEST(NetworkGame, HostingALevelTheNetworkGameDoesNotListIsRefused) {
    TempDir dir;
    LinkDemoData(dir);
    const std::string port = std::to_string(UnusedLoopbackPort(SOCK_DGRAM));
    EXPECT_EQ(
        RunProgram(
            dir, "--host 1 --wait-clients 0 --computer-players 1 --fixed-step 10 --exit-after 3000 --port " +
                     port),
        2);
    const std::string log = ReadTextFile(dir.File("run.log"));
    EXPECT_NE(log.find("level 1 is not one of the network game's maps"), std::string::npos) << log;
}

TEST(NetworkGame, AHostWithoutClientsTellsItsLevelAndItsSteps) {
    // With no client to wait for, the game plays without a session; the network aids still tell the level
    // entered, quit in it and time it.
    TempDir dir;
    LinkDemoData(dir);
    const std::string port = std::to_string(UnusedLoopbackPort(SOCK_DGRAM));
    ASSERT_EQ(RunProgram(dir, "--host 0 --wait-clients 0 --computer-players 1 --seed 5 --fixed-step 10 "
                              "--exit-in-level 50 --port " +
                                  port),
              0);
    const std::string log = ReadTextFile(dir.File("run.log"));
    EXPECT_NE(log.find("level-entered: map "), std::string::npos) << log;
    EXPECT_EQ(Field(StateLine(dir), "inmenu"), "0") << log;
    const size_t at = log.find("net: host steps ");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_GT(std::stol(log.substr(at + 16)), 0) << log;
}

// A series of three maps over two programs: each level is ended early by the host, as its in-game menu's
// "Quit Game" ends it; every results screen of the client shows the host's next map and the games left,
// and the client says it is ready before the host starts the next map. Both players ask for the default
// name, and are told apart.
TEST(NetworkGame, EveryResultsScreenOfASeriesShowsTheHostsNextMapAndTheGamesLeft) {
    TempDir hostDir, clientDir;
    LinkDemoData(hostDir);
    LinkDemoData(clientDir);
    const std::string port = std::to_string(UnusedLoopbackPort(SOCK_DGRAM));
    const pid_t host = StartProgram(hostDir, "--host 0,3,0 --wait-clients 1 --end-level-after 40 --seed 5 "
                                             "--fixed-step 5 --port " +
                                                 port);
    const pid_t client = StartProgram(clientDir, "--join 127.0.0.1 --port " + port);
    const int hostStatus = WaitProgram(host, 420000);
    const int clientStatus = WaitProgram(client, 30000);
    const std::string hostLog = ReadTextFile(hostDir.File("run.log"));
    const std::string clientLog = ReadTextFile(clientDir.File("run.log"));
    EXPECT_EQ(hostStatus, 0) << hostLog;
    EXPECT_EQ(clientStatus, 0) << clientLog;
    // The maps of the series, in order, on both computers.
    std::vector<std::string> maps;
    for (const std::string &line : LinesStarting(hostDir, "level-entered: "))
        maps.push_back(Field(line + " ", "map"));
    ASSERT_EQ(maps.size(), 3u) << hostLog;
    EXPECT_EQ(maps[0], maps[2]);
    EXPECT_NE(maps[0], maps[1]);
    std::vector<std::string> clientMaps;
    for (const std::string &line : LinesStarting(clientDir, "level-entered: "))
        clientMaps.push_back(Field(line + " ", "map"));
    EXPECT_EQ(clientMaps, maps) << clientLog;
    // The results: the second map with two games left, the first again with the last game left, then none.
    const std::vector<std::string> results = LinesStarting(hostDir, "results: ");
    ASSERT_EQ(results.size(), 3u) << hostLog;
    EXPECT_NE(results[0].find("\" left 2"), std::string::npos) << results[0];
    EXPECT_NE(results[1].find("\" left 1"), std::string::npos) << results[1];
    EXPECT_EQ(results[2], "results: next \"\" left 0");
    EXPECT_NE(results[0], results[1]) << "two maps, two titles";
    EXPECT_EQ(results[0].find("next \"\""), std::string::npos) << results[0];
    EXPECT_EQ(LinesStarting(clientDir, "results: "), results) << clientLog;
    // Host and client both keep the default name: the lobby, each level and every results table tell their
    // players apart, with the same names on both computers.
    const std::vector<std::string> names = {"Player1", "Player1 2"};
    for (const TempDir *d : {&hostDir, &clientDir}) {
        SCOPED_TRACE(d == &hostDir ? "host" : "client");
        EXPECT_EQ(LastNames(*d, "lobby: "), names);
        const std::vector<std::string> levels = LinesStarting(*d, "players: ");
        const std::vector<std::string> tables = LinesStarting(*d, "results-table: ");
        EXPECT_EQ(levels.size(), 3u);
        EXPECT_EQ(tables.size(), 3u);
        for (const std::vector<std::string> *lines : {&levels, &tables})
            for (const std::string &line : *lines)
                EXPECT_EQ(QuotedNames(line), names) << line;
    }
}

// A player who comes once the game runs is told that it has started, on the terminal, and its program
// ends instead of searching in silence. Nobody wins the level of the idle host and its client: they stay
// in it until the test stops them.
TEST(NetworkGame, APlayerWhoComesOnceTheGameRunsIsToldItHasStarted) {
    TempDir hostDir, clientDir, lateDir;
    for (const TempDir *d : {&hostDir, &clientDir, &lateDir})
        LinkDemoData(*d);
    const std::string port = std::to_string(UnusedLoopbackPort(SOCK_DGRAM));
    const pid_t host = StartProgram(hostDir, "--host 0 --wait-clients 1 --port " + port);
    const pid_t client = StartProgram(clientDir, "--join 127.0.0.1 --port " + port);
    const bool entered = WaitForLine(clientDir, "level-entered:", 150000);
    // A bound wide enough for a loaded machine: a late player still searching then is stopped.
    const int lateStatus =
        entered ? WaitProgram(StartProgram(lateDir, "--join 127.0.0.1 --port " + port), 120000) : -1;
    WaitProgram(client, 0);
    WaitProgram(host, 0);
    ASSERT_TRUE(entered) << ReadTextFile(clientDir.File("run.log"));
    const std::string log = ReadTextFile(lateDir.File("run.log"));
    EXPECT_EQ(lateStatus, 4) << log;
    EXPECT_NE(log.find(JoinRefusedStarted), std::string::npos) << log;
}

// A host that plays alone (no client came, computer players only) needs no session for its game, but its
// port still tells a player who comes that the game has started, and that player's program ends on it.
TEST(NetworkGame, APlayerWhoComesToAHostPlayingAloneIsToldItHasStarted) {
    TempDir hostDir, lateDir;
    for (const TempDir *d : {&hostDir, &lateDir})
        LinkDemoData(*d);
    const std::string port = std::to_string(UnusedLoopbackPort(SOCK_DGRAM));
    const pid_t host =
        StartProgram(hostDir, "--host 0 --wait-clients 0 --computer-players 1 --seed 5 --port " + port);
    const bool entered = WaitForLine(hostDir, "level-entered:", 150000);
    // A bound wide enough for a loaded machine: a late player still searching then is stopped.
    const int lateStatus =
        entered ? WaitProgram(StartProgram(lateDir, "--join 127.0.0.1 --net-timeout 30000 --port " + port),
                              120000)
                : -1;
    WaitProgram(host, 0);
    ASSERT_TRUE(entered) << ReadTextFile(hostDir.File("run.log"));
    const std::string log = ReadTextFile(lateDir.File("run.log"));
    EXPECT_EQ(lateStatus, 4) << log;
    EXPECT_NE(log.find(std::string("duskvorth: ") + JoinRefusedStarted), std::string::npos) << log;
}

// A second host on a port another game already uses says so and ends, instead of sitting in a lobby
// nobody can reach.
TEST(NetworkGame, AHostWhosePortIsInUseSaysSoAndExits) {
    TempDir dir;
    LinkDemoData(dir);
    const uint16_t port = UnusedLoopbackPort(SOCK_DGRAM);
    NetSession first(GameApplicationId);
    ASSERT_TRUE(first.Host(port, "First", 7, 0, "One"));
    EXPECT_EQ(RunProgram(dir, "--host 0 --fixed-step 10 --exit-after 3000 --port " + std::to_string(port)),
              4);
    const std::string log = ReadTextFile(dir.File("run.log"));
    EXPECT_NE(log.find(PortInUseText(port)), std::string::npos) << log;
    // Its exit lines are a host's, not a client's.
    EXPECT_NE(log.find("\nnet: host steps 0 "), std::string::npos) << log;
    EXPECT_NE(log.find("\nnet: lockstep "), std::string::npos) << log;
    EXPECT_EQ(log.find("net: client"), std::string::npos) << log;
    EXPECT_EQ(log.find("net: lobby messages"), std::string::npos) << log;
}

namespace {
// The frames of sound a 16-bit stereo capture holds (its data chunk's size over four), or -1.
long CaptureFrames(const std::string &path) {
    const std::string file = ReadTextFile(path);
    for (size_t at = 12; at + 8 <= file.size();) {
        uint32_t size = 0;
        for (int i = 3; i >= 0; --i)
            size = size << 8 | static_cast<uint8_t>(file[at + 4 + static_cast<size_t>(i)]);
        if (file.compare(at, 4, "data") == 0)
            return static_cast<long>(size / 4);
        at += 8 + size + (size & 1);
    }
    return -1;
}
} // namespace

// A sound capture holds what each player hears, the host's and the client's alike: the sound card plays on
// while a client's game follows the frames of its host, and while a host waits for its client to load the
// level. On the fixed-step clock every tick but the first mixes its steps of sound, 441 frames a step.
TEST(NetworkGame, TheSoundCapturesOfAHostAndItsClientHoldEveryTickOfTheirRuns) {
    TempDir hostDir, clientDir;
    LinkDemoData(hostDir);
    LinkDemoData(clientDir);
    const std::string port = std::to_string(UnusedLoopbackPort(SOCK_DGRAM));
    // Ticks of 10 ms at least: the client joins and plays the level for several seconds before its last
    // tick, while the host outlasts it.
    const int hostTicks = 2000, clientTicks = 1200;
    const std::string common = " --seed 5 --fixed-step 1 --tick-ms 10 --sound-capture mix.wav --port " + port;
    const pid_t host =
        StartProgram(hostDir, "--host 0 --wait-clients 1 --exit-after " + std::to_string(hostTicks) + common);
    const pid_t client =
        StartProgram(clientDir, "--join 127.0.0.1 --exit-after " + std::to_string(clientTicks) + common);
    const int clientStatus = WaitProgram(client, 200000);
    const int hostStatus = WaitProgram(host, 200000);
    const std::string hostLog = ReadTextFile(hostDir.File("run.log"));
    const std::string clientLog = ReadTextFile(clientDir.File("run.log"));
    ASSERT_EQ(clientStatus, 0) << clientLog;
    ASSERT_EQ(hostStatus, 0) << hostLog;
    ASSERT_NE(clientLog.find("level-entered: "), std::string::npos) << clientLog;
    EXPECT_EQ(Field(StateLine(clientDir), "inmenu"), "0") << "the client's last tick was in the level";
    for (const auto &[dir, ticks, log] :
         {std::tuple{&hostDir, hostTicks, &hostLog}, std::tuple{&clientDir, clientTicks, &clientLog}}) {
        SCOPED_TRACE(dir == &hostDir ? "host" : "client");
        const long frames = CaptureFrames(dir->File("mix.wav"));
        EXPECT_LE(frames, 441L * (ticks - 1)) << *log;
        EXPECT_GE(frames, 441L * (ticks - 3)) << frames / 441 << " ticks heard of " << ticks << "\n" << *log;
    }
}

namespace {
// The loudness (root mean square, dB of full scale) of each whole second of a 16-bit stereo capture.
std::vector<double> SecondsHeard(const std::string &path) {
    const std::string file = ReadTextFile(path);
    std::vector<double> seconds;
    for (size_t at = 12; at + 8 <= file.size();) {
        uint32_t size = 0;
        for (int i = 3; i >= 0; --i)
            size = size << 8 | static_cast<uint8_t>(file[at + 4 + static_cast<size_t>(i)]);
        if (file.compare(at, 4, "data") != 0) {
            at += 8 + size + (size & 1);
            continue;
        }
        const size_t samplesPerSecond = 2 * 44100, samples = std::min<size_t>(size, file.size() - at - 8) / 2;
        for (size_t first = 0; first + samplesPerSecond <= samples; first += samplesPerSecond) {
            double sum = 0;
            for (size_t i = first; i < first + samplesPerSecond; ++i) {
                const size_t byte = at + 8 + 2 * i;
                const auto v = static_cast<int16_t>(static_cast<uint8_t>(file[byte]) |
                                                    static_cast<uint8_t>(file[byte + 1]) << 8);
                sum += static_cast<double>(v) * v;
            }
            seconds.push_back(sum == 0 ? -200
                                       : 10 * std::log10(sum / samplesPerSecond / (32768.0 * 32768.0)));
        }
        break;
    }
    return seconds;
}
} // namespace

// A host that waits for a client that never loads the level (the hostile peer's) plays its level's music
// meanwhile, as its clients do: the level's track starts though the level does not. Ticks of 10 ms at
// least keep the host 20 s in its run, most of them in the hold (which lasts a minute).
TEST(NetworkGame, AHostHoldingItsLevelForItsClientsPlaysTheLevelsMusic) {
    TempDir hostDir, peerDir;
    LinkDemoData(hostDir);
    const std::string port = std::to_string(UnusedLoopbackPort(SOCK_DGRAM));
    const pid_t host = StartProgram(hostDir, "--host 3 --wait-clients 1 --seed 5 --fixed-step 1 --tick-ms 10 "
                                             "--sound-capture mix.wav --exit-after 2000 --port " +
                                                 port);
    const pid_t peer = StartTool(peerDir, "hostile_peer",
                                 "--hold unloaded --count 1 --seconds 200 --port " + port, "peer.log");
    // Bounds wide enough for a loaded machine; whatever has not ended in them is stopped.
    const int hostStatus = WaitProgram(host, 200000);
    WaitProgram(peer, 0);
    const std::string hostLog = ReadTextFile(hostDir.File("run.log"));
    ASSERT_EQ(hostStatus, 0) << hostLog;
    // It ended in the level, held: not a step was played.
    const std::string state = StateLine(hostDir);
    ASSERT_EQ(Field(state, "inmenu"), "0") << hostLog;
    ASSERT_EQ(Field(state, "gametime"), "0") << hostLog;
    const std::vector<double> heard = SecondsHeard(hostDir.File("mix.wav"));
    ASSERT_GE(heard.size(), 15u) << hostLog;
    // Its last seconds, in the hold, are heard as loud as music is.
    for (size_t s = heard.size() - 5; s < heard.size(); ++s)
        EXPECT_GT(heard[s], -35.0) << "second " << s << " of " << heard.size();
}
