#include "platform/x11_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <atomic>

namespace {
// Xlib calls the error handler on the thread that read the error from the connection: the game's main
// thread, or one of the OpenGL driver's that share the connection. Everything the handler reads or sets is
// therefore atomic; the main thread alone sets what is watched.
std::atomic<Display *> WatchedDisplay{nullptr};
std::atomic<::Window> WatchedWindow{0};
std::atomic<bool> Gone{false};
std::atomic<XErrorHandler> EarlierHandler{nullptr};

// Xlib's handler of the X server's errors (whose default ends the program). Requests about the window
// that were under way when another program destroyed it fail (BadDrawable, BadWindow), and so do those the
// game makes of it until it has closed (drawing, its own destruction of the window; the drawing library's
// errors have codes of their own): they are expected, and mark the window gone. Every other error goes to
// the handler that was there before.
int OnXError(Display *display, XErrorEvent *error) {
    const bool drawable = error->error_code == BadWindow || error->error_code == BadDrawable;
    const ::Window watched = WatchedWindow.load();
    if (display == WatchedDisplay.load() && watched != 0 && error->resourceid == watched &&
        (drawable || Gone.load())) {
        Gone.store(true);
        return 0;
    }
    const XErrorHandler earlier = EarlierHandler.load();
    return earlier != nullptr ? earlier(display, error) : 0;
}
} // namespace

void WatchX11Window(SDL_Window *window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    // The new window is watched only once its display is known and nothing of the old one is left gone.
    WatchedWindow.store(0);
    Gone.store(false);
    WatchedDisplay.store(info.info.x11.display);
    WatchedWindow.store(info.info.x11.window);
    const XErrorHandler before = XSetErrorHandler(OnXError);
    if (before != OnXError)
        EarlierHandler.store(before);
    // The window's destruction comes as an X event the window system passes on only this way.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void ForgetX11Window() {
    // A window destroyed from outside was destroyed again by the game: that error is expected too. It is
    // taken now, while this handler is there (the window system puts its own back as it closes).
    Display *const display = WatchedDisplay.load();
    if (Gone.load() && display != nullptr)
        XSync(display, False);
    WatchedWindow.store(0);
    Gone.store(false);
}

bool IsX11WindowDestroyedEvent(const SDL_Event &event) {
    const ::Window watched = WatchedWindow.load();
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || watched == 0 ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent &x = event.syswm.msg->msg.x11.event;
    if (x.type != DestroyNotify || x.xdestroywindow.window != watched)
        return false;
    Gone.store(true);
    return true;
}

bool X11WindowGone() {
    return WatchedWindow.load() != 0 && Gone.load();
}

void StopWatchingX11() {
    WatchedWindow.store(0);
    WatchedDisplay.store(nullptr);
    Gone.store(false);
}
