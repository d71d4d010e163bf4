// The web game list: game IDs and hex names, the answers of the list service and its requests, against
// the project's own list service on 127.0.0.1.
#include <atomic>

#include "core/game_state.h"
#include "core/web_events.h"
#include "frontend/network_screens.h"
#include "net/message_envelope.h"
#include "net/session_object.h"
#include "platform/http.h"
#include "tests/net/session_fixture.h"
#include "tests/net/web_list_fixture.h"
#include "tests/support/list_service_runner.h"
#include "tests/support/loopback.h"

namespace {

// Appends s to an empty string n times, so an n of zero or less gives an empty string.
std::string Repeat(const std::string &s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// A listed game's line as the service writes it.
std::string GameLine(const std::string &id, const std::string &mpl, const std::string &mpi,
                     const std::string &name, const std::string &slots) {
    // The name travels as hex digits, so a semicolon or line break in it cannot split the line.
    // The 200 in the third field is what the tests later expect to read back as the version.
    std::string hex;
    HexEncode(name, hex);
    return id + ";" + mpl + ";200;" + mpi + ";" + hex + ";" + slots + ";\r\n";
}

// Thirty characters: twelve for the address (three per group, zero-padded), eight for the date,
// six for the time and four closing digits. The address part here reads back as 127.0.0.1.
const std::string LoopbackId = "127000000001"
                               "01022024"
                               "101112"
                               "0042";

TEST(WebGameIds, IdsAddressesAndHexTexts) {
    // These become the last four characters of the ID, "1234". They are passed in, as the date and
    // time are, so that the expected IDs are fixed.
    const int digits[4] = {1, 2, 3, 4};
    const struct {
        const char *ip, *id;
    } ids[] = {
        {"192.168.1.5", "192168001005"
                        "03042024"
                        "050607"
                        "1234"},
        {"10.0.0.1", "010000000001"
                     "03042024"
                     "050607"
                     "1234"},
        {"", ""},
        {"1.2.3", ""},
        {"1.2.3.4.5", ""},
        {"1234.1.1.1", ""},
        {"1.2.3.x", ""},
        {"1..3.4", ""},
    };
    for (const auto &c : ids)
        EXPECT_EQ(MakeGameIDAt(c.ip, 3, 4, 2024, 5, 6, 7, digits), c.id) << c.ip;

    const struct {
        const char *id, *ip;
    } addresses[] = {
        {"192168001005"
         "03042024"
         "050607"
         "1234",
         "192.168.1.5"},
        {"000000000000"
         "03042024"
         "050607"
         "1234",
         "0.0.0.0"},
        {"010100200255"
         "03042024"
         "050607"
         "1234",
         "10.100.200.255"},
    };
    for (const auto &c : addresses) {
        std::string ip;
        GameIDToIP(c.id, ip);
        EXPECT_EQ(ip, c.ip) << c.id;
    }

    // Decoding goes pair by pair and leaves out a pair that is not two digits or capital letters A
    // to F. In 4d792047616d65 the pairs 4d and 6d drop out and 79 20 47 61 65 remain, which is "y
    // Gae". A single digit left at the end is ignored, so 4D7 gives "M".
    const struct {
        const char *hex, *text;
    } hexes[] = {
        {"4D792047616D65", "My Game"},
        {"4d6d6e", ""},
        {"4d792047616d65", "y Gae"},
        {"4D7", "M"},
        {"4DZZ79", "My"},
        {"", ""},
    };
    for (const auto &c : hexes) {
        std::string text;
        HexDecode(c.hex, text);
        EXPECT_EQ(text, c.text) << c.hex;
    }
    std::string hex;
    HexEncode("My Game", hex);
    EXPECT_EQ(hex, "4D792047616D65");
    // The length is given because the text begins with a zero byte, which would otherwise end it
    // at once. The variable still holds the previous result, so the check also shows that
    // HexEncode replaces its output and does not append to it.
    HexEncode(std::string("\x00\xFF", 2), hex);
    EXPECT_EQ(hex, "00FF");

    // An ID is usable only when it has its full thirty characters, all of them digits, and its
    // first twelve name an address that a single host can have.
    const struct {
        std::string id;
        bool usable;
    } usable[] = {
        {LoopbackId, true},
        {"192168001005"
         "03042024"
         "050607"
         "1234",
         true},
        {"000000000001"
         "03042024"
         "050607"
         "1234",
         false}, // unspecified network
        {"255255255255"
         "03042024"
         "050607"
         "1234",
         false}, // broadcast
        {"224000000001"
         "03042024"
         "050607"
         "1234",
         false}, // multicast
        {"300000000001"
         "03042024"
         "050607"
         "1234",
         false}, // a group above 255
        {"127000000001"
         "0102202A"
         "101112"
         "0042",
         false}, // not digits
        {"127000000001"
         "01022024"
         "101112"
         "004",
         false}, // 29 characters
    };
    for (const auto &c : usable)
        EXPECT_EQ(IsUsableGameID(c.id), c.usable) << c.id;

    // The whole text must be digits and the value must fit an int32_t: 2147483647 is the last one
    // accepted and 2147483648 is refused. A sign, a trailing space or an empty text is refused
    // too.
    const struct {
        const char *text;
        bool ok;
        int32_t value;
    } numbers[] = {{"0", true, 0},           {"2147483647", true, 2147483647},
                   {"2147483648", false, 0}, {"999999999999999999999999", false, 0},
                   {"-1", false, 0},         {"", false, 0},
                   {"7 ", false, 0}};
    for (const auto &c : numbers) {
        int32_t v = 0;
        EXPECT_EQ(ParseListNumber(c.text, v), c.ok) << c.text;
        // Only the value of an accepted text is checked; what the variable holds after a refusal
        // is not laid down here.
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

TEST_F(WebListTest, AnswersFillTheListOfTheirTag) {
    // An answer counts only for a GET, and its first line must be a known tag closed by a
    // semicolon, in capitals or small letters. In the row without the extra line feed, the skipped
    // character is the 1 that begins the ID; the 29 characters left are no usable ID, so no game
    // is listed.
    const struct {
        std::string cmd, body;
        int servers, games;
    } cases[] = {
        {"GET", "ISERVERLIST;\r\nhttp://127.0.0.1:2351/play.asp;Main;\r\n", 1, 0},
        {"GET", "iServerList;\r\nhttp://127.0.0.1:2351/play.asp;Main;\r\n", 1, 0},
        {"POST", "ISERVERLIST;\r\nhttp://127.0.0.1:2351/play.asp;Main;\r\n", 0, 0},
        {"GET", "ISERVERLIST\r\nhttp://127.0.0.1:2351/play.asp;Main;\r\n", 0, 0},
        {"GET", ";\r\nhttp://127.0.0.1:2351/play.asp;Main;\r\n", 0, 0},
        {"GET", "SERVERS;\r\nhttp://127.0.0.1:2351/play.asp;Main;\r\n", 0, 0},
        // The game list skips one character after its tag line.
        {"GET", "gamelist;\r\n\n" + GameLine(LoopbackId, "7", "0", "A", "6"), 0, 1},
        {"GET", "GAMELIST;\r\n" + GameLine(LoopbackId, "7", "0", "A", "6"), 0, 0},
        {"GET", "GAMELIST;\r\n", 0, 0},
    };
    for (const auto &c : cases) {
        // Both lists are emptied for each row, so the counts come from that row's answer alone.
        ResetWebList();
        NMHTTP1Success(c.cmd, c.body);
        EXPECT_EQ(ServerListCount, c.servers) << c.body;
        EXPECT_EQ(GameListCount, c.games) << c.body;
    }
}

TEST_F(WebListTest, ServerListLines) {
    // Set to something other than zero so that the zero expected below shows that parsing a new
    // list resets it.
    ServerListTop = 5;
    ParseServerList("127.0.0.1:2351/play.asp;Main;\r\n"
                    "HTTP://list.example.org/g/play.asp;Second;fast, near\r\n"
                    ";NoUrl;x\r\n"
                    "http://a/p;;empty name\r\n"
                    "http://a/p;no semicolon after the name\r\n"
                    "http://evil host/;Spaces;\r\n"
                    "http://a/p?x=1;Query;\r\n"
                    "javascript:alert(1);Script;\r\n"
                    "http://a/last;Unfinished;");
    ASSERT_EQ(ServerListCount, 2);
    EXPECT_EQ(ServerListTop, 0);
    EXPECT_EQ(ServerList[0].Url, "http://127.0.0.1:2351/play.asp");
    EXPECT_EQ(ServerList[0].Name, "Main");
    EXPECT_EQ(ServerList[0].Extra, "");
    EXPECT_EQ(ServerList[1].Url, "HTTP://list.example.org/g/play.asp");
    EXPECT_EQ(ServerList[1].Extra, "fast, near");

    // More lines than the list holds: the surplus is dropped and the count stops at the maximum.
    ParseServerList(Repeat("http://127.0.0.1/p;S;\r\n", 250));
    EXPECT_EQ(ServerListCount, WebListMaxEntries);
}

TEST_F(WebListTest, GameListLines) {
    GameListTop = 3;
    const std::string other = "127000000002"
                              "01022024"
                              "101112"
                              "0042";
    // Bad slots alone do not cost a game its place, but a bad player count, ping limit or ID does.
    // The last line is cut after 40 characters, at the first hex digit of its name, and so has no
    // line end.
    ParseGameList(GameLine(LoopbackId, "7", "400", "My Game", "5") +
                  GameLine(other, "4", "0", "Second", "x") +             // slots not a number: 7
                  GameLine(other, "x", "0", "No players", "5") +         // skipped
                  GameLine(other, "4", "", "No ping field", "5") +       // skipped
                  GameLine(other, "99999999999", "0", "Huge", "5") +     // skipped
                  GameLine(other, "4", "99999999999", "Huge", "5") +     // skipped
                  GameLine("1270000000020102", "4", "0", "Short", "5") + // skipped
                  GameLine(other, "4", "0", "Unfinished", "5").substr(0, 40));
    // This must hold before the entries are read, so a wrong count ends the test here.
    ASSERT_EQ(GameListCount, 2);
    EXPECT_EQ(GameListTop, 0);
    const tInetGame &g = GameList[0];
    EXPECT_EQ(g.ID, LoopbackId);
    EXPECT_EQ(g.Name, "My Game");
    EXPECT_EQ(g.IP, "127.0.0.1");
    EXPECT_EQ(g.MaxPlayers, 7);
    EXPECT_EQ(g.MaxPing, 400);
    EXPECT_EQ(g.FreeSlots, 5);
    EXPECT_EQ(g.Version, "200");
    EXPECT_EQ(GameList[1].FreeSlots, 7);
    EXPECT_EQ(GameList[1].IP, "127.0.0.2");

    // All 250 lines carry the same ID, so this also shows that games are not merged by ID: each
    // line takes an entry until the list is full.
    ParseGameList(Repeat(GameLine(LoopbackId, "7", "0", "G", "6"), 250));
    EXPECT_EQ(GameListCount, WebListMaxEntries);
    // Filling the list is also what starts the pinging; no test calls for it separately.
    EXPECT_NE(PingThreadObj, nullptr);
}

// Whatever a list service answers, only the lists change: never the host's own game, the chosen
// server, the service's address or the other list; and what is listed is well formed.
TEST_F(WebListTest, HostileAnswersChangeNothingOutsideTheList) {
    GameConfig.GameListAddress = "http://127.0.0.1:9/";
    CurrentServer = {"Chosen", "http://127.0.0.1:9/play.asp", ""}; // never asked: nothing is requested
    // The host's own game is marked as listed and its create as sent, so that a change made by any
    // of the answers below would show.
    OwnGameEntry.ID = LoopbackId;
    WebGameListed = 1;
    WebCreateSent = 1;
    // 800000 hex digits, which decode to a name of 400000 letters A, far beyond what an entry may
    // keep.
    const std::string longName = Repeat("41", 400000);
    // The bodies mix overlong fields, IDs of addresses no host can have, a name that decodes to a
    // line break and another list's tag, URLs with line breaks, raw or as percent codes, and lines
    // of bare semicolons. The one with a zero byte inside its tag gives its length, 12, because
    // the literal would otherwise end at that byte.
    const std::string hostile[] = {
        "GAMELIST;\r\n\n" + LoopbackId + ";7;200;0;" + longName + ";1;\r\n",
        "GAMELIST;\r\n\n" + Repeat("9", 1 << 20) + "\r\n",
        "GAMELIST;\r\n\n" +
            Repeat(GameLine("255255255255"
                            "01022024"
                            "101112"
                            "0042",
                            "7", "0", "B", "1"),
                   3) +
            GameLine("000000000000"
                     "01022024"
                     "101112"
                     "0042",
                     "7", "0", "Z", "1") +
            GameLine("127000000001"
                     "01022024"
                     "1011AB"
                     "0042",
                     "7", "0", "H", "1") +
            GameLine(LoopbackId, "7", "0", "\r\nISERVERLIST;\r\n", "1"),
        "ISERVERLIST;\r\n" + Repeat("x", 1 << 20) + ";name;\r\n",
        "ISERVERLIST;\r\nhttp://127.0.0.1/p\r\nHost: elsewhere;n;\r\nfile:///etc/passwd;f;\r\n"
        "http://127.0.0.1/%0d%0a;Percent;\r\n",
        std::string("GAMELIST\0;\r\n", 12) + GameLine(LoopbackId, "7", "0", "A", "6"),
        "ISERVERLIST;GAMELIST;\r\n;;;;;\r\n;\r\n\r\n\r\n",
        Repeat(";\r\n", 1000),
    };
    for (const std::string &body : hostile) {
        // The lists are not emptied between bodies, so entries of an earlier answer may still be
        // there. The checks below therefore ask for bounds and form, not for exact counts.
        NMHTTP1Success("GET", body);
        EXPECT_EQ(GameConfig.GameListAddress, "http://127.0.0.1:9/");
        EXPECT_EQ(CurrentServer.Url, "http://127.0.0.1:9/play.asp");
        EXPECT_EQ(OwnGameEntry.ID, LoopbackId);
        EXPECT_EQ(WebGameListed, 1);
        EXPECT_EQ(WebCreateSent, 1);
        // The loops below index the lists up to these counts, so a count over the maximum must end
        // the test first.
        ASSERT_LE(GameListCount, WebListMaxEntries);
        ASSERT_LE(ServerListCount, WebListMaxEntries);
        for (int i = 0; i < GameListCount; ++i) {
            EXPECT_TRUE(IsUsableGameID(GameList[i].ID));
            EXPECT_LE(GameList[i].Name.size(), WebListMaxName);
        }
        for (int i = 0; i < ServerListCount; ++i)
            EXPECT_TRUE(IsPlainHttpUrl(ServerList[i].Url)) << ServerList[i].Url;
    }
}

// A host registers its game with the service, changes its free slots and leaves; a client lists it and
// learns its ping; a host whose create fails stays unlisted.
TEST_F(WebListTest, HostAndClientThroughTheListService) {
    RunningListService list;
    ASSERT_TRUE(list.Ok());
    GameConfig.GameListAddress = list.Base();
    WebRequestServerList();
    // The request only starts here. Its answer is taken in by PollWebAnswers, which PollUntil
    // calls on each turn.
    EXPECT_TRUE(ServerListRequestPending());
    ASSERT_TRUE(PollUntil([] { return ServerListCount == 1 && !ServerListRequestPending(); }));
    EXPECT_EQ(ServerList[0].Url, list.Base() + "play.asp");
    // The game requests that follow go to the chosen server, so it must be set before the game
    // list is asked for.
    CurrentServer = ServerList[0];

    ASSERT_TRUE(RegisterLoopbackGame(CurrentServer.Url, "Hall of Echoes", 5, 300));
    IsServer = 1;
    // Queued behind the create: the service sees the change after it.
    OwnGameEntry.FreeSlots = 2;
    WebChangeFreeSlots();
    // One copy of the service's games serves both conditions, so the size and the entry belong to
    // the same moment.
    ASSERT_TRUE(PollUntil([&] {
        const auto games = list.Service().Games();
        return games.size() == 1 && games[0].FreeSlots == 2;
    }));
    const ListedGame listed = list.Service().Games()[0];
    EXPECT_EQ(listed.ID.substr(0, 12), "127000000001");
    EXPECT_EQ(listed.ID, OwnGameEntry.ID);
    EXPECT_EQ(listed.MaxPlayers, 5);
    EXPECT_EQ(listed.MaxPing, 300);
    EXPECT_EQ(listed.Version, "200");
    EXPECT_EQ(listed.HexName, "48616C6C206F66204563686F6573");

    WebRequestGameList();
    ASSERT_TRUE(PollUntil([] { return GameListCount == 1; }));
    EXPECT_EQ(GameList[0].Name, "Hall of Echoes");
    EXPECT_EQ(GameList[0].IP, "127.0.0.1");
    EXPECT_EQ(GameList[0].FreeSlots, 2);
    EXPECT_EQ(GameList[0].MaxPing, 300);
    // The ping is negative until a reply has been measured. The ping thread writes it while this
    // thread reads, hence the atomic loads.
    ASSERT_TRUE(PollUntil([] { return GameList[0].Ping.load() >= 0; }));
    // The ping shown is the mean of the replies so far, in whole milliseconds rounded down by the
    // integer division.
    EXPECT_EQ(GameList[0].Ping.load(), GameList[0].PingSum.load() / GameList[0].PingCount.load());

    WebExitGame();
    // The flag falls at once, while the service learns of the withdrawal only when the request
    // reaches it, so that part is waited for.
    EXPECT_EQ(WebGameListed, 0);
    ASSERT_TRUE(PollUntil([&] { return list.Service().Games().empty(); }));
    for (const std::string &request : list.Service().Requests())
        EXPECT_NE(request.find(" HTTP/1.0"), std::string::npos) << request;

    // Nobody answers at the chosen server: the game is taken off again, and nothing more is sent.
    CurrentServer.Url = ClosedPortUrl();
    const size_t served = list.Service().Requests().size();
    // A create that was started counts as listed for the moment. Its failure comes in later
    // through PollWebAnswers, which takes the flag back.
    WebGameListed = WebCreateGame() ? 1 : 0;
    ASSERT_TRUE(PollUntil([] { return WebGameListed == 0; }));
    EXPECT_EQ(WebCreateSent, 0);
    WebChangeFreeSlots();
    WebExitGame();
    PollWebAnswers();
    EXPECT_EQ(list.Service().Requests().size(), served);
    IsServer = 0;
}

TEST_F(WebListTest, AnswerOverTheCapChangesNothing) {
    RunningListService list;
    ASSERT_TRUE(list.Ok());
    // Each line is 50 bytes long, so the 40000 of them make an answer of two million bytes.
    list.Service().SetAnswer([](const std::string &) {
        return "GAMELIST;\r\n\n" + Repeat(GameLine(LoopbackId, "7", "0", "Big", "6"), 40000);
    });
    CurrentServer.Url = list.Base() + "play.asp";
    // One known game is put in the list first, so that an answer taken in even partly would show
    // as another count or name.
    ParseGameList(GameLine(LoopbackId, "3", "0", "Kept", "2"));
    WebRequestGameList();
    // The service must have been asked before the end of the request is waited for; otherwise an
    // unchanged list would prove nothing.
    ASSERT_TRUE(PollUntil([&] { return list.Service().Requests().size() == 1; }));
    ASSERT_TRUE(PollUntil([] { return !WebRequestsPending(); }));
    ASSERT_EQ(GameListCount, 1);
    EXPECT_EQ(GameList[0].Name, "Kept");
}

} // namespace

namespace {

// A game hosted with the session object and registered with the list service; a client lists it, learns
// its ping from the UDP echo the host's discovery answers, and joins it; the host then leaves the list.
TEST_F(WebListTest, ClientListsAHostedGameWithItsPingAndJoinsIt) {
    RunningListService list;
    ASSERT_TRUE(list.Ok());
    TSessionPeer host(TestSessionOptions()), client(TestSessionOptions());
    host.Net.HostSession("Hall of Echoes", "Host", 0, true);
    ASSERT_EQ(host.Net.LastError, 0);
    // Pings now go to the session itself and not to the fixture's echo responder. This has to be
    // set before the game list arrives, because that starts the pinging.
    PingEchoTarget = {host.Net.HostPort(), GameApplicationId};

    ASSERT_TRUE(RegisterLoopbackGame(list.Base() + "play.asp", "Hall of Echoes", 4, 0));
    IsServer = 1;
    OwnGameEntry.FreeSlots = 3;
    WebChangeFreeSlots();
    WebRequestGameList();
    // The host's session keeps answering while the client's ping thread pings it.
    ASSERT_TRUE(PumpUntil(
        [] {
            // The pump is handed only the session peer, so the web answers have to be taken in
            // here.
            PollWebAnswers();
            // The count is tested first, since the entry means nothing until a game is listed.
            // Three replies are waited for, not just the first.
            return GameListCount == 1 && GameList[0].PingCount.load() == 3;
        },
        {&host}));
    EXPECT_EQ(GameList[0].FreeSlots, 3);
    EXPECT_GE(GameList[0].Ping.load(), 0);

    // The address comes from the list entry, but the port from the host itself: a game ID holds an
    // address, a date, a time and four digits, and no port.
    client.Net.StartSessionSearch(GameList[0].IP, host.Net.HostPort());
    ASSERT_TRUE(PumpUntil([&] { return client.Net.SessionCount() >= 1; }, {&client, &host}));
    client.Net.JoinSession(0, "Client");
    EXPECT_EQ(client.Net.LastError, 0);
    EXPECT_TRUE(client.Net.Joined);
    // Joining has succeeded for the client already; the host takes note of its new player only as
    // it is pumped.
    ASSERT_TRUE(PumpUntil([&] { return !host.Joined.empty(); }, {&client, &host}));

    WebExitGame();
    ASSERT_TRUE(PollUntil([&] { return list.Service().Games().empty(); }));
    IsServer = 0;
}

// The list service asks the hosted game's session for its echo: the game stays listed while the session
// runs, though its host asks the service for nothing more, and goes after three silent asks once the host
// is gone without withdrawing it, as after a crash.
TEST_F(WebListTest, TheListServiceKeepsAGameWhileItsSessionAnswersAndDropsItAfter) {
    // Held by pointer so that the session can be destroyed in the middle of the test.
    auto host = std::make_unique<TSessionPeer>(TestSessionOptions());
    host->Net.HostSession("Hall of Echoes", "Host", 0, true);
    ASSERT_EQ(host->Net.LastError, 0);
    // The service's clock is the test's: each ask comes when the test moves it on.
    std::atomic<int64_t> nowMs{0};
    ListServiceOptions options;
    options.GamePort = host->Net.HostPort();
    // The lambda keeps a reference to nowMs, which is declared before the service and so outlives
    // it.
    options.Clock = [&nowMs] {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(nowMs.load()));
    };
    RunningListService list(options);
    ASSERT_TRUE(list.Ok());
    ASSERT_TRUE(RegisterLoopbackGame(list.Base() + "play.asp", "Hall of Echoes", 4, 0));
    ASSERT_TRUE(PollUntil([&] { return list.Service().Games().size() == 1; }));
    // Gives -1 for a game no longer listed, which keeps that apart from 0, a listed game whose
    // last ask was answered.
    const auto silentAsks = [&] {
        const std::vector<ListedGame> games = list.Service().Games();
        return games.empty() ? -1 : games[0].SilentAsks;
    };

    // Each turn moves the clock by one interval and waits for exactly one more answer, so no ask
    // is skipped or doubled. The four turns are more than the silent asks allowed, so a game whose
    // answers went uncounted would not last through them.
    for (size_t ask = 1; ask <= 4; ++ask) {
        nowMs += options.HostCheckIntervalMs;
        ASSERT_TRUE(
            PumpUntil([&] { return host->Net.DirectPlay->Stats().AnswersSent == ask && silentAsks() == 0; },
                      {host.get()}))
            << "ask " << ask;
    }
    host.reset();
    // The game is still listed when the count reaches the limit: with a limit of three, silentAsks
    // gives 1, 2 and 3 here.
    for (int silent = 1; silent <= options.HostCheckSilentAsks; ++silent) {
        nowMs += options.HostCheckIntervalMs;
        ASSERT_TRUE(PollUntil([&] { return silentAsks() == silent; })) << "silent ask " << silent;
    }
    // Only the interval after the last allowed silent ask takes the game off the list.
    nowMs += options.HostCheckIntervalMs;
    ASSERT_TRUE(PollUntil([&] { return list.Service().Games().empty(); }));
}

} // namespace
