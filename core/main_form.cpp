#include "core/main_form.h"

#include "core/err_sites.h"
#include "core/input.h"
#include "core/startup.h"
#include "platform/window.h"

void InstallWindowHandlers() {
    WindowEventHandlers handlers;
    handlers.KeyDown = [](uint16_t vk, uint8_t mods, bool) {
        NumLockState = NumLockOn();
        FormKeyDown(vk, mods);
    };
    handlers.KeyUp = [](uint16_t vk, uint8_t mods) {
        NumLockState = NumLockOn();
        FormKeyUp(vk, mods);
    };
    handlers.MouseMove = [](int x, int y) { Panel1MouseMove(x, y); };
    handlers.MouseButton = [](int button, bool down, int x, int y) {
        if (down)
            Panel1MouseDown(button, x, y);
        else
            Panel1MouseUp(button, x, y);
    };
    handlers.MouseWheel = [](int delta) {
        if (delta < 0)
            FormMouseWheelDown();
        else
            FormMouseWheelUp();
    };
    handlers.CloseRequest = [] { CloseMainForm(); };
    // As in the tick: the crash report is written and shown, and the game goes on.
    handlers.Error = [](const std::string &message) { ShowCrashReport(message); };
    SetWindowEventHandlers(handlers);
}
