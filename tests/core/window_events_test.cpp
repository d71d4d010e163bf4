// Events from the window system reach the game's key tables, mouse record and joystick codes.
#include "core/err_sites.h"
#include "core/game_error.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/joystick.h"
#include "core/main_form.h"
#include "core/main_loop.h"
#include "core/settings.h"
#include "core/startup.h"
#include "frontend/menu.h"
#include "frontend/menu_widgets.h"
#include "frontend/message_log.h"
#include "frontend/network_screens.h"
#include "platform/joystick.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "tests/support/game_state_test.h"
#include "tests/support/menu_driver.h"
#include "tests/support/temp_dir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {
class WindowEventsTest : public GameStateTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitWindowSystem());
        InstallWindowHandlers();
        InitKeyQueues();
        InputEnabled = 1;
        InMenu = 0;
        PumpWindowEvents();
    }
    void TearDown() override { QuitWindowSystem(); }

    static void Key(SDL_Scancode sc, SDL_Keycode kc, bool down, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = kc;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    // The text event the window system sends right after the key that typed it.
    static void Text(const char *utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof(e.text.text), "%s", utf8);
        SDL_PushEvent(&e);
    }
    // Menu frames, as many as the keys waiting need and some, each giving its key to a text line.
    static std::string EditedLine(std::string line) {
        for (int i = 0; i < 4 * TypedKeyCapacity; ++i) {
            MouseToKeyCodes();
            EditLine(line, 2000);
            LastKey = 0;
        }
        return line;
    }
};

TEST_F(WindowEventsTest, KeysReachTheTablesOncePerStep) {
    Key(SDL_SCANCODE_A, SDLK_a, true);
    Key(SDL_SCANCODE_A, SDLK_a, false);
    Key(SDL_SCANCODE_F5, SDLK_F5, true);
    PumpWindowEvents();
    UpdateKeyStates();
    EXPECT_EQ(KeyDownTable[uint8_t{'A'}], 1);
    EXPECT_EQ(KeyDownTable[116], 1);
    UpdateKeyStates();
    EXPECT_EQ(KeyDownTable[uint8_t{'A'}], 0);
    EXPECT_EQ(KeyDownTable[116], 1);
}

// The events of a tick are read together: each key carries the modifiers held at that key, not those
// held when the events are read (Shift is already up again after a fast capital).
TEST_F(WindowEventsTest, EachKeyCarriesItsOwnModifiers) {
    std::vector<std::pair<uint16_t, uint8_t>> downs;
    WindowEventHandlers handlers = GetWindowEventHandlers();
    handlers.KeyDown = [&](uint16_t vk, uint8_t mods, bool, const std::string &) {
        downs.push_back({vk, mods});
    };
    SetWindowEventHandlers(handlers);
    SDL_SetModState(KMOD_NONE);
    Key(SDL_SCANCODE_A, SDLK_a, true, KMOD_LSHIFT);
    Key(SDL_SCANCODE_L, SDLK_l, true, KMOD_NONE);
    Key(SDL_SCANCODE_X, SDLK_x, true, KMOD_LCTRL | KMOD_LALT);
    PumpWindowEvents();
    EXPECT_EQ(downs, (std::vector<std::pair<uint16_t, uint8_t>>{{'A', 1}, {'L', 0}, {'X', 6}}));
}

// Typed text comes from the window system's text events, keys from its key events: a Shift whose release
// the X server's key events missed makes no capitals, a key that typed nothing types nothing, and text
// typed without a key (an input method's) is typed too, in the font's own encoding.
TEST_F(WindowEventsTest, TypedTextComesFromTheTextEvents) {
    SDL_StartTextInput();
    InMenu = 1;
    MouseState = TMouseState{};
    struct TStroke {
        SDL_Scancode Scan;
        SDL_Keycode Sym;
        Uint16 Mod;
        const char *Text; // nullptr: no text event
    };
    const struct {
        std::vector<TStroke> Strokes;
        const char *Before, *After;
    } cases[] = {
        // The key events keep Shift down after the capital; the text events do not.
        {{{SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, "A"},
          {SDL_SCANCODE_L, SDLK_l, KMOD_LSHIFT, "l"},
          {SDL_SCANCODE_D, SDLK_d, KMOD_LSHIFT, "d"},
          {SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LSHIFT, " "},
          {SDL_SCANCODE_S, SDLK_s, KMOD_LSHIFT, "S"},
          {SDL_SCANCODE_T, SDLK_t, KMOD_LSHIFT, "t"}},
         "",
         "Ald St"},
        // Shift given but not seen by the key event: the text has the capital and the sign.
        {{{SDL_SCANCODE_B, SDLK_b, KMOD_NONE, "B"}, {SDL_SCANCODE_1, SDLK_1, KMOD_NONE, "!"}}, "", "B!"},
        // Backspace types nothing and deletes; Enter and the arrows type nothing.
        {{{SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, nullptr},
          {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, nullptr},
          {SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, nullptr}},
         "ab",
         "a"},
        // The font's letters beyond ASCII (here of a layout whose digit keys type them), as Windows-1250
        // bytes; what the font cannot draw is refused, and so is "~", which marks the chosen line.
        {{{SDL_SCANCODE_2, SDLK_2, KMOD_NONE, "\xC4\x9B"}, {SDL_SCANCODE_E, SDLK_e, KMOD_NONE, "\xC3\xA9"}},
         "",
         "\xEC\xE9"},
        {{{SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, KMOD_LSHIFT, "~"},
          {SDL_SCANCODE_E, SDLK_e, KMOD_RALT, "\xE2\x82\xAC"},
          {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LSHIFT, "{"}},
         "x",
         "x"},
        // A key that typed nothing leaves the text queued behind it to the key that typed it.
        {{{SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "a"},
          {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, nullptr},
          {SDL_SCANCODE_B, SDLK_b, KMOD_NONE, "b"}},
         "x",
         "xb"},
        // A key whose text holds more than one character types them all.
        {{{SDL_SCANCODE_T, SDLK_t, KMOD_NONE, "\xC3\xA9t"}}, "", "\xE9t"},
        // Text without a key (an input method's), one or several characters at once.
        {{{SDL_SCANCODE_UNKNOWN, 0, KMOD_NONE, "\xC5\xBE"}, {SDL_SCANCODE_UNKNOWN, 0, KMOD_NONE, "ab"}},
         "",
         "\x9E"
         "ab"},
    };
    for (const auto &c : cases) {
        for (const TStroke &k : c.Strokes) {
            if (k.Sym != 0)
                Key(k.Scan, k.Sym, true, k.Mod);
            if (k.Text != nullptr)
                Text(k.Text);
            if (k.Sym != 0)
                Key(k.Scan, k.Sym, false, k.Mod);
        }
        PumpWindowEvents();
        EXPECT_EQ(EditedLine(c.Before), c.After) << c.Before << " -> " << c.After;
    }
    InMenu = 0;
}

// The chat line typed in play takes the text events too.
TEST_F(WindowEventsTest, TheChatLineInPlayTakesTheTextEvents) {
    SDL_StartTextInput();
    ChatInput = 1;
    Key(SDL_SCANCODE_H, SDLK_h, true, KMOD_LSHIFT);
    Text("H");
    Key(SDL_SCANCODE_I, SDLK_i, true, KMOD_LSHIFT);
    Text("i");
    Key(SDL_SCANCODE_1, SDLK_1, true, KMOD_LSHIFT);
    Text("!");
    PumpWindowEvents();
    EXPECT_EQ(ChatText, "Hi!");
}

// Chat lines typed back to back into the lobby faster than the menus tick: every key and its text wait in
// the window system's queue and are read in one pass, and the next frame sends every line whole.
TEST_F(WindowEventsTest, ChatLinesTypedInOneGoAllArriveWhole) {
    InstallMenuFixtureFrames();
    TMenuDriver driver;
    TickCalls.MenuFrame = &MenuFrameWithoutRequests;
    P1Name = "Ann";
    NetGame = IsServer = 1;
    HostMaxPlayers = 7;
    MessageCount = 0;
    TextFocus = 0;
    InMenu = 1;
    MenuState = msLobby;
    driver.Ticks(2);
    // A letter, a digit or the blank: its key down, the text it typed, its key up; a capital within Shift.
    auto type = [](char c) {
        const auto lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const bool digit = c >= '0' && c <= '9';
        const SDL_Scancode scan = c == ' '   ? SDL_SCANCODE_SPACE
                                  : c == '0' ? SDL_SCANCODE_0
                                  : digit    ? static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1'))
                                             : static_cast<SDL_Scancode>(SDL_SCANCODE_A + (lower - 'a'));
        const bool capital = std::isupper(static_cast<unsigned char>(c)) != 0;
        const Uint16 mod = capital ? KMOD_LSHIFT : KMOD_NONE;
        if (capital)
            Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true, mod);
        Key(scan, lower, true, mod);
        const char text[2] = {c, 0};
        Text(text);
        Key(scan, lower, false, mod);
        if (capital)
            Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false);
    };
    std::vector<std::string> expected;
    for (int i = 1; i <= 8; ++i) {
        const std::string line = "Aldric Stormwind " + std::to_string(i);
        expected.push_back("Ann: " + line);
        for (char c : line)
            type(c);
        Key(SDL_SCANCODE_RETURN, SDLK_RETURN, true);
        Key(SDL_SCANCODE_RETURN, SDLK_RETURN, false);
    }
    PumpWindowEvents();
    driver.Ticks(2);
    EXPECT_EQ(std::vector<std::string>(MessageLog, MessageLog + LinesInMessageLog()), expected);
    EXPECT_EQ(ChatText, "");
}

// A click of the real window whose press and release are read in the same pass is seen by the next tick.
TEST_F(WindowEventsTest, APressAndReleaseReadTogetherAreOneClick) {
    InMenu = 1;
    MouseState = TMouseState{};
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 40;
        e.button.y = 50;
        SDL_PushEvent(&e);
    }
    PumpWindowEvents();
    MouseToKeyCodes();
    EXPECT_EQ(MouseState.LeftPressed, 1);
    EXPECT_EQ(MouseState.LeftReleased, 1);
    InMenu = 0;
}

TEST_F(WindowEventsTest, KeypadDigitIsSeenAsTheArrowWithNumLockOn) {
    SDL_SetModState(KMOD_NUM);
    Key(SDL_SCANCODE_KP_8, SDLK_KP_8, true, KMOD_NUM);
    PumpWindowEvents();
    UpdateKeyStates();
    EXPECT_EQ(KeyDownTable[38], 1);
    SDL_SetModState(KMOD_NONE);
}

TEST_F(WindowEventsTest, MouseAndWheel) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 123;
    e.button.y = 45;
    SDL_PushEvent(&e);
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.y = -1;
    SDL_PushEvent(&w);
    PumpWindowEvents();
    EXPECT_EQ(MouseState.X, 123);
    EXPECT_EQ(MouseState.Y, 45);
    MouseToKeyCodes();
    UpdateKeyStates();
    EXPECT_EQ(KeyDownTable[KeyMouse1], 1);
    EXPECT_EQ(KeyDownTable[KeyWheelDown], 1);
}

TEST_F(WindowEventsTest, CloseEventAndQuitPathShutDownOnce) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    PumpWindowEvents();
    CloseMainForm();
    EXPECT_TRUE(MainFormClosed);
    EXPECT_EQ(ShutdownTrace, (std::vector<std::string>{"timer", "netstats", "sound", "network", "ini",
                                                       "opengl", "display", "screensaver"}));
}

TEST_F(WindowEventsTest, ExceptionsInHandlersAreReportedLikeTheTick) {
    TempDir dir;
    DataPath = dir.Path();
    ErrorMapWritten = 0; // the crash report is written once per run
    std::vector<std::string> shown;
    SetMessageBoxHook([&](const std::string &, const std::string &text) {
        shown.push_back(text);
        return true;
    });
    Timer1.SetEnabled(true);
    WindowEventHandlers handlers = GetWindowEventHandlers();
    handlers.KeyDown = [](uint16_t, uint8_t, bool, const std::string &) {
        SetErrSite(777);
        throw GameError("key handler failed");
    };
    handlers.MouseButton = [](int, bool, int, int) { throw 42; };
    SetWindowEventHandlers(handlers);
    Key(SDL_SCANCODE_A, SDLK_a, true);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&e);
    Key(SDL_SCANCODE_B, SDLK_b, false); // events after the failing ones still arrive
    EXPECT_NO_THROW(PumpWindowEvents());
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], "key handler failed");
    EXPECT_EQ(shown[1].rfind("Error Detected. Last Error Site: 777", 0), 0u) << shown[1];
    EXPECT_EQ(shown[2], "Unknown error");
    EXPECT_EQ(ReadTextFile(dir.File("Error Map.txt")).rfind("Last Err_Site: 777\r\n", 0), 0u);
    EXPECT_TRUE(Timer1.Enabled()); // the game goes on
    SetMessageBoxHook(nullptr);
}

TEST_F(WindowEventsTest, VirtualJoystickButtonsBecomeKeyCodes) {
    ASSERT_TRUE(AttachVirtualJoystick(2, 8, 0));
    CreateJoystick();
    ASSERT_TRUE(JoystickDevice.Present);
    SetVirtualJoystickButton(3, true);
    JoystickToKeyCodes();
    UpdateKeyStates();
    EXPECT_EQ(KeyDownTable[60003], 1);
    SetVirtualJoystickButton(3, false);
    JoystickToKeyCodes();
    UpdateKeyStates();
    EXPECT_EQ(KeyDownTable[60003], 0);
    // In a menu the lowest pressed button is the menu's key.
    InMenu = 1;
    SetVirtualJoystickButton(5, true);
    SetVirtualJoystickButton(2, true);
    JoystickToKeyCodes();
    EXPECT_EQ(LastKey, 60002);
    JoyShutdown(); // closes the handle too: a later test opens its own stick
}
} // namespace
