#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/socket.h>
#include <vector>

#include "core/command_line.h"
#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/tutorial.h"
#include "data/map_data.h"
#include "frontend/current_save.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "net/chat.h"
#include "net/network.h"
#include "platform/files.h"
#include "platform/gl.h"
#include "platform/message_box.h"
#include "tests/net/session_fixture.h"
#include "tests/support/game_state_test.h"
#include "tests/support/loopback.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/map_builder.h"

namespace {

// A data folder holding one small level and the tutorial map, both with start points.
class GameStart : public GameStateTest {
protected:
    void SetUp() override {
        DataPath = dir.Path();
        GameIniPath = dir.File("game.ini");
        for (const char *name : {"level.mpk", "tutorial"}) {
            MapBuilder b(0, 20, 10, 1);
            for (int i = 0; i < 7; ++i)
                b.AddStartPoint(150 + 120 * i, 320, 0, 2);
            ASSERT_TRUE(WriteMapFile(dir.File(name), b.Def()));
        }
        // The state the program starts in: menus shown, the tutorial flags set.
        InMenu = 1;
        TutorialMode = 1;
        TutorialWaiting = 1;
        NetGame = 0;
        RandSeed = 5;
        CurrentSave = tSP_SaveGame{};
        CurrentSave.Name = "Nia";
        CurrentSave.Hero = 4;
        CurrentSave.Level = 1;
    }
    void TearDown() override {
        // The start's transition is left to the main loop, which these tests do not run.
        TransitionActive = 0;
        FreeMap();
        FreePlayers();
        if (drawingKept_)
            gl = drawing_;
    }
    // This computer hosts a game whose play list holds the one level, with no client; its drawing goes
    // into nothing.
    void HostTheLevel() {
        drawing_ = gl;
        drawingKept_ = true;
        FillGlTableWithNoOps(gl);
        NetGame = IsServer = 1;
        NetClientCount = 0;
        SplitScreen = 0;
        PlayList = tCurrent_Map_List{};
        PlayList.Entries[0] = TPlayListEntry{"Level", "level.mpk", 1, 0, 0};
        PlayList.Count = PlayList.TotalGames = 1;
        FirstGameStart = 1;
    }
    TempDir dir;
    GlTable drawing_{};
    bool drawingKept_ = false;
};

} // namespace

TEST_F(GameStart, AStartRequestLoadsTheLevelAndLeavesTheMenu) {
    LevelFileName = DataPath + "level.mpk";
    StartGameRequest = 1;
    MenuFrame();
    EXPECT_EQ(StartGameRequest, 0);
    EXPECT_EQ(InMenu, 0);
    EXPECT_EQ(MapWidth, 20u);
    // The tutorial's flags were cleared: the hero's controls are read.
    EXPECT_EQ(TutorialMode, 0);
    EXPECT_EQ(TutorialWaiting, 0);
    EXPECT_EQ(LocalPlayer1, 0);
    EXPECT_EQ(LocalPlayer2, -1);
    // Level 1 of a Fog Woman: three opponents of classes 1, 5 and 3.
    ASSERT_EQ(PlayerCount, 4);
    EXPECT_EQ(PlayerRecords[0].Name, "Nia");
    EXPECT_EQ(PlayerRecords[3].HeroClass, 3);
    EXPECT_EQ(FrameTicks, 1);
    // The first game step ran: every player has its view.
    EXPECT_EQ(PlayerRecords[0].ViewSize[0], 720);
}

TEST_F(GameStart, TheTutorialStartsWithItsOwnMapAndNoOpponents) {
    LevelFileName = "tutorial";
    StartGameRequest = 1;
    MenuFrame();
    EXPECT_EQ(LevelFileName, DataPath + "tutorial");
    EXPECT_EQ(TutorialMode, 1);
    EXPECT_EQ(TutorialWaiting, 1);
    EXPECT_EQ(InMenu, 0);
    EXPECT_EQ(PlayerCount, 1);
}

TEST_F(GameStart, AMenuFrameWithoutARequestStartsNothing) {
    MenuFrame();
    EXPECT_EQ(InMenu, 1);
    EXPECT_EQ(PlayerCount, 0);
}

// A map that cannot be loaded (damaged, refused or missing) starts no level: the player is told which map
// failed and why, and stays in the menu.
TEST_F(GameStart, AMapThatDoesNotLoadIsNamedAndStartsNothing) {
    MapBuilder far(0, 20, 10, 1);
    far.AddStartPoint(721420448, 320, 0, 2);
    ASSERT_TRUE(WriteMapFile(dir.File("far.mpk"), far.Def()));
    std::vector<uint8_t> cut;
    ASSERT_TRUE(ReadWholeFile(dir.File("level.mpk"), cut));
    cut.resize(30); // inside the first chunk's id
    std::ofstream(dir.File("cut.mpk"), std::ios::binary)
        .write(reinterpret_cast<const char *>(cut.data()), 30);
    struct Case {
        const char *file, *why;
    };
    for (const Case &c : {Case{"far.mpk", "start point outside the map"}, Case{"cut.mpk", "damaged"},
                          Case{"none.mpk", "not found"}}) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> shown;
        SetMessageBoxHook([&](const std::string &, const std::string &text) {
            shown.push_back(text);
            return true;
        });
        LevelFileName = DataPath + c.file;
        StartGameRequest = 1;
        MenuFrame();
        SetMessageBoxHook(nullptr);
        EXPECT_EQ(StartGameRequest, 0);
        EXPECT_EQ(InMenu, 1);
        EXPECT_EQ(PlayerCount, 0);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find(c.file), std::string::npos) << shown[0];
        EXPECT_NE(shown[0].find(c.why), std::string::npos) << shown[0];
    }
}

// The chat and kill lines and the left-player notice belong to one level: a host's next game starts
// without those of the last one (a client's, tests/net/lobby_messages_test.cpp).
TEST_F(GameStart, AHostsNextGameStartsWithoutTheLastGamesLines) {
    HostTheLevel();
    ComputerPlayers[0] = TLobbyComputer{0, 2, 0};
    ComputerPlayerCount = 1;
    AddChatLine(-1, 2, 1, 0, "", -1); // " was bombed by ..."
    AddChatLine(-1, 255, -1, -1, "gg", 0);
    PlayerLeftTimer = 500;
    PlayerLeftIndex = 1;
    ASSERT_EQ(ChatLinesShown(), 2);
    StartGameRequest = 1;
    MenuFrame();
    EXPECT_EQ(InMenu, 0);
    EXPECT_EQ(PlayerCount, 2);
    EXPECT_EQ(ChatLinesShown(), 0);
    EXPECT_EQ(PlayerLeftTimer, 0);
    NetGame = IsServer = 0;
    NetHoldState = WaitingForPlayers = 0;
    PlayList = tCurrent_Map_List{};
}

// A host that plays a level with no client (two players on its computer) holds it for no one; once it
// leaves that game and hosts another, nothing of the last one is left: its lobby runs when a client joins.
TEST_F(GameStart, AHostsGameWithoutClientsLeavesNoHoldForItsNextLobby) {
    HostTheLevel();
    SplitScreen = 1;
    GameConfig.Split1024 = 0;
    StartGameRequest = 1;
    MenuFrame();
    ASSERT_EQ(InMenu, 0);
    EXPECT_EQ(NetHoldState, 0) << "no client is to load the level";
    EXPECT_EQ(WaitingForPlayers, 0);
    // The game is paused and left ("Quit Game & Jump To Main Menu" frees the network); a new one is hosted.
    Paused = 1;
    TransitionActive = 0;
    FreeMap();
    FreePlayers();
    InMenu = 1;
    NetGame = 0;
    FreeNetwork();
    CommandLine.Port = UnusedLoopbackPort(SOCK_DGRAM);
    ASSERT_TRUE(StartNetSession("Again", "Host", false));
    NetClientCount = 1;
    EXPECT_EQ(Paused, 0);
    EXPECT_EQ(NetHoldState, 0);
    EXPECT_FALSE(NetLevelHeld());
    FreeNetwork();
}

// The host loads its own map before it tells its clients to start: a map that does not load on the host
// leaves its client in the lobby, instead of in a level waiting for frames that never come.
TEST_F(GameStart, AHostLoadsItsMapBeforeItsClientIsToldToStart) {
    // A host with clients shows its loading screen: drawn into nothing here.
    const GlTable drawing = gl;
    FillGlTableWithNoOps(gl);
    NetGame = IsServer = 1;
    NetClientCount = 0;
    JoinQueueCount = QuitQueueCount = 0;
    ComputerPlayerCount = 0;
    SplitScreen = 0;
    CreateNetwork();
    NetObject->Options = TestSessionOptions();
    NetObject->HostSession("Cellar", "Host", 0, true);
    ASSERT_EQ(NetObject->State, 1);
    TSessionPeer client(TestSessionOptions());
    client.Net.StartSessionSearch("127.0.0.1", NetObject->HostPort());
    const auto hostTick = [] {
        NetworkTick();
        return false;
    };
    ASSERT_TRUE(PumpUntil([&] { return hostTick() || client.Net.SessionCount() == 1; }, {&client}));
    client.Net.JoinSession(0, "Cy");
    ASSERT_TRUE(client.Net.Joined);
    client.Send(DpIdServer, {194, 4, 1, 2, 1, 0, 200, 0, 'C', 'y'}, true);
    ASSERT_TRUE(PumpUntil([&] { return hostTick() || (NetClientCount == 1 && NetClients[0].JoinHandled); },
                          {&client}));
    const auto gameStarts = [&] {
        int n = 0;
        for (const auto &m : client.DataFrom(DpIdServer))
            n += !m.empty() && m[0] == MsgGameStart ? 1 : 0;
        return n;
    };

    PlayList = tCurrent_Map_List{};
    PlayList.Entries[0] = TPlayListEntry{"Level", "none.mpk", 1, 0, 0};
    PlayList.Count = PlayList.TotalGames = 1;
    FirstGameStart = 1;
    SetMessageBoxHook([](const std::string &, const std::string &) { return true; });
    StartGameRequest = 1;
    MenuFrame();
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(InMenu, 1);
    EXPECT_EQ(NetHoldState, 0);
    // Whatever the host sent has arrived within a second over 127.0.0.1: no game start among it.
    const uint32_t start = GetTickCount();
    PumpUntil([&] { return hostTick() || GetTickCount() - start > 1000; }, {&client}, 5000);
    EXPECT_EQ(gameStarts(), 0);
    EXPECT_FALSE(NetObject->GameStarted) << "the session still takes players";

    PlayList.Entries[0].FileName = "level.mpk";
    StartGameRequest = 1;
    MenuFrame();
    EXPECT_EQ(InMenu, 0);
    // The game start, then the level's first frame, which the client's load waits for: it goes out
    // although the game start has not yet been acknowledged.
    const auto levelStartFrames = [&] {
        int n = 0;
        for (const auto &m : client.DataFrom(DpIdServer))
            n += m.size() > 2 && m[0] == MsgServerFrame && m[m.size() - 2] == 40 ? 1 : 0;
        return n;
    };
    EXPECT_TRUE(
        PumpUntil([&] { return hostTick() || (gameStarts() == 1 && levelStartFrames() == 1); }, {&client}));
    FreeNetwork();
    NetGame = IsServer = 0;
    NetClientCount = 0;
    NetHoldState = WaitingForPlayers = 0;
    PlayList = tCurrent_Map_List{};
    gl = drawing;
}
