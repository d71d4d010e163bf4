// The menus are not built yet: a menu frame only clears the window, transitions and the end-of-level
// effect end at once, so the loop always comes back to the menu.
#include "frontend/menu.h"

#include "core/game_state.h"
#include "core/settings.h"
#include "platform/gl.h"
#include "platform/window.h"

void MenuFrame() {
    if (!GlContextExists())
        return;
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SwapGameWindow();
}

void RunTransition() { TransitionActive = 0; }

void RunBhEffect() {
    BhEffectRunning = 0;
    InMenu = 1;
}

// The logo screens are not built yet: they end at once, and like their real end they read the
// settings again and write them back, so the file holds every key after the first run.
void StartLogos() { LogosRunning = 1; }

void RunLogos() {
    LogosRunning = 0;
    LoadGameIni();
    SaveGameIni();
    OneStepNext = 1;
}

void StartTransition() {
    TransitionActive = 1;
    OneStepNext = 1;
}

void SkipLogos() { LogosRunning = 0; }

std::string MapListName = "Last played";

void LoadMapList(const std::string &) {}
void LoadMenuScene() {}
