/*
 * Runs one frame of the menu: MenuScreens counts the frame, clears the two screen flags, draws a
 * new click pitch and then hands control to the routine that MenuState selects. These values are
 * globals set before the dispatch, so the chosen screen finds them fresh. States without a case of
 * their own go to NetworkScreen.
 */
#include "frontend/menu_screens.h"

#include <random>

#include "core/game_state.h"
#include "frontend/hero_screens.h"
#include "frontend/lobby.h"
#include "frontend/map_browser.h"
#include "frontend/match_results.h"
#include "frontend/menu.h"
#include "frontend/menu_layout.h"
#include "frontend/network_screens.h"
#include "frontend/results_frame.h"

int32_t MenuClickPitch = 70;
int64_t MenuScreenFrames = 0;
uint8_t LobbyScreenActive = 0;
uint8_t ResultsScreenActive = 0;

namespace {
// The click's pitch is drawn from a generator of its own: the menus leave the game's random numbers, and
// so the levels a run plays from a seed, as they are.
std::minstd_rand &ClickPitchDraws() {
    // Static, so the sequence runs on from frame to frame, and the fixed seed gives the same
    // pitches in every run. The first draw is 48271, which leaves 1 modulo 3 and so a pitch of 70.
    static std::minstd_rand draws(1);
    return draws;
}
} // namespace

void MenuScreens() {
    ++MenuScreenFrames;
    // Cleared on each frame, so that a flag set during one screen does not stay up after MenuState
    // moves on.
    LobbyScreenActive = 0;
    ResultsScreenActive = 0;
    MenuClickPitch = 65 + 5 * static_cast<int32_t>(ClickPitchDraws()() % 3);
    switch (MenuState) {
    case msMainMenu:
        MainMenuScreen();
        break;
    case msQuitConfirm:
        QuitConfirmScreen();
        break;
    case msCredits:
        CreditsScreen();
        break;
    case msQuitGameConfirm:
        QuitGameConfirmScreen();
        break;
    case msLevelResults:
        LevelResultsScreen();
        break;
    case msMatchResults:
        MatchResultsScreen();
        break;
    case msSinglePlayer:
        SinglePlayerScreen();
        break;
    case msNewHero:
        NewHeroScreen();
        break;
    case msReplaceHero:
        ReplaceHeroScreen();
        break;
    case msSavedHeroes:
        SavedHeroesScreen();
        break;
    case msRemoveHero:
        RemoveHeroScreen();
        break;
    case msLevels:
        LevelsScreen();
        break;
    case msWorldIntro:
        WorldIntroScreen();
        break;
    case msOptions:
    case msLobbyOptions:
    case msGameOptions:
        OptionsScreen();
        break;
    case msLobby:
        LobbyScreen();
        break;
    case msMapBrowser:
        MapBrowserScreen();
        break;
    case msSavePlayList:
        SavePlayListScreen();
        break;
    case msLoadPlayList:
        LoadPlayListScreen();
        break;
    default:
        // The state goes along as an argument, since this one routine serves every value not
        // listed above.
        NetworkScreen(MenuState);
        break;
    }
}
