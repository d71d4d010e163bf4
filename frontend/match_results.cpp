// The results of each level of a network or split-screen match: the results table of the lobby's players,
// the chat, the summary of the series, the host's start of the next map once every client is ready, a
// client's readiness, and the way back to the main menu.
#include "frontend/match_results.h"

#include "core/game_state.h"
#include "core/input.h"
#include "core/settings.h"
#include "data/graphics_sets.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "frontend/menu_layout.h"
#include "frontend/menu_sounds.h"
#include "frontend/menu_widgets.h"
#include "frontend/message_log.h"
#include "frontend/results_frame.h"
#include "frontend/texts.h"
#include "media/music.h"
#include "media/sound.h"
#include "net/client_messages.h"
#include "net/lobby_messages.h"
#include "net/message_envelope.h"
#include "net/network.h"
#include "platform/clock.h"
#include "render/font_text.h"
#include "render/menu_sprites.h"

namespace {

constexpr uint8_t R = MenuTextR, G = MenuTextG, B = MenuTextB;

void Line(const std::string &text, int16_t y) {
    DrawText(text, 410, y, R, G, B, 255);
}

void Summary(int32_t remaining) {
    Line(MenuTexts[86] + LevelWinnerName(), 435);
    Line(MenuTexts[87] + TotalWinnerName(), 451);
    Line(MenuTexts[88] + MostDeadName(), 467);
    Line(PlayList.GamesPlayed < PlayList.TotalGames ? MenuTexts[89] + CurrentPlayListTitle() : MenuTexts[90],
         483);
    if (remaining == 1)
        Line(MenuTexts[91], 499);
    else if (remaining > 1)
        Line(MenuTexts[92] + std::to_string(remaining), 499);
}

// The host's next-map button; true when it was pressed in this frame.
bool NextMapButton() {
    const bool hovered = TextButton(MenuTexts[93], 595, 523, R, G, B, 255, MenuDimAlpha);
    DrawTextCentered(MenuTexts[94], 595, 523, R, G, B, hovered ? 255 : MenuDimAlpha);
    if (!hovered || !MouseState.LeftPressed)
        return false;
    PlayMenuClick();
    return true;
}

void ReadyButton() {
    const bool hovered = TextButton(MenuTexts[96], 595, 523, R, G, B, 255, MenuDimAlpha);
    if (hovered && MouseState.LeftPressed) {
        PlayMenuClick();
        ClientReady = ClientReady ? 0 : 1;
        SendReady();
    }
    if (ClientReady)
        DrawText("~", 442, 523, R, G, B, hovered ? 255 : MenuDimAlpha);
}

void QuitToMainMenu() {
    MenuState = msMainMenu;
    ResetMenuGlow();
    NetGame = 0;
    // A host's loss was told here: the multiplayer screens that come later do not show it again.
    NetStartFailure.clear();
    if (IsServer)
        SendServerQuit();
    else
        SendClientQuit();
    if (GameConfig.DisplayWidth == 1024)
        RestoreMenuResolution = 1;
    SleepMs(100);
    FreeNetwork();
}

} // namespace

void MatchResultsScreen() {
    ResetNetFlags();
    ResultsScreenActive = 1;
    DrawResultsFrame(true);
    DrawChatPanel();
    DrawSprite(SetMenu, 9, 26, 412, 255, 255, 255, 255, 0);
    const int32_t remaining = PlayList.TotalGames - PlayList.GamesPlayed;
    Summary(remaining);
    bool nextMap = false;
    if (IsServer) {
        if (remaining > 0)
            nextMap = NextMapButton();
    } else if (ServerQuitNotice) {
        DrawTextCentered(MenuTexts[95], 595, 523, R, G, B, 255);
    } else if (remaining > 0) {
        ReadyButton();
    }
    if (TextButton(MenuTexts[97], 595, 547, R, G, B, 255, MenuDimAlpha) && MouseState.LeftReleased) {
        QuitToMainMenu();
        return;
    }
    if (nextMap && remaining > 0 && IsServer && AllClientsReady()) {
        StopMusic();
        StopAllSounds();
        PlayStartSound();
        NetGame = 1;
        FirstGameStart = 0;
        StartGameRequest = 1;
    }
}
