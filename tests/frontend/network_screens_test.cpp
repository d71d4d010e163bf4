// The multiplayer, join and Internet screens driven as a person drives them: clicks on what a frame drew
// and typed keys, through the real main loop. Searches and hosts stay on 127.0.0.1 (the --port aid keeps
// a local search on 127.255.255.255); the list service is our own on 127.0.0.1; nothing is pinged.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <functional>

#include "core/command_line.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/settings.h"
#include "frontend/menu.h"
#include "frontend/menu_widgets.h"
#include "frontend/network_screens.h"
#include "net/message_envelope.h"
#include "net/network.h"
#include "net/ping_thread.h"
#include "net/session_object.h"
#include "net/web_game_list.h"
#include "render/draw_record.h"
#include "tests/net/session_fixture.h"
#include "tests/support/game_state_test.h"
#include "tests/support/list_service_runner.h"
#include "tests/support/loopback.h"
#include "tests/support/menu_driver.h"
#include "tests/support/temp_dir.h"

namespace {

class NetworkScreens : public GameStateTest {
protected:
    void SetUp() override {
        InstallMenuFixtureFrames();
        GameIniPath = dir.File("game.ini");
        LoadGameIni();
        CommandLine.Port = UnusedLoopbackPort(SOCK_DGRAM);
        ResetWebList();
        PingMethodChoice = PingMethod::None;
        InMenu = 1;
        MenuState = msMainMenu;
        MaxPing = 400;
        MaxPingText = "400";
    }
    void TearDown() override { GameConfig.IPBookCount = 0; }

    void Show(uint16_t state) {
        MenuState = state;
        driver.Ticks(2);
    }
    // Enters the join screen from the multiplayer screen: a search of the local network starts.
    void OpenJoinScreen() {
        Show(msMultiplayer);
        ASSERT_TRUE(driver.ClickFrame(6));
        ASSERT_EQ(MenuState, msJoinGame);
        ASSERT_EQ(JoinStage, 1);
        ASSERT_NE(NetObject, nullptr);
        ASSERT_TRUE(NetObject->IsClient());
    }
    void Type(const std::string &text) {
        for (char c : text) {
            if (c >= 'a' && c <= 'z')
                driver.Key(static_cast<uint16_t>(c - 'a' + 'A'));
            else if (c >= 'A' && c <= 'Z')
                driver.Key(static_cast<uint16_t>(c), 1);
            else if (c == '.')
                driver.Key(190);
            else
                driver.Key(static_cast<uint16_t>(c));
        }
    }
    void Backspace(int n) {
        for (int i = 0; i < n; ++i)
            driver.Key(8);
    }
    void Wheel(bool down, int n) {
        for (int i = 0; i < n; ++i) {
            if (down)
                FormMouseWheelDown();
            else
                FormMouseWheelUp();
            driver.Ticks(2);
        }
    }
    // The last frame drew an item whose text begins with this one (a caret may follow it).
    static const TDrawnItem *Drawn(const std::string &text) {
        const TDrawnItem *found = nullptr;
        for (const TDrawnItem &item : DrawRecord.Items)
            if (item.Kind == TDrawnItem::KindText && item.Text.rfind(text, 0) == 0)
                found = &item;
        return found;
    }
    // The last frame drew this text on the row at y.
    static const TDrawnItem *DrawnAt(const std::string &text, float y) {
        for (const TDrawnItem &item : DrawRecord.Items)
            if (item.Kind == TDrawnItem::KindText && item.Text == text && item.Y >= y - 1 && item.Y <= y + 1)
                return &item;
        return nullptr;
    }
    std::string Port() const { return std::to_string(CommandLine.Port); }

    TempDir dir;
    TMenuDriver driver;
};

// Typed digit texts: empty gives the caller's value, long ones saturate, ports are 1 .. 65535.
TEST(NetworkScreenNumbers, DigitTextsSaturateAndPortsStayInRange) {
    const struct {
        const char *text;
        int32_t value;
        bool port;
    } rows[] = {{"", -5, false},
                {"0", 0, false},
                {"1", 1, true},
                {"400", 400, true},
                {"65535", 65535, true},
                {"65536", 65536, false},
                {"2147483647", INT32_MAX, false},
                {"99999999999999999999999", INT32_MAX, false},
                {"12a", -5, false},
                {"-1", -5, false}};
    for (const auto &row : rows) {
        EXPECT_EQ(DigitTextValue(row.text, -5), row.value) << row.text;
        uint16_t port = 7;
        EXPECT_EQ(ParsePortText(row.text, port), row.port) << row.text;
        EXPECT_EQ(port, row.port ? row.value : 7) << row.text;
    }
}

TEST_F(NetworkScreens, AddressEntryTakesAnAddressAPortAndABookName) {
    OpenJoinScreen();
    EXPECT_NE(Drawn("Searching For Games..."), nullptr);
    ASSERT_TRUE(driver.ClickText("IP address enter"));
    ASSERT_EQ(JoinStage, 3);
    EXPECT_NE(Drawn("Enter server computer IP address:"), nullptr);

    // An address the check refuses: Enter leaves the address field active.
    Type("300.1.2.3");
    driver.Key(13);
    EXPECT_EQ(EditingAddress, 1);
    EXPECT_EQ(Drawn("Enter port:"), nullptr);
    Backspace(9);
    Type("127.0.0.1");
    driver.Key(13);
    ASSERT_EQ(EditingAddress, 0);
    EXPECT_EQ(JoinPortText, Port());
    EXPECT_NE(Drawn("Enter port:"), nullptr);

    // Ports outside 1..65535, or not digits, are refused.
    for (const std::string bad : {"0", "65536", "99999999999", "12a"}) {
        Backspace(static_cast<int>(JoinPortText.size()));
        Type(bad);
        driver.Key(13);
        EXPECT_EQ(EditingBookName, 0) << bad;
    }
    // Backspace on an empty port goes back to the address; the address is kept.
    Backspace(static_cast<int>(JoinPortText.size()) + 1);
    EXPECT_EQ(EditingAddress, 1);
    EXPECT_EQ(JoinAddressText, "127.0.0.1");
    driver.Key(13);
    driver.Key(13);
    ASSERT_EQ(EditingBookName, 1);
    EXPECT_NE(Drawn("Save to your IP-Book by name:"), nullptr);
    Type("Home");
    Backspace(5);
    EXPECT_EQ(EditingBookName, 0);
    EXPECT_EQ(Drawn("Save to your IP-Book by name:"), nullptr);

    driver.Key(13);
    Type("Home");
    driver.Key(13);
    ASSERT_EQ(GameConfig.IPBookCount, 1);
    EXPECT_EQ(GameConfig.IPBook[0].Address, "127.0.0.1");
    EXPECT_EQ(GameConfig.IPBook[0].Name, "Home");
    EXPECT_EQ(GameConfig.IPBook[0].Port, CommandLine.Port);
    EXPECT_NE(ReadTextFile(GameIniPath).find("IP_Book_000=127.0.0.1"), std::string::npos);
    EXPECT_EQ(JoinByAddressPending, 1);
    EXPECT_EQ(InternetClient, 1);
    EXPECT_NE(Drawn("Searching For Game..."), nullptr);
    EXPECT_NE(Drawn("Press Escape To Cancel."), nullptr);

    // Escape cancels the search and starts the entry again.
    driver.Key(27);
    EXPECT_EQ(JoinByAddressPending, 0);
    EXPECT_EQ(JoinAddressText, "");
    EXPECT_EQ(EditingAddress, 1);
    EXPECT_EQ(MenuState, msJoinGame);
    ASSERT_TRUE(driver.ClickFrame(17));
    EXPECT_EQ(JoinStage, 1);
    EXPECT_TRUE(NetObject->IsClient());
}

TEST_F(NetworkScreens, AddressBookListsScrollsDeletesAndSearches) {
    for (int i = 0; i < 9; ++i)
        AddIPBookEntry("127.0.0." + std::to_string(i + 1), "Book " + std::to_string(i), CommandLine.Port);
    OpenJoinScreen();
    ASSERT_TRUE(driver.ClickText("Choose IP address from my book"));
    ASSERT_EQ(JoinStage, 4);
    EXPECT_NE(Drawn("Book 6"), nullptr);
    EXPECT_EQ(Drawn("Book 7"), nullptr);

    Wheel(true, 3); // stops at the last seven
    EXPECT_EQ(IPBookTop, 2);
    EXPECT_NE(Drawn("Book 8"), nullptr);
    EXPECT_EQ(Drawn("Book 1"), nullptr);

    // Delete over an entry removes it; the book scrolls back from its end.
    const TDrawnItem *last = Drawn("Book 8");
    ASSERT_NE(last, nullptr);
    int x = 0, y = 0;
    ItemClickPoint(*last, x, y);
    driver.Move(x, y);
    driver.Key(46);
    ASSERT_EQ(GameConfig.IPBookCount, 8);
    EXPECT_EQ(IPBookTop, 1);
    EXPECT_EQ(Drawn("Book 8"), nullptr);
    EXPECT_NE(ReadTextFile(GameIniPath).find("IP_Book_C=8"), std::string::npos);

    ASSERT_TRUE(driver.ClickText("Book 3"));
    EXPECT_EQ(JoinByAddressPending, 1);
    EXPECT_NE(Drawn("Searching For Game..."), nullptr);
    EXPECT_EQ(Drawn("Book 3"), nullptr);
    driver.Key(27);
    EXPECT_EQ(JoinByAddressPending, 0);
    ASSERT_TRUE(driver.ClickFrame(17));
    EXPECT_EQ(JoinStage, 1);
}

// A host at the typed address is found by the search and joined: the lobby opens.
TEST_F(NetworkScreens, JoinByAddressReachesTheLobby) {
    TSessionPeer host(TestSessionOptions());
    host.Net.HostSession("Typed", "Host", CommandLine.Port, true);
    ASSERT_EQ(host.Net.LastError, 0);
    OpenJoinScreen();
    ASSERT_TRUE(driver.ClickText("IP address enter"));
    Type("127.0.0.1");
    driver.Key(13);
    driver.Key(13);
    driver.Key(13);
    ASSERT_EQ(JoinByAddressPending, 1);
    const uint32_t start = GetTickCount();
    while (MenuState != msLobby && GetTickCount() - start < 15000) {
        driver.Ticks(1);
        host.Net.ReceiveNetMessages(1000);
    }
    EXPECT_EQ(MenuState, msLobby);
    EXPECT_EQ(JoinByAddressPending, 0);
    EXPECT_EQ(NetGame, 1);
    EXPECT_EQ(IsServer, 0);
    ASSERT_TRUE(NetObject->Joined);
    ASSERT_TRUE(PumpUntil([&] { return !host.Joined.empty(); }, {&host}));

    // Leaving the lobby leaves the session: the host sees the player go.
    driver.Ticks(2);
    ASSERT_TRUE(driver.ClickText("Quit To Menu"));
    EXPECT_EQ(MenuState, msMultiplayer);
    EXPECT_EQ(NetObject, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return !host.Quit.empty(); }, {&host}));
}

// A host that leaves its lobby sends the player back to the multiplayer screen, which says why; the news
// goes once the player goes on.
TEST_F(NetworkScreens, AHostThatLeavesTheLobbyIsToldOnTheScreen) {
    TSessionPeer host(TestSessionOptions());
    host.Net.HostSession("Leaving", "Host", CommandLine.Port, true);
    ASSERT_EQ(host.Net.LastError, 0);
    OpenJoinScreen();
    ASSERT_TRUE(driver.ClickText("IP address enter"));
    Type("127.0.0.1");
    for (int i = 0; i < 3; ++i)
        driver.Key(13);
    uint32_t start = GetTickCount();
    while (MenuState != msLobby && GetTickCount() - start < 15000) {
        driver.Ticks(1);
        host.Net.ReceiveNetMessages(1000);
    }
    ASSERT_EQ(MenuState, msLobby);
    ASSERT_TRUE(PumpUntil([&] { return !host.Joined.empty(); }, {&host}));
    host.Net.CloseHost();
    start = GetTickCount();
    while (MenuState == msLobby && GetTickCount() - start < 15000)
        driver.Ticks(1);
    driver.Ticks(2);
    EXPECT_EQ(MenuState, msMultiplayer);
    EXPECT_EQ(NetStartFailure, HostLeftGame);
    EXPECT_NE(Drawn(HostLeftGame), nullptr);
    // The join screen does not show it.
    ASSERT_TRUE(driver.ClickFrame(6));
    EXPECT_TRUE(NetStartFailure.empty());
}

// A join the host refuses tells the player why, on the screen the join was asked from: a game that has
// started (the search finds it, closed to new players), a full game (the host refuses the player it took
// into its session), and a port another game already uses tells a host the same way.
TEST_F(NetworkScreens, ARefusedJoinAndAPortInUseAreToldOnTheScreen) {
    const auto joinAt = [&](TSessionPeer &host) {
        OpenJoinScreen();
        ASSERT_TRUE(driver.ClickText("IP address enter"));
        Type("127.0.0.1");
        for (int i = 0; i < 3; ++i)
            driver.Key(13);
        ASSERT_EQ(JoinByAddressPending, 1);
        const uint32_t start = GetTickCount();
        while (NetStartFailure.empty() && GetTickCount() - start < 15000) {
            driver.Ticks(1);
            host.Net.ReceiveNetMessages(1000);
            for (DPID id : host.Joined)
                host.Send(id, {MsgServerQuit}, true); // every place is taken
            host.Joined.clear();
        }
        driver.Ticks(2);
    };
    {
        TSessionPeer host(TestSessionOptions());
        host.Net.HostSession("Started", "Host", CommandLine.Port, true);
        ASSERT_EQ(host.Net.LastError, 0);
        host.Net.AnnounceGameStart();
        joinAt(host);
        EXPECT_EQ(NetStartFailure, JoinRefusedStarted);
        EXPECT_EQ(MenuState, msJoinGame);
        EXPECT_EQ(JoinByAddressPending, 0);
        EXPECT_NE(Drawn(JoinRefusedStarted), nullptr);
        // The address can be typed again.
        EXPECT_NE(Drawn("Enter server computer IP address:"), nullptr);
    }
    FreeNetwork();
    {
        TSessionPeer host(TestSessionOptions());
        host.Net.HostSession("Full", "Host", CommandLine.Port, true);
        ASSERT_EQ(host.Net.LastError, 0);
        joinAt(host);
        EXPECT_EQ(NetStartFailure, JoinRefusedFull);
        EXPECT_EQ(MenuState, msMultiplayer);
        EXPECT_NE(Drawn(JoinRefusedFull), nullptr);
        // Gone from the multiplayer screens, the news is gone too.
        ASSERT_TRUE(driver.ClickFrame(17));
        EXPECT_TRUE(NetStartFailure.empty());
    }
    FreeNetwork();
    {
        TSessionPeer first(TestSessionOptions());
        first.Net.HostSession("First", "Host", CommandLine.Port, true);
        ASSERT_EQ(first.Net.LastError, 0);
        Show(msMultiplayer);
        ASSERT_TRUE(driver.ClickFrame(5));
        ASSERT_TRUE(driver.ClickFrame(18));
        driver.Ticks(2);
        EXPECT_EQ(MenuState, msMultiplayer);
        EXPECT_EQ(NetObject, nullptr);
        EXPECT_EQ(NetGame, 0);
        EXPECT_NE(Drawn(PortInUseText(CommandLine.Port)), nullptr);
    }
}

// A game on the local network: the search lists it by name and a click on the name joins it.
TEST_F(NetworkScreens, LocalGameListedAndJoinedByItsName) {
    TSessionPeer host(TestSessionOptions());
    host.Net.HostSession("Cellar", "Host", CommandLine.Port, true);
    ASSERT_EQ(host.Net.LastError, 0);
    OpenJoinScreen();
    const uint32_t start = GetTickCount();
    while (Drawn("Cellar") == nullptr && GetTickCount() - start < 15000) {
        driver.Ticks(1);
        host.Net.ReceiveNetMessages(1000);
    }
    ASSERT_NE(Drawn("Cellar"), nullptr);
    EXPECT_EQ(Drawn("Searching For Games..."), nullptr);
    ASSERT_TRUE(driver.ClickText(Drawn("Cellar")->Text)); // the name and the host's computer
    EXPECT_EQ(MenuState, msLobby);
    EXPECT_EQ(InternetClient, 0);
    EXPECT_EQ(JoinedFromInternetList, 0);
    ASSERT_TRUE(NetObject->Joined);
    EXPECT_TRUE(PumpUntil([&] { return !host.Joined.empty(); }, {&host}));
}

// The game's name takes the font's accented letters as the keyboard's layout types them (the window's
// text, in the font's encoding); signs other than its own stay out.
TEST_F(NetworkScreens, TheGameNameTakesAccentedLetters) {
    Show(msMultiplayer);
    ASSERT_TRUE(driver.ClickFrame(5));
    Backspace(static_cast<int>(HostGameName.size()));
    const struct {
        uint16_t Key;
        uint8_t Shift;
        const char *Text;
    } keys[] = {{'Z', 1, "\xC5\xBD"}, {'L', 0, "l"}, {'U', 0, "u"}, {'T', 0, "\xC5\xA5"},
                {'8', 0, "\xC3\xA1"}, {'K', 0, "k"}, {'1', 1, "!"}, {' ', 0, " "},
                {'G', 1, "G"},        {'A', 0, "a"}, {'M', 0, "m"}, {'E', 0, "e"}};
    for (const auto &k : keys) {
        FormKeyDownTyped(k.Key, k.Shift, k.Text);
        driver.Ticks(1);
        FormKeyUp(k.Key, k.Shift);
        driver.Ticks(1);
    }
    EXPECT_EQ(HostGameName, "\x8Elu\x9D\xE1k Game");
}

// Hosting on the local network: the lobby opens at once and a player of this machine finds and joins the
// game; the version screen names this game's version.
TEST_F(NetworkScreens, LocalGameHostedAndFound) {
    Show(msMultiplayer);
    ASSERT_TRUE(driver.ClickFrame(5));
    Backspace(static_cast<int>(HostGameName.size()));
    Type("Attic");
    ASSERT_TRUE(driver.ClickFrame(18));
    ASSERT_EQ(MenuState, msLobby);
    EXPECT_EQ(IsServer, 1);
    EXPECT_EQ(NetGame, 1);
    EXPECT_EQ(WebGameListed, 0);

    TSessionPeer player(TestSessionOptions());
    player.Net.StartSessionSearch("127.0.0.1", CommandLine.Port);
    const uint32_t start = GetTickCount();
    while (player.Net.SessionCount() == 0 && GetTickCount() - start < 15000) {
        driver.Ticks(1);
        player.Net.TimerTick();
        player.Net.ReceiveNetMessages(1000);
    }
    ASSERT_EQ(player.Net.SessionCount(), 1);
    EXPECT_EQ(player.Net.Sessions[0].Name.rfind("Attic", 0), 0u) << player.Net.Sessions[0].Name;
    player.Net.JoinSession(0, "Guest");
    EXPECT_EQ(player.Net.LastError, 0);
    EXPECT_TRUE(player.Net.Joined);
    driver.Ticks(2);
    ASSERT_TRUE(driver.ClickText("Quit To Menu"));
    EXPECT_EQ(MenuState, msMultiplayer);
    EXPECT_EQ(NetObject, nullptr);

    Show(msVersionMismatch);
    EXPECT_NE(Drawn("Your game version (" + std::to_string(GameVersion) + ".0)"), nullptr);
    EXPECT_NE(Drawn("is different from the server game."), nullptr);
}

TEST_F(NetworkScreens, InternetListShowsWhatCanBeJoined) {
    RunningListService list;
    ASSERT_TRUE(list.Ok());
    CurrentServer.Url = list.Base() + "play.asp";
    const struct {
        const char *name;
        int32_t ping, hostMax;
    } games[] = {{"Near", 350, 0}, {"Strict", 350, 300}, {"Unknown", -1, 0}, {"Far", 500, 0}, {"G4", 10, 0},
                 {"G5", 10, 0},    {"G6", 10, 0},        {"G7", 10, 0},      {"G8", 10, 0},   {"G9", 10, 0}};
    GameListCount = 0;
    for (const auto &g : games) {
        tInetGame &e = GameList[GameListCount++];
        e.Name = g.name;
        e.IP = "127.0.0.1";
        e.Ping.store(g.ping);
        e.MaxPing = g.hostMax;
        e.MaxPlayers = 7;
        e.FreeSlots = 5;
    }
    CreateNetwork();
    Show(msInternetGames);
    const auto rowY = [](int row) { return static_cast<float>(363 + 16 * row); };
    ASSERT_NE(Drawn("Near"), nullptr);
    EXPECT_TRUE(Drawn("Near")->Hoverable);
    for (const char *name : {"Strict", "Unknown", "Far"}) {
        ASSERT_NE(Drawn(name), nullptr) << name;
        EXPECT_FALSE(Drawn(name)->Hoverable) << name;
        EXPECT_EQ(Drawn(name)->A, 85) << name;
    }
    EXPECT_NE(DrawnAt("?", rowY(2)), nullptr);
    EXPECT_NE(DrawnAt("350", rowY(1)), nullptr);
    EXPECT_NE(Drawn("G7"), nullptr);
    EXPECT_EQ(Drawn("G8"), nullptr); // eight rows

    // No limit of the player's own: any known ping within the host's limit will do.
    MaxPing = 0;
    driver.Ticks(1);
    EXPECT_TRUE(Drawn("Far")->Hoverable);
    EXPECT_FALSE(Drawn("Strict")->Hoverable);
    MaxPing = 400;

    // Hovering a game draws its row at full alpha.
    int x = 0, y = 0;
    ItemClickPoint(*Drawn("Near"), x, y);
    driver.Move(x, y);
    ASSERT_NE(DrawnAt("350", rowY(0)), nullptr);
    EXPECT_EQ(DrawnAt("350", rowY(0))->A, 255);
    EXPECT_EQ(DrawnAt("350", rowY(1))->A, 120);

    Wheel(true, 5);
    EXPECT_EQ(GameListTop, 2);
    EXPECT_NE(Drawn("G9"), nullptr);
    Wheel(false, 5);
    EXPECT_EQ(GameListTop, 0);

    ASSERT_TRUE(driver.ClickText("Near"));
    EXPECT_EQ(MenuState, msJoiningInternetGame);
    EXPECT_EQ(JoinByAddressPending, 1);
    EXPECT_EQ(JoinedFromInternetList, 1);
    EXPECT_EQ(InternetClient, 1);
    EXPECT_NE(Drawn("I'm joining the game..."), nullptr);

    // Escape goes back to the list and asks the server for it again: its answer lists no game.
    driver.Key(27);
    EXPECT_EQ(MenuState, msInternetGames);
    EXPECT_EQ(JoinByAddressPending, 0);
    EXPECT_EQ(JoinedFromInternetList, 0);
    const uint32_t start = GetTickCount();
    while (GameListCount != 0 && GetTickCount() - start < 10000)
        driver.Ticks(1);
    EXPECT_EQ(GameListCount, 0);
}

// A game hosted on this machine and registered with the list service: the player's list shows it, its
// ping comes from the UDP echo the host's session answers, and choosing it joins it.
TEST_F(NetworkScreens, InternetGameJoinedFromTheList) {
    RunningListService list;
    ASSERT_TRUE(list.Ok());
    GameConfig.GameListAddress = list.Base();
    TSessionPeer host(TestSessionOptions());
    host.Net.HostSession("Hall", "Host", CommandLine.Port, true);
    ASSERT_EQ(host.Net.LastError, 0);
    ASSERT_TRUE(RegisterLoopbackGame(list.Base() + "play.asp", "Hall", 7, 0));
    PingMethodChoice = PingMethod::UdpEcho;
    MaxPing = 400;

    const auto run = [&](const std::function<bool()> &done) {
        const uint32_t start = GetTickCount();
        while (!done() && GetTickCount() - start < 15000) {
            driver.Ticks(1);
            host.Net.ReceiveNetMessages(1000);
        }
        return done();
    };
    CreateNetwork();
    Show(msInternetJoin);
    ASSERT_TRUE(driver.ClickFrame(18));
    ASSERT_TRUE(run([] { return Drawn("Duskvorth games") != nullptr; }));
    ASSERT_TRUE(driver.ClickText("Duskvorth games"));
    ASSERT_EQ(MenuState, msInternetGames);
    ASSERT_TRUE(run([] { return Drawn("Hall") != nullptr && Drawn("Hall")->Hoverable; }));
    EXPECT_GE(GameList[0].Ping.load(), 0);
    ASSERT_TRUE(driver.ClickText("Hall"));
    ASSERT_TRUE(run([] { return MenuState == msLobby; }));
    EXPECT_EQ(JoinedFromInternetList, 1);
    EXPECT_TRUE(NetObject->Joined);
    EXPECT_TRUE(PumpUntil([&] { return !host.Joined.empty(); }, {&host}));
}

// The ping limit of the Internet join: typed, or left empty (no limit); and the way back without asking
// the service.
TEST_F(NetworkScreens, InternetJoinTakesThePingLimit) {
    RunningListService list;
    ASSERT_TRUE(list.Ok());
    GameConfig.GameListAddress = list.Base();
    OpenJoinScreen();
    ASSERT_TRUE(driver.ClickText("Internet server"));
    ASSERT_EQ(MenuState, msInternetJoin);
    EXPECT_FALSE(NetObject->IsClient()); // the local search stopped
    Backspace(3);
    Type("250");
    driver.Key(27);
    EXPECT_EQ(MenuState, msJoinGame);
    EXPECT_EQ(MaxPing, 250);
    EXPECT_TRUE(NetObject->IsClient()); // searching the local network again
    EXPECT_FALSE(ServerListRequestPending());
    EXPECT_TRUE(list.Service().Requests().empty());

    ASSERT_TRUE(driver.ClickText("Internet server"));
    Backspace(3);
    ASSERT_TRUE(driver.ClickFrame(18));
    EXPECT_EQ(MaxPing, 0);
    EXPECT_EQ(MenuState, msChooseServer);
}

TEST_F(NetworkScreens, ServerListThatFailsCanBeAskedAgain) {
    GameConfig.GameListAddress = "http://127.0.0.1:" + std::to_string(CommandLine.Port) + "/"; // nobody
    Show(msInternetJoin);
    ASSERT_TRUE(driver.ClickFrame(18));
    ASSERT_EQ(MenuState, msChooseServer);
    const uint32_t start = GetTickCount();
    while (ServerListRequestPending() && GetTickCount() - start < 10000)
        driver.Ticks(1);
    driver.Ticks(1);
    EXPECT_NE(Drawn("The connection has failed"), nullptr);
    ASSERT_TRUE(driver.ClickText("Retrieve the servers again"));
    EXPECT_TRUE(ServerListRequestPending() || Drawn("The connection has failed") != nullptr);
    driver.Key(27);
    EXPECT_EQ(MenuState, msJoinGame);
    EXPECT_EQ(JoinStage, 1);
}

// Hosting on the Internet: a name, the list service's server chosen with the player limit and the ping
// limit; the lobby opens and the game is registered.
TEST_F(NetworkScreens, InternetHostRegistersTheGame) {
    RunningListService list;
    ASSERT_TRUE(list.Ok());
    GameConfig.GameListAddress = list.Base();
    CommandLine.ForcedIP = "127.0.0.1";
    Show(msMultiplayer);
    ASSERT_TRUE(driver.ClickFrame(5));
    ASSERT_EQ(MenuState, msHostGame);
    Backspace(static_cast<int>(HostGameName.size()));
    ASSERT_TRUE(driver.ClickFrame(18)); // no name: nothing happens
    EXPECT_EQ(MenuState, msHostGame);
    Type("Echo Hall");
    ASSERT_TRUE(driver.ClickText("Establish this game on internet server"));
    EXPECT_EQ(InternetHost, 1);
    ASSERT_TRUE(driver.ClickFrame(18));
    ASSERT_EQ(MenuState, msInternetHost);
    const uint32_t start = GetTickCount();
    while (Drawn("Duskvorth games") == nullptr && GetTickCount() - start < 10000)
        driver.Ticks(1);

    // Without a player limit a server cannot be chosen.
    Backspace(1);
    ASSERT_TRUE(driver.ClickText("Duskvorth games"));
    EXPECT_EQ(MenuState, msInternetHost);
    Type("9"); // refused: 2 .. 7 only
    Type("4");
    EXPECT_EQ(MaxPlayersText, "4");
    ASSERT_TRUE(driver.ClickText("Enter the maximum ping:"));
    EXPECT_EQ(TextFocus, 1);
    Backspace(3);
    Type("300");
    // A server is chosen on the press: the lobby opens at once.
    const TDrawnItem *server = Drawn("Duskvorth games");
    ASSERT_NE(server, nullptr);
    int x = 0, y = 0;
    ItemClickPoint(*server, x, y);
    driver.Move(x, y);
    Panel1MouseDown(1, x, y);
    driver.Ticks(1);
    EXPECT_EQ(MenuState, msLobby);
    EXPECT_EQ(IsServer, 1);
    EXPECT_EQ(WebGameListed, 1);
    const uint32_t registered = GetTickCount();
    while (list.Service().Games().empty() && GetTickCount() - registered < 10000)
        driver.Ticks(1);
    ASSERT_EQ(list.Service().Games().size(), 1u);
    EXPECT_EQ(list.Service().Games()[0].MaxPlayers, 4);
    EXPECT_EQ(list.Service().Games()[0].MaxPing, 300);
    EXPECT_EQ(list.Service().Games()[0].HexName, "4563686F2048616C6C");
    Panel1MouseMove(10, 10);
    Panel1MouseUp(1, 10, 10);
    driver.Ticks(2);

    // Leaving the lobby takes the game off the list and closes the session.
    ASSERT_TRUE(driver.ClickText("Quit To Menu"));
    EXPECT_EQ(MenuState, msMultiplayer);
    EXPECT_EQ(NetObject, nullptr);
    EXPECT_EQ(NetGame, 0);
    EXPECT_EQ(WebGameListed, 0);
    const uint32_t left = GetTickCount();
    while (!list.Service().Games().empty() && GetTickCount() - left < 10000)
        driver.Ticks(1);
    EXPECT_TRUE(list.Service().Games().empty());
}

} // namespace

// What the list service says is shown inside the list's columns: a 255-character name is cut with "...",
// and numbers of any size stay in their own column.
TEST_F(NetworkScreens, InternetListKeepsLongNamesAndHugeNumbersInTheirColumns) {
    std::string longName;
    while (longName.size() < WebListMaxName)
        longName += "The Grand Tournament of the Seven Kingdoms ";
    longName.resize(WebListMaxName);
    const struct {
        std::string name;
        int32_t players, free, ping;
    } games[] = {{longName, 2147483647, -2147483647 - 1, 2147483647}, {"Short", 7, 5, 35}};
    GameListCount = 0;
    for (const auto &g : games) {
        tInetGame &e = GameList[GameListCount++];
        e.Name = g.name;
        e.IP = "127.0.0.1";
        e.Ping.store(g.ping);
        e.MaxPlayers = g.players;
        e.FreeSlots = g.free;
    }
    Show(msInternetGames);
    // Each column's centre and the room it has.
    const struct {
        float centre, left, right;
    } columns[] = {{225, 99, 351}, {400, 355, 445}, {500, 455, 545}, {600, 555, 645}};
    int texts = 0;
    for (const TDrawnItem &item : DrawRecord.Items) {
        if (item.Kind != TDrawnItem::KindText || item.Y < 363 || item.Y > 363 + 16 * 7)
            continue;
        ++texts;
        const float centre = item.X + item.W / 2;
        const auto *column = &columns[0];
        for (const auto &c : columns)
            if (std::abs(c.centre - centre) < std::abs(column->centre - centre))
                column = &c;
        EXPECT_TRUE(item.X >= column->left && item.X + item.W <= column->right)
            << '"' << item.Text << "\" at " << item.X << " wide " << item.W;
    }
    EXPECT_EQ(texts, 8);
    const TDrawnItem *name = Drawn("The Grand Tournament");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->Text.substr(name->Text.size() - 3), "...");
    EXPECT_NE(DrawnAt("Short", 363 + 16), nullptr);
    EXPECT_NE(DrawnAt("35", 363 + 16), nullptr);
}
