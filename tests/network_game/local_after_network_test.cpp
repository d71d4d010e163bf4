// A game hosted on this computer alone after the program was a network client, through the real programs
// headless over 127.0.0.1 on a free port: the client joins from the menus as a person does it
// (Multiplayer, Join Game, the listed game, I'm Ready!), plays the host's level to the results, takes
// "Quit Game & Jump To Main Menu", then hosts (Multiplayer, Host Game, OK, "Two players on this
// computer") and "Start Game!" starts its own game, as in a program just started.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/socket.h>

#include "platform/net_address.h"
#include "tests/network_game/game_log.h"
#include "tests/support/loopback.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/demo_play_list.h"

namespace {

TEST(LocalAfterNetwork, StartGameStartsALocalGameAfterTheProgramWasANetworkClient) {
    TempDir hostDir, clientDir;
    LinkDemoData(hostDir);
    LinkDemoData(clientDir);
    // The player's own play list, as the demo data has it.
    std::filesystem::create_directories(clientDir.File("data/MapLists"));
    ASSERT_TRUE(WriteDemoPlayList(clientDir.File("data")));
    const std::string port = std::to_string(UnusedLoopbackPort(SOCK_DGRAM));
    // The host's level ends by itself soon after it began; the host quits once its client has gone.
    const pid_t host = StartProgram(hostDir, "--host 0 --wait-clients 1 --seed 5 --fixed-step 10 "
                                             "--end-level-after 100 --port " +
                                                 port);
    // The game as the join screen lists it: the host's game name and its computer's name.
    std::string computer = LocalHostName().substr(0, 15);
    if (computer.empty())
        computer = "unknown";
    const std::string listed = "Duskvorth (" + computer + ")";
    // The waits hold the script while the other program does its part, however long that takes; each
    // screen gets its transition's time before its click. "I'm Ready!" is clicked at its place: its
    // text begins with a blank, which a script's text cannot.
    std::string script = "30 clickframe 1\n"  // Multiplayer
                         "60 clickframe 6\n"; // Join Game: the games of the local network
    script += "90 waittext " + listed + "\n100 clicktext " + listed + "\n";
    script += "110 waittext Quit To Menu\n"                  // the lobby
              "130 click 313 370\n"                          // I'm Ready!
              "140 waittext Quit Game & Jump To Main Menu\n" // the results
              "170 clicktext Quit Game & Jump To Main Menu\n"
              "200 clickframe 1\n"  // Multiplayer
              "230 clickframe 5\n"  // Host Game
              "260 clickframe 18\n" // OK: the lobby
              "290 clicktext One player on this computer\n"
              "310 clicktext Start Game!\n"
              "370 close\n";
    WriteTextFile(clientDir.File("input.txt"), Delayed(script, TicksFor(IntoMenuSteps, 10)));
    // Ticks of 10 ms at least; bounds wide enough for a loaded machine, whatever overruns them is stopped.
    const pid_t client = StartProgram(clientDir, "--seed 4 --fixed-step 10 --tick-ms 10 --exit-after 12000 "
                                                 "--input-script input.txt --port " +
                                                     port);
    const int clientStatus = WaitProgram(client, 420000);
    const int hostStatus = WaitProgram(host, 60000);
    const std::string clientLog = ReadTextFile(clientDir.File("run.log"));
    const std::string hostLog = ReadTextFile(hostDir.File("run.log"));
    EXPECT_EQ(hostStatus, 0) << hostLog;
    ASSERT_EQ(clientStatus, 0) << clientLog;
    // The client played the host's level with it, and every click found its item.
    EXPECT_EQ(LastNames(hostDir, "players: ").size(), 2u) << hostLog;
    EXPECT_EQ(LinesStarting(hostDir, "results: ").size(), 1u) << hostLog;
    EXPECT_EQ(clientLog.find("input script:"), std::string::npos) << clientLog;
    // Its own game began: two players on this computer, on a map of its play list.
    const std::string state = StateLine(clientDir);
    EXPECT_EQ(Field(state, "inmenu"), "0") << clientLog;
    EXPECT_EQ(Field(state, "players"), "2") << clientLog;
    EXPECT_EQ(Field(state, "local"), "0") << clientLog;
    EXPECT_FALSE(Field(state, "map").empty()) << clientLog;
}

} // namespace
