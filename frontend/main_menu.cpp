// The entry screen, the question before the program ends, and the question before a running game is left.
#include <algorithm>

#include "core/game_state.h"
#include "core/input.h"
#include "core/players.h"
#include "data/graphics_sets.h"
#include "frontend/current_save.h"
#include "frontend/menu.h"
#include "frontend/menu_layout.h"
#include "frontend/menu_screens.h"
#include "frontend/menu_sounds.h"
#include "frontend/menu_widgets.h"
#include "frontend/options_screen.h"
#include "media/sound.h"
#include "net/network.h"
#include "render/menu_sprites.h"

namespace {

constexpr uint16_t KeyEscape = 27;
constexpr int MainMenuRows = 5;
constexpr int16_t FrameRefuse = 37, FrameAccept = 38;

void MainMenuAction(int16_t row) {
    switch (row) {
    case 0:
        MenuState = msSinglePlayer;
        break;
    case 1:
        MenuState = msMultiplayer;
        break;
    case 2:
        OpenOptionsScreen();
        MenuState = msOptions;
        break;
    case 3:
        MenuState = msCredits;
        CreditsTime = 0;
        break;
    default:
        MenuState = msQuitConfirm;
        break;
    }
    ResetMenuGlow();
}

// Leaving the running game: the level ends through the end of the level, which leads to the menus.
void LeaveRunningGame() {
    StopAllSounds();
    PlayStartSound();
    if (!NetGame) {
        CurrentSave.LevelReached = std::min<uint8_t>(CurrentSave.LevelReached, 19);
        LevelOver = 1;
    } else if (IsServer) {
        ++PlayList.GamesPlayed;
        ServerLevelFlag = 1;
        LevelOver = 1;
        for (int i = 0; i < PlayersInGame(); ++i)
            PlayerRecords[i].LevelWinner = 0;
        ServerSendFrames(false);
        OneStepNext = 1;
    } else {
        SendClientQuit();
        WaitingForPlayers = 0;
        NetBackToMain = 1;
        LevelOver = 1;
        // The quit leaves while the session is serviced; then the session is left and freed.
        NetWait(100);
        LeaveNetSession();
        NetWait(100);
        FreeNetwork();
        OneStepNext = 1;
    }
}

} // namespace

void MainMenuScreen() {
    DrawMenuTitle();
    for (int16_t i = 0; i < MainMenuRows; ++i)
        MenuButton(i, 400, static_cast<int16_t>(MenuFirstRowY + MenuRowStep * i), MenuRowStep, MenuGlowFloor,
                   MenuPressedZoom, MenuHoverZoom);
    for (int16_t i = 0; i < MainMenuRows; ++i)
        if (MainMenuRowEntered(i)) {
            PlayMenuHover();
            break;
        }
    // The rows act on their own boxes, which start 3 pixels above the buttons' glow boxes.
    for (int16_t i = 0; i < MainMenuRows; ++i) {
        if (!MainMenuRowHovered(i))
            continue;
        if (MouseState.LeftReleased) {
            MainMenuAction(i);
            PlayButtonClickSound();
        } else if (MouseState.LeftPressed) {
            PlayButtonPressSound();
        }
        break;
    }
}

void QuitConfirmScreen() {
    DrawMenuTitle();
    DrawSprite(SetMenu, 4, 400, 345, 255, 255, 255, 255, 1);
    if (ScreenButton(FrameRefuse, 335, 435) || LastKey == KeyEscape) {
        MenuState = msMainMenu;
        ResetMenuGlow();
    }
    if (ScreenButton(FrameAccept, 459, 435)) {
        QuitRequested = 1;
        ResetMenuGlow();
    }
}

void QuitGameConfirmScreen() {
    InMenu = 1;
    DrawPanel(230, 233, 570, 367, 10);
    DrawSpriteCentered(SetMenu, 35, 400, 274, 255, 255, 255, 255);
    if (ScreenButton(FrameRefuse, 473, 313) || LastKey == KeyEscape) {
        MenuState = msGameOptions;
        ResetMenuGlow();
        LastKey = 0;
    }
    if (ScreenButton(FrameAccept, 340, 313))
        LeaveRunningGame();
    InMenu = 0;
}
