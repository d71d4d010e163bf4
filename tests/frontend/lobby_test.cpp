// The lobby's player list on the host: its order, its capacity, the computer players and their choosers,
// and what the start of a match asks for.
#include "tests/support/game_state_test.h"
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/font_map.h"
#include "core/game_state.h"
#include "core/map_catalogue.h"
#include "core/random.h"
#include "core/settings.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "frontend/network_screens.h"
#include "frontend/texts.h"
#include "net/network.h"
#include "net/web_game_list.h"

namespace {

struct Lobby : public GameStateTest {
    void SetUp() override {
        FreeNetwork();
        for (tServer_Connection &c : NetClients)
            c = tServer_Connection{};
        NetGame = 1, IsServer = 1, SplitScreen = 0, InMenu = 1, StartGameRequest = 0;
        P1Name = "Ann", P1Type = 3, P1Pal = 0;
        P2Name = "Bo", P2Type = 5, P2Pal = 1;
        RandSeed = 1234;
        ClearWorldTable();
        RegisterExtraMap("MAP01_01.mpk", true);
        PlayList = tCurrent_Map_List{};
        RebuildLobbyList();
    }
    static void AddClient(const char *name, uint8_t hero, bool two) {
        const int c = AddNetPlayer(static_cast<DPID>(100 + NetClientCount));
        NetClients[c].Name1 = name, NetClients[c].Hero1 = hero, NetClients[c].TwoPlayers = two ? 1 : 0;
        NetClients[c].JoinHandled = 1;
        NetClients[c].Name2 = std::string(name) + "2", NetClients[c].Hero2 = hero;
    }
    static std::vector<std::string> SlotNames() {
        std::vector<std::string> n;
        for (int s = 0; s < LobbySlotCount; ++s)
            n.push_back(LobbySlots[s].Name);
        return n;
    }
    static int Computers() {
        int n = 0;
        for (int s = 0; s < LobbySlotCount; ++s)
            n += LobbySlots[s].IsComputer;
        return n;
    }
};

} // namespace

TEST_F(Lobby, SlotsGoHostClientsThenComputers) {
    SplitScreen = 1;
    AddClient("Cy", 9, true);
    AddClient("Di", 2, true);
    ASSERT_TRUE(AddComputerPlayer());
    const char *names[] = {"Ann", "Bo", "Cy", "Cy2", "Di", "Di2"};
    ASSERT_EQ(LobbySlotCount, 7);
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(LobbySlots[s].Name, names[s]);
    EXPECT_EQ(LobbySlots[2].Hero, 7); // limited to the heroes there are
    EXPECT_EQ(LobbySlots[2].ClientIndex, 0);
    EXPECT_EQ(LobbySlots[0].ClientIndex, NoClient);
    EXPECT_EQ(NetClients[0].FirstPlayer, 2);
    EXPECT_EQ(NetClients[0].SecondPlayer, 3);
    EXPECT_EQ(NetClients[1].FirstPlayer, 4);
    EXPECT_EQ(LobbySlots[6].IsComputer, 1);
    // Six human slots: one computer player fits, a second does not.
    EXPECT_FALSE(AddComputerPlayer());
    EXPECT_EQ(LobbySlotCount, 7);
    // A lower limit drops computer players from the end at the next rebuild.
    HostMaxPlayers = 6;
    RebuildLobbyList();
    EXPECT_EQ(LobbySlotCount, 6);
    EXPECT_EQ(ComputerPlayerCount, 0);
}

TEST_F(Lobby, ComputerPlayersTakeFreeHeroesPalettesAndNames) {
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(AddComputerPlayer());
    EXPECT_FALSE(AddComputerPlayer());
    std::set<int> heroes;
    for (int s = 0; s < LobbySlotCount; ++s)
        heroes.insert(LobbySlots[s].Hero);
    EXPECT_EQ(heroes.size(), 7u); // seven players, seven heroes
    EXPECT_EQ(Computers(), 6);

    // Two computer players of one hero never share a name while a name is free, nor a palette.
    ComputerPlayerCount = 0;
    RebuildLobbyList();
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(AddComputerPlayer());
        ComputerPlayers[i].Hero = 4;
        FixBotNameClash(static_cast<int16_t>(i));
    }
    std::set<int> names;
    for (int k = 0; k < 6; ++k)
        names.insert(ComputerPlayers[k].NameIndex);
    EXPECT_EQ(names.size(), 6u);
    // All six names taken: re-rolling the only free one (its own) changes nothing.
    EXPECT_FALSE(RerollBotName(1));
    EXPECT_FALSE(RerollBotName(0)); // the host's slot holds no computer player
}

TEST_F(Lobby, HeroesCycleAndRemovalKeepsTheOthers) {
    ASSERT_TRUE(AddComputerPlayer());
    ASSERT_TRUE(AddComputerPlayer());
    ASSERT_TRUE(AddComputerPlayer());
    ComputerPlayers[0].Hero = 7;
    const uint8_t palette = ComputerPlayers[0].Palette;
    EXPECT_TRUE(CycleComputerHero(1, true));
    EXPECT_EQ(ComputerPlayers[0].Hero, 1);
    EXPECT_EQ(ComputerPlayers[0].Palette, palette);
    EXPECT_TRUE(CycleComputerHero(1, false));
    EXPECT_EQ(ComputerPlayers[0].Hero, 7);
    ComputerPlayers[0].Hero = 1;
    EXPECT_TRUE(CycleComputerHero(1, false));
    EXPECT_EQ(ComputerPlayers[0].Hero, 7);
    const tPlayers_List_Player second = LobbySlots[2], third = LobbySlots[3];
    EXPECT_TRUE(RemoveComputerPlayer(1));
    ASSERT_EQ(LobbySlotCount, 3);
    EXPECT_EQ(LobbySlots[1].Name, second.Name);
    EXPECT_EQ(LobbySlots[2].Hero, third.Hero);
    EXPECT_EQ(LobbySlots[2].Palette, third.Palette);
    EXPECT_FALSE(RemoveComputerPlayer(0));
    EXPECT_FALSE(RemoveComputerPlayer(5));
    EXPECT_FALSE(CycleComputerHero(-1, true));
}

TEST_F(Lobby, TheMatchStartsWithAPlayListReadyPlayersAndTwoSlots) {
    // An empty play list opens the map browser.
    MenuState = msLobby;
    EXPECT_FALSE(LobbyStartGame());
    EXPECT_EQ(MenuState, msMapBrowser);
    AddPlayListMap(0, 0);
    EXPECT_FALSE(LobbyStartGame()); // alone
    AddClient("Cy", 0, false);
    RebuildLobbyList();
    NetClients[0].Ready = 1;
    EXPECT_FALSE(AllSlotsHaveHero());
    EXPECT_FALSE(LobbyStartGame()); // the client's hero is not known yet
    NetClients[0].Hero1 = 2;
    NetClients[0].Ready = 0;
    RebuildLobbyList();
    EXPECT_FALSE(LobbyStartGame()); // not ready
    NetClients[0].Ready = 1;
    RebuildLobbyList();
    // A map whose name the game start cannot carry refuses the start.
    RegisterExtraMap("MAP01_A map name longer than the message.mpk", false);
    AddPlayListMap(0, 1);
    EXPECT_FALSE(LobbyStartGame());
    PlayList.Count = 1;
    // A client that has not asked to join holds up nothing, and is let go as the game starts.
    LobbyScreenActive = 1;
    AddNetPlayer(200);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(LobbyStartGame());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "duskvorth: client 200 dropped: no join request before the game started\n");
    EXPECT_EQ(NetClientCount, 1);
    EXPECT_EQ(FindNetClient(200), -1);
    EXPECT_EQ(std::count(QuitQueue, QuitQueue + QuitsQueued(), 200u), 1);
    LobbyScreenActive = 0;
    QuitQueueCount = 0;
    EXPECT_EQ(StartGameRequest, 1);
    EXPECT_EQ(FirstGameStart, 1);

    // A host alone with one computer player can start.
    StartGameRequest = 0;
    NetClientCount = 0;
    RebuildLobbyList();
    EXPECT_FALSE(LobbyStartGame());
    ASSERT_TRUE(AddComputerPlayer());
    EXPECT_TRUE(LobbyStartGame());
}

// No two players of a game look alike by name, so that no line can show under another player's name: a
// name that looks like one taken already (the same letters as drawn, blanks at its ends aside) takes a
// number, cut to fit a player's name field. The host's players and the computer players keep theirs.
TEST_F(Lobby, EveryPlayerOfTheGameHasANameNoOtherLooksLike) {
    ComputerPlayers[0] = TLobbyComputer{2, 1, 0};
    const std::string bot = BotNames[2];
    const std::string longest(31, 'x'), zoe = "Zo\xC3\xAB"; // the UTF-8 letter shows as one stand-in: "Zo?"
    const std::string letterAtTheCut = std::string(28, 'x') + "\xC3\xAB" + "y";
    struct Case {
        const char *Name;
        std::string Host;
        std::vector<std::string> Clients;
        bool Computer;
        std::vector<std::string> Expected; // the host's, the clients', the computer player's
    };
    const Case cases[] = {
        {"the default name three times",
         "Player1",
         {"Player1", "Player1"},
         false,
         {"Player1", "Player1 2", "Player1 3"}},
        {"a name whose number is taken",
         "Player1",
         {"Player1 2", "Player1"},
         false,
         {"Player1", "Player1 2", "Player1 3"}},
        {"a computer player's name", "Ann", {bot}, true, {"Ann", bot + " 2", bot}},
        {"the longest name", longest, {longest}, false, {longest, std::string(29, 'x') + " 2"}},
        {"a host's name longer than the field",
         std::string(40, 'h'),
         {std::string(31, 'h')},
         false,
         {std::string(31, 'h'), std::string(29, 'h') + " 2"}},
        {"a UTF-8 name, given as it draws, where the number goes",
         letterAtTheCut,
         {letterAtTheCut},
         false,
         {std::string(28, 'x') + "?y", std::string(28, 'x') + "? 2"}},
        {"a name drawn alike", "Zo?", {zoe}, false, {"Zo?", "Zo? 2"}},
        {"blanks around a name", "Ann", {" Ann  "}, false, {"Ann", "Ann 2"}},
        {"a name that would start a line of another",
         "Player1",
         {"Player1: I quit"},
         false,
         {"Player1", "Player1 I quit"}},
        {"two clients apart", "Ann", {"Cy", "Di"}, false, {"Ann", "Cy", "Di"}},
        {"a name of colons", "Player1", {":::"}, false, {"Player1", "Player1 2"}},
        {"a name of blanks", "Ann", {"   "}, false, {"Ann", "Player1"}},
        {"a host's name of colons and blanks", ": :", {"Player1"}, false, {"Player1", "Player1 2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        NetClientCount = 0;
        P1Name = c.Host;
        ComputerPlayerCount = c.Computer ? 1 : 0;
        for (const std::string &name : c.Clients)
            AddClient(name.c_str(), 1, false);
        RebuildLobbyList();
        std::vector<std::string> names;
        for (int s = 0; s < LobbySlotCount; ++s)
            names.push_back(LobbySlots[s].Name);
        EXPECT_EQ(names, c.Expected);
    }
}

// A client's player keeps the name it was given while it asks for the same one: a player who comes
// later, a computer player added later, or the leaving of another never takes it over or moves it.
TEST_F(Lobby, AGivenNameStaysWithItsPlayer) {
    P1Name = "Player1";
    AddClient("Player1", 1, false);
    AddClient("Player1", 2, true); // two players: Player1 and Player12
    RebuildLobbyList();
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"Player1", "Player1 2", "Player1 3", "Player12"}));
    EXPECT_EQ(NetClients[1].GivenName1, "Player1 3");
    RemoveNetPlayer(100);
    RebuildLobbyList();
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"Player1", "Player1 3", "Player12"}));
    AddClient("Player1 3", 3, false);
    ComputerPlayers[0] = TLobbyComputer{0, 1, 0};
    ComputerPlayerCount = 1;
    RebuildLobbyList();
    EXPECT_EQ(SlotNames(),
              (std::vector<std::string>{"Player1", "Player1 3", "Player12", "Player1 3 2", BotNames[0]}));
}

// The lines of a player who left, or who took another name, stay in the lobby's log: a newcomer is not
// given a name that spoke there lately, until a hundred other names have spoken since (by then the log
// holds none of its lines).
TEST_F(Lobby, ANameThatSpokeLatelyIsNotGivenToANewcomer) {
    AddClient("Cy", 1, false);
    RebuildLobbyList();
    NoteLobbySpeaker("Cy");
    RemoveNetPlayer(100);
    AddClient("Cy", 1, false);
    ComputerPlayers[0] = TLobbyComputer{0, 1, 0};
    ComputerPlayerCount = 1;
    NoteLobbySpeaker(BotNames[0]); // a computer player's name that spoke: it takes a number too
    // The host's own lines, however many: it keeps its name, and the names that spoke before stay.
    for (int i = 0; i < 150; ++i)
        NoteLobbySpeaker("Ann");
    RebuildLobbyList();
    ASSERT_EQ(LobbySlotCount, 3);
    EXPECT_EQ(LobbySlots[0].Name, "Ann");
    EXPECT_EQ(LobbySlots[1].Name, "Cy 2");
    EXPECT_EQ(LobbySlots[2].Name, std::string(BotNames[0]) + " 2");
    for (int i = 0; i < 100; ++i)
        NoteLobbySpeaker("Speaker " + std::to_string(i));
    RemoveNetPlayer(100);
    AddClient("Cy", 1, false);
    RebuildLobbyList();
    EXPECT_EQ(LobbySlots[1].Name, "Cy");
}

// A name that is empty once fitted (colons and blanks only) takes the default name of its player, numbered
// like any other, and keeps it once it has spoken.
TEST_F(Lobby, ANameOfColonsOrBlanksTakesTheDefaultName) {
    P1Name = "Player1";
    AddClient(":::", 1, true);
    NetClients[0].Name2 = "  ";
    AddClient(" : ", 1, false);
    RebuildLobbyList();
    const std::vector<std::string> given = {"Player1", "Player1 2", "Player2", "Player1 3"};
    EXPECT_EQ(SlotNames(), given);
    for (const std::string &name : given)
        NoteLobbySpeaker(name);
    RebuildLobbyList();
    EXPECT_EQ(SlotNames(), given);
}

// The font takes a whole text as UTF-8 or as single bytes, so a name that draws one way alone could draw
// another way at the head of a line with a byte that is not UTF-8. A name given draws alike alone and at
// the head of any line, and no two names given draw alike.
TEST_F(Lobby, ANameDrawsAtTheHeadOfALineAsItDrawsAlone) {
    P1Name = "Bob??";
    AddClient("Bob\xC2\x81", 1, false); // one UTF-8 letter without a glyph: "Bob?" alone
    AddClient("Zo\xC3\xAB", 1, false);
    AddClient("Ji\xF8\xED", 1, false); // the game's own encoding
    RebuildLobbyList();
    const auto drawn = [](const std::string &text) {
        std::string shown = FontShownText(text);
        for (char &c : shown)
            c = static_cast<char>(FontShownChar(static_cast<uint8_t>(c)));
        return shown;
    };
    std::set<std::string> seen;
    for (int s = 0; s < LobbySlotCount; ++s) {
        const std::string name = LobbySlots[s].Name, alone = drawn(name);
        seen.insert(alone);
        for (const char *said : {": hello\xFF", ": Zo\xC3\xAB", ": hi"})
            EXPECT_EQ(drawn(name + said).substr(0, alone.size() + 1), alone + ":") << name << said;
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(LobbySlots[3].Name, "Ji\xF8\xED");
}

// A client is listed once its join request named it. Until then it holds a place of the lobby only until a
// newer player needs it: the game list counts it free.
TEST_F(Lobby, AClientIsListedOnceItHasAName) {
    HostMaxPlayers = 4;
    AddClient("Cy", 1, false);
    AddClient("Di", 2, false);
    NetClients[0].JoinHandled = 0;
    ASSERT_TRUE(AddComputerPlayer());
    ASSERT_EQ(LobbySlotCount, 3);
    EXPECT_EQ(LobbySlots[1].Name, "Di");
    EXPECT_EQ(NetClients[1].FirstPlayer, 1);
    EXPECT_GE(NetClients[0].FirstPlayer, LobbySlotCount);
    EXPECT_EQ(OwnGameEntry.FreeSlots, 1);
    NetClients[0].JoinHandled = 1;
    RebuildLobbyList();
    ASSERT_EQ(LobbySlotCount, 4);
    EXPECT_EQ(LobbySlots[1].Name, "Cy");
    EXPECT_EQ(LobbySlots[3].IsComputer, 1);
}
