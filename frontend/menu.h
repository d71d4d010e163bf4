// The menus: one immediate-mode screen machine over MenuState, the menu frame that runs it once per tick,
// the game start a screen requests, and the front end's services used by the main loop.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/end_level_effect.h"
#include "frontend/logos.h"
#include "frontend/play_list.h"
#include "frontend/transitions.h"

// The screens, by their MenuState value. Values without a screen (1, 6, 26..29, above 34) show only the
// background and the pointer.
enum TMenuScreen : uint16_t {
    msMainMenu = 0,
    msLobby = 2,
    msMapBrowser = 3,
    msSinglePlayer = 4,
    msOptions = 5,
    msSavePlayList = 7,
    msLoadPlayList = 8,
    msMatchResults = 9,
    msCredits = 10,
    msLobbyOptions = 11,
    msGameOptions = 12,
    msQuitGameConfirm = 13,
    msLevelResults = 14,
    msNewHero = 15,
    msReplaceHero = 16,
    msLevels = 17,
    msSavedHeroes = 18,
    msQuitConfirm = 19,
    msMultiplayer = 20,
    msHostGame = 21,
    msJoinGame = 22,
    msRemoveHero = 23,
    msWorldIntro = 24,
    msVersionMismatch = 25,
    msInternetJoin = 30,
    msChooseServer = 31,
    msInternetGames = 32,
    msJoiningInternetGame = 33,
    msInternetHost = 34,
};

// The map a single-player start loads: a full game path, or the literal "tutorial".
extern std::string LevelFileName;
// The next host start is the first map of the play list.
extern uint8_t FirstGameStart;
// Requests carried out at the end of the next menu frame: switch the colour depth, and switch the
// display back to 800 x 600 after a 1024 x 768 match.
extern uint8_t ColorDepthRequest;
extern uint8_t RestoreMenuResolution;
// Set on every frame a lobby-family screen, or a results screen, is shown (read when a connection is lost).
extern uint8_t LobbyScreenActive;
extern uint8_t ResultsScreenActive;

// One menu frame; when a screen asked for it (StartGameRequest), it starts the game.
void MenuFrame();
// Asks the next menu frame to start a single-player game of CurrentSave's hero: the tutorial, or the
// campaign level CurrentSave.Level. The level screen, the new hero and the --play aid all start this way.
void RequestSinglePlayerStart(bool Tutorial);
// The single-player level started last: 0..19, SinglePlayerTutorial for the tutorial, -1 none yet.
constexpr int32_t SinglePlayerTutorial = 20;
extern int32_t LevelInPlay;
// The map file of the network game started last (empty none).
extern std::string MapInPlay;
// A client's start of the level its host started: the "Loading..." picture, the map, the players of
// the lobby slots; then it holds until every client has loaded.
void StartNetworkClientGame(const std::string &MapFile);
// Draws and runs the current menu screen (the in-game menu draws it over the game).
void MenuScreens();
// The menu frames MenuScreens has run: a screen that was not the last frame's has just been opened.
extern int64_t MenuScreenFrames;

// Loads the menu background scene once.
void LoadMenuScene();
