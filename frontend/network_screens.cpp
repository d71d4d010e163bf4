/*
 * Draws the multiplayer menu screens and handles their input in the same pass. NetworkScreen runs
 * the function of the given state once per call, and that function changes MenuState to move on;
 * within the join screen JoinStage picks the list, the address entry or the address book. Searches
 * and joins go through the one NetObject, which is created on demand and freed on leaving.
 * JoinByAddressPending marks a search at an address still waiting for its outcome, and
 * JoinedFromInternetList remembers which list the player came from, so that a failure or a lost
 * connection leads back there.
 */
#include "frontend/network_screens.h"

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
#include "frontend/texts.h"
#include "net/client_messages.h"
#include "net/message_envelope.h"
#include "net/network.h"
#include "net/session_object.h"
#include "net/web_game_list.h"
#include "render/font_text.h"
#include "render/menu_sprites.h"

// 3 is the address entry and 4 the address book; 1, 0 and any other value show the local network
// list.
uint16_t JoinStage = 0;
std::string JoinAddressText, JoinPortText = "2350", BookNameText;
// Together these pick the field being typed in: the address, the book name, or the port when both
// are 0. Where both are tested the address comes first.
uint8_t EditingAddress = 1, EditingBookName = 0;
uint8_t JoinedFromInternetList = 0;
uint8_t InternetHost = 0;
std::string MaxPlayersText = "7";
int32_t HostMaxPlayers = 7;
std::string MaxPingText = "400";
// 0 means no limit, here as well as in a listed game's own MaxPing.
int32_t MaxPing = 400;
int16_t IPBookTop = 0;

namespace {

constexpr uint16_t KeyBackspace = 8, KeyEnter = 13, KeyEscape = 27, KeyDelete = 46;
constexpr int16_t FrameHost = 5, FrameJoin = 6, FrameBack = 17, FrameOk = 18;
constexpr int16_t FrameArrowUp = 42, FrameArrowDown = 41;
constexpr uint8_t R = MenuTextR, G = MenuTextG, B = MenuTextB;
constexpr int LocalSessionRows = 3, BookRows = 7, ServerRows = 6, GameRows = 8;
// A name that cannot be chosen: the menu's dim alpha less 35.
constexpr uint8_t UnavailableAlpha = MenuDimAlpha - 35;
// The Internet games' columns: the name centred on x 225 inside the panel's border, the numbers centred
// 100 pixels apart.
constexpr int GameNameWidth = 250, GameNumberWidth = 90;
// The other lists' names: the servers beside their arrows, the local games, the address book's names.
constexpr int ServerNameWidth = 380, SessionNameWidth = 420, BookNameWidth = 330;
// Where the reason of a refused join or of a game that could not be hosted is shown.
constexpr int16_t NoticeY = 290;

void Text(const std::string &text, int16_t x, int16_t y, uint8_t alpha = 255) {
    DrawTextCentered(text, x, y, R, G, B, alpha);
}

// Tells whether the mouse is over the text, not whether it was clicked; callers add their own test
// of a press, a release or a key.
bool Button(const std::string &text, int16_t x, int16_t y) {
    return TextButton(text, x, y, R, G, B, 255, MenuDimAlpha);
}

// Only sets the state for the next pass. The calling screen function goes on running, so it has to
// return itself when code after the call must not act.
void GoTo(uint16_t state) {
    MenuState = state;
    ResetMenuGlow();
}

// Leaves LastKey as it is; a screen whose successor also reacts to Escape has to clear it.
bool Escape() {
    return LastKey == KeyEscape;
}

// Clears press, release and held state together, so that the stage shown next cannot act on the
// click that opened it.
void ConsumeLeftButton() {
    MouseState.LeftPressed = 0;
    MouseState.LeftReleased = 0;
    MouseState.Left = 0;
}

std::string GamePortText() {
    return std::to_string(NetPort());
}

// A search of the local network (an empty address), or of one address.
void StartSearch(const std::string &address, uint16_t port) {
    if (NetObject == nullptr)
        CreateNetwork();
    NetObject->StartSessionSearch(address, port);
}

void StopSearch() {
    if (NetObject != nullptr)
        NetObject->StopSessionSearch();
}

// Back to the local network list: its search runs again.
void ShowLocalList() {
    JoinStage = 1;
    JoinByAddressPending = 0;
    GoTo(msJoinGame);
    StartSearch("", NetPort());
}

// The join screens' search at an address (typed, from the book, or from the web list).
void SearchAt(const std::string &address, uint16_t port) {
    NetStartFailure.clear();
    // An object already working as a client ends its earlier search before it is given a new
    // address.
    if (NetObject != nullptr && NetObject->IsClient())
        NetObject->StopSessionSearch();
    if (NetObject == nullptr)
        CreateNetwork();
    // An error left from an earlier attempt would otherwise be read as the outcome of this one.
    NetObject->LastError = 0;
    InternetClient = 1;
    NetObject->StartSessionSearch(address, port);
    JoinByAddressPending = 1;
}

// The arrows and the wheel of a list; Top stays within 0 .. Count - Rows.
template <typename T>
void ScrollList(T &Top, int32_t Count, int Rows, int16_t arrowX, int16_t upY, int16_t downY,
                const int16_t up[4], const int16_t down[4], bool arrowsActive) {
    DrawSprite(SetMenu, FrameArrowUp, arrowX, upY, 255, 255, 255, 255, 1);
    DrawSprite(SetMenu, FrameArrowDown, arrowX, downY, 255, 255, 255, 255, 1);
    // Counting in a signed 32-bit copy lets the position pass below 0 for a moment without
    // wrapping, whatever type Top has.
    int32_t top = Top;
    if (arrowsActive && MouseState.LeftPressed) {
        if (MouseInRect(up[0], up[1], up[2], up[3]))
            --top;
        else if (MouseInRect(down[0], down[1], down[2], down[3]))
            ++top;
    }
    // The wheel is not tied to arrowsActive, so a list still scrolls by wheel while its arrows are
    // switched off.
    if (MouseState.WheelDown)
        ++top;
    if (MouseState.WheelUp)
        --top;
    // The upper limit comes first because it can be negative: 3 entries in 7 rows give -4, which
    // the next line lifts to 0. In the other order a short list would end at a negative top.
    top = std::min<int32_t>(top, Count - Rows);
    top = std::max<int32_t>(top, 0);
    Top = static_cast<T>(top);
}

// The server list of the Internet screens: the servers as buttons, or why there are none. Returns the
// index of a server pressed, else -1.
int ServerListRows(int16_t statusY, int16_t firstRowY, int16_t upY, int16_t downY, const int16_t up[4],
                   const int16_t down[4]) {
    // An empty list can mean that the answer is still on its way or that there is nothing to show;
    // the pending request decides the text. The button below it asks again.
    if (ServerListCount <= 0) {
        Text(ServerListRequestPending() ? MenuTexts2[68] : MenuTexts2[69], 400, statusY);
        if (Button(MenuTexts2[70], 400, static_cast<int16_t>(statusY + 20)) && MouseState.LeftPressed) {
            PlayMenuClick();
            WebRequestServerList();
            OneStepNext = 1;
        }
        return -1;
    }
    ScrollList(ServerListTop, ServerListCount, ServerRows, 595, upY, downY, up, down, true);
    for (int i = 0; i < ServerRows; ++i) {
        const int index = ServerListTop + i;
        // The count alone does not end the loop: the table's capacity is tested too, so a larger
        // count cannot lead to a read past its end.
        if (index >= ServerListCount || index >= WebListCapacity)
            break;
        if (Button(FitTextToWidth(ServerList[index].Name, ServerNameWidth), 390,
                   static_cast<int16_t>(firstRowY + 16 * i)) &&
            MouseState.LeftPressed)
            return index;
    }
    return -1;
}

} // namespace

// A player who came from the Internet list returns to it, scrolled to the top and requested
// afresh; anyone else lands on the multiplayer menu. JoinStage 0 makes the join screen open with
// its list next time.
void LeaveLobbyAfterConnectionLost() {
    JoinStage = 0;
    if (JoinedFromInternetList) {
        GoTo(msInternetGames);
        GameListTop = 0;
        WebRequestGameList();
    } else {
        GoTo(msMultiplayer);
    }
}

void ShowJoinedLobby() {
    GoTo(msLobby);
    // The client role is set before ClientJoin so that it already runs under it.
    NetGame = 1;
    IsServer = 0;
    ClientReady = 0;
    ClientJoin();
    // Hides the log's old lines but, unlike ClearMessageLog, keeps the chat text being typed. It
    // comes after ClientJoin, so a line logged during that call would be hidden too.
    MessageCount = 0;
    MessageLogTop = 0;
    LoadHeroPortrait(P1Type, P1Pal, 12);
}

namespace {

void JoinLocalSession(int index) {
    NetStartFailure.clear();
    JoinedFromInternetList = 0;
    // Whatever an earlier connection left behind is cleared before JoinSession; done afterwards,
    // it could wipe out what the new session has already delivered.
    ClearClientInbox();
    ResetNetFlags();
    NetReceiving = 0;
    NetQueueBusy = 0;
    ServerFrameReady = 0;
    ConnectionLost = 0;
    OneStepNext = 1;
    NetObject->LastError = 0;
    InternetClient = 0;
    NetObject->JoinSession(index, P1Name);
    // Both tests are needed for the lobby to open: no error reported and the session really
    // joined. Otherwise MenuState is not touched here and the list stays up.
    if (NetObject->LastError == 0 && NetObject->Joined)
        ShowJoinedLobby();
}

void LocalNetworkStage() {
    DrawPanel(180, 346, 620, 432, 10);
    DrawPanel(180, 432, 620, 502, 10);
    // Without an object the count is 0, and the loop below, which uses NetObject unchecked, does
    // not run.
    const int sessions = NetObject != nullptr ? NetObject->SessionCount() : 0;
    if (sessions == 0)
        Text(MenuTexts[118], 400, 442);
    // The list does not scroll: sessions after the third are not shown.
    for (int i = 0; i < std::min(sessions, LocalSessionRows); ++i)
        if (Button(FitTextToWidth(NetObject->Sessions[static_cast<size_t>(i)].Name, SessionNameWidth), 400,
                   static_cast<int16_t>(442 + 16 * i)) &&
            MouseState.LeftReleased) {
            JoinLocalSession(i);
            // A join that changed the screen ends this pass at once, so that the buttons below
            // cannot send the player elsewhere with the same click. After a failed one the rest is
            // still drawn.
            if (MenuState != msJoinGame)
                return;
            break;
        }

    Text(MenuTexts[119], 400, 351);
    if (Button(MenuTexts2[66], 400, 367) && MouseState.LeftPressed) {
        PlayMenuClick();
        // The text button acts on the press while picture buttons act on the release, so a release
        // in this same frame must not be left for the next screen.
        MouseState.LeftReleased = 0;
        GoTo(msInternetJoin);
        // The local search is ended for the time on the Internet screens; ShowLocalList starts it
        // again on the way back.
        StopSearch();
        return;
    }
    if (Button(MenuTexts[120], 400, 383) && MouseState.LeftPressed) {
        PlayMenuClick();
        JoinStage = 3;
        JoinByAddressPending = 0;
        JoinAddressText.clear();
        // The port is offered as this game's own one, so in the usual case Enter is enough to pass
        // that field.
        JoinPortText = GamePortText();
        BookNameText.clear();
        EditingAddress = 1;
        EditingBookName = 0;
        return;
    }
    if (Button(MenuTexts[121], 400, 399) && MouseState.LeftReleased) {
        PlayMenuClick();
        // This entry acts on the release, and a click on a book row starts a search at once, so
        // nothing of the click may be left over.
        ConsumeLeftButton();
        JoinByAddressPending = 0;
        JoinStage = 4;
        return;
    }
    if (ScreenButton(FrameBack, 400, 500) || Escape()) {
        // Ends the running search together with its object; MultiplayerScreen creates a new one
        // when the join screen is opened again.
        FreeNetwork();
        GoTo(msMultiplayer);
    }
}

// The fields appear one after another: address, port, then a name for the address book. Enter
// moves on only when the current field holds a valid value, and the last Enter stores the entry
// and starts the search. While that search is pending only Escape and the back button react.
void AddressEntryStage() {
    DrawPanel(170, 346, 630, 486, 10);
    if (JoinByAddressPending) {
        Text(MenuTexts[125], 400, 392);
        Text(MenuTexts[126], 400, 408);
        if (Escape()) {
            LastKey = 0;
            StopSearch();
            JoinByAddressPending = 0;
            JoinAddressText.clear();
            BookNameText.clear();
            JoinPortText = GamePortText();
            EditingAddress = 1;
            EditingBookName = 0;
        }
    } else {
        const bool portActive = !EditingAddress && !EditingBookName;
        Text(MenuTexts[122], 400, 350);
        DrawTextCenteredCaret(JoinAddressText, 400, 366, R, G, B, 255, EditingAddress && CursorBlink);
        if (!EditingAddress) {
            Text(MenuTexts[123], 400, 392);
            DrawTextCenteredCaret(JoinPortText, 400, 408, R, G, B, 255, portActive && CursorBlink);
        }
        if (EditingBookName) {
            Text(MenuTexts[124], 400, 434);
            DrawTextCenteredCaret(BookNameText, 400, 450, R, G, B, 255, CursorBlink != 0);
        }
        // A reference, so EditLine below changes the chosen text itself.
        std::string &field = EditingAddress ? JoinAddressText : EditingBookName ? BookNameText : JoinPortText;
        // Has to be tested before EditLine, which does nothing with Backspace on an empty text. In
        // the address field there is no field to go back to.
        if (LastKey == KeyBackspace && field.empty() && !EditingAddress) {
            // Back to the field before.
            if (EditingBookName)
                EditingBookName = 0;
            else
                EditingAddress = 1;
            // Still set, the key would delete a character of the field just returned to on the
            // next pass.
            LastKey = 0;
        } else if (LastKey == KeyEnter) {
            LastKey = 0;
            // Starts at 0 on each pass, so the last step parses the port text again instead of
            // relying on the value checked when the port field was left.
            uint16_t port = 0;
            if (EditingAddress) {
                if (IsValidIP(JoinAddressText)) {
                    PlayMenuClick();
                    EditingAddress = 0;
                    // Confirming the address starts the later fields over: a port typed before
                    // going back to the address is replaced by the default again.
                    BookNameText.clear();
                    JoinPortText = GamePortText();
                }
            } else if (!EditingBookName) {
                if (ParsePortText(JoinPortText, port)) {
                    PlayMenuClick();
                    EditingBookName = 1;
                }
            } else if (IsValidIP(JoinAddressText) && ParsePortText(JoinPortText, port)) {
                JoinedFromInternetList = 0;
                PlayMenuClick();
                // Puts the entry back on its first field, so that the address is ready for editing
                // when the search ends without a game.
                EditingAddress = 1;
                EditingBookName = 0;
                // The entry is stored before the search starts and so stays in the book even if
                // nothing answers there.
                AddIPBookEntry(JoinAddressText, BookNameText, port);
                ResetNetFlags();
                SearchAt(JoinAddressText, port);
            }
        } else {
            // Takes any character up to 250 pixels, also for the address and the port; what they
            // contain is judged only on Enter.
            EditLine(field, 250);
        }
    }
    if (ScreenButton(FrameBack, 400, 500))
        ShowLocalList();
}

// Lists the stored addresses seven at a time. A press on a name searches there at once, and Delete
// or Backspace removes the name under the mouse without asking. While a search is pending the
// names give way to the waiting text.
void AddressBookStage() {
    DrawPanel(200, 346, 550, 486, 10);
    DrawPanel(550, 346, 600, 486, 10);
    static const int16_t up[4] = {550, 346, 600, 416}, down[4] = {550, 417, 600, 486};
    ScrollList(IPBookTop, GameConfig.IPBookCount, BookRows, 576, 354, 418, up, down, !JoinByAddressPending);
    if (JoinByAddressPending) {
        Text(MenuTexts[125], 375, 392);
        Text(MenuTexts[126], 375, 408);
        if (Escape()) {
            LastKey = 0;
            StopSearch();
            JoinByAddressPending = 0;
        }
    } else {
        for (int i = 0; i < BookRows; ++i) {
            const int index = IPBookTop + i;
            if (index >= GameConfig.IPBookCount || index >= IPBookCapacity)
                break;
            const TIPBookEntry &entry = GameConfig.IPBook[index];
            if (!Button(FitTextToWidth(entry.Name, BookNameWidth), 375, static_cast<int16_t>(353 + 16 * i)))
                continue;
            if (LastKey == KeyDelete || LastKey == KeyBackspace) {
                LastKey = 0;
                DeleteIPBookEntry(static_cast<int16_t>(index));
                // The deletion changes the table this loop walks through and that entry refers to,
                // so the remaining rows wait for the next pass.
                break;
            }
            if (MouseState.LeftPressed) {
                JoinedFromInternetList = 0;
                SearchAt(entry.Address, entry.Port);
                break;
            }
        }
    }
    if (ScreenButton(FrameBack, 400, 500))
        ShowLocalList();
}

} // namespace

// Accepts 1..65535 and leaves Port untouched on failure. Leading zeros are allowed, so "0080"
// gives 80.
bool ParsePortText(const std::string &Text, uint16_t &Port) {
    const int32_t v = DigitTextValue(Text, 0);
    if (!IsAllDigits(Text) || v < 1 || v > 65535)
        return false;
    Port = static_cast<uint16_t>(v);
    return true;
}

// Returns Empty for an empty text and also for one with any character that is not a digit. "400"
// is built up as 4, 40, 400.
int32_t DigitTextValue(const std::string &Text, int32_t Empty) {
    if (Text.empty())
        return Empty;
    int64_t v = 0;
    for (char c : Text) {
        if (c < '0' || c > '9')
            return Empty;
        // Capping after each digit keeps v within 32 bits and the product within 64: "3000000000"
        // ends as 2147483647 instead of wrapping to a number that might pass a range check.
        v = std::min<int64_t>(v * 10 + (c - '0'), INT32_MAX);
    }
    return static_cast<int32_t>(v);
}

bool GameCanBeChosen(const tInetGame &Game) {
    // Read once, so that all the comparisons see the same value even if it is updated meanwhile. A
    // negative ping is one not known, shown as "?" in the list, and rules the game out. With
    // MaxPing 400 and a game limit of 300, a ping of 350 is refused by the game's limit.
    const int32_t ping = Game.Ping.load();
    return ping >= 0 && (MaxPing == 0 || ping <= MaxPing) && (Game.MaxPing == 0 || ping <= Game.MaxPing);
}

void MultiplayerScreen() {
    SetErrSite(7180);
    LobbyEditPlayer1 = 1;
    SplitScreen = 0;
    DrawNetworkScreenTop();
    if (ScreenButton(FrameHost, 400, 390)) {
        NetStartFailure.clear();
        GoTo(msHostGame);
    } else if (ScreenButton(FrameJoin, 400, 435)) {
        NetStartFailure.clear();
        // One session object at a time: a search left over is ended first.
        FreeNetwork();
        CreateNetwork();
        NetObject->StartSessionSearch("", NetPort());
        JoinStage = 1;
        JoinAddressText.clear();
        JoinPortText = GamePortText();
        LobbySlotCount = 0;
        // The client role is taken on while still looking for a game, before any session is
        // joined.
        NetGame = 1;
        IsServer = 0;
        OneStepNext = 1;
        GoTo(msJoinGame);
    } else if (ScreenButton(FrameBack, 400, 480) || Escape()) {
        NetStartFailure.clear();
        GoTo(msMainMenu);
    }
}

void HostGameScreen() {
    SetErrSite(7181);
    DrawNetworkScreenTop();
    DrawPanel(180, 355, 620, 490, 10);
    Text(MenuTexts[117], 400, 373);
    DrawTextCenteredCaret(HostGameName, 400, 403, R, G, B, 255, CursorBlink != 0);
    // Runs after the name is drawn, so a typed letter appears on the next pass. The limit of 21
    // leaves room for 20 characters.
    EditGameName(HostGameName, 21);
    if (DrawTextCenteredHoverSel(MenuTexts2[79], 400, 445, R, G, B, 255, MenuDimAlpha, InternetHost != 0)) {
        InternetHost = InternetHost ? 0 : 1;
        PlayMenuClick();
    }
    if (ScreenButton(FrameBack, 326, 502) || Escape()) {
        GoTo(msMultiplayer);
        return;
    }
    if (ScreenButton(FrameOk, 481, 502)) {
        ResetMenuGlow();
        if (HostGameName.empty())
            return;
        // Each confirmed name starts again from the full seven players; a local game keeps that
        // number, an Internet host can lower it on the next screen.
        MaxPlayersText.assign(1, '7');
        HostMaxPlayers = 7;
        if (InternetHost) {
            WebRequestServerList();
            // Set directly instead of through GoTo, as the glow was already reset above.
            MenuState = msInternetHost;
        } else {
            StartNetSession(HostGameName, P1Name, false);
        }
    }
}

void JoinGameScreen() {
    SetErrSite(7182);
    DrawNetworkScreenTop();
    switch (JoinStage) {
    case 3:
        AddressEntryStage();
        break;
    case 4:
        AddressBookStage();
        break;
    default:
        LocalNetworkStage();
        break;
    }
}

void VersionMismatchScreen() {
    SetErrSite(7183);
    DrawNetworkScreenTop();
    DrawPanel(0, 0, 800, 600, 190);
    DrawPanel(190, 190, 610, 410, 10);
    Text(MenuTexts[128] + std::to_string(GameVersion) + ".0)", 400, 245);
    Text(MenuTexts[129], 400, 261);
    if (ScreenButton(FrameBack, 400, 320) || Escape()) {
        // The session is left before the new search is asked for, so the object does not carry the
        // old one into it.
        if (NetObject != nullptr)
            NetObject->LeaveSession();
        GoTo(msJoinGame);
        // Asks for a new search of the local network: nothing happens while a search runs.
        StartSearch("", NetPort());
    }
}

void InternetJoinScreen() {
    SetErrSite(7184);
    DrawNetworkScreenTop();
    DrawPanel(180, 346, 620, 486, 10);
    Text(MenuTexts2[66], 400, 377);
    Text(MenuTexts2[71], 400, 409);
    DrawTextCenteredCaret(MaxPingText, 400, 425, R, G, B, 255, CursorBlink != 0);
    EditDigits(MaxPingText, 70);
    if (ScreenButton(FrameOk, 486, 503)) {
        // An empty limit is no limit.
        MaxPing = DigitTextValue(MaxPingText, 0);
        ServerListTop = 0;
        WebRequestServerList();
        OneStepNext = 1;
        GoTo(msChooseServer);
    } else if (ScreenButton(FrameBack, 345, 503) || Escape()) {
        // Going back stores the limit as well, so an edited value is not lost by leaving without
        // OK.
        MaxPing = DigitTextValue(MaxPingText, 0);
        ShowLocalList();
    }
}

void ChooseServerScreen() {
    SetErrSite(7185);
    DrawNetworkScreenTop();
    DrawPanel(180, 346, 620, 385, 10);
    DrawPanel(180, 385, 620, 502, 10);
    Text(MenuTexts2[67], 400, 350);
    static const int16_t up[4] = {580, 394, 614, 441}, down[4] = {580, 442, 614, 492};
    const int chosen = ServerListRows(392, 389, 389, 439, up, down);
    if (chosen >= 0) {
        GoTo(msInternetGames);
        // The game list request takes no argument, so the chosen server has to be in place before
        // it is made.
        CurrentServer = ServerList[chosen];
        GameListTop = 0;
        WebRequestGameList();
        return;
    }
    if (ScreenButton(FrameBack, 400, 503) || Escape()) {
        ShowLocalList();
        OneStepNext = 1;
    }
}

void InternetGamesScreen() {
    SetErrSite(7186);
    DrawNetworkScreenTop();
    DrawPanel(89, 311, 711, 359, 10);
    DrawPanel(89, 359, 711, 543, 10);
    Text(MenuTexts2[72], 225, 321);
    Text(MenuTexts2[73], 400, 313);
    Text(MenuTexts2[74], 400, 329);
    Text(MenuTexts2[75], 500, 313);
    Text(MenuTexts2[76], 500, 329);
    Text(MenuTexts2[77], 600, 321);
    static const int16_t up[4] = {669, 367, 702, 430}, down[4] = {669, 430, 702, 499};
    ScrollList(GameListTop, GameListCount, GameRows, 685, 368, 437, up, down, true);

    // The press is only noted in the loop and acted on after it, so every visible row is still
    // drawn.
    int chosen = -1;
    for (int i = 0; i < GameRows; ++i) {
        const int index = GameListTop + i;
        if (index >= GameListCount || index >= WebListCapacity)
            break;
        const tInetGame &game = GameList[index];
        const auto y = static_cast<int16_t>(363 + 16 * i);
        // The numbers light up together with a name under the mouse; the rows that cannot be
        // chosen keep them dim.
        uint8_t columnAlpha = MenuDimAlpha;
        // The list service's names and numbers stay inside their columns.
        const std::string name = FitTextToWidth(game.Name, GameNameWidth);
        if (GameCanBeChosen(game)) {
            if (Button(name, 225, y)) {
                columnAlpha = 255;
                if (MouseState.LeftPressed)
                    chosen = index;
            }
        } else {
            Text(name, 225, y, UnavailableAlpha);
        }
        // A second read, which may already differ from the value GameCanBeChosen tested for this
        // row.
        const int32_t ping = game.Ping.load();
        Text(FitTextToWidth(std::to_string(game.MaxPlayers), GameNumberWidth), 400, y, columnAlpha);
        Text(FitTextToWidth(std::to_string(game.FreeSlots), GameNumberWidth), 500, y, columnAlpha);
        Text(ping >= 0 ? FitTextToWidth(std::to_string(ping), GameNumberWidth) : "?", 600, y, columnAlpha);
    }
    if (Button(MenuTexts2[83], 400, 503) && MouseState.LeftPressed) {
        PlayMenuClick();
        MouseState.LeftPressed = 0;
        WebRequestGameList();
        OneStepNext = 1;
    }
    if (chosen >= 0) {
        JoinedFromInternetList = 1;
        // The list entry supplies only the address; the port is this game's own, so both sides
        // have to use the same one.
        SearchAt(GameList[chosen].IP, NetPort());
        GoTo(msJoiningInternetGame);
        OneStepNext = 1;
        return;
    }
    if (ScreenButton(FrameBack, 400, 548) || Escape())
        ShowLocalList();
}

void JoiningInternetGameScreen() {
    SetErrSite(7187);
    DrawNetworkScreenTop();
    DrawPanel(239, 365, 561, 445, 10);
    Text(MenuTexts2[78], 400, 390);
    if (ScreenButton(FrameBack, 400, 470) || Escape()) {
        // The games list reacts to Escape too, so a key left set would carry the player on to the
        // local list.
        LastKey = 0;
        StopSearch();
        JoinByAddressPending = 0;
        GoTo(msInternetGames);
        OneStepNext = 1;
        JoinedFromInternetList = 0;
        WebRequestGameList();
    }
}

void InternetHostScreen() {
    SetErrSite(7188);
    DrawNetworkScreenTop();
    DrawPanel(180, 330, 620, 369, 10);
    DrawPanel(180, 369, 620, 464, 10);
    DrawPanel(180, 464, 620, 516, 10);
    Text(MenuTexts2[67], 400, 334);
    // TextFocus is shared with other screens, so a value left by one of them is brought into range
    // first: 5 becomes 1, the ping field.
    TextFocus = static_cast<int16_t>(std::clamp<int>(TextFocus, 0, 1));
    if (Button(MenuTexts2[80], 392, 490) && MouseState.LeftPressed)
        TextFocus = 0;
    if (Button(MenuTexts2[71], 392, 506) && MouseState.LeftPressed)
        TextFocus = 1;
    DrawTextCaret(MaxPlayersText, 544, 490, R, G, B, 255, TextFocus == 0 && CursorBlink);
    DrawTextCaret(MaxPingText, 517, 506, R, G, B, 255, TextFocus == 1 && CursorBlink);
    // Only the field in focus is given the key, as either editor would use it up.
    if (TextFocus == 0)
        EditPlayerLimit(MaxPlayersText);
    else
        EditDigits(MaxPingText, 70);

    static const int16_t up[4] = {580, 378, 614, 425}, down[4] = {580, 426, 614, 476};
    const int chosen = ServerListRows(376, 373, 373, 423, up, down);
    // A press on a server does nothing while either field is empty, so the fallback values below
    // are not what an empty field turns into here.
    if (chosen >= 0 && !MaxPlayersText.empty() && !MaxPingText.empty()) {
        MaxPing = DigitTextValue(MaxPingText, 0);
        HostMaxPlayers = std::clamp(DigitTextValue(MaxPlayersText, 7), 2, 7);
        // The server is chosen before the session starts, so that it is already known while
        // StartNetSession runs.
        CurrentServer = ServerList[chosen];
        GameListTop = 0;
        StartNetSession(HostGameName, P1Name, InternetHost != 0);
        return;
    }
    if (ScreenButton(FrameBack, 400, 540) || Escape())
        GoTo(msHostGame);
}

void LeaveNetworkGame() {
    // The role is remembered because IsServer is cleared before the branch that depends on it.
    const bool host = IsServer != 0;
    NetGame = 0;
    IsServer = 0;
    if (host) {
        WebExitGame();
        CloseHostedSession();
    } else {
        SendClientQuit();
        // The quit message is pushed out before the session is left; after that there would be no
        // connection to carry it.
        if (NetObject != nullptr)
            NetObject->Flush();
        LeaveNetSession();
    }
    // Comes last in both roles, since closing or leaving the session still needs the object.
    FreeNetwork();
    JoinByAddressPending = 0;
}

void ShowJoinRefused() {
    // A refusal that arrives after the player has already left the waiting screen must not pull
    // them back to the games list.
    if (MenuState != msJoiningInternetGame)
        return;
    GoTo(msInternetGames);
    OneStepNext = 1;
    JoinedFromInternetList = 0;
    WebRequestGameList();
}

void DrawNetworkScreenTop() {
    DrawMenuTitle();
    DrawSprite(SetMenu, 1, 400, 6, 255, 255, 255, 255, 1);
    // The reason stays up from screen to screen until a new attempt or a button of the multiplayer
    // menu clears it. The version screen shows its own explanation instead.
    if (!NetStartFailure.empty() && MenuState != msVersionMismatch)
        Text(NetStartFailure, 400, NoticeY);
}

// Returns false for a state that is not one of these screens, with nothing drawn, so the caller
// can try elsewhere. A screen that changes MenuState still finishes its own pass; the new screen
// is drawn by a later call.
bool NetworkScreen(uint16_t State) {
    switch (State) {
    case msMultiplayer:
        MultiplayerScreen();
        return true;
    case msHostGame:
        HostGameScreen();
        return true;
    case msJoinGame:
        JoinGameScreen();
        return true;
    case msVersionMismatch:
        VersionMismatchScreen();
        return true;
    case msInternetJoin:
        InternetJoinScreen();
        return true;
    case msChooseServer:
        ChooseServerScreen();
        return true;
    case msInternetGames:
        InternetGamesScreen();
        return true;
    case msJoiningInternetGame:
        JoiningInternetGameScreen();
        return true;
    case msInternetHost:
        InternetHostScreen();
        return true;
    default:
        return false;
    }
}
