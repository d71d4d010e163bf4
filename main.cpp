// The program's main block: create the window and the main form, then run the message loop until the
// main form closes.
#include "core/command_line.h"
#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "core/random.h"
#include "core/startup.h"
#include "platform/window.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine = ParseCommandLine(args);
    if (!CommandLine.Error.empty()) {
        std::fprintf(stderr, "duskvorth: %s\n", CommandLine.Error.c_str());
        std::fprintf(stderr, "usage: duskvorth [FORCEIPaddress] [--exit-after N] [--seed N] [--fixed-step]"
                             " [--input-script FILE]\n");
        return 2;
    }
    if (CommandLine.FixedStep)
        UseFixedStepClock();
    ExitAfterTicks = CommandLine.ExitAfter;

    if (!CreateGameWindow("Umbrathorn - Duskvorth", 800, 600, false))
        return 1;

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
    SetWindowEventHandlers(handlers);

    FormCreate();
    if (CommandLine.HasSeed)
        RandSeed = CommandLine.Seed;
    InstallCrashSignalHandler();

    Timer1.SetHandler(&Timer1Timer);
    RunMessageLoop(Timer1, [] { return !MainFormClosed; });

    QuitWindowSystem();
    return StartupAborted ? 1 : 0;
}
