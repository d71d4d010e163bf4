#include "platform/window.h"

#include "platform/gl.h"
#include "platform/idle_loop.h"
#include "platform/keycodes.h"
#include "platform/sdl_window.h"
#include "platform/x11_window.h"

#include <SDL.h>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {
uint8_t ModifiersOf(SDL_Keymod m) {
    return static_cast<uint8_t>(((m & KMOD_SHIFT) ? 1 : 0) | ((m & KMOD_ALT) ? 2 : 0) |
                                ((m & KMOD_CTRL) ? 4 : 0));
}

SDL_Window *Window = nullptr;
std::string WindowCaption;
Uint32 WindowFlags = 0;
// The size the window's drawing surface was made at.
int SurfaceWidth = 0, SurfaceHeight = 0;
SDL_GLContext Context = nullptr;
int ContextDepthBits = 0;
WindowEventHandlers Handlers;
std::function<void()> BeforeSwap;
bool VideoReady = false;

// The window system reports a key's typed text as an event of its own, queued right behind the key's:
// it is taken from the queue here and handed over with the key. (A key without a virtual-key code leaves
// its text in the queue, to arrive as text alone.)
std::string TakeTextOfKey() {
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1 ||
        next.type != SDL_TEXTINPUT)
        return std::string();
    SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
    return next.text.text;
}

// A window destroyed from outside ends the game as a close request does, once.
bool WindowGoneTold = false;
void TellWindowGone() {
    if (WindowGoneTold)
        return;
    WindowGoneTold = true;
    if (Handlers.CloseRequest)
        Handlers.CloseRequest();
}

void DispatchUnguarded(const SDL_Event &e) {
    switch (e.type) {
    case SDL_SYSWMEVENT:
        if (IsX11WindowDestroyedEvent(e))
            TellWindowGone();
        break;
    case SDL_QUIT:
        if (Handlers.CloseRequest)
            Handlers.CloseRequest();
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE && Handlers.CloseRequest)
            Handlers.CloseRequest();
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // The modifiers as they were at this key: the events of a whole tick are read at once, and the
        // state now may already be past a Shift released right after the letter it made capital.
        const auto keyMods = static_cast<SDL_Keymod>(e.key.keysym.mod);
        bool numLock = (keyMods & KMOD_NUM) != 0;
        uint16_t code = VirtualKeyFromSdl(e.key.keysym.scancode, e.key.keysym.sym, numLock);
        if (code == 0)
            break;
        uint8_t mods = ModifiersOf(keyMods);
        if (e.type == SDL_KEYDOWN) {
            const std::string text = TakeTextOfKey();
            if (Handlers.KeyDown)
                Handlers.KeyDown(code, mods, e.key.repeat != 0, text);
        } else if (Handlers.KeyUp) {
            Handlers.KeyUp(code, mods);
        }
        break;
    }
    case SDL_TEXTINPUT:
        if (Handlers.TextInput)
            Handlers.TextInput(e.text.text);
        break;
    case SDL_MOUSEMOTION:
        if (Handlers.MouseMove)
            Handlers.MouseMove(e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int button = 0;
        if (e.button.button == SDL_BUTTON_LEFT)
            button = 1;
        else if (e.button.button == SDL_BUTTON_RIGHT)
            button = 2;
        else if (e.button.button == SDL_BUTTON_MIDDLE)
            button = 3;
        if (button != 0 && Handlers.MouseButton)
            Handlers.MouseButton(button, e.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y);
        break;
    }
    case SDL_MOUSEWHEEL:
        if (Handlers.MouseWheel && e.wheel.y != 0) {
            int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            Handlers.MouseWheel(y * 120);
        }
        break;
    default:
        break;
    }
}
void ReportHandlerError(const std::string &message) {
    if (Handlers.Error)
        Handlers.Error(message);
    else
        std::fprintf(stderr, "Error in a window event: %s\n", message.c_str());
}

// The one place where the game's handlers run: whatever they throw ends here.
template <typename Run> void Guarded(Run run) {
    try {
        run();
    } catch (const std::exception &ex) {
        ReportHandlerError(ex.what());
    } catch (...) {
        ReportHandlerError("Unknown error");
    }
}

void Dispatch(const SDL_Event &e) {
    Guarded([&] { DispatchUnguarded(e); });
}

// The X server's errors about the window (drawing on it after it went) say it is gone, before or
// without its notice.
void TellIfWindowGone() {
    if (X11WindowGone())
        Guarded(TellWindowGone);
}
} // namespace

bool InitWindowSystem() {
    if (VideoReady)
        return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "Cannot start the window system: %s\n", SDL_GetError());
        return false;
    }
    VideoReady = true;
    return true;
}

void QuitWindowSystem() {
    DestroyGlContext();
    DestroyGameWindow();
    if (VideoReady)
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    StopWatchingX11();
    VideoReady = false;
}

namespace {
SDL_Window *MakeWindow(const std::string &caption, int width, int height, Uint32 flags) {
    // The context attributes must be known before the window exists.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_Window *w = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                     height, flags);
    if (w != nullptr) {
        WatchX11Window(w);
        WindowGoneTold = false;
        WindowCaption = caption;
        WindowFlags = flags;
        SurfaceWidth = width;
        SurfaceHeight = height;
        // Typed text comes as text events (see WindowEventHandlers::KeyDown).
        SDL_StartTextInput();
    }
    return w;
}

// Without a window system (SDL's offscreen driver) a window's drawing surface keeps the size the window
// was made at: a window of the 1024 x 768 split screen would draw only its bottom-left 800 x 600. Such a
// window whose size changed is made anew at its size before a context is made on it.
void FitSurfaceToWindow() {
    int width = 0, height = 0;
    SDL_GetWindowSize(Window, &width, &height);
    const char *driver = SDL_GetCurrentVideoDriver();
    if ((width == SurfaceWidth && height == SurfaceHeight) || driver == nullptr ||
        std::strcmp(driver, "offscreen") != 0)
        return;
    if (SDL_Window *remade = MakeWindow(WindowCaption, width, height, WindowFlags)) {
        SDL_DestroyWindow(Window);
        Window = remade;
    }
}
} // namespace

bool CreateGameWindow(const std::string &caption, int width, int height, bool fullScreen) {
    if (!InitWindowSystem())
        return false;
    if (Window != nullptr)
        return true;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (fullScreen)
        flags |= SDL_WINDOW_FULLSCREEN;
    Window = MakeWindow(caption, width, height, flags);
    if (Window == nullptr && fullScreen)
        Window = MakeWindow(caption, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (Window == nullptr) {
        std::fprintf(stderr, "Cannot create the window: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

SDL_Window *GameSdlWindow() {
    return Window;
}

void DestroyGameWindow() {
    if (Window != nullptr) {
        SDL_DestroyWindow(Window);
        ForgetX11Window();
        Window = nullptr;
    }
}

bool GameWindowExists() {
    return Window != nullptr;
}

void SetGameWindowCaption(const std::string &caption) {
    if (Window != nullptr)
        SDL_SetWindowTitle(Window, caption.c_str());
}

void GetGameWindowSize(int &width, int &height) {
    width = height = 0;
    if (Window != nullptr)
        SDL_GetWindowSize(Window, &width, &height);
}

void SetGameWindowFullScreen(bool fullScreen) {
    if (Window != nullptr)
        SDL_SetWindowFullscreen(Window, fullScreen ? SDL_WINDOW_FULLSCREEN : 0);
}

void ShowGameWindow(bool show) {
    if (Window == nullptr)
        return;
    if (show)
        SDL_ShowWindow(Window);
    else
        SDL_HideWindow(Window);
}

bool CreateGlContext(const GlContextAttribs &attribs) {
    if (Window == nullptr)
        return false;
    if (Context != nullptr)
        return true;
    FitSurfaceToWindow();
    int channel = attribs.colorBits == 16 ? 5 : 8;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attribs.colorBits == 16 ? 6 : 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, attribs.doubleBuffer ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    const int depths[] = {attribs.depthBits, 24, 16};
    for (int depth : depths) {
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
        Context = SDL_GL_CreateContext(Window);
        if (Context != nullptr)
            break;
    }
    if (Context == nullptr) {
        std::fprintf(stderr, "Cannot create the OpenGL context: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(Window, Context);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &ContextDepthBits);
    if (!LoadGlTable()) {
        std::fprintf(stderr, "The OpenGL library lacks an entry point the game needs\n");
        DestroyGlContext();
        return false;
    }
    return true;
}

void DestroyGlContext() {
    if (Context != nullptr) {
        SDL_GL_MakeCurrent(Window, nullptr);
        SDL_GL_DeleteContext(Context);
        Context = nullptr;
        ContextDepthBits = 0;
    }
}

bool GlContextExists() {
    return Context != nullptr;
}
int GlContextDepthBits() {
    return ContextDepthBits;
}

void SwapGameWindow() {
    if (Window != nullptr && Context != nullptr) {
        if (BeforeSwap)
            BeforeSwap();
        SDL_GL_SwapWindow(Window);
    }
}

void SetBeforeSwapHook(std::function<void()> hook) {
    BeforeSwap = std::move(hook);
}

void SetWindowEventHandlers(WindowEventHandlers handlers) {
    Handlers = std::move(handlers);
}
WindowEventHandlers GetWindowEventHandlers() {
    return Handlers;
}

bool PumpWindowEvents() {
    bool any = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        any = true;
        Dispatch(e);
    }
    TellIfWindowGone();
    return any;
}

bool EventsWaiting() {
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

void RunMessageLoop(std::initializer_list<IdleTimer *> timers, const std::function<bool()> &keepRunning) {
    while (keepRunning()) {
        PumpWindowEvents();
        if (!keepRunning())
            break;
        bool anyEnabled = false, didWork = false;
        for (IdleTimer *timer : timers) {
            if (timer->Enabled()) {
                anyEnabled = true;
                didWork = timer->Fire() || didWork;
            }
        }
        if (anyEnabled) {
            if (!didWork)
                SDL_Delay(1);
        } else {
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, 10))
                Dispatch(e);
            TellIfWindowGone();
        }
    }
}

void ShowSystemCursor(bool show) {
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void GetMousePosition(int &x, int &y) {
    SDL_GetMouseState(&x, &y);
}

void WarpMouse(int x, int y) {
    if (Window != nullptr)
        SDL_WarpMouseInWindow(Window, x, y);
}

bool NumLockOn() {
    return (SDL_GetModState() & KMOD_NUM) != 0;
}

uint8_t ModifierState() {
    return ModifiersOf(SDL_GetModState());
}
