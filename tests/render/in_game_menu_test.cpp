// The in-game menu over a running demo level, driven through the window's handlers and the real main loop
// on an offscreen GL context: Escape opens and closes it, its quit question can be refused, and leaving
// the level leads to the level's results and on through the menus. (A GL context in the test's own
// process: the GL driver keeps allocations of its own until the process ends, so this group stays out of
// the sanitizer runs, as the program runs of the frontend group take the same ways under them.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "core/game_state.h"
#include "core/input.h"
#include "core/play_aid.h"
#include "core/players.h"
#include "core/settings.h"
#include "core/use_targets.h"
#include "data/map_data.h"
#include "data/paks.h"
#include "frontend/current_save.h"
#include "frontend/menu.h"
#include "frontend/transitions.h"
#include "platform/window.h"
#include "render/draw_record.h"
#include "render/gl_context.h"
#include "tests/support/demo_play.h"
#include "tests/support/game_state_test.h"
#include "tests/support/menu_driver.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint16_t KeyEscape = 27;

void NoHold(int32_t) {}

class InLevel : public GameStateTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        GameConfig.ColorDepth = 32;
        ASSERT_TRUE(CreateGameWindow("Umbrathorn - Duskvorth", 800, 600, false));
        SetupOpenGL();
        StartDemoMenus(dir.File("game.ini"));
        // No hero of an earlier test in this process, and whatever a level's end saves stays here.
        CurrentSave = tSP_SaveGame{};
        UserDataPath = dir.Path();
        EndLevelSleep = &NoHold;
        driver.emplace();
        RequestPlayLevel(0);
        driver->Ticks(3);
        // The level comes in through a screen transition.
        for (int i = 0; i < 2 * TransitionSteps && TransitionActive; ++i)
            driver->Ticks(1);
        ASSERT_EQ(InMenu, 0);
        ASSERT_GT(PlayerCount, 0);
    }
    void TearDown() override {
        if (!driver)
            return;
        driver.reset();
        // A level ended by the test leaves its end effect running.
        BhEffectRunning = 0;
        DeleteTransitionTextures();
        FreeMap();
        EndDemoMenus();
        CloseOpenGL();
        QuitWindowSystem();
    }
    TempDir dir;
    std::optional<TMenuDriver> driver;
};

} // namespace

TEST_F(InLevel, EscapeOpensAndClosesIt) {
    driver->Key(KeyEscape);
    EXPECT_EQ(InGameMenu, 1);
    EXPECT_EQ(MenuState, msGameOptions);
    EXPECT_EQ(InMenu, 0) << "the game runs on under its menu";
    driver->Key(KeyEscape);
    EXPECT_EQ(InGameMenu, 0);
    driver->Key(KeyEscape);
    EXPECT_EQ(InGameMenu, 1);
    // The continue button closes it as well.
    ASSERT_TRUE(driver->ClickFrame(36));
    EXPECT_EQ(InGameMenu, 0);
    EXPECT_EQ(LevelOver, 0);
}

TEST_F(InLevel, TheQuitQuestionCanBeRefused) {
    driver->Key(KeyEscape);
    ASSERT_TRUE(driver->ClickFrame(35));
    ASSERT_EQ(MenuState, msQuitGameConfirm);
    driver->Key(KeyEscape);
    EXPECT_EQ(MenuState, msGameOptions);
    EXPECT_EQ(InGameMenu, 1) << "Escape on the question goes back to the menu, not to the game";
    ASSERT_TRUE(driver->ClickFrame(35));
    ASSERT_TRUE(driver->ClickFrame(37));
    EXPECT_EQ(MenuState, msGameOptions);
    EXPECT_EQ(LevelOver, 0);
}

TEST_F(InLevel, LeavingTheLevelLeadsThroughItsResultsToTheMainMenu) {
    CurrentSave.LevelReached = 20;
    driver->Key(KeyEscape);
    ASSERT_TRUE(driver->ClickFrame(35));
    ASSERT_TRUE(driver->ClickFrame(38));
    EXPECT_EQ(CurrentSave.LevelReached, 19) << "leaving the last level keeps it to be won";
    EXPECT_EQ(InMenu, 1);
    ASSERT_EQ(MenuState, msLevelResults);
    // The end-of-level effect runs its 250 steps before the results take clicks.
    EXPECT_EQ(BhEffectRunning, 1);
    for (int i = 0; i < 300 && BhEffectRunning; ++i)
        driver->Ticks(1);
    EXPECT_EQ(BhEffectRunning, 0);
    // The effect's last picture is on the screen until the next frame shows the results.
    driver->Ticks(1);
    ASSERT_TRUE(driver->ClickFrame(18));
    ASSERT_EQ(MenuState, msLevels);
    driver->Key(KeyEscape);
    EXPECT_EQ(MenuState, msMainMenu);
}

TEST_F(InLevel, AWonLevelShowsItsResultsWithTheWinnersMark) {
    // The level's end as the exit gate makes it: the hero won.
    PlayerRecords[0].Name = "Nia";
    PlayerRecords[0].LevelWinner = 1;
    ++PlayerRecords[0].LevelsWon;
    LevelOver = 1;
    driver->Ticks(3);
    EXPECT_EQ(InMenu, 1);
    ASSERT_EQ(MenuState, msLevelResults);
    EXPECT_NE(FindDrawnText("Nia"), nullptr);
    EXPECT_NE(FindDrawnText("~"), nullptr);
}

TEST_F(InLevel, AKeyBoundInTheOptionsMovesTheHero) {
    const auto position = [] { return std::make_pair(PlayerRecords[0].X, PlayerRecords[0].Y); };
    const auto holdW = [&] {
        FormKeyDown('W', 0);
        driver->Ticks(12);
        FormKeyUp('W', 0);
        driver->Ticks(2);
    };
    const auto before = position();
    holdW();
    ASSERT_EQ(position(), before) << "W is bound to nothing yet";

    driver->Key(KeyEscape);
    ASSERT_TRUE(driver->ClickText("Keyboard Only"));
    ASSERT_TRUE(driver->ClickText("Up:"));
    driver->Key('W');
    EXPECT_EQ(GameConfig.KeySets1[DeviceKeybOnly].Up, 'W');
    ASSERT_TRUE(driver->ClickFrame(36));
    ASSERT_EQ(InGameMenu, 0);
    holdW();
    EXPECT_LT(position().second, before.second) << "the hero walked up";
}
