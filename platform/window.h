// The game's one window, its OpenGL context and its events.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

class IdleTimer;

struct WindowEventHandlers {
    // Virtual-key codes (platform/keycodes.h); `repeat` is set for auto-repeat key downs.
    // `modifiers`: bit 0 Shift, bit 1 Alt, bit 2 Ctrl. `text`: what the key typed, as the window system's
    // text input reported it with the key (UTF-8; empty when the key typed nothing). The text is right
    // where the modifiers may not be: the X server's key events can miss a Shift released between two
    // fast letters, its text never does.
    std::function<void(uint16_t vk, uint8_t modifiers, bool repeat, const std::string &text)> KeyDown;
    // Text typed without a key of its own (an input method's, or a key that has no virtual-key code).
    std::function<void(const std::string &text)> TextInput;
    std::function<void(uint16_t vk, uint8_t modifiers)> KeyUp;
    // Mouse positions are in window pixels of the game's logical size.
    std::function<void(int x, int y)> MouseMove;
    // button: 1 left, 2 right, 3 middle.
    std::function<void(int button, bool down, int x, int y)> MouseButton;
    // Windows convention: +120 per notch away from the user, -120 towards.
    std::function<void(int delta)> MouseWheel;
    std::function<void()> CloseRequest;
    // An exception thrown by any handler above is caught around the dispatch of its event and handed
    // here with its message; without this handler it is printed on stderr. Events never throw out of
    // the message loop.
    std::function<void(const std::string &message)> Error;
};

struct GlContextAttribs {
    int colorBits = 32; // 16 or 32
    int depthBits = 32; // falls back to 24, then 16
    bool doubleBuffer = true;
};

// Initialises the video and event parts of the window system (idempotent).
bool InitWindowSystem();
void QuitWindowSystem();

bool CreateGameWindow(const std::string &caption, int width, int height, bool fullScreen);
void DestroyGameWindow();
bool GameWindowExists();
void SetGameWindowCaption(const std::string &caption);
void GetGameWindowSize(int &width, int &height);
void SetGameWindowFullScreen(bool fullScreen);
void ShowGameWindow(bool show);

// Creates the OpenGL compatibility context on the window, makes it current and fills `gl`.
bool CreateGlContext(const GlContextAttribs &attribs);
void DestroyGlContext();
bool GlContextExists();
int GlContextDepthBits();
void SwapGameWindow();
// Runs inside SwapGameWindow right before the swap, while the back buffer holds the finished frame
// (screen captures read it there). An empty function removes the hook.
void SetBeforeSwapHook(std::function<void()> hook);

void SetWindowEventHandlers(WindowEventHandlers handlers);
WindowEventHandlers GetWindowEventHandlers();
// Dispatches every waiting event to the handlers; true when there was at least one.
bool PumpWindowEvents();
bool EventsWaiting();

// Runs until `keepRunning` answers false: events are dispatched as they come; while none waits the
// handlers of the enabled timers run back-to-back (resting a millisecond when none reports work).
void RunMessageLoop(std::initializer_list<IdleTimer *> timers, const std::function<bool()> &keepRunning);

// The pointer.
void ShowSystemCursor(bool show);
void GetMousePosition(int &x, int &y);
void WarpMouse(int x, int y);
bool NumLockOn();
// The modifier keys held now: bit 0 Shift, bit 1 Alt, bit 2 Ctrl.
uint8_t ModifierState();
