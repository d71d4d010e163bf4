// The lobby, the map browser and the play-list file screens driven as the host drives them: clicks on
// what a frame drew and typed keys, through the real main loop, with no session (a host alone).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/game_state.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "core/map_catalogue.h"
#include "core/random.h"
#include "core/settings.h"
#include "frontend/lobby.h"
#include "frontend/map_browser.h"
#include "frontend/menu.h"
#include "frontend/menu_widgets.h"
#include "frontend/message_log.h"
#include "frontend/network_screens.h"
#include "frontend/play_list.h"
#include "frontend/texts.h"
#include "net/lobby_messages.h"
#include "net/network.h"
#include "net/web_game_list.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "render/draw_record.h"
#include "render/font_text.h"
#include "tests/net/session_fixture.h"
#include "tests/support/game_state_test.h"
#include "tests/support/menu_driver.h"
#include "tests/support/temp_dir.h"

namespace {

class LobbyScreens : public GameStateTest {
protected:
    void SetUp() override {
        InstallMenuFixtureFrames();
        GameIniPath = dir.File("game.ini");
        UserDataPath = dir.Path();
        ClearWorldTable();
        for (const char *name :
             {"MAP01_01.mpk", "MAP01_04.mpk", "MAP02_04.mpk", "MAP03_01.mpk", "MAP04_02.mpk"})
            RegisterExtraMap(name, true);
        for (TWorldMapList &w : WorldTable)
            std::fill(std::begin(w.Available), std::end(w.Available), uint8_t{1});
        PlayList = tCurrent_Map_List{};
        P1Name = "Ann", P1Type = 3, P1Pal = 0;
        NetGame = 1, IsServer = 1, SplitScreen = 0;
        HostMaxPlayers = 7;
        ComputerPlayerCount = 0;
        NetClientCount = 0;
        LobbyOption = 1;
        MessageCount = 0;
        TextFocus = 0;
        RandSeed = 3;
        InMenu = 1;
        MenuState = msLobby;
        TickCalls.MenuFrame = &MenuFrameWithoutRequests;
        MenuRequests = TMenuRequests{};
        driver.Ticks(2);
    }
    static const TDrawnItem *Drawn(const std::string &text) {
        for (const TDrawnItem &item : DrawRecord.Items)
            if (item.Kind == TDrawnItem::KindText && item.Text.rfind(text, 0) == 0)
                return &item;
        return nullptr;
    }
    void Type(const std::string &text) {
        for (char c : text)
            driver.Key(static_cast<uint16_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
    }
    TempDir dir;
    TMenuDriver driver;
};

} // namespace

TEST_F(LobbyScreens, TheHostAddsComputerPlayersChangesThemAndChats) {
    EXPECT_NE(Drawn("Ann"), nullptr);
    ASSERT_TRUE(driver.ClickText("Add Computer Player"));
    ASSERT_TRUE(driver.ClickText("Add Computer Player"));
    ASSERT_EQ(LobbySlotCount, 3);
    const std::string bot = LobbySlots[1].Name;
    EXPECT_NE(Drawn(bot), nullptr);
    EXPECT_NE(Drawn(TableText(HeroNames, LobbySlots[1].Hero)), nullptr);

    // The hero of a computer player goes round with a click on it.
    const uint8_t hero = LobbySlots[2].Hero;
    ASSERT_TRUE(driver.ClickText(TableText(HeroNames, hero)));
    EXPECT_EQ(LobbySlots[2].Hero, hero % 7 + 1);
    // A right click on its name removes it.
    ASSERT_TRUE(driver.RightClickText(bot));
    ASSERT_EQ(LobbySlotCount, 2);
    EXPECT_EQ(Drawn(bot), nullptr);

    ASSERT_TRUE(driver.ClickText("Hard"));
    EXPECT_EQ(LobbyOption, 2);

    driver.Click(100, 570);
    Type("hi all");
    driver.Key(13);
    ASSERT_GE(MessageCount, 1);
    EXPECT_EQ(MessageLog[MessageCount - 1], "Ann: hi all");
    EXPECT_NE(Drawn("Ann: hi all"), nullptr);

    // With an empty play list "Start Game!" opens the map browser.
    ASSERT_TRUE(driver.ClickText("Start Game!"));
    EXPECT_EQ(MenuState, msMapBrowser);
    EXPECT_EQ(MenuRequests.GameStarts, 0);
}

// Every count of the game's free places leaves out the clients that have not asked to join the lobby,
// whose places a join takes: the game list's free slots and what a search is told agree, and the host's
// computer player and its second player take a place exactly while one is free, the place of such a
// client when they need it.
TEST_F(LobbyScreens, AClientThatNeverAskedToJoinHoldsNoneOfTheFreePlaces) {
    const struct {
        const char *Name;
        int32_t Capacity;
        bool Split;
        int Computers;
        std::vector<int> Clients; // the players of each client; 0: it never asked to join
        int32_t Free;
        const char *Button; // what the host clicks next
    } cases[] = {
        {"the last place held by one that never asked", 4, false, 0, {1, 0, 1}, 1, "Add Computer Player"},
        {"the second player on the last place", 4, false, 0, {1, 0, 1}, 1, "One player on this computer"},
        {"every place kept", 4, false, 1, {1, 1}, 0, "Add Computer Player"},
        {"every place kept, no second player", 3, false, 0, {1, 1}, 0, "One player on this computer"},
        {"two here, two computers, a client of two, one that never asked",
         7,
         true,
         2,
         {2, 0},
         1,
         "Add Computer Player"},
        {"six that never asked", 7, false, 0, {0, 0, 0, 0, 0, 0}, 6, "One player on this computer"},
    };
    // No deadline of a client that never asks passes meanwhile.
    RelayClock = [] { return 5000u; };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        FreeNetwork();
        NetClientCount = 0;
        ComputerPlayerCount = 0;
        HostMaxPlayers = c.Capacity;
        SplitScreen = c.Split ? 1 : 0;
        for (int i = 0; i < c.Computers; ++i)
            ASSERT_TRUE(AddComputerPlayer());
        int neverAsked = 0;
        for (const int players : c.Clients) {
            tServer_Connection &client = NetClients[AddNetPlayer(static_cast<DPID>(100 + NetClientCount))];
            client.JoinHandled = players > 0 ? 1 : 0;
            client.TwoPlayers = players == 2 ? 1 : 0;
            client.Name1 = "Cy", client.Name2 = "Di";
            neverAsked += players == 0 ? 1 : 0;
        }
        CreateNetwork();
        NetObject->HostSession("Lobby", "Ann", 0, true);
        ASSERT_EQ(NetObject->State, 1);
        driver.Ticks(2);
        EXPECT_EQ(OwnGameEntry.FreeSlots, c.Free);

        TSessionPeer search(TestSessionOptions());
        search.Net.StartSessionSearch("127.0.0.1", NetObject->HostPort());
        const uint32_t start = GetTickCount();
        while (search.Net.SessionCount() == 0 && search.Net.UnjoinableSessions.empty() &&
               GetTickCount() - start < 15000) {
            driver.Ticks(1);
            search.Net.TimerTick();
            SleepMs(1);
        }
        if (c.Free > 0) {
            ASSERT_EQ(search.Net.SessionCount(), 1);
            EXPECT_EQ(search.Net.Sessions[0].MaxPlayers, static_cast<uint32_t>(c.Capacity));
            EXPECT_EQ(search.Net.Sessions[0].CurrentPlayers, static_cast<uint32_t>(c.Capacity - c.Free));
        } else {
            EXPECT_EQ(search.Net.SessionCount(), 0);
            EXPECT_EQ(search.Net.UnjoinableSessions.size(), 1u) << "listed as full";
        }

        const int computers = ComputerPlayerCount, split = SplitScreen;
        const bool full = CountOccupiedSlots() >= c.Capacity;
        ASSERT_TRUE(driver.ClickText(c.Button));
        driver.Ticks(1);
        const bool took = ComputerPlayerCount + SplitScreen == computers + split + 1;
        EXPECT_EQ(took, c.Free > 0);
        EXPECT_EQ(OwnGameEntry.FreeSlots, std::max(c.Free - 1, 0));
        int stillThere = 0;
        for (int i = 0; i < ClientRecordsInUse(); ++i)
            stillThere += NetClients[i].JoinHandled ? 0 : 1;
        EXPECT_EQ(stillThere, neverAsked - (took && full ? 1 : 0))
            << "a client that never asked gave its place";
        search.Net.StopSessionSearch();
    }
    FreeNetwork();
    RelayClock = GetTickCount;
    HostMaxPlayers = 7;
}

// A client whose player the host named apart from another (both asked for "Ann") shows that name: in the
// list, in its own name box (which shows what is typed while the player types in it) and under its own
// lines.
TEST_F(LobbyScreens, AClientShowsTheNameItsHostGaveItsPlayer) {
    IsServer = 0;
    // Two slots (name, hero, palette, ready, person), no maps, then the client's own slot.
    const std::vector<uint8_t> list = {201, 1,   2,   3,   'A', 'n', 'n', 3, 0, 1, 0, 5,
                                       'A', 'n', 'n', ' ', '2', 3,   0,   1, 0, 0, 1};
    ASSERT_TRUE(ClientHandleLobbyMessage(list.data(), list.size()));
    driver.Ticks(2);
    EXPECT_NE(Drawn("Ann 2"), nullptr);
    const auto nameBox = [] {
        for (const TDrawnItem &item : DrawRecord.Items)
            if (item.Kind == TDrawnItem::KindText && item.X >= 515 && item.X < 695 && item.Y >= 368 &&
                item.Y < 408)
                return item.Text;
        return std::string("(none)");
    };
    EXPECT_EQ(nameBox(), "Ann 2");
    driver.Click(605, 385);
    const std::string typed = nameBox(); // with the caret, when it blinks
    EXPECT_TRUE(typed == "Ann" || typed == "Ann_") << typed;
    driver.Click(100, 570);
    Type("hi");
    driver.Key(13);
    ASSERT_GE(MessageCount, 1);
    EXPECT_EQ(MessageLog[MessageCount - 1], "Ann 2: hi");
    EXPECT_NE(Drawn("Ann 2: hi"), nullptr);
}

TEST_F(LobbyScreens, APlayListIsBuiltSavedAndLoadedThroughTheScreens) {
    ASSERT_TRUE(driver.ClickText("Map Browser"));
    ASSERT_EQ(MenuState, msMapBrowser);
    EXPECT_NE(Drawn("Select"), nullptr); // the empty list
    // The first world's maps; a click adds one, twice raises its repeat.
    ASSERT_TRUE(driver.ClickText(WorldTable[0].Titles[1]));
    driver.Click(60, 93 + 16 + 14); // the same row (its title now shows in the play list too)
    ASSERT_EQ(PlayList.Count, 1);
    EXPECT_EQ(PlayList.Entries[0].Repeat, 2);
    EXPECT_NE(Drawn("2x"), nullptr);
    // The next world, and one of its maps.
    ASSERT_TRUE(driver.ClickText(std::string("Map Type: ") + WorldNames[0]));
    ASSERT_EQ(BrowserWorld, 1);
    ASSERT_TRUE(driver.ClickText(WorldTable[1].Titles[0]));
    ASSERT_EQ(PlayList.Count, 2);

    ASSERT_TRUE(driver.ClickText("Save List..."));
    ASSERT_EQ(MenuState, msSavePlayList);
    for (int i = 0; i < 6; ++i)
        driver.Key(8);
    Type("duel");
    driver.Key(13);
    EXPECT_EQ(MenuState, msMapBrowser);
    EXPECT_TRUE(FileExists(MapListFolder() + "duel.MapList"));

    ASSERT_TRUE(driver.ClickText("Clear List"));
    EXPECT_EQ(PlayList.Count, 0);
    ASSERT_TRUE(driver.ClickText("Load List..."));
    ASSERT_EQ(MenuState, msLoadPlayList);
    ASSERT_TRUE(driver.ClickText("duel"));
    EXPECT_EQ(MenuState, msMapBrowser);
    ASSERT_EQ(PlayList.Count, 2);
    EXPECT_EQ(PlayList.Entries[0].Repeat, 2);
    EXPECT_EQ(PlayList.Entries[1].World, 1);

    // A right click on a title removes the entry; the random draw fills the list again.
    ASSERT_TRUE(driver.RightClickText(PlayList.Entries[1].DisplayName));
    EXPECT_EQ(PlayList.Count, 1);
    ASSERT_TRUE(driver.ClickText("Randomize Now!"));
    EXPECT_EQ(PlayList.TotalGames, RandomTotalGames);
    EXPECT_GE(PlayList.Count, 1);

    driver.Key(27);
    EXPECT_EQ(MenuState, msLobby);
    // Alone the host cannot start; with a computer player it can.
    ASSERT_TRUE(driver.ClickText("Start Game!"));
    EXPECT_EQ(MenuRequests.GameStarts, 0);
    ASSERT_TRUE(driver.ClickText("Add Computer Player"));
    ASSERT_TRUE(driver.ClickText("Start Game!"));
    EXPECT_EQ(MenuRequests.GameStarts, 1);
}

// A play list that cannot be written (here a file takes the place of the play-list folder) is told, as
// a hero that cannot be saved is: which list, which file and why, in a message box (the terminal gets it
// too); the browser goes on with the list as it was. The same for "Last played" at the start of a series.
TEST_F(LobbyScreens, APlayListThatCannotBeSavedIsTold) {
    WriteTextFile(dir.File("MapLists"), "a file in the play-list folder's place");
    std::vector<std::string> told;
    SetMessageBoxHook([&](const std::string &, const std::string &text) {
        told.push_back(text);
        return true;
    });
    ASSERT_TRUE(driver.ClickText("Map Browser"));
    ASSERT_TRUE(driver.ClickText(WorldTable[0].Titles[1]));
    ASSERT_TRUE(driver.ClickText("Save List..."));
    for (int i = 0; i < 6; ++i)
        driver.Key(8);
    Type("duel");
    driver.Key(13);
    EXPECT_EQ(MenuState, msMapBrowser);
    EXPECT_EQ(PlayList.Count, 1);
    SaveCurrentMapList();
    SetMessageBoxHook(nullptr);
    ASSERT_EQ(told.size(), 2u);
    const std::pair<std::string, std::string> lists[] = {{"duel", "MapLists/duel.MapList"},
                                                         {"Last played", "MapLists/Last played.MapList"}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NE(told[i].find("\"" + lists[i].first + "\""), std::string::npos) << told[i];
        EXPECT_NE(told[i].find(dir.File(lists[i].second)), std::string::npos) << told[i];
        EXPECT_NE(told[i].find(std::strerror(ENOTDIR)), std::string::npos) << told[i];
    }
    EXPECT_EQ(ReadTextFile(dir.File("MapLists")), "a file in the play-list folder's place");
}

// A name typed with accented letters is saved under a UTF-8 file name; Load List shows the lists in
// the game's letters, whether their files are named in UTF-8 or, saved before, in Windows-1250 bytes,
// and a letter the game has no glyph for as one stand-in; each loads the list it shows.
TEST_F(LobbyScreens, PlayListNamesWithAccentedLettersAreShownAndLoaded) {
    ASSERT_TRUE(driver.ClickText("Map Browser"));
    ASSERT_TRUE(driver.ClickText(WorldTable[0].Titles[1]));
    ASSERT_TRUE(driver.ClickText("Save List..."));
    for (int i = 0; i < 6; ++i)
        driver.Key(8);
    for (const char *letter : {"\xC4\x8C", "e", "r", "n", "\xC3\xA1", "k", " ", "H", "r", "y"}) {
        FormKeyPress(letter);
        driver.Ticks(2);
    }
    EXPECT_EQ(PlayListSaveName, "\xC8"
                                "ern\xE1k Hry");
    driver.Key(13);
    EXPECT_EQ(MenuState, msMapBrowser);
    const std::string cernakOnDisk = "\xC4\x8C"
                                     "ern\xC3\xA1k Hry.MapList";
    ASSERT_EQ(ListFiles(MapListFolder()), std::vector<std::string>{cernakOnDisk});
    // Two lists more, told apart by their repeat: one saved before under Windows-1250 bytes ("Škoda"),
    // one named in UTF-8 with a letter outside the game's letters ("Ωmega").
    const std::string cernak = MapListFolder() + cernakOnDisk;
    ASSERT_TRUE(std::filesystem::copy_file(cernak, MapListFolder() + "\x8Akoda.MapList"));
    ASSERT_TRUE(std::filesystem::copy_file(cernak, MapListFolder() + "\xCE\xA9mega.MapList"));
    std::filesystem::resize_file(MapListFolder() + "\x8Akoda.MapList", 4); // an empty list
    const struct {
        const char *shown;
        int count;
    } rows[] = {{"\xC8"
                 "ern\xE1k Hry",
                 1},
                {"\x8Akoda", 0},
                {"?mega", 1}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.shown);
        PlayList.Count = 7;
        ASSERT_TRUE(driver.ClickText("Load List..."));
        ASSERT_EQ(MenuState, msLoadPlayList);
        ASSERT_TRUE(driver.ClickText(row.shown));
        EXPECT_EQ(MenuState, msMapBrowser);
        EXPECT_EQ(PlayList.Count, row.count);
    }
    // Chosen in the save screen, a list saved before is the one the name overwrites.
    ASSERT_TRUE(driver.ClickText("Save List..."));
    ASSERT_TRUE(driver.ClickText("\x8Akoda"));
    EXPECT_EQ(PlayListSaveName, "\x8Akoda");
    EXPECT_NE(Drawn("(Overwrite?!)"), nullptr);
}

// A play list saved under a long file name is shown cut to the list's panel, with "...", and still
// loads; the save screen shows the end of such a name where typing goes on.
TEST_F(LobbyScreens, LongPlayListNamesStayInsideTheirPanel) {
    const std::string longName =
        "A very long play list name for the evening tournament with friends and foes";
    PlayList.Count = 1;
    PlayList.Entries[0] = {WorldTable[0].Titles[0], WorldTable[0].Files[0], 3, 0, 0};
    ASSERT_TRUE(SaveMapList(longName));
    PlayList.Entries[0].Repeat = 1;
    ASSERT_TRUE(SaveMapList("duel"));
    PlayList = tCurrent_Map_List{};
    const auto rowsOutside = [] {
        std::vector<std::string> outside;
        for (const TDrawnItem &item : DrawRecord.Items)
            if (item.Kind == TDrawnItem::KindText && item.Hoverable && item.Y >= 92 && item.Y < 300 &&
                (item.X < 210 || item.X + item.W > 540))
                outside.push_back(item.Text);
        return outside;
    };
    ASSERT_TRUE(driver.ClickText("Map Browser"));
    ASSERT_TRUE(driver.ClickText("Load List..."));
    ASSERT_EQ(MenuState, msLoadPlayList);
    EXPECT_EQ(rowsOutside(), std::vector<std::string>{});
    const TDrawnItem *row = Drawn("A very long");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Text.substr(row->Text.size() - 3), "...");
    ASSERT_TRUE(driver.ClickText(row->Text));
    EXPECT_EQ(MenuState, msMapBrowser);
    ASSERT_EQ(PlayList.Count, 1);
    EXPECT_EQ(PlayList.Entries[0].Repeat, 3) << "the long-named list is the one loaded";

    ASSERT_TRUE(driver.ClickText("Save List..."));
    ASSERT_EQ(MenuState, msSavePlayList);
    EXPECT_EQ(rowsOutside(), std::vector<std::string>{});
    ASSERT_TRUE(driver.ClickText(Drawn("A very long")->Text));
    EXPECT_EQ(PlayListSaveName, longName);
    driver.Ticks(1);
    for (const TDrawnItem &item : DrawRecord.Items)
        if (item.Kind == TDrawnItem::KindText && item.Y == 331) {
            EXPECT_TRUE(item.X >= 255 && item.X + item.W <= 545) << item.Text << " at " << item.X;
        }
}

// Every play list the screens show loads the list it shows and is saved over its own row, whatever its
// file is named: a name outside the game's letters (shown "??"), one holding a backslash, one of dots.
TEST_F(LobbyScreens, EveryListedPlayListLoadsAndIsSavedOverItsOwnRow) {
    PlayList.Count = 1;
    PlayList.Entries[0] = {WorldTable[0].Titles[0], WorldTable[0].Files[0], 1, 0, 0};
    ASSERT_TRUE(SaveMapList("seed"));
    const std::string folder = MapListFolder();
    const struct {
        const char *File, *Shown;
    } rows[] = {{"\xE6\x97\xA5\xE6\x9C\xAC.MapList", "??"}, {"x\\y.MapList", "x\\y"}, {"...MapList", ".."}};
    std::vector<std::string> files;
    for (const auto &row : rows) {
        ASSERT_TRUE(std::filesystem::copy_file(folder + "seed.MapList", folder + row.File));
        files.push_back(row.File);
    }
    ASSERT_TRUE(DeleteFile(folder + "seed.MapList"));
    std::sort(files.begin(), files.end());
    ASSERT_TRUE(driver.ClickText("Map Browser"));
    int16_t repeat = 1;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.File);
        PlayList.Count = 0;
        ASSERT_TRUE(driver.ClickText("Load List..."));
        ASSERT_TRUE(driver.ClickText(row.Shown));
        EXPECT_EQ(MenuState, msMapBrowser);
        ASSERT_EQ(PlayList.Count, 1);
        EXPECT_EQ(PlayList.Entries[0].Repeat, repeat);
        PlayList.Entries[0].Repeat = ++repeat;
        ASSERT_TRUE(driver.ClickText("Save List..."));
        ASSERT_TRUE(driver.ClickText(row.Shown));
        EXPECT_NE(Drawn("(Overwrite?!)"), nullptr);
        driver.Key(13);
        EXPECT_EQ(MenuState, msMapBrowser);
        EXPECT_EQ(ListFiles(folder), files);
        const std::string bytes = ReadTextFile(folder + row.File);
        ASSERT_GE(bytes.size(), 6u);
        EXPECT_EQ(bytes[4], repeat) << "the row's own file holds the list saved over it";
        // The next list starts from the first one's repeat.
        repeat = 1;
    }
}

// The load and save screens read the play-list folder as they open and after a list is deleted there, not
// every frame: a list another program adds meanwhile shows the next time the screen opens.
TEST_F(LobbyScreens, ThePlayListScreensReadTheFolderAsTheyOpen) {
    PlayList.Count = 1;
    PlayList.Entries[0] = {WorldTable[0].Titles[0], WorldTable[0].Files[0], 1, 0, 0};
    ASSERT_TRUE(SaveMapList("one"));
    ASSERT_TRUE(driver.ClickText("Map Browser"));
    for (const char *screen : {"Load List...", "Save List..."}) {
        SCOPED_TRACE(screen);
        ASSERT_TRUE(driver.ClickText(screen));
        EXPECT_NE(Drawn("one"), nullptr);
        ASSERT_TRUE(SaveMapList("two"));
        driver.Ticks(3);
        EXPECT_EQ(Drawn("two"), nullptr);
        driver.Key(27);
        ASSERT_EQ(MenuState, msMapBrowser);
        ASSERT_TRUE(driver.ClickText(screen));
        EXPECT_NE(Drawn("two"), nullptr);
        driver.Key(27);
        ASSERT_TRUE(DeleteFile(MapListFolder() + "two.MapList"));
    }
    // A list deleted in the save screen leaves its row at once.
    ASSERT_TRUE(driver.ClickText("Save List..."));
    ASSERT_TRUE(driver.RightClickText("one"));
    EXPECT_FALSE(MapListExists("one"));
    EXPECT_EQ(Drawn("one"), nullptr);
}

// Typed into Save Play List As: (the name box takes 200 pixels), wide letters fill the box and the narrow
// ones typed after them are not taken: no name misses a letter from its middle.
TEST_F(LobbyScreens, TheListNameStopsAtTheFirstLetterThatDoesNotFit) {
    PlayList.Count = 1;
    PlayList.Entries[0] = {WorldTable[0].Titles[0], WorldTable[0].Files[0], 1, 0, 0};
    ASSERT_TRUE(driver.ClickText("Map Browser"));
    ASSERT_TRUE(driver.ClickText("Save List..."));
    for (int i = 0; i < 6; ++i)
        driver.Key(8);
    ASSERT_EQ(PlayListSaveName, "");
    // A wide letter and a narrow one that still fits after as many wide ones as the box takes.
    char wide = 0, narrow = 0;
    for (char w = 'a'; w <= 'z' && wide == 0; ++w) {
        std::string full;
        while (TextWidth(full + w) <= 200)
            full += w;
        for (char n = 'a'; n <= 'z' && wide == 0; ++n)
            if (TextWidth(full + n) <= 200)
                wide = w, narrow = n;
    }
    ASSERT_NE(wide, 0);
    for (int i = 0; i < 40; ++i)
        FormKeyDown(static_cast<uint16_t>(wide - 'a' + 'A'), 0),
            FormKeyUp(static_cast<uint16_t>(wide - 'a' + 'A'), 0);
    for (int i = 0; i < 6; ++i)
        FormKeyDown(static_cast<uint16_t>(narrow - 'a' + 'A'), 0),
            FormKeyUp(static_cast<uint16_t>(narrow - 'a' + 'A'), 0);
    driver.Ticks(60);
    ASSERT_FALSE(PlayListSaveName.empty());
    EXPECT_EQ(PlayListSaveName, std::string(PlayListSaveName.size(), wide));
}

// The lobby's chat box stops at the first letter that does not fit; once the line is sent, the same text
// typed again takes a narrower letter that fits after it.
TEST_F(LobbyScreens, ASentChatLineLeavesTheBoxFreeForTheNextOne) {
    // The box measures its text after the player's name, within 735 pixels.
    char wide = 0, narrow = 0;
    std::string full;
    for (char w = 'a'; w <= 'z' && wide == 0; ++w) {
        full.clear();
        while (TextWidth("Ann" + full + w) <= 735)
            full += w;
        for (char n = 'a'; n <= 'z' && wide == 0; ++n)
            if (TextWidth("Ann" + full + n) <= 735)
                wide = w, narrow = n;
    }
    ASSERT_NE(wide, 0);
    driver.Click(100, 570);
    Type(full + wide);
    ASSERT_EQ(ChatText, full) << "the letter that does not fit";
    const int32_t said = MessageCount;
    driver.Key(13);
    ASSERT_GT(MessageCount, said) << "the line was not sent";
    ASSERT_EQ(ChatText, "");
    Type(full + narrow);
    EXPECT_EQ(ChatText, full + narrow);
}
