// The lobby screen (menu screen 2) and the body it shares with the map browser and the play-list file
// screens: the chat line and message log, the hero description panel and the decorations.
#include <algorithm>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "core/settings.h"
#include "data/graphics_sets.h"
#include "frontend/hero_portrait.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "frontend/menu_layout.h"
#include "frontend/menu_sounds.h"
#include "frontend/menu_widgets.h"
#include "frontend/message_log.h"
#include "frontend/network_screens.h"
#include "frontend/options_screen.h"
#include "frontend/results_frame.h"
#include "frontend/texts.h"
#include "frontend/tooltip.h"
#include "net/network.h"
#include "net/web_game_list.h"
#include "render/font_text.h"
#include "render/menu_sprites.h"

namespace {

constexpr uint16_t KeyEnter = 13, KeyEscape = 27;
constexpr int16_t FramePrevHero = 24, FrameNextHero = 25, FrameComputerIcon = 30, FramePlayerIcon = 31;
constexpr int16_t HeroArrowHeight = 30;
constexpr uint8_t R = MenuTextR, G = MenuTextG, B = MenuTextB;
// Both the scroll limit and the drawing loop of DrawChatPanel use this, so the last page of the
// log stays full.
constexpr int LogRows = 6;

void Text(const std::string &text, int16_t x, int16_t y, uint8_t alpha = 255) {
    DrawTextCentered(text, x, y, R, G, B, alpha);
}

// A true result is not yet a click: callers combine it with the mouse state they want, a press for
// settings and a release for actions.
bool Button(const std::string &text, int16_t x, int16_t y) {
    return TextButton(text, x, y, R, G, B, 255, MenuDimAlpha);
}

// The player the hero panel edits: the second local player when split screen chooses it.
bool EditingSecond() {
    // Without split screen LobbyEditPlayer1 is ignored, so a 0 left in it cannot select the second
    // player.
    return SplitScreen && !LobbyEditPlayer1;
}
// Returns the setting itself, not a copy: ChangeHero writes the new class straight into P1Type or
// P2Type.
uint8_t &EditedHero() {
    return EditingSecond() ? P2Type : P1Type;
}
uint8_t EditedPalette() {
    return EditingSecond() ? P2Pal : P1Pal;
}
std::string &EditedName() {
    return EditingSecond() ? P2Name : P1Name;
}

// A change of this computer's players goes to the others: the host's list, or a client's join request.
void SendOwnPlayers() {
    if (IsServer)
        SendPlayerList();
    else
        SendJoinRequest();
}

void ChangeHero(int step) {
    uint8_t &hero = EditedHero();
    // Wraps within 1..7; the + 7 keeps the left side of % from going negative. Hero 7 with step 1
    // gives (6 + 1 + 7) % 7 + 1 = 1, hero 1 with step -1 gives (0 - 1 + 7) % 7 + 1 = 7. A stored 0
    // counts as 1 first.
    hero = static_cast<uint8_t>((std::clamp<int>(hero, 1, 7) - 1 + step + 7) % 7 + 1);
    PlayMenuClick();
    LoadHeroPortrait(hero, EditedPalette(), PortraitSlotFrame);
    SendOwnPlayers();
}

void SplitSelectors() {
    if (!SplitScreen)
        return;
    for (int p = 0; p < 2; ++p) {
        // Row 0 is marked while LobbyEditPlayer1 is nonzero, row 1 while it is 0.
        const bool chosen = (p == 0) == (LobbyEditPlayer1 != 0);
        const std::string label = std::string(MenuTexts2[64 + p]) + ":";
        if (DrawTextHoverSel(label, 433, static_cast<int16_t>(260 + 16 * p), R, G, B, 255, MenuDimAlpha,
                             chosen)) {
            LobbyEditPlayer1 = p == 0 ? 1 : 0;
            PlayMenuClick();
            // Must follow the change of LobbyEditPlayer1, which EditedHero and EditedPalette read
            // to pick the player.
            LoadHeroPortrait(EditedHero(), EditedPalette(), PortraitSlotFrame);
        }
    }
}

void HeroPanel() {
    // The clamped copy keeps the table lookups and the portrait frame within the seven classes;
    // the setting itself is left as it is.
    const uint8_t hero = std::clamp<uint8_t>(EditedHero(), 1, 7);
    DrawSubFrame(SetMenu, PortraitSlotFrame, 380, -72, 255, 255, 255, 255, hero);
    Text(TableText(HeroNamesUpper, hero), 605, 299);
    Text(MenuTexts[7] + std::to_string(HeroStrengthShown(hero)), 605, 320, 200);
    Text(MenuTexts[8] + std::to_string(HeroSpeedShown(hero)), 605, 336, 200);
    Text(MenuTexts[9] + TableText(HeroAbilities, hero), 605, 352, 200);
    DrawPanel(515, 378, 695, 408, 5);
    if (!HeroInfoToggle && MouseState.LeftPressed && MouseInRect(515, 368, 695, 398))
        TextFocus = 1;
    // Typing reaches the name only while the box has the focus and the hero description is closed;
    // each edit that EditLine reports goes out at once.
    if (TextFocus == 1 && !HeroInfoToggle && EditLine(EditedName(), 150))
        SendOwnPlayers();
    // The box shows the name the others see (a name another player has takes a number); while the player
    // types in it, what is typed.
    const std::string shown = TextFocus == 1 ? EditedName() : OwnLobbyName(EditingSecond());
    DrawTextCenteredCaret(shown, 605, 380, R, G, B, 255, TextFocus == 1 && CursorBlink);
    // With the hero description open the arrows are drawn but take no clicks, so the class cannot
    // change under the text.
    if (HeroInfoToggle) {
        DrawMenuButtonIdle(FramePrevHero, 495, 379);
        DrawMenuButtonIdle(FrameNextHero, 715, 379);
        return;
    }
    if (MenuButton(FramePrevHero, 495, 379, HeroArrowHeight, MenuGlowFloor, MenuPressedZoom, MenuHoverZoom))
        ChangeHero(-1);
    if (MenuButton(FrameNextHero, 715, 379, HeroArrowHeight, MenuGlowFloor, MenuPressedZoom, MenuHoverZoom))
        ChangeHero(1);
}

// The rows of the player list; on the host, the changes of computer players.
void PlayerList() {
    // Rebuilt every frame, after HeroPanel, so that a hero or name changed earlier in this frame
    // already shows in the rows. A client draws the list its host sent.
    if (IsServer)
        RebuildLobbyList();
    // The loop only notes which slot was clicked. The change waits until after it, because
    // removing, cycling and rerolling rebuild LobbySlots, which would alter the rows while they
    // are being drawn.
    int16_t removeSlot = -1, heroSlot = -1, nameSlot = -1;
    for (int i = 0; i < LobbySlotsInUse(); ++i) {
        const tPlayers_List_Player &s = LobbySlots[i];
        const auto y = static_cast<int16_t>(79 + 19 * i);
        const bool editable = IsServer && s.IsComputer;
        const bool overName = DrawTextHover(s.Name, 20, y, R, G, B, editable ? 255 : 230, 230);
        const bool overHero =
            TextButton(TableText(HeroNames, s.Hero), 260, y, R, G, B, editable ? 255 : 230, 230);
        DrawSprite(SetMenu, s.IsComputer ? FrameComputerIcon : FramePlayerIcon, 350,
                   static_cast<int16_t>(85 + 19 * i), 255, 255, 255, 255, 1);
        // The host's own players and the computer players have no client record and so carry the
        // mark always; a client's players carry it once that client is ready.
        if (s.ClientIndex == NoClient || s.Ready)
            DrawText("~", 367, static_cast<int16_t>(77 + 19 * i), R, G, B, 255);
        if (!editable)
            continue;
        if (overName) {
            SetTooltip(MenuTexts[15], MenuTexts[16]);
            // On a name, the right button removes the computer player and the left one draws
            // another name.
            if (MouseState.RightReleased)
                removeSlot = static_cast<int16_t>(i);
            else if (MouseState.LeftReleased)
                nameSlot = static_cast<int16_t>(i);
        } else if (overHero) {
            SetTooltip(MenuTexts[17], MenuTexts[18]);
            if (MouseState.LeftReleased || MouseState.RightReleased)
                heroSlot = static_cast<int16_t>(i);
        }
    }
    // Of the three changes only a removal frees a place, so only it updates the web listing's free
    // slots.
    if (removeSlot >= 0 && RemoveComputerPlayer(removeSlot)) {
        WebChangeFreeSlots();
        PlayMenuClick();
        SendPlayerList();
    }
    // Left steps forward and right backward, wrapping between 7 and 1.
    if (heroSlot >= 0 && CycleComputerHero(heroSlot, MouseState.LeftReleased != 0)) {
        PlayMenuClick();
        SendPlayerList();
    }
    // False when no other name is free, and then nothing is sent. The draw may also land on the
    // name already held, which still counts as a success.
    if (nameSlot >= 0 && RerollBotName(nameSlot)) {
        PlayMenuClick();
        SendPlayerList();
    }
}

void Settings() {
    const bool host = IsServer != 0;
    // The split toggle: the host decides; a client asks its host.
    const std::string &split = MenuTexts2[SplitScreen ? 63 : 62];
    if (Button(split, 205, 247) && MouseState.LeftPressed) {
        // Split screen adds a second host player, so it needs a place first. When MakeRoomForJoin
        // refuses, none of the other branches applies and the click does nothing.
        if (host && !SplitScreen && MakeRoomForJoin(0, 1)) {
            SplitScreen = 1;
            PlayMenuClick();
            SendPlayerList();
            WebChangeFreeSlots();
        } else if (host && SplitScreen) {
            SplitScreen = 0;
            // The hero panel may have been editing the second player, who is now gone; it returns
            // to the first, portrait included.
            LobbyEditPlayer1 = 1;
            LoadHeroPortrait(P1Type, P1Pal, PortraitSlotFrame);
            SendPlayerList();
            WebChangeFreeSlots();
        } else if (!host && !SplitScreen) {
            PlayMenuClick();
            SendPlayerInfo();
        } else if (!host) {
            PlayMenuClick();
            // SplitScreen is 0 just while the join request is sent, so that it asks for one
            // player. The local setting is then restored, since the decision is the host's.
            SplitScreen = 0;
            SendJoinRequest();
            SplitScreen = 1;
        }
    }
    if (!host) {
        Text(MenuTexts[19], 205, 281, MenuDimAlpha);
    } else if (Button(MenuTexts[19], 205, 281) && MouseState.LeftReleased && AddComputerPlayer()) {
        PlayMenuClick();
        SendPlayerList();
        WebChangeFreeSlots();
    }
    DrawText(MenuTexts[20], 23, 302, R, G, B, 255);
    // A value above 2 would match none of the three choices and leave the row without a mark.
    LobbyOption = std::min<uint8_t>(LobbyOption, 2);
    for (uint8_t k = 0; k < 3; ++k) {
        const auto x = static_cast<int16_t>(198 + 81 * k);
        if (k == LobbyOption)
            DrawTextCenteredMark(MenuTexts[21 + k], x, 302, R, G, B, 255, true);
        else if (!host)
            Text(MenuTexts[21 + k], x, 302, MenuDimAlpha);
        else if (Button(MenuTexts[21 + k], x, 302) && MouseState.LeftPressed) {
            LobbyOption = k;
            PlayMenuClick();
            SendPlayerList();
        }
    }
}

// The lobby's buttons; the action chosen this frame (0 none).
int Buttons() {
    // Holds the button under the mouse; it becomes the result only if the left button is released
    // this frame. 1 opens the map browser, 4 starts the game, 5 and 6 set and clear a client's
    // ready state.
    int action = 0;
    if (DrawTextHover(MenuTexts[11], 45, 360, R, G, B, 255, MenuDimAlpha))
        action = 1;
    if (IsServer) {
        if (Button(MenuTexts[148], 314, 360))
            action = 4;
    } else if (ClientReady) {
        if (Button("~" + MenuTexts[12], 307, 360))
            action = 6;
    } else if (Button(" " + MenuTexts[12], 313, 360)) {
        action = 5;
    }
    if (Button(MenuTexts[13], 315, 382) && MouseState.LeftReleased) {
        PlayMenuClick();
        // A client withdraws its ready state before it leaves for the options, and LobbyStartGame
        // refuses to start until all clients are ready again.
        if (ClientReady && !IsServer) {
            ClientReady = 0;
            SendJoinRequest();
        }
        OpenOptionsScreen();
        MenuState = msLobbyOptions;
        ResetMenuGlow();
        return 0;
    }
    // Escape leaves as "Quit To Menu" does.
    if ((DrawTextHover(MenuTexts[14], 43, 382, R, G, B, 255, MenuDimAlpha) && MouseState.LeftReleased) ||
        LastKey == KeyEscape) {
        // Clears the key so that the same Escape is not taken again by the screen that follows.
        LastKey = 0;
        PlayMenuClick();
        LeaveNetworkGame();
        MenuState = msMultiplayer;
        JoinStage = 0;
        ResetMenuGlow();
        return 0;
    }
    return MouseState.LeftReleased ? action : 0;
}

void RunAction(int action) {
    switch (action) {
    case 1:
        PlayMenuClick();
        MenuState = msMapBrowser;
        HeroInfoToggle = 0;
        ResetMenuGlow();
        break;
    case 4:
        PlayMenuClick();
        // The result is not needed: a refused start leaves the lobby open, and an empty play list
        // has already switched MenuState to the map browser.
        LobbyStartGame();
        break;
    case 5:
    case 6:
        PlayMenuClick();
        ClientReady = action == 5 ? 1 : 0;
        SendJoinRequest();
        break;
    default:
        break;
    }
}

void AddressLines() {
    if (!IsServer)
        return;
    const std::string address = GameIP.empty() ? std::string() : MenuTexts[6] + " " + GameIP;
    if (WebGameListed) {
        // The listing state takes the upper line and moves the address down to 53; without a
        // listing the address stands at 37 itself.
        Text(MenuTexts2[WebCreateSent ? 81 : 82], 400, 37);
        if (!address.empty())
            Text(address, 400, 53);
    } else if (!address.empty()) {
        Text(address, 400, 37);
    }
}

} // namespace

void DrawLobbyChat() {
    LobbyScreenActive = 1;
    DrawChatPanel();
}

void DrawChatPanel() {
    DrawPanel(10, 430, 400, 560, 10);
    DrawPanel(10, 560, 400, 590, 10);
    // TextFocus is shared with the hero panel's name box (1), so typed keys go to one of the two
    // fields at a time.
    if (MouseState.LeftPressed && MouseInRect(10, 430, 400, 590))
        TextFocus = 0;
    if (TextFocus == 0) {
        // A line goes under the name the game shows for this computer's player.
        const std::string name = OwnLobbyName();
        // Every line typed since the last frame goes, each in its turn.
        UseTypedKeys([&] {
            if (LastKey == KeyEnter && !ChatText.empty()) {
                const std::string line = name + ": " + ChatText;
                // Only the host hands out names, so only it records who headed a line;
                // NameLobbyPlayers then keeps a newcomer from getting that name.
                if (NetGame && IsServer)
                    NoteLobbyLine(name, line);
                AddMessage(line);
                if (IsServer)
                    SendChatToAll(line, -1);
                else
                    SendChatToServer(line);
                ChatText.clear();
                return true;
            }
            // Escape is kept out of the chat text; Buttons tests for it later in the frame to
            // leave the lobby.
            return LastKey != KeyEscape && EditChatLine(ChatText, name, 735);
        });
    }
    // Limits scrolling to the last full page, in int so that a short log cannot wrap around: 10
    // messages allow a top of at most 4, while 3 messages give -3, raised to 0.
    MessageLogTop =
        static_cast<uint16_t>(std::max<int>(std::min<int>(MessageLogTop, MessageCount - LogRows), 0));
    for (int i = 0; i < LogRows && MessageLogTop + i < LinesInMessageLog(); ++i)
        DrawText(MessageLog[MessageLogTop + i], 20, static_cast<int16_t>(439 + 16 * i), R, G, B, 255);
    if (TextFocus == 0)
        DrawTextTail(ChatText, 20, 562, 360, R, G, B, 255, CursorBlink != 0);
    else
        DrawTextTail(ChatText, 20, 562, 365, R, G, B, 255, false);
}

void DrawLobbyBottom() {
    HeroInfoPanel(0);
    DrawSprite(SetMenu, 1, 400, 6, 255, 255, 255, 255, 1);
}

void LobbyScreen() {
    SetErrSite(71063);
    DrawPanel(10, 60, 400, 233, 10);
    DrawPanel(10, 233, 400, 337, 10);
    DrawPanel(10, 347, 400, 420, 10);
    DrawLobbyChat();
    SplitSelectors();
    HeroPanel();
    const int action = Buttons();
    // Buttons may have opened the options or left the network game; the list and settings must not
    // then act on a lobby that is no longer shown.
    if (MenuState != msLobby)
        return;
    PlayerList();
    Settings();
    DrawLobbyBottom();
    AddressLines();
    // Runs after PlayerList, so a start checks the slots as rebuilt in this frame, and after the
    // drawing, so the frame is complete even when the action changes the screen.
    RunAction(action);
    DrawSprite(SetMenu, 26, 9, 414, 255, 255, 255, 255, 1);
}
