// The join screens and the Internet game list drawn with the demo data, each compared with a stored
// picture: the address entry with its three fields, the address book scrolled with the pointer on an
// entry, and the game list with games that can and cannot be joined. Nothing here searches or pings.
#include <gtest/gtest.h>

#include "core/main_loop.h"
#include "core/settings.h"
#include "data/graphics_sets.h"
#include "frontend/network_screens.h"
#include "net/web_game_list.h"
#include "render/draw_record.h"
#include "tests/render/menu_picture.h"

namespace {

class NetworkPicture : public MenuPicture {
protected:
    void SetUp() override {
        MenuPicture::SetUp();
        ResetWebList();
        CursorBlink = 1;
    }
    void TearDown() override {
        ResetWebList();
        GameConfig.IPBookCount = 0;
        IPBookTop = 0;
        JoinStage = 0;
        MenuPicture::TearDown();
    }
};

// The multiplayer screens draw the "MULTIPLAYER" row picture from the top as their heading, over the
// game's title: the plate ends where the title begins.
TEST_F(NetworkPicture, TheHeadingPlateEndsAboveTheTitle) {
    DrawRecord.Active = true;
    Show(msMultiplayer, 10, 590);
    const TDrawnItem *plate = FindDrawnFrame(SetMenu, 1), *title = FindDrawnFrame(SetMenu, 14);
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_LE(plate->Y + plate->H, title->Y) << "the plate covers the top of the title";
    DrawRecord.Active = false;
}

TEST_F(NetworkPicture, AddressEntryWithItsThreeFields) {
    JoinStage = 3;
    JoinAddressText = "127.0.0.1";
    JoinPortText = "2350";
    BookNameText = "Home";
    EditingAddress = 0;
    EditingBookName = 1;
    Show(msJoinGame, 700, 580);
    Check("join_address");
}

TEST_F(NetworkPicture, AddressBookScrolled) {
    const char *names[] = {"Home",   "Office", "Castle", "Old mill", "Club",
                           "Bridge", "Tower",  "Cellar", "Harbour"};
    GameConfig.IPBookCount = 9;
    for (int i = 0; i < 9; ++i)
        GameConfig.IPBook[i] = {"127.0.0." + std::to_string(i + 1), names[i], 2350};
    IPBookTop = 2;
    JoinStage = 4;
    Show(msJoinGame, 375, 353 + 16 * 3 + 14);
    Check("join_book");
}

TEST_F(NetworkPicture, InternetGamesWithTheirPings) {
    const struct {
        const char *name;
        int32_t players, free, ping, hostMax;
    } games[] = {{"Hall of Echoes", 7, 4, 35, 0}, {"Deep Caves", 4, 1, 350, 300},
                 {"Night Run", 6, 5, -1, 0},      {"Far Away", 7, 6, 520, 0},
                 {"Tower Fight", 2, 1, 80, 100},  {"Prisoners", 5, 0, 120, 0}};
    for (const auto &g : games) {
        tInetGame &e = GameList[GameListCount++];
        e.Name = g.name;
        e.MaxPlayers = g.players;
        e.FreeSlots = g.free;
        e.Ping.store(g.ping);
        e.MaxPing = g.hostMax;
    }
    MaxPing = 400;
    Show(msInternetGames, 225, 363 + 14);
    Check("internet_games");
}

// Names and numbers as a list service may send them: each stays inside its column.
TEST_F(NetworkPicture, InternetGamesWithLongNamesAndHugeNumbers) {
    std::string longName;
    while (longName.size() < WebListMaxName)
        longName += "The Grand Tournament of the Seven Kingdoms ";
    longName.resize(WebListMaxName);
    const struct {
        std::string name;
        int32_t players, free, ping;
    } games[] = {{longName, 2147483647, -2147483647 - 1, 2147483647},
                 {"Zo\xC3\xAB's caf\xC3\xA9", 7, 5, 35},
                 {"Night Run", 6, 5, 120}};
    for (const auto &g : games) {
        tInetGame &e = GameList[GameListCount++];
        e.Name = g.name;
        e.MaxPlayers = g.players;
        e.FreeSlots = g.free;
        e.Ping.store(g.ping);
    }
    MaxPing = 0;
    Show(msInternetGames, 700, 580);
    Check("internet_games_long_names");
    MaxPing = 400;
}

} // namespace
