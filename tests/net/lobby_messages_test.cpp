// The host's lobby messages byte by byte, and the client's handling of each: well formed, short and
// hostile (indexes out of range, counts beyond the tables, map names that are no map of this computer).
#include <gtest/gtest.h>

#include <string>

#include "core/map_catalogue.h"
#include "core/settings.h"
#include "data/map_data.h"
#include "frontend/end_level_effect.h"
#include "frontend/menu.h"
#include "frontend/play_list.h"
#include "frontend/texts.h"
#include "net/message_envelope.h"
#include "tests/net/net_state.h"
#include "tests/support/game_state_test.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/map_builder.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Sent() {
    return Bytes(MsgBuffer, MsgBuffer + MsgLength);
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Text(const std::string &s) {
    Bytes b = {static_cast<uint8_t>(s.size())};
    b.insert(b.end(), s.begin(), s.end());
    return b;
}

// A game start as the host writes it: the map name in its 29-byte field at 20, its length at 49.
Bytes GameStart(uint8_t first, const std::string &map, std::initializer_list<Bytes> slots,
                int slotCount = -1) {
    Bytes b(51, 0);
    b[0] = 180;
    b[1] = first;
    b[2] = 2;
    std::copy(map.begin(), map.begin() + static_cast<long>(std::min<size_t>(map.size(), 29)), b.begin() + 20);
    b[49] = static_cast<uint8_t>(map.size());
    b[50] = static_cast<uint8_t>(slotCount >= 0 ? slotCount : static_cast<int>(slots.size()));
    for (const Bytes &s : slots)
        b.insert(b.end(), s.begin(), s.end());
    return b;
}

// A host with Ann (its own player), one client (Cy, hero 6, ready) and one computer player; the play
// list holds 2 x map02_04.
struct HostMessages : public GameStateTest {
    void SetUp() override {
        ResetNetPlayState(true, 0);
        InMenu = 1;
        P1Name = "Ann", P1Type = 3, P1Pal = 2;
        LobbyOption = 2;
        ClearWorldTable();
        RegisterExtraMap("MAP02_04.mpk", true);
        PlayList = tCurrent_Map_List{};
        AddPlayListMap(1, 0);
        AddPlayListMap(1, 0);
        AddNetPlayer(7);
        tServer_Connection &c = NetClients[0];
        c.Name1 = "Cy", c.Hero1 = 6, c.Palette1 = 1, c.Ready = 1, c.JoinHandled = 1;
        ComputerPlayers[0] = TLobbyComputer{2, 4, 0};
        ComputerPlayerCount = 1;
        RebuildLobbyList();
        MsgLength = 0;
    }
};

} // namespace

TEST_F(HostMessages, PlayerListGameStartAndReadyFlagsFollowTheirLayouts) {
    const std::string bot = BotNames[6 * 3 + 2];
    const Bytes slots201 =
        Cat({Text("Ann"), {3, 2, 1, 0}, Text("Cy"), {6, 1, 1, 0}, Text(bot), {4, 0, 1, 1}});
    const Bytes maps = Cat({{1, 2, 1}, Text(WorldTable[1].Titles[0])});
    SendPlayerList();
    // Last, the slot of the client's own first player.
    EXPECT_EQ(Sent(), Cat({{201, 2, 3}, slots201, maps, {1}}));
    // A client with two players gets the same list under 204.
    NetClients[0].TwoPlayers = 1;
    NetClients[0].Name2 = "Di", NetClients[0].Hero2 = 1;
    SendPlayerList();
    const Bytes two = Sent();
    ASSERT_GE(two.size(), 1u);
    EXPECT_EQ(two[0], 204);
    EXPECT_EQ(two[2], 4);
    NetClients[0].TwoPlayers = 0;
    RebuildLobbyList();

    ASSERT_TRUE(SendGameStart("MAP02_04.mpk"));
    Bytes start =
        GameStart(1, "MAP02_04.mpk",
                  {Cat({Text("Ann"), {3, 2, 0}}), Cat({Text("Cy"), {6, 1, 0}}), Cat({Text(bot), {4, 0, 1}})});
    EXPECT_EQ(Sent(), start);

    LobbySlots[1].Connected = 0;
    SendReadyFlags(-1);
    EXPECT_EQ(Sent(), (Bytes{203, 1, 2, 1}));
    LobbySlots[1].Connected = 1;
    LobbySlots[1].Ready = 0;
    SendReadyFlags(-1);
    EXPECT_EQ(Sent(), (Bytes{203, 1, 0, 1}));
}

TEST_F(HostMessages, AMapNameTooLongForTheGameStartSendsNothing) {
    EXPECT_FALSE(SendGameStart(std::string(30, 'm') + ".mpk"));
    EXPECT_EQ(MsgLength, 0);
    EXPECT_TRUE(SendGameStart(std::string(25, 'm') + ".mpk"));
}

TEST_F(HostMessages, AllClientsReadyAsksTheConnectedOnes) {
    EXPECT_TRUE(AllClientsReady());
    // A client that has not asked to join has no player to be ready: the game starts without it.
    AddNetPlayer(8);
    EXPECT_TRUE(AllClientsReady());
    NetClients[0].Ready = 0;
    EXPECT_FALSE(AllClientsReady());
    NetClients[0].Connected = 0;
    EXPECT_FALSE(AllClientsReady()); // clients, but none connected
    NetClientCount = 0;
    EXPECT_TRUE(AllClientsReady());
}

namespace {

// A client in the lobby of a data folder with one small map, MAP02_04.mpk.
struct ClientHandling : public GameStateTest {
    void SetUp() override {
        ResetNetPlayState(false, 0);
        InMenu = 1;
        MenuState = msLobby;
        DataPath = dir.Path();
        GameIniPath = dir.File("game.ini");
        MapBuilder b(0, 20, 10, 1);
        for (int i = 0; i < 4; ++i)
            b.AddStartPoint(150 + 120 * i, 320, 0, 2);
        ASSERT_TRUE(WriteMapFile(dir.File("MAP02_04.mpk"), b.Def()));
        ClearWorldTable();
        RegisterExtraMap("MAP02_04.mpk", false);
        PlayList = tCurrent_Map_List{};
    }
    static bool Handle(const Bytes &b) { return ClientHandleLobbyMessage(b.data(), b.size()); }
    TempDir dir;
};

const Bytes SlotA = Cat({Text("Ann"), {3, 2, 0}}), SlotB = Cat({Text("Bo"), {9, 7, 1}});

} // namespace

TEST_F(ClientHandling, AGameStartLoadsTheMapOfThisComputerAndCreatesThePlayers) {
    ASSERT_TRUE(Handle(GameStart(1, "map02_04.MPK", {SlotA, SlotB})));
    EXPECT_EQ(InMenu, 0);
    EXPECT_EQ(NetHoldState, 1);
    EXPECT_EQ(WaitingForPlayers, 1);
    EXPECT_EQ(LocalPlayer1, 1);
    EXPECT_EQ(MapInPlay, "MAP02_04.mpk"); // the catalogue's spelling
    ASSERT_EQ(PlayerCount, 2);
    EXPECT_EQ(PlayerRecords[0].Name, "Ann");
    EXPECT_EQ(PlayerRecords[1].HeroClass, 7); // hero and palette kept within their tables
    EXPECT_EQ(PlayerRecords[1].Palette, 2);
    EXPECT_EQ(PlayerRecords[1].IsComputer, 1);
    EXPECT_EQ(PlayerRecords[0].RemoteControlled, 1);
}

TEST_F(ClientHandling, AGameStartThatCannotBeTrustedStartsNothing) {
    Bytes longName = GameStart(0, "MAP02_04.mpk", {SlotA});
    longName[49] = 200; // the name would run past its field
    const struct {
        const char *What;
        Bytes Message;
    } cases[] = {
        {"a path out of the data folder", GameStart(0, "../../etc/passwd", {SlotA})},
        {"an absolute path", GameStart(0, "/tmp/MAP02_04.mpk", {SlotA})},
        {"a map this computer lacks", GameStart(0, "MAP04_05.mpk", {SlotA})},
        {"a name length past its field", longName},
        {"its own player beyond the slots", GameStart(2, "MAP02_04.mpk", {SlotA, SlotB})},
        {"a negative player index", GameStart(0xFF, "MAP02_04.mpk", {SlotA, SlotB})},
        {"more slots than the lobby holds",
         GameStart(0, "MAP02_04.mpk", {SlotA, SlotA, SlotA, SlotA, SlotA, SlotA, SlotA, SlotA})},
        {"slots cut short", GameStart(0, "MAP02_04.mpk", {SlotA}, 2)},
        {"no slots", GameStart(0, "MAP02_04.mpk", {}, 0)},
        {"the header alone", Bytes{180, 0, 2}},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(Handle(c.Message)) << c.What;
        EXPECT_EQ(InMenu, 1) << c.What;
        EXPECT_EQ(PlayerCount, 0) << c.What;
        EXPECT_EQ(LobbySlotCount, 0) << c.What;
    }
    // Split screen: the second own player must be a slot too.
    SplitScreen = 1;
    Handle(GameStart(1, "MAP02_04.mpk", {SlotA, SlotB}));
    EXPECT_EQ(InMenu, 1);
}

TEST_F(ClientHandling, ThePlayerListIsTakenWithinItsTables) {
    const Bytes list = Cat({{201, 1, 2},
                            Text("Ann"),
                            {3, 2, 1, 0},
                            Text(std::string(40, 'x')),
                            {0, 9, 0, 1},
                            {2},
                            {3, 1},
                            Text("Dark Woods"),
                            {1, 200},
                            Text("Far")});
    ASSERT_TRUE(Handle(list));
    ASSERT_EQ(LobbySlotCount, 2);
    EXPECT_EQ(LobbyOption, 1);
    EXPECT_EQ(LobbySlots[1].Name.size(), 31u);
    EXPECT_EQ(LobbySlots[1].Hero, 0); // not known yet
    EXPECT_EQ(LobbySlots[1].Palette, 2);
    EXPECT_EQ(LobbySlots[1].IsComputer, 1);
    EXPECT_EQ(LobbySlots[0].Ready, 1);
    ASSERT_EQ(PlayList.Count, 2);
    EXPECT_EQ(PlayList.Entries[0].DisplayName, "Dark Woods");
    EXPECT_EQ(PlayList.Entries[0].Repeat, 3);
    EXPECT_EQ(PlayList.Entries[1].World, 3);
    EXPECT_EQ(SplitScreen, 0);
    Bytes two = list;
    two[0] = 204;
    Handle(two);
    EXPECT_EQ(SplitScreen, 1);

    // Counts beyond the tables, or a list cut short, change nothing.
    Bytes slots8 = {201, 0, 8};
    for (int i = 0; i < 8; ++i)
        slots8 = Cat({slots8, Text("E"), {1, 0, 0, 0}});
    Bytes maps101 = {201, 0, 0, 101};
    for (int i = 0; i < 101; ++i)
        maps101 = Cat({maps101, {1, 0}, Text("M")});
    for (const Bytes &bad : {slots8, maps101, Bytes(list.begin(), list.end() - 2), Bytes{201}}) {
        Handle(bad);
        EXPECT_EQ(LobbySlotCount, 2);
        EXPECT_EQ(PlayList.Count, 2);
    }
}

// The host names the client's own slot last in the list: the client's own lines and screens then use the
// name the host gave its player. A list that names no slot, or one the list does not hold, leaves it
// unknown.
TEST_F(ClientHandling, ThePlayerListNamesTheClientsOwnSlot) {
    P1Name = "Player1";
    const Bytes slots = Cat({{201, 1, 3},
                             Text("Player1"),
                             {3, 2, 1, 0},
                             Text("Player1 2"),
                             {1, 0, 1, 0},
                             Text("Grim"),
                             {2, 0, 1, 1},
                             {0}});
    struct Case {
        const char *Name;
        Bytes Tail;
        uint8_t Id;
        int16_t Own;
        std::string Shown;
    };
    const Case cases[] = {
        {"its slot", {1}, 201, 1, "Player1 2"},
        {"no slot named", {}, 201, -1, "Player1"},
        {"a slot the list does not hold", {3}, 201, -1, "Player1"},
        {"two players from its slot on", {1}, 204, 1, "Player1 2"},
        {"two players from the last slot", {2}, 204, -1, "Player1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OwnLobbySlot = 0;
        Bytes list = Cat({slots, c.Tail});
        list[0] = c.Id;
        ASSERT_TRUE(Handle(list));
        ASSERT_EQ(LobbySlotCount, 3);
        EXPECT_EQ(OwnLobbySlot, c.Own);
        EXPECT_EQ(OwnLobbyName(), c.Shown);
    }
    SplitScreen = 0;
    // A game start names the client's own player too.
    ASSERT_TRUE(Handle(GameStart(2, "MAP02_04.mpk", {SlotA, SlotB, Cat({Text("Ann 2"), {1, 0, 0}})})));
    EXPECT_EQ(OwnLobbySlot, 2);
    EXPECT_EQ(OwnLobbyName(), "Ann 2");
}

// The chat and kill lines, the left-player notice and the way back to the main menu of a level the player
// quit belong to one level: the next game starts without those of the last one.
TEST_F(ClientHandling, AGameStartsWithoutTheLastGamesLines) {
    NetBackToMain = 1;                // the last level was quit from the in-game menu
    AddChatLine(-1, 2, 0, 1, "", -1); // " was bombed by ..."
    AddChatLine(-1, 255, -1, -1, "gg", 1);
    PlayerLeftTimer = 500;
    PlayerLeftIndex = 1;
    OutgoingChatText = "late";
    ASSERT_EQ(ChatLinesShown(), 2);
    ASSERT_TRUE(Handle(GameStart(1, "MAP02_04.mpk", {SlotA, SlotB})));
    ASSERT_EQ(InMenu, 0);
    EXPECT_EQ(ChatLinesShown(), 0);
    EXPECT_EQ(PlayerLeftTimer, 0);
    EXPECT_TRUE(OutgoingChatText.empty());
    EXPECT_EQ(ScreenAfterLevel(), msMatchResults) << "the game's end shows its results";
}

// A client's lobby shows its host's play list, titles alone, in place of the player's own: the own list
// comes back when the session ends, so that a game this computer hosts afterwards plays its maps.
TEST_F(ClientHandling, TheHostsPlayListLastsAsLongAsTheSession) {
    AddPlayListFile("MAP02_04.mpk", 2);
    ASSERT_EQ(PlayList.Count, 1);
    CreateNetwork();
    const Bytes list = Cat(
        {{201, 0, 1}, Text("Ann"), {3, 2, 1, 0}, {2}, {3, 1}, Text("Dark Woods"), {1, 3}, Text("Far"), {0}});
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Handle(list));
        ASSERT_EQ(PlayList.Count, 2);
        EXPECT_EQ(PlayList.Entries[0].DisplayName, "Dark Woods");
        EXPECT_EQ(PlayList.Entries[0].FileName, "");
    }
    FreeNetwork();
    ASSERT_EQ(PlayList.Count, 1);
    EXPECT_EQ(PlayList.Entries[0].FileName, "MAP02_04.mpk");
    EXPECT_EQ(PlayList.Entries[0].Repeat, 2);
    // A session that brought no list leaves the own one as it is.
    PlayList.Entries[0].Repeat = 4;
    CreateNetwork();
    FreeNetwork();
    EXPECT_EQ(PlayList.Entries[0].Repeat, 4);
}

TEST_F(ClientHandling, ReadyFlagsChatAndTheHostsQuit) {
    Handle(
        Cat({{201, 1, 3}, Text("A"), {1, 0, 0, 0}, Text("B"), {2, 0, 0, 0}, Text("C"), {3, 0, 0, 0}, {0}}));
    ASSERT_EQ(LobbySlotCount, 3);
    // One flag short: the last slot keeps its state.
    Handle(Bytes{203, 1, 2});
    EXPECT_TRUE(LobbySlots[0].Ready && LobbySlots[0].Connected);
    EXPECT_TRUE(!LobbySlots[1].Ready && !LobbySlots[1].Connected);
    EXPECT_TRUE(!LobbySlots[2].Ready && LobbySlots[2].Connected);
    Handle(Cat({{200}, Text("hello there")}));
    EXPECT_EQ(MessageLog[MessageCount - 1], "hello there");
    Handle(Bytes{182});
    EXPECT_EQ(NetHoldState, 0);
    Handle(Bytes{151});
    EXPECT_EQ(MenuState, msVersionMismatch);
    EXPECT_FALSE(Handle(Bytes{160, 1, 2}));
}
