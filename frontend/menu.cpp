// The menu screens are not built yet: a menu frame only sets up the menus' drawing space and clears
// the window (with "Loading..." on the frame that starts a game), transitions and the end-of-level
// effect end at once, so the loop always comes back to the menu. Starting a game is built: a screen, or
// a test aid, sets StartGameRequest and the next menu frame starts the game.
#include "frontend/menu.h"

#include "core/game_frame.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/players.h"
#include "core/settings.h"
#include "core/tutorial.h"
#include "core/window_layout.h"
#include "data/map_loader.h"
#include "data/texture_list.h"
#include "frontend/current_save.h"
#include "frontend/level_roster.h"
#include "frontend/menu_sounds.h"
#include "platform/gl.h"
#include "platform/window.h"
#include "render/draw_game.h"
#include "render/gl_context.h"
#include "world/world_tint.h"

std::string LevelFileName;

namespace {

// Leaving the menu for the game: the first game step runs at once.
void EnterGame() {
    InMenu = 0;
    ResetInputState();
    FrameTicks = 1;
    MenuNeedsInit = 1;
    UpdateWorldTint();
    GameFrame();
}

void StartSinglePlayerGame() {
    LocalPlayer1 = 0;
    LocalPlayer2 = -1;
    if (LevelFileName == "tutorial") {
        TutorialStart();
        LevelFileName = DataPath + "tutorial";
    }
    PlayStartSound();
    SaveGameIni();
    FreeMenuSetTextures();
    TextureList.LoadTextures("Game_Menu_Single", GL_LINEAR, 1.0f, 1.0f, PakGraphics);
    LoadMap(LevelFileName, true, true, false);
    StartSinglePlayerLevel(CurrentSave, CurrentSave.Level);
    EnterGame();
    StartTransition();
    Draw_Game();
}

// The start requested by a screen. The host's and the client's starts come with the network game.
void StartRequestedGame() {
    TutorialReset();
    const bool split = NetGame && SplitScreen;
    ViewPortWidth = split ? SplitViewWidth : GameViewWidth;
    ViewPortHeight = split ? SplitViewHeight : GameViewHeight;
    StartGameRequest = 0;
    OneStepNext = 1;
    if (!NetGame)
        StartSinglePlayerGame();
}

} // namespace

void MenuFrame() {
    if (GlContextExists()) {
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        SetMenuDrawingSpace();
        BoundTexture = -1;
        if (StartGameRequest)
            DrawLoadingText();
        gl.Finish();
        // The frame after a screen change is the target of its transition, which is not shown.
        if (MenuNeedsInit)
            MenuNeedsInit = 0;
        else
            SwapGameWindow();
    }
    if (StartGameRequest)
        StartRequestedGame();
}

void RunTransition() {
    TransitionActive = 0;
}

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

void StartTransition() {
    TransitionActive = 1;
    OneStepNext = 1;
}

void SkipLogos() {
    LogosRunning = 0;
}

// The outro is not built yet: a finished campaign goes back to the main menu.
void StartOutroTransition() {
    MenuState = 0;
    MenuNeedsInit = 1;
    InMenu = 1;
}

std::string MapListName = "Last played";
TPlayList PlayList;

void LoadMapList(const std::string &) {}
void LoadMenuScene() {}

// No screen is built yet: the in-game menu shows only its dimmed panel.
void MenuScreens() {}
// The transitions end at once, so no picture is needed yet.
void CaptureScreenTexture() {}
