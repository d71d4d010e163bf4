// The game window on a real X server of 1024 x 768: a window that changes its size (the split-screen
// game's 1024 x 768 and back to the menus' 800 x 600) stays on the screen, centred as it opened, and one
// the player moved stays where it is while its size stays. A window another program destroys ends the
// game as closing it does, also when the error that tells it comes on another thread.
// The children run under an xvfb-run started by the tests at the end.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/settings.h"
#include "frontend/gamma_ramp.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/sdl_window.h"
#include "platform/window.h"
#include "render/gl_context.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_child.h"

// Xlib's headers last: their macros (None, Bool, Status) would change what comes after them.
#include "platform/x11_window.h"
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {
constexpr const char *ChildVariable = "DUSKVORTH_XVFB_WINDOW";
constexpr const char *DestroyedVariable = "DUSKVORTH_XVFB_DESTROYED";
constexpr const char *OtherThreadVariable = "DUSKVORTH_XVFB_OTHER_THREAD";
constexpr const char *GammaVariable = "DUSKVORTH_XVFB_GAMMA";

struct TPlace {
    int X, Y, W, H;
};

// Where the X server has the window once it has done what was asked (at most 2 s).
TPlace SettledPlace(const TPlace &want) {
    TPlace at{};
    for (int i = 0; i < 200; ++i) {
        PumpWindowEvents();
        SDL_Window *w = GameSdlWindow();
        SDL_GetWindowPosition(w, &at.X, &at.Y);
        SDL_GetWindowSize(w, &at.W, &at.H);
        if (at.X == want.X && at.Y == want.Y && at.W == want.W && at.H == want.H)
            break;
        SDL_Delay(10);
    }
    return at;
}

void ExpectPlace(const TPlace &want, const char *what) {
    const TPlace at = SettledPlace(want);
    EXPECT_EQ(want.X, at.X) << what;
    EXPECT_EQ(want.Y, at.Y) << what;
    EXPECT_EQ(want.W, at.W) << what;
    EXPECT_EQ(want.H, at.H) << what;
}
} // namespace

TEST(XvfbWindowChild, AResizedWindowStaysCentredOnTheScreen) {
    if (std::getenv(ChildVariable) == nullptr)
        GTEST_SKIP() << "runs only as the child of the window placement test";
    ASSERT_TRUE(CreateGameWindow("Umbrathorn - Duskvorth", 800, 600, false));
    ExpectPlace({112, 84, 800, 600}, "opened");
    RestoreDesktopMode(1024, 768);
    ExpectPlace({0, 0, 1024, 768}, "grown to the split screen's size");
    RestoreDesktopMode(800, 600);
    ExpectPlace({112, 84, 800, 600}, "shrunk back for the menus");
    // A window the player moved keeps its place when its size stays (a new drawing context).
    SDL_SetWindowPosition(GameSdlWindow(), 40, 30);
    ExpectPlace({40, 30, 800, 600}, "moved by the player");
    RestoreDesktopMode(800, 600);
    ExpectPlace({40, 30, 800, 600}, "the same size again");
    QuitWindowSystem();
}

TEST(WindowPlacement, AResizedWindowStaysOnAnXServersScreen) {
    if (!ProgramOnPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    const int status =
        RunSelfUnderXvfb(std::string(ChildVariable) + "=1", "XvfbWindowChild.*", dir.File("child.log"));
    const std::string log = ReadTextFile(dir.File("child.log"));
    ASSERT_EQ(status, 0) << log;
    EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;
}

// The game plays a level on the X server; once it has drawn for a while (its screenshot at tick 200 is
// written), another program destroys its window (XDestroyWindow, no close request). The game ends as a
// close ends it: exit status 0, the settings and the sound capture written, no X error.
TEST(XvfbDestroyedChild, AWindowDestroyedFromOutsideEndsTheGameAsACloseDoes) {
    if (std::getenv(DestroyedVariable) == nullptr)
        GTEST_SKIP() << "runs only as the child of the destroyed window test";
    TempDir dir;
    LinkDemoData(dir);
    const std::string shot = dir.File("Screenshots/Screenshot 000.bmp");
    WriteTextFile(dir.File("input.txt"), "200 keydown 122\n201 keyup 122\n");
    const pid_t game = StartProgram(dir,
                                    "--play 2 --computer-hero --seed 3 --fixed-step --exit-after 100000 "
                                    "--input-script input.txt --sound-capture capture.wav",
                                    "SDL_VIDEODRIVER=x11");
    for (int i = 0; i < 3000 && !FileExists(shot); ++i)
        usleep(10 * 1000);
    ASSERT_TRUE(FileExists(shot)) << ReadTextFile(dir.File("run.log"));
    EXPECT_EQ(std::system("timeout 20 xdotool search --sync --name '^Umbrathorn - Duskvorth$' windowclose"),
              0);
    const int status = WaitProgram(game, 60000);
    const std::string log = ReadTextFile(dir.File("run.log"));
    EXPECT_EQ(status, 0) << log;
    EXPECT_TRUE(FileExists(dir.File("game.ini"))) << log;
    const std::string capture = ReadTextFile(dir.File("capture.wav"));
    EXPECT_GT(capture.size(), 44u) << log;
    EXPECT_EQ(capture.compare(0, 4, "RIFF"), 0) << log;
    EXPECT_EQ(log.find("X Error"), std::string::npos) << log;
}

TEST(WindowDestroyed, AWindowDestroyedFromOutsideEndsTheGameAsACloseDoes) {
    if (!ProgramOnPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed";
    if (!ProgramOnPath("xdotool"))
        GTEST_SKIP() << "xdotool is not installed";
    TempDir dir;
    const int status = RunSelfUnderXvfb(std::string(DestroyedVariable) + "=1", "XvfbDestroyedChild.*",
                                        dir.File("child.log"));
    const std::string log = ReadTextFile(dir.File("child.log"));
    ASSERT_EQ(status, 0) << log;
    EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;
}

// Xlib hands an X error to the thread that read it from the connection: an OpenGL driver's thread as well
// as the game's. Another program destroys the window; a request about it fails on a thread of its own while
// the game's main thread looks on, as its loop does: the main thread sees the window gone and the game ends
// as a close ends it, once. (Run under the thread sanitizer by tools/tsan.sh.)
TEST(XvfbOtherThreadChild, AWindowFoundGoneOnAnotherThreadEndsTheGame) {
    if (std::getenv(OtherThreadVariable) == nullptr)
        GTEST_SKIP() << "runs only as the child of the other thread's X error test";
    ASSERT_TRUE(CreateGameWindow("Umbrathorn - Duskvorth", 800, 600, false));
    int closes = 0;
    WindowEventHandlers handlers;
    handlers.CloseRequest = [&closes] { ++closes; };
    SetWindowEventHandlers(handlers);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(GameSdlWindow(), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display *const display = info.info.x11.display;
    const ::Window window = info.info.x11.window;

    Display *other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XDestroyWindow(other, window);
    XSync(other, False);
    XCloseDisplay(other);

    std::thread driver([display, window] {
        XWindowAttributes attributes;
        XGetWindowAttributes(display, window, &attributes);
    });
    bool gone = false;
    for (int i = 0; i < 10000 && !gone; ++i) {
        gone = X11WindowGone();
        if (!gone)
            SDL_Delay(1);
    }
    driver.join();
    EXPECT_TRUE(gone);
    PumpWindowEvents();
    PumpWindowEvents();
    EXPECT_EQ(closes, 1);
    QuitWindowSystem();
}

TEST(WindowOtherThread, AWindowFoundGoneOnAnotherThreadEndsTheGame) {
    if (!ProgramOnPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    const int status = RunSelfUnderXvfb(std::string(OtherThreadVariable) + "=1", "XvfbOtherThreadChild.*",
                                        dir.File("child.log"));
    const std::string log = ReadTextFile(dir.File("child.log"));
    ASSERT_EQ(status, 0) << log;
    EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;
    EXPECT_EQ(log.find("X Error"), std::string::npos) << log;
}

namespace {
// The ramp the window system keeps for the game's window: entry 128 of each colour.
std::string RampOfTheWindow() {
    Uint16 red[256], green[256], blue[256];
    if (SDL_GetWindowGammaRamp(GameSdlWindow(), red, green, blue) != 0)
        return "none";
    return std::to_string(red[128]) + " " + std::to_string(green[128]) + " " + std::to_string(blue[128]);
}
std::string Entry128(const GammaRamp3 &ramp) {
    return std::to_string(ramp.Red[128]) + " " + std::to_string(ramp.Green[128]) + " " +
           std::to_string(ramp.Blue[128]);
}
} // namespace

// The game's gamma is on the game's window while its OpenGL context lives and the desktop's ramp is back
// once the context is closed: also across a colour depth switch, which closes the context and makes one
// of the other depth.
TEST(XvfbGammaChild, TheGameWindowHasTheGameGammaWhileAContextLives) {
    if (std::getenv(GammaVariable) == nullptr)
        GTEST_SKIP() << "runs only as the child of the gamma test";
    GameConfig.ColorDepth = 32;
    GammaCorrection = 0.5f;
    ASSERT_TRUE(CreateGameWindow("Umbrathorn - Duskvorth", 800, 600, false));
    const std::string desktop = RampOfTheWindow();
    SetupOpenGL();
    ASSERT_TRUE(GammaRampSaved) << "the X server keeps no ramp for the window";
    EXPECT_EQ(Entry128(SavedGammaRamp), desktop);
    EXPECT_NE(Entry128(GammaRamp), desktop);
    EXPECT_EQ(RampOfTheWindow(), Entry128(GammaRamp)) << "the game's ramp on its window";
    ApplyGamma(1.5f);
    const std::string brighter = Entry128(GammaRamp);
    EXPECT_EQ(RampOfTheWindow(), brighter) << "moved on the options screen";

    CloseOpenGL();
    EXPECT_EQ(RampOfTheWindow(), desktop) << "the desktop's ramp back with the context closed";
    GameConfig.ColorDepth = 16;
    SetupOpenGL();
    EXPECT_EQ(RampOfTheWindow(), brighter) << "the 16-bit context's";
    CloseOpenGL();
    EXPECT_EQ(RampOfTheWindow(), desktop) << "the desktop's at the end";
    QuitWindowSystem();
}

TEST(WindowGamma, TheGameWindowHasTheGameGammaWhileAContextLives) {
    if (!ProgramOnPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    const int status =
        RunSelfUnderXvfb(std::string(GammaVariable) + "=1", "XvfbGammaChild.*", dir.File("child.log"));
    const std::string log = ReadTextFile(dir.File("child.log"));
    ASSERT_EQ(status, 0) << log;
    EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;
}
