#include "platform/x11_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {
Display *WatchedDisplay = nullptr;
::Window WatchedWindow = 0;
bool Gone = false;
XErrorHandler EarlierHandler = nullptr;

// Xlib's handler of the X server's errors (whose default ends the program). Requests about the window
// that were under way when another program destroyed it fail (BadDrawable, BadWindow), and so do those the
// game makes of it until it has closed (drawing, its own destruction of the window; the drawing library's
// errors have codes of their own): they are expected, and mark the window gone. Every other error goes to
// the handler that was there before.
int OnXError(Display *display, XErrorEvent *error) {
    const bool drawable = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (display == WatchedDisplay && WatchedWindow != 0 && error->resourceid == WatchedWindow &&
        (drawable || Gone)) {
        Gone = true;
        return 0;
    }
    return EarlierHandler != nullptr ? EarlierHandler(display, error) : 0;
}
} // namespace

void WatchX11Window(SDL_Window *window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    WatchedDisplay = info.info.x11.display;
    WatchedWindow = info.info.x11.window;
    Gone = false;
    const XErrorHandler before = XSetErrorHandler(OnXError);
    if (before != OnXError)
        EarlierHandler = before;
    // The window's destruction comes as an X event the window system passes on only this way.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void ForgetX11Window() {
    // A window destroyed from outside was destroyed again by the game: that error is expected too. It is
    // taken now, while this handler is there (the window system puts its own back as it closes).
    if (Gone && WatchedDisplay != nullptr)
        XSync(WatchedDisplay, False);
    WatchedWindow = 0;
    Gone = false;
}

bool IsX11WindowDestroyedEvent(const SDL_Event &event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || WatchedWindow == 0 ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent &x = event.syswm.msg->msg.x11.event;
    if (x.type != DestroyNotify || x.xdestroywindow.window != WatchedWindow)
        return false;
    Gone = true;
    return true;
}

bool X11WindowGone() {
    return WatchedWindow != 0 && Gone;
}

void StopWatchingX11() {
    WatchedDisplay = nullptr;
    WatchedWindow = 0;
    Gone = false;
}
