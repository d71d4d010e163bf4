// The menus' screen graph walked as a person walks it: every arrow a screen offers, taken by clicking the
// item that shows it, and Escape on every screen value.
#include <gtest/gtest.h>

#include <string>

#include "core/game_state.h"
#include "core/input.h"
#include "core/input_script.h"
#include "core/main_form.h"
#include "core/main_loop.h"
#include "data/graphics_sets.h"
#include "frontend/current_save.h"
#include "frontend/menu.h"
#include "frontend/menu_screens.h"
#include "frontend/texts.h"
#include "render/draw_record.h"
#include "tests/support/game_state_test.h"
#include "tests/support/menu_driver.h"
#include "tests/support/temp_dir.h"

namespace {

class ScreenMachine : public GameStateTest {
protected:
    void SetUp() override {
        InstallMenuFixtureFrames();
        InMenu = 1;
        MenuState = msMainMenu;
        // A play list to save in the host's map browser.
        PlayList.Count = 1;
        PlayList.Entries[0] = TPlayListEntry{"A map", "MAP01_01.mpk", 1, 0, 0};
    }
    // Enters the screen and lets it draw a frame, so that its items can be found.
    void Show(uint16_t state) {
        MenuState = state;
        IsServer = 1; // the lobby's screens as the host sees them (leaving one leaves the game)
        driver.Ticks(2);
    }
    TMenuDriver driver;
};

constexpr int Back = 17;

// An arrow of the graph: from a screen, by clicking a picture button (Frame >= 0) or a text, to a screen.
struct TArrow {
    uint16_t From;
    int Frame;
    const char *Text;
    uint16_t To;
};

std::string Describe(const TArrow &a) {
    return std::to_string(a.From) + " -> " + std::to_string(a.To) + " by " +
           (a.Frame >= 0 ? "frame " + std::to_string(a.Frame) : std::string(a.Text));
}

const TArrow Arrows[] = {
    {msMainMenu, 0, "", msSinglePlayer},
    {msMainMenu, 1, "", msMultiplayer},
    {msMainMenu, 2, "", msOptions},
    {msMainMenu, 3, "", msCredits},
    {msMainMenu, 4, "", msQuitConfirm},
    {msQuitConfirm, 37, "", msMainMenu},
    {msOptions, Back, "", msMainMenu},
    {msLobbyOptions, Back, "", msLobby},
    {msSinglePlayer, 22, "", msNewHero},
    {msSinglePlayer, Back, "", msMainMenu},
    {msNewHero, 44, "", msSinglePlayer},
    {msReplaceHero, 37, "", msNewHero},
    {msSavedHeroes, Back, "", msSinglePlayer},
    {msRemoveHero, 37, "", msSavedHeroes},
    {msLevels, 44, "", msMainMenu},
    {msMultiplayer, 5, "", msHostGame},
    {msMultiplayer, 6, "", msJoinGame},
    {msMultiplayer, Back, "", msMainMenu},
    {msHostGame, Back, "", msMultiplayer},
    {msInternetHost, Back, "", msHostGame},
    {msJoinGame, -1, "Internet server", msInternetJoin},
    {msJoinGame, Back, "", msMultiplayer},
    {msVersionMismatch, Back, "", msJoinGame},
    {msInternetJoin, 18, "", msChooseServer},
    {msChooseServer, Back, "", msJoinGame},
    {msInternetGames, Back, "", msJoinGame},
    {msJoiningInternetGame, Back, "", msInternetGames},
    {msLobby, -1, "Options", msLobbyOptions},
    {msLobby, -1, "Map Browser", msMapBrowser},
    {msLobby, -1, "Quit To Menu", msMultiplayer},
    {msMapBrowser, -1, "Save List...", msSavePlayList},
    {msMapBrowser, -1, "Load List...", msLoadPlayList},
    {msMapBrowser, Back, "", msLobby},
    {msSavePlayList, Back, "", msMapBrowser},
    {msLoadPlayList, Back, "", msMapBrowser},
};

// Escape on each screen value of the menus (the in-game menu's two are tested in a level): where it leads;
// screens without a back button stay.
const struct {
    uint16_t From, To;
} EscapeRows[] = {
    {msMainMenu, msMainMenu},
    {1, 1},
    {msLobby, msMultiplayer},
    {msMapBrowser, msLobby},
    {msSinglePlayer, msMainMenu},
    {msOptions, msMainMenu},
    {6, 6},
    {msSavePlayList, msMapBrowser},
    {msLoadPlayList, msMapBrowser},
    {msCredits, msMainMenu},
    {msLobbyOptions, msLobby},
    {msNewHero, msSinglePlayer},
    {msReplaceHero, msNewHero},
    {msLevels, msMainMenu},
    {msSavedHeroes, msSinglePlayer},
    {msQuitConfirm, msMainMenu},
    {msMultiplayer, msMainMenu},
    {msHostGame, msMultiplayer},
    {msJoinGame, msMultiplayer},
    {msRemoveHero, msSavedHeroes},
    {msWorldIntro, msWorldIntro},
    {msVersionMismatch, msJoinGame},
    {27, 27},
    {msInternetJoin, msJoinGame},
    {msChooseServer, msJoinGame},
    {msInternetGames, msJoinGame},
    {msJoiningInternetGame, msInternetGames},
    {msInternetHost, msHostGame},
    {35, 35},
};

} // namespace

TEST_F(ScreenMachine, EveryArrowLeadsToItsScreen) {
    for (const TArrow &a : Arrows) {
        SCOPED_TRACE(Describe(a));
        Show(a.From);
        ASSERT_TRUE(a.Frame >= 0 ? driver.ClickFrame(a.Frame) : driver.ClickText(a.Text));
        EXPECT_EQ(MenuState, a.To);
    }
}

TEST_F(ScreenMachine, EscapeLeadsBackFromEveryScreen) {
    for (const auto &row : EscapeRows) {
        SCOPED_TRACE("screen " + std::to_string(row.From));
        Show(row.From);
        driver.Key(27);
        EXPECT_EQ(MenuState, row.To);
        EXPECT_EQ(QuitRequested, 0);
    }
}

TEST_F(ScreenMachine, QuitAskedAndAcceptedEndsTheProgram) {
    Show(msMainMenu);
    ASSERT_TRUE(driver.ClickFrame(4));
    ASSERT_EQ(MenuState, msQuitConfirm);
    driver.Ticks(1);
    ASSERT_TRUE(driver.ClickFrame(38));
    EXPECT_EQ(QuitRequested, 1);
    driver.Ticks(1);
    EXPECT_TRUE(driver.Closed());
}

TEST_F(ScreenMachine, AMainMenuRowActsOnTheReleaseOnly) {
    Show(msMainMenu);
    const TDrawnItem *quit = FindDrawnFrame(28, 4);
    const TDrawnItem *credits = FindDrawnFrame(28, 3);
    ASSERT_NE(quit, nullptr);
    ASSERT_NE(credits, nullptr);
    int qx = 0, qy = 0, cx = 0, cy = 0;
    ItemClickPoint(*quit, qx, qy);
    ItemClickPoint(*credits, cx, cy);
    // Pressed on the quit row, released beside the buttons: nothing.
    driver.Move(qx, qy);
    Panel1MouseDown(1, qx, qy);
    driver.Ticks(1);
    Panel1MouseUp(1, 700, qy);
    driver.Move(700, qy);
    EXPECT_EQ(MenuState, msMainMenu);
    // Pressed on the quit row, released on the credits row: the credits.
    driver.Move(qx, qy);
    Panel1MouseDown(1, qx, qy);
    driver.Ticks(1);
    Panel1MouseMove(cx, cy);
    Panel1MouseUp(1, cx, cy);
    driver.Ticks(1);
    EXPECT_EQ(MenuState, msCredits);
    EXPECT_EQ(CreditsTime, 0);
}

TEST_F(ScreenMachine, TheCreditsEndByThemselves) {
    Show(msMainMenu);
    ASSERT_TRUE(driver.ClickFrame(3));
    driver.Ticks(3400);
    EXPECT_EQ(MenuState, msCredits);
    driver.Ticks(110);
    EXPECT_EQ(MenuState, msMainMenu);
}

// The driver clicks only what a person could see: a credits line still below the bottom edge is drawn
// but not shown, and can be clicked once it has risen into view.
TEST_F(ScreenMachine, TheDriverClicksACreditsLineOnlyOnceItIsInView) {
    const std::string line = "Game Design";
    Show(msMainMenu);
    ASSERT_TRUE(driver.ClickFrame(3));
    ASSERT_EQ(MenuState, msCredits);
    ASSERT_NE(FindDrawnText(line), nullptr);
    EXPECT_FALSE(driver.ClickText(line));
    int ticks = 0;
    while (FindShownText(line) == nullptr && ticks < 3000) {
        driver.Ticks(1);
        ++ticks;
    }
    const TDrawnItem *shown = FindShownText(line);
    ASSERT_NE(shown, nullptr);
    EXPECT_GT(ticks, 0);
    EXPECT_LE(shown->InkBottom, 600);
    EXPECT_GT(shown->InkBottom, 590); // shown as soon as its letters are wholly in view
    EXPECT_TRUE(driver.ClickText(line));
}

TEST_F(ScreenMachine, AKeyNoScreenTookIsGoneAfterOneFrame) {
    Show(msMainMenu);
    FormKeyDown('A', 0);
    driver.Ticks(1);
    EXPECT_EQ(LastKey, 0);
}

TEST_F(ScreenMachine, AValueWithoutAScreenShowsOnlyThePointer) {
    for (uint16_t state : {1, 6, 29, 40}) {
        Show(state);
        ASSERT_EQ(DrawRecord.Items.size(), 1u) << state;
        EXPECT_EQ(DrawRecord.Items[0].Set, SetCursors);
    }
}

TEST_F(ScreenMachine, AScriptClicksAnItemByItsText) {
    CurrentSave = tSP_SaveGame{};
    CurrentSave.LevelReached = 3;
    Show(msLevels);
    TempDir dir;
    WriteTextFile(dir.File("s.txt"), "0 clicktext Guts Of Past\n");
    std::string error;
    InstallWindowHandlers(); // as the program does before it reads a script
    ASSERT_TRUE(LoadInputScript(dir.File("s.txt"), error)) << error;
    ScriptedInput = true;
    driver.Ticks(3);
    ScriptedInput = false;
    EXPECT_EQ(CurrentSave.Level, 1);
}

// A click whose press and release both come before the next tick (a touchpad tap, a click during a slow
// frame) still opens the credits.
TEST_F(ScreenMachine, AClickShorterThanATickCounts) {
    Show(msMainMenu);
    const TDrawnItem *credits = FindDrawnFrame(28, 3);
    ASSERT_NE(credits, nullptr);
    int x = 0, y = 0;
    ItemClickPoint(*credits, x, y);
    driver.Move(x, y);
    Panel1MouseDown(1, x, y);
    Panel1MouseUp(1, x, y);
    driver.Ticks(1);
    EXPECT_EQ(MenuState, msCredits);
}

// The credits rise from the bottom edge at 50 pixels a second (half a pixel a step), a line every 16
// pixels, each centred on x 400; opened again after a whole roll they start at the bottom again.
TEST_F(ScreenMachine, TheCreditsRiseFromTheBottomEveryTimeTheyOpen) {
    auto lineAt = [](int line, int &x, int &y) {
        const TDrawnItem *item = FindDrawnText(CreditsTexts[line]);
        if (item == nullptr)
            return false;
        x = static_cast<int>(item->X + item->W / 2);
        y = static_cast<int>(item->Y);
        return true;
    };
    Show(msMainMenu);
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        ASSERT_TRUE(driver.ClickFrame(3));
        ASSERT_EQ(MenuState, msCredits);
        // A step a tick: the roll's own time is the number of frames it has run.
        const int32_t started = CreditsTime;
        EXPECT_LE(started, 2);
        for (const int32_t at : {started, 1001, 2000, 3500}) {
            driver.Ticks(at - CreditsTime);
            ASSERT_EQ(CreditsTime, at);
            ASSERT_EQ(MenuState, msCredits);
            const int top = 600 - at / 2;
            for (int line : {0, 5, 69 - 40}) {
                if (CreditsTexts[line][0] == '\0')
                    continue;
                int x = 0, y = 0;
                ASSERT_TRUE(lineAt(line, x, y)) << line;
                EXPECT_EQ(y, top + 16 * line) << "line " << line << " at " << at;
                EXPECT_NEAR(x, 400, 1) << "line " << line;
            }
        }
        // Past 35 seconds the roll ends by itself.
        driver.Ticks(1);
        EXPECT_EQ(MenuState, msMainMenu);
        driver.Ticks(1);
    }
}
