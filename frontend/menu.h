// The front end's services used by the main loop.
#pragma once

#include <cstdint>
#include <string>

// The map a single-player start loads: a full game path, or the literal "tutorial".
extern std::string LevelFileName;

// One menu frame; when a screen asked for it (StartGameRequest), it starts the game.
void MenuFrame();
void RunTransition();
void RunBhEffect();
void RunLogos();
void StartLogos();
void StartTransition();
void SkipLogos();
// Draws and runs the current menu screen (the in-game menu draws it over the game).
void MenuScreens();
// Reads the frame just drawn, not yet shown, as the picture a screen transition moves to.
void CaptureScreenTexture();
// Starts the transition that ends a finished campaign.
void StartOutroTransition();

// The play list of a network series: the games of it already played.
struct TPlayList {
    int16_t GamesPlayed = 0;
};
extern TPlayList PlayList;

// The play list loaded at start-up ("Last played").
extern std::string MapListName;
void LoadMapList(const std::string &Name);
// Loads the menu background scene once.
void LoadMenuScene();
