// The lobby with a joined client and the map browser drawn with the demo data, each compared with a
// stored picture. No session exists: the client is a record of the host's, as a join leaves it.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/main_loop.h"
#include "core/map_catalogue.h"
#include "core/players.h"
#include "core/random.h"
#include "core/settings.h"
#include "frontend/hero_portrait.h"
#include "frontend/lobby.h"
#include "frontend/map_browser.h"
#include "frontend/message_log.h"
#include "frontend/network_screens.h"
#include "frontend/play_list.h"
#include "net/network.h"
#include "tests/render/menu_picture.h"

namespace {

class LobbyPicture : public MenuPicture {
protected:
    void SetUp() override {
        MenuPicture::SetUp();
        CursorBlink = 1;
        RandSeed = 8;
        NetGame = 1, IsServer = 1, SplitScreen = 0;
        P1Name = "Ann", P1Type = 3, P1Pal = 0;
        HostMaxPlayers = 7;
        LobbyOption = 1;
        LoadHeroPortrait(P1Type, P1Pal, PortraitSlotFrame);
        ClearMessageLog();
        AddNetPlayer(5);
        NetClients[0].Name1 = "Cyril", NetClients[0].Hero1 = 6, NetClients[0].Ready = 1;
        NetClients[0].JoinHandled = 1;
        ComputerPlayerCount = 0;
        AddComputerPlayer();
        AddComputerPlayer();
        for (TWorldMapList &w : WorldTable)
            std::fill(std::begin(w.Available), std::end(w.Available), uint8_t{1});
        PlayList = tCurrent_Map_List{};
        AddPlayListMap(0, 0);
        AddPlayListMap(0, 0);
        AddPlayListMap(1, 1);
        AddPlayListMap(2, 0);
        AppendMessageLine("Cyril joined the game.");
        AppendMessageLine("Ann: good luck, all of you!");
        AppendMessageLine("Cyril: see you at the gate");
    }
    void TearDown() override {
        for (tServer_Connection &c : NetClients)
            c = tServer_Connection{};
        NetClientCount = 0;
        ComputerPlayerCount = 0;
        NetGame = IsServer = 0;
        MenuPicture::TearDown();
    }
};

TEST_F(LobbyPicture, HostLobbyWithAJoinedClient) {
    Show(msLobby, 120, 98); // the pointer on the first computer player's name
    Check("lobby");
}

TEST_F(LobbyPicture, MapBrowserWithAPlayList) {
    BrowserWorld = 1;
    Show(msMapBrowser, 60, 93 + 16 * 2 + 14);
    Check("map_browser");
}

// Play lists saved under long names, listed inside their panel, and names with accented letters shown in
// the game's letters: one saved by the game (in UTF-8 on disk), one saved before under Windows-1250 bytes,
// and one named in UTF-8 with a letter the game has no glyph for, shown as one stand-in.
TEST_F(LobbyPicture, LoadPlayListWithLongNames) {
    UserDataPath = dir.Path();
    for (const char *name : {"A very long play list name for the evening tournament with friends",
                             "Ve\xE8"
                             "ern\xED turnaj",
                             "Short"})
        ASSERT_TRUE(SaveMapList(name));
    for (const char *file : {"\xC8"
                             "ern\xE1k Hry.MapList",
                             "\xCE\xA9mega.MapList"})
        ASSERT_TRUE(std::filesystem::copy_file(MapListFolder() + "Short.MapList", MapListFolder() + file));
    FileListTop = 0;
    Show(msLoadPlayList, 700, 580);
    Check("load_play_list_long_names");
    UserDataPath.clear();
}

TEST_F(LobbyPicture, MatchResultsAfterTheSecondMap) {
    RebuildLobbyList();
    PlayList.GamesPlayed = 2;
    const int16_t wins[] = {1, 0, 1, 0}, kills[] = {4, 2, 3, 1};
    for (int i = 0; i < LobbySlotCount && i < 4; ++i) {
        PlayerRecords[i].LevelsWon = wins[i];
        PlayerRecords[i].Kills = kills[i];
    }
    Show(msMatchResults, 595, 530); // the pointer on the next-map button
    Check("match_results");
    for (int i = 0; i < 4; ++i)
        PlayerRecords[i] = TPlayerRec{};
}

} // namespace
