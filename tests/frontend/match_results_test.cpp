// The match results between the levels of a series, driven as a host and as a client drive them through
// the real main loop, with no session.
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "core/main_loop.h"
#include "core/random.h"
#include "core/settings.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "frontend/menu_widgets.h"
#include "frontend/message_log.h"
#include "net/connected_clients.h"
#include "net/network.h"
#include "render/draw_record.h"
#include "tests/support/game_state_test.h"
#include "tests/support/menu_driver.h"
#include "tests/support/temp_dir.h"

namespace {

// The fixture sets the globals to a host on the results screen of a two-slot game with no clients.
// A test changes those globals, runs ticks so that the screen is drawn from them, then looks up
// the drawn text or clicks it by its label. What a click did is read back from the globals and
// from MenuRequests.
class MatchResults : public GameStateTest {
protected:
    void SetUp() override {
        InstallMenuFixtureFrames();
        UserDataPath = dir.Path();
        PlayList = tCurrent_Map_List{};
        P1Name = "Ann";
        NetGame = 1, IsServer = 1, SplitScreen = 0;
        NetClientCount = 0;
        LobbySlotCount = 2;
        LobbySlots[0] = {"Ann", 3, 0, NoClient, 1, 1, 0};
        LobbySlots[1] = {"Cy", 2, 0, NoClient, 0, 1, 0};
        ServerQuitNotice = 0;
        ClientReady = 0;
        MessageCount = 0;
        TextFocus = 0;
        RandSeed = 3;
        InMenu = 1;
        MenuState = msMatchResults;
        // The tests count game starts in MenuRequests after the frames have run, so each begins
        // with it cleared.
        TickCalls.MenuFrame = &MenuFrameWithoutRequests;
        MenuRequests = TMenuRequests{};
    }
    void TearDown() override {
        // Goes through the whole capacity rather than NetClientCount, so an entry a test filled by
        // hand is cleared whatever the count says.
        for (int i = 0; i < NetClientCapacity; ++i)
            NetClients[i] = tServer_Connection{};
    }
    // The ticks come after both numbers are set, so text looked up next belongs to this series,
    // even when one test calls this several times.
    void Series(int16_t total, int16_t played) {
        PlayList.TotalGames = total;
        PlayList.GamesPlayed = played;
        driver.Ticks(2);
    }
    TempDir dir;
    TMenuDriver driver;
};

TEST_F(MatchResults, TheSummarySaysHowManyMapsRemain) {
    struct Case {
        int16_t Total, Played;
        const char *Remaining; // nullptr: no line
        bool NextMap;
    };
    // What remains is Total minus Played: 3 - 2 = 1 gives the sentence, 4 - 2 = 2 the number, and
    // 3 - 3 = 0 no line and no next map to start.
    const Case cases[] = {
        {3, 2, "The Last Map Is Remaining!", true},
        {4, 2, "Maps Remaining: 2", true},
        {3, 3, nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Total << " games, " << c.Played << " played");
        Series(c.Total, c.Played);
        // Both wordings are looked for in every case, so the wrong one showing fails too. The null
        // check must come first: a std::string cannot be built from nullptr.
        EXPECT_EQ(FindDrawnText("The Last Map Is Remaining!") != nullptr,
                  c.Remaining != nullptr && std::string(c.Remaining).rfind("The Last", 0) == 0);
        EXPECT_EQ(FindDrawnText("Maps Remaining: 2") != nullptr,
                  c.Remaining != nullptr && std::string(c.Remaining) == "Maps Remaining: 2");
        EXPECT_EQ(FindDrawnText("No Next Map.") != nullptr, !c.NextMap);
        EXPECT_EQ(FindDrawnText("P L A Y  N E X T  M A P") != nullptr, c.NextMap);
        EXPECT_NE(FindDrawnText("Quit Game & Jump To Main Menu"), nullptr);
        EXPECT_EQ(ResultsScreenActive, 1);
    }
}

TEST_F(MatchResults, TheHostsNextMapWaitsForEveryClient) {
    // A client of the series: it asked to join the lobby before the first map.
    NetClients[0].Connected = 1;
    NetClients[0].JoinHandled = 1;
    NetClients[0].Ready = 0;
    NetClientCount = 1;
    Series(3, 1);
    // The item is drawn and takes the click while the client is not ready; only the request is
    // held back.
    ASSERT_TRUE(driver.ClickText("P L A Y  N E X T  M A P"));
    EXPECT_EQ(MenuRequests.GameStarts, 0);
    // Ready now: the press that was made before does not start; a new one does.
    NetClients[0].Ready = 1;
    driver.Ticks(2);
    EXPECT_EQ(MenuRequests.GameStarts, 0);
    ASSERT_TRUE(driver.ClickText("P L A Y  N E X T  M A P"));
    EXPECT_EQ(MenuRequests.GameStarts, 1);
    // A start from the results leaves this at 0, where a start from the lobby sets it to 1.
    EXPECT_EQ(FirstGameStart, 0);
}

TEST_F(MatchResults, AClientTogglesItsReadinessOrSeesTheHostQuit) {
    // Set before the first ticks, so no frame is drawn as the host's.
    IsServer = 0;
    Series(3, 1);
    EXPECT_EQ(FindDrawnText("P L A Y  N E X T  M A P"), nullptr);
    ASSERT_TRUE(driver.ClickText("Ready To Play Next Map"));
    EXPECT_EQ(ClientReady, 1);
    EXPECT_NE(FindDrawnText("~"), nullptr);
    // The label is the same in both states, so the same text finds the item again and the click
    // turns the readiness back.
    ASSERT_TRUE(driver.ClickText("Ready To Play Next Map"));
    EXPECT_EQ(ClientReady, 0);

    // The host gone: the screen says so, and so did the terminal.
    ServerQuitNotice = 1;
    // Set by hand, as no session is there to do it; the check for an empty text at the end needs
    // something to be cleared.
    NetStartFailure = HostLeftGame;
    driver.Ticks(2);
    EXPECT_NE(FindDrawnText("S E R V E R  Q U I T !"), nullptr);
    EXPECT_EQ(FindDrawnText("Ready To Play Next Map"), nullptr);

    ASSERT_TRUE(driver.ClickText("Quit Game & Jump To Main Menu"));
    EXPECT_EQ(MenuState, msMainMenu);
    EXPECT_EQ(NetGame, 0);
    EXPECT_EQ(NetStartFailure, "") << "told here: the multiplayer screens show it no more";
}

} // namespace
