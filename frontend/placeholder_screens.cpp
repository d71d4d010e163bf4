// The lobby and the map browser come with their own issues. Until then each shows its name, a text button
// for every screen it leads to, and Back (or Escape) to the screen it returns to, so the whole screen graph
// can be walked.
#include <initializer_list>

#include "core/game_state.h"
#include "core/input.h"
#include "core/settings.h"
#include "data/graphics_sets.h"
#include "frontend/menu.h"
#include "frontend/menu_layout.h"
#include "frontend/menu_screens.h"
#include "frontend/menu_sounds.h"
#include "frontend/menu_widgets.h"
#include "frontend/network_screens.h"
#include "frontend/texts.h"
#include "net/network.h"
#include "render/font_text.h"
#include "render/menu_sprites.h"

namespace {

constexpr uint16_t KeyEscape = 27;
constexpr int16_t FrameBack = 17;

struct TLink {
    const char *Text;
    uint16_t To;
};

struct TPlaceholder {
    uint16_t State;
    const char *Title;
    uint16_t Back;
    std::initializer_list<TLink> Links;
};

const TPlaceholder Placeholders[] = {
    {msLobby, "Lobby", msMultiplayer, {{"Lobby Options", msLobbyOptions}, {"Map Browser", msMapBrowser}}},
    {msMapBrowser,
     "Map Browser",
     msLobby,
     {{"Save Play List", msSavePlayList}, {"Load Play List", msLoadPlayList}}},
    {msSavePlayList, "Save Play List", msMapBrowser, {}},
    {msLoadPlayList, "Load Play List", msMapBrowser, {}},
};

void GoTo(uint16_t state) {
    MenuState = state;
    ResetMenuGlow();
}

void DrawPlaceholder(const TPlaceholder &p) {
    if (p.State == msLobby || p.State == msMapBrowser || p.State == msSavePlayList ||
        p.State == msLoadPlayList)
        LobbyScreenActive = 1;
    DrawPanel(200, 300, 600, 460, 10);
    DrawTextCentered(p.Title, 400, 315, MenuTextR, MenuTextG, MenuTextB, 255);
    int16_t y = 347;
    for (const TLink &link : p.Links) {
        if (TextButton(link.Text, 400, y, MenuTextR, MenuTextG, MenuTextB, 255, MenuDimAlpha) &&
            MouseState.LeftReleased) {
            PlayMenuClick();
            GoTo(link.To);
            return;
        }
        y = static_cast<int16_t>(y + 20);
    }
    if (ScreenButton(FrameBack, 400, 480) || LastKey == KeyEscape) {
        // Leaving the lobby leaves the game it belongs to.
        if (p.State == msLobby)
            LeaveNetworkGame();
        GoTo(p.Back);
    }
}

} // namespace

bool PlaceholderScreen(uint16_t State) {
    for (const TPlaceholder &p : Placeholders)
        if (p.State == State) {
            DrawPlaceholder(p);
            return true;
        }
    return false;
}
