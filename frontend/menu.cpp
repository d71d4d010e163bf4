// Stand-ins for the front end's parts that come later: the end-of-level effect and the logo screens end
// at once, so the loop always comes back to the menu; the play list and the background scene are empty.
#include "frontend/menu.h"

#include "core/game_state.h"
#include "core/settings.h"

void RunBhEffect() {
    BhEffectRunning = 0;
    InMenu = 1;
}

// The logo screens are not built yet: they end at once, and like their real end they read the
// settings again and write them back, so the file holds every key after the first run.
void StartLogos() {
    LogosRunning = 1;
}

void RunLogos() {
    LogosRunning = 0;
    LoadGameIni();
    SaveGameIni();
    OneStepNext = 1;
}

void SkipLogos() {
    LogosRunning = 0;
}


std::string MapListName = "Last played";
TPlayList PlayList;

void LoadMapList(const std::string &) {}
void LoadMenuScene() {}
