// Events from the window system reach the game's key tables, mouse record and joystick codes.
#include "core/err_sites.h"
#include "core/game_error.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/joystick.h"
#include "core/main_form.h"
#include "core/main_loop.h"
#include "core/startup.h"
#include "platform/joystick.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "tests/support/game_state_test.h"
#include "tests/support/temp_dir.h"

#include <SDL.h>
#include <gtest/gtest.h>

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
};

TEST_F(WindowEventsTest, KeysReachTheTablesOncePerStep) {
    Key(SDL_SCANCODE_A, SDLK_a, true);
    Key(SDL_SCANCODE_A, SDLK_a, false);
    Key(SDL_SCANCODE_F5, SDLK_F5, true);
    PumpWindowEvents();
    UpdateKeyStates();
    EXPECT_EQ(KeyDownTable['A'], 1);
    EXPECT_EQ(KeyDownTable[116], 1);
    UpdateKeyStates();
    EXPECT_EQ(KeyDownTable['A'], 0);
    EXPECT_EQ(KeyDownTable[116], 1);
}

// The events of a tick are read together: each key carries the modifiers held at that key, not those
// held when the events are read (Shift is already up again after a fast capital).
TEST_F(WindowEventsTest, EachKeyCarriesItsOwnModifiers) {
    std::vector<std::pair<uint16_t, uint8_t>> downs;
    WindowEventHandlers handlers = GetWindowEventHandlers();
    handlers.KeyDown = [&](uint16_t vk, uint8_t mods, bool) { downs.push_back({vk, mods}); };
    SetWindowEventHandlers(handlers);
    SDL_SetModState(KMOD_NONE);
    Key(SDL_SCANCODE_A, SDLK_a, true, KMOD_LSHIFT);
    Key(SDL_SCANCODE_L, SDLK_l, true, KMOD_NONE);
    Key(SDL_SCANCODE_X, SDLK_x, true, KMOD_LCTRL | KMOD_LALT);
    PumpWindowEvents();
    EXPECT_EQ(downs, (std::vector<std::pair<uint16_t, uint8_t>>{{'A', 1}, {'L', 0}, {'X', 6}}));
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
    handlers.KeyDown = [](uint16_t, uint8_t, bool) {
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
