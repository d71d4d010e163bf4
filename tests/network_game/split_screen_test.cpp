// Two players on one computer: a game hosted from the menus as a person does it (Multiplayer, Host Game,
// OK, "One player on this computer" to make it two, a computer player, "Start Game!"), played in split
// screen through the real program, headless. Each local player moves with its own device: the first
// with the mouse, the second with its keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <vector>

#include "data/screenshots.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/loopback.h"
#include "tests/support/picture_compare.h"
#include "tests/support/png_file.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/demo_play_list.h"

namespace {

// Player i's position in the state line: "... pI class,x,y,floor,won W ...".
bool Position(const std::string &log, int i, int &x, int &y) {
    const size_t at = log.find(" p" + std::to_string(i) + " ");
    int heroClass = 0, floor = 0;
    return at != std::string::npos &&
           std::sscanf(log.c_str() + at + 4, "%d,%d,%d,%d", &heroClass, &x, &y, &floor) == 4;
}

struct TSplitRun {
    int Status = -1;
    std::string Log;
    int X[2] = {}, Y[2] = {};
    std::string Shot; // the first screenshot
    std::vector<std::string> Shots;
};

// The host's menus and lobby, then the level; `moves` are the script lines of the level. The window
// stays 800 x 600 unless `split1024`; the run ends at tick `ticks` after the menus came in, or before
// at a `close` line of `moves`.
TSplitRun PlaySplit(const std::string &moves, bool split1024 = false, int ticks = 800) {
    TempDir dir;
    LinkDemoData(dir);
    // The demo data's play list, as the generator writes it (the build's copy is the player's once a
    // network game was played there).
    std::filesystem::create_directories(dir.File("data/MapLists"));
    EXPECT_TRUE(WriteDemoPlayList(dir.File("data")));
    // The first player on the mouse, the second on the keyboard alone.
    WriteTextFile(dir.File("game.ini"), std::string("[Game initialization]\nJoy_Device=0\nJoy_Device2=3\n"
                                                    "P1Name=Ann\nP2Name=Bo\nP2Type=5\nSplit_1024=") +
                                            (split1024 ? "1" : "0") + "\n");
    // The menus come after the logo screens and their transition.
    const std::string script = "30 clickframe 1\n"   // Multiplayer
                               "160 clickframe 5\n"  // Host Game
                               "290 clickframe 18\n" // OK: the lobby
                               "420 clicktext One player on this computer\n"
                               "440 clicktext Add Computer Player\n"
                               "460 clicktext Start Game!\n" +
                               moves + (split1024 ? "" : "750 keydown 122\n751 keyup 122\n");
    const int intoMenu = TicksFor(IntoMenuSteps, 1);
    WriteTextFile(dir.File("input.txt"), Delayed(script, intoMenu));
    TSplitRun run;
    run.Status = RunProgram(dir, "--seed 4 --fixed-step --exit-after " + std::to_string(intoMenu + ticks) +
                                     " --input-script input.txt --port " +
                                     std::to_string(UnusedLoopbackPort(SOCK_DGRAM)));
    run.Log = ReadTextFile(dir.File("run.log"));
    for (int i = 0; i < 2; ++i)
        Position(run.Log, i, run.X[i], run.Y[i]);
    for (int i = 0; FileExists(dir.File("Screenshots/" + ScreenshotFileName(i))); ++i)
        run.Shots.push_back(ReadTextFile(dir.File("Screenshots/" + ScreenshotFileName(i))));
    if (!run.Shots.empty())
        run.Shot = run.Shots[0];
    return run;
}

TBmpPicture ReadShot(const std::string &bytes) {
    TBmpPicture bmp;
    std::string error;
    EXPECT_TRUE(ReadBmp(std::vector<uint8_t>(bytes.begin(), bytes.end()), bmp, error)) << error;
    return bmp;
}

} // namespace

TEST(SplitScreen, TwoPlayersOnOneComputerEachMoveWithTheirOwnDevice) {
    // The first player holds the left button with the pointer right of the upper view's middle; the
    // second holds its Right key (L).
    const TSplitRun still = PlaySplit("");
    const TSplitRun first =
        PlaySplit("600 mousemove 700 150\n601 mousedown 1 700 150\n740 mouseup 1 700 150\n");
    const TSplitRun second = PlaySplit("600 keydown 76\n740 keyup 76\n");
    for (const TSplitRun *r : {&still, &first, &second}) {
        ASSERT_EQ(r->Status, 0) << r->Log;
        EXPECT_NE(r->Log.find(" inmenu 0 "), std::string::npos) << r->Log;
        EXPECT_NE(r->Log.find(" players 3 "), std::string::npos) << r->Log;
    }
    EXPECT_GT(first.X[0], still.X[0] + 64) << first.Log;
    EXPECT_EQ(first.X[1], still.X[1]);
    EXPECT_GT(second.X[1], still.X[1] + 64) << second.Log;
    EXPECT_EQ(second.X[0], still.X[0]);

    // Both views with their panels, half the size.
    TBmpPicture bmp;
    std::string error;
    ASSERT_TRUE(ReadBmp(std::vector<uint8_t>(still.Shot.begin(), still.Shot.end()), bmp, error)) << error;
    std::vector<uint8_t> rgba(static_cast<size_t>(bmp.Width) * bmp.Height * 4, 255);
    for (size_t i = 0; i < static_cast<size_t>(bmp.Width) * bmp.Height; ++i)
        for (int c = 0; c < 3; ++c)
            rgba[i * 4 + c] = bmp.Rgb[i * 3 + c];
    constexpr int Scale = 2;
    const int w = bmp.Width / Scale, h = bmp.Height / Scale;
    const std::vector<uint8_t> picture = DownscalePicture(rgba, bmp.Width, bmp.Height, Scale);
    const std::string stored =
        std::string(DUSKVORTH_SOURCE_DIR) + "/tests/network_game/fixtures/split_screen.png";
    if (UpdatingPictures()) {
        std::filesystem::create_directories(std::filesystem::path(stored).parent_path());
        ASSERT_TRUE(SavePng(stored, w, h, picture.data()));
        return;
    }
    ExpectMatchesStoredPicture(picture, w, h, stored, TPictureTolerance{200, 2.0},
                               std::string(DUSKVORTH_BINARY_DIR) + "/split_screen.png");
}

// A split-screen game played with no client, left, and a game hosted again, as a person does it: Multiplayer,
// Host Game, OK, "One player on this computer" to make it two, "Start Game!"; in the level Escape, Quit
// Game, Yes; on the results "Quit Game & Jump To Main Menu"; then Multiplayer, Host Game, OK again. A client
// joins that lobby: the host's lobby goes on and lists it (the first game's hold, held for no one, once
// stopped the host's lobby as soon as a client came).
TEST(SplitScreen, AHostsLobbyAfterASplitScreenGameRunsWhenAClientJoins) {
    TempDir hostDir, clientDir;
    LinkDemoData(hostDir);
    LinkDemoData(clientDir);
    std::filesystem::create_directories(hostDir.File("data/MapLists"));
    ASSERT_TRUE(WriteDemoPlayList(hostDir.File("data")));
    WriteTextFile(hostDir.File("game.ini"), "[Game initialization]\nP1Name=Ann\nP2Name=Bo\nSplit_1024=0\n");
    const std::string port = std::to_string(UnusedLoopbackPort(SOCK_DGRAM));
    // Ten steps a tick; the menus' transitions take 10 ticks, the level's end effect 25.
    const std::string script = "3 clickframe 1\n"   // Multiplayer
                               "20 clickframe 5\n"  // Host Game
                               "40 clickframe 18\n" // OK: the lobby
                               "60 clicktext One player on this computer\n"
                               "70 clicktext Start Game!\n"
                               "120 keydown 27\n121 keyup 27\n" // the in-game menu
                               "130 clickframe 35\n"            // Quit Game
                               "140 clickframe 38\n"            // Yes
                               "150 waittext Quit Game & Jump To Main Menu\n"
                               "151 clicktext Quit Game & Jump To Main Menu\n"
                               "180 clickframe 1\n"
                               "200 clickframe 5\n"
                               "220 clickframe 18\n"
                               "240 keydown 122\n241 keyup 122\n" // the lobby alone
                               "242 waittext Player1\n"           // the client as the host's lobby lists it
                               "250 keydown 122\n251 keyup 122\n"
                               "260 close\n";
    const int intoMenu = TicksFor(IntoMenuSteps, 10);
    WriteTextFile(hostDir.File("input.txt"), Delayed(script, intoMenu));
    // Ticks of 10 ms at least: the bound gives the client 20 s at least to come.
    const pid_t host = StartProgram(hostDir, "--seed 4 --fixed-step 10 --tick-ms 10 --exit-after " +
                                                 std::to_string(intoMenu + 2300) +
                                                 " --input-script input.txt --port " + port);
    const std::string alone = hostDir.File("Screenshots/Screenshot 000.bmp");
    const uint32_t start = GetTickCount();
    while (!std::filesystem::exists(alone) && GetTickCount() - start < 120000)
        SleepMs(50);
    const bool hosted = std::filesystem::exists(alone);
    const pid_t client = hosted ? StartProgram(clientDir, "--join 127.0.0.1 --port " + port) : -1;
    const int hostStatus = WaitProgram(host, 120000);
    const int clientStatus = client >= 0 ? WaitProgram(client, 30000) : -1;
    const std::string hostLog = ReadTextFile(hostDir.File("run.log"));
    const std::string clientLog = ReadTextFile(clientDir.File("run.log"));
    ASSERT_TRUE(hosted) << hostLog;
    EXPECT_EQ(hostStatus, 0) << hostLog;
    EXPECT_TRUE(std::filesystem::exists(hostDir.File("Screenshots/Screenshot 001.bmp")))
        << "the host's lobby never showed the client\n"
        << hostLog;
    // The client saw both in the lobby, and the host's leaving.
    EXPECT_NE(clientLog.find("lobby: \"Ann\" \"Player1\"\n"), std::string::npos) << clientLog;
    EXPECT_EQ(clientStatus, 4) << clientLog;
    EXPECT_NE(clientLog.find("duskvorth: The host left the game."), std::string::npos) << clientLog;
}

// The 1024 x 768 split screen shows the in-game menu and the results in the menus' 800 x 600 layout
// stretched over the window. A script leaves the level as a person does (Escape, Quit Game, Yes) and
// reaches the results, each click landing on what it names; the screenshots hold the frame's top-left
// 800 x 600 pixels, from its first row.
TEST(SplitScreen, TheStretchedMenusOfThe1024SplitScreenTakeAScriptsClicks) {
    const TSplitRun run = PlaySplit("600 keydown 122\n601 keyup 122\n"
                                    "620 keydown 27\n621 keyup 27\n"
                                    "660 clickframe 35\n" // Quit Game
                                    "690 clickframe 38\n" // Yes
                                    "720 waittext Quit Game & Jump To Main Menu\n"
                                    "730 keydown 122\n731 keyup 122\n740 close\n",
                                    true, 1400);
    ASSERT_EQ(run.Status, 0) << run.Log;
    EXPECT_EQ(run.Log.find("input script:"), std::string::npos) << run.Log;
    ASSERT_EQ(run.Shots.size(), 2u) << "the results did not come: " << run.Log;
    for (const std::string &shot : run.Shots) {
        const TBmpPicture bmp = ReadShot(shot);
        ASSERT_EQ(bmp.Width, 800);
        ASSERT_EQ(bmp.Height, 600);
        // The rows above the last 600 of the 768 are the frame's too: its panels, the menu's title.
        int drawn = 0;
        for (int y = 0; y < 168; ++y)
            for (int x = 0; x < 800; ++x)
                drawn += bmp.R(x, y) + bmp.G(x, y) + bmp.B(x, y) > 30 ? 1 : 0;
        EXPECT_GT(drawn, 168 * 800 / 2) << "the shot's top rows are black";
    }
}
