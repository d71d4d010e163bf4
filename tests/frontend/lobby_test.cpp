// The lobby's player list on the host: its order, its capacity, the computer players and their choosers,
// and what the start of a match asks for.
#include "tests/support/game_state_test.h"
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/game_state.h"
#include "core/map_catalogue.h"
#include "core/random.h"
#include "core/settings.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "frontend/network_screens.h"
#include "frontend/texts.h"
#include "net/network.h"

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
        NetClients[c].Name2 = std::string(name) + "2", NetClients[c].Hero2 = hero;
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
    EXPECT_TRUE(LobbyStartGame());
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
