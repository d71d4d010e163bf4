// Input through the real window on a real X server, as a person gives it: the X server's test extension
// (xdotool) presses and types into the game's window, the window layer reads the events and the game's
// handlers take them. A click of no length opens the credits, a name typed in one go keeps every letter,
// chat lines typed back to back all arrive, and in a split-screen level the second player, on the joystick
// it does not have, walks on its keys.
// The children run under one xvfb-run started by the test at the end.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/game_frame.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/joystick.h"
#include "core/main_form.h"
#include "core/main_loop.h"
#include "core/players.h"
#include "core/settings.h"
#include "core/walk_tests.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/paks.h"
#include "frontend/menu.h"
#include "frontend/menu_screens.h"
#include "frontend/menu_widgets.h"
#include "frontend/message_log.h"
#include "frontend/network_screens.h"
#include "platform/files.h"
#include "platform/window.h"
#include "render/draw_record.h"
#include "render/font_text.h"
#include "tests/support/demo_play.h"
#include "tests/support/menu_driver.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_child.h"

namespace {
constexpr const char *ChildVariable = "DUSKVORTH_XVFB_INPUT";
constexpr const char *Caption = "Umbrathorn - Duskvorth";

// xdotool commands on the game's window (%1), which they wait for; bounded in time.
void Xdo(const std::string &commands) {
    const std::string line =
        "timeout 20 xdotool search --sync --name '^" + std::string(Caption) + "$' " + commands;
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
}

// Waits (at most 10 s) until the window system holds the events `done` looks for, without reading them
// for the game: they are then handed to the game's handlers all in one pass, as within one tick.
void AwaitEvents(const std::function<bool(const std::vector<SDL_Event> &)> &done) {
    std::vector<SDL_Event> events(4096);
    for (int i = 0; i < 1000; ++i) {
        SDL_PumpEvents();
        const int n = SDL_PeepEvents(events.data(), static_cast<int>(events.size()), SDL_PEEKEVENT,
                                     SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (n > 0 && done(std::vector<SDL_Event>(events.begin(), events.begin() + n)))
            return;
        SDL_Delay(10);
    }
    FAIL() << "the X server's events did not arrive";
}

int CountOf(const std::vector<SDL_Event> &events, Uint32 type) {
    int n = 0;
    for (const SDL_Event &e : events)
        n += e.type == type ? 1 : 0;
    return n;
}

// One window for all the children (the window system is started once: started again in the same
// process it may not find the X server at once).
class XvfbInputChild : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::getenv(ChildVariable) == nullptr)
            return;
        WindowMade = CreateGameWindow(Caption, 800, 600, false);
        // The window is shown before the X server sends it anything.
        for (int i = 0; i < 20; ++i) {
            PumpWindowEvents();
            SDL_Delay(10);
        }
    }
    static void TearDownTestSuite() { QuitWindowSystem(); }
    void SetUp() override {
        if (std::getenv(ChildVariable) == nullptr)
            GTEST_SKIP() << "runs only as the child of the window input test";
        ASSERT_TRUE(WindowMade);
        InstallWindowHandlers();
        InitKeyQueues();
        InputEnabled = 1;
        JoystickDevice.Present = 0;
        // The pointer over the window, which then has the keyboard; what came before is read.
        Xdo("mousemove --window %1 790 590 windowfocus %1");
        SDL_Delay(50);
        PumpWindowEvents();
        MouseState = TMouseState{};
        LastKey = 0;
    }
    static bool WindowMade;
};
bool XvfbInputChild::WindowMade = false;

} // namespace

// A click whose press and release reach the game together (xdotool's click has no length).
TEST_F(XvfbInputChild, AClickOfNoLengthOpensTheCredits) {
    InstallMenuFixtureFrames();
    TMenuDriver driver;
    InMenu = 1;
    MenuState = msMainMenu;
    driver.Ticks(2);
    const TDrawnItem *credits = FindDrawnFrame(28, 3);
    ASSERT_NE(credits, nullptr);
    int x = 0, y = 0;
    ItemClickPoint(*credits, x, y);
    Xdo("mousemove --window %1 " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    AwaitEvents([](const std::vector<SDL_Event> &e) { return CountOf(e, SDL_MOUSEBUTTONUP) >= 1; });
    PumpWindowEvents();
    driver.Ticks(2);
    EXPECT_EQ(MenuState, msCredits);
}

// A name typed at once: every key reaches the game before the next frame, each letter as typed. The X
// server's key events at this speed may keep Shift down past the capital ("ALDRIC"); its text does not.
TEST_F(XvfbInputChild, ANameTypedInOneGoKeepsEveryLetter) {
    InstallMenuFixtureFrames();
    TMenuDriver driver;
    InMenu = 1;
    MenuState = msSinglePlayer;
    driver.Ticks(2);
    ASSERT_TRUE(driver.ClickFrame(22));
    ASSERT_EQ(MenuState, msNewHero);
    const std::string typed = "Aldric Stormwind";
    // What the name field holds of it: the letters that fit its 150 pixels.
    std::string fits;
    for (char c : typed)
        if (TextWidth(fits + c) <= 150)
            fits += c;
        else
            break;
    for (int round = 0; round < 8; ++round) {
        P1Name.clear();
        Xdo("type --delay 0 '" + typed + "'");
        // Every character's text event is there (behind its key's).
        AwaitEvents([&](const std::vector<SDL_Event> &events) {
            size_t characters = 0;
            for (const SDL_Event &e : events)
                characters += e.type == SDL_TEXTINPUT ? std::strlen(e.text.text) : 0;
            return characters >= typed.size();
        });
        PumpWindowEvents();
        driver.Ticks(2 * static_cast<int>(typed.size()));
        EXPECT_EQ(P1Name, fits) << "round " << round;
    }
}

// Chat lines typed back to back into the lobby, each mistyped at its end and mended with Backspace before
// Enter: read all at once, as within one tick, every line arrives whole and as typed.
TEST_F(XvfbInputChild, ChatLinesTypedBackToBackAllArrive) {
    InstallMenuFixtureFrames();
    TMenuDriver driver;
    TickCalls.MenuFrame = &MenuFrameWithoutRequests;
    P1Name = "Ann";
    NetGame = IsServer = 1;
    SplitScreen = 0;
    HostMaxPlayers = 7;
    MessageCount = 0;
    ChatText.clear();
    TextFocus = 0;
    InMenu = 1;
    MenuState = msLobby;
    driver.Ticks(2);
    const int lineCount = 8;
    std::vector<std::string> expected;
    for (int i = 1; i <= lineCount; ++i) {
        const std::string line = "Aldric Stormwind " + std::to_string(i);
        expected.push_back("Ann: " + line);
        Xdo("type --delay 0 '" + line + "x'");
        Xdo("key --delay 0 BackSpace Return");
    }
    AwaitEvents([&](const std::vector<SDL_Event> &events) {
        int returns = 0;
        for (const SDL_Event &e : events)
            returns += e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_RETURN ? 1 : 0;
        return returns >= lineCount;
    });
    PumpWindowEvents();
    driver.Ticks(2);
    EXPECT_EQ(std::vector<std::string>(MessageLog, MessageLog + LinesInMessageLog()), expected);
    NetGame = IsServer = 0;
    InMenu = 0;
}

// A split-screen level on the default devices (the second player on the joystick) with no joystick: the
// second player walks right while its Right key (L) is held.
TEST_F(XvfbInputChild, TheSecondPlayerWalksOnTheKeyboard) {
    StartDemoPlay();
    ASSERT_TRUE(LoadMap(DataPath + "MAP01_01.MPK", true, false, false));
    NetGame = IsServer = SplitScreen = 1;
    LocalPlayer1 = 0;
    LocalPlayer2 = 1;
    ASSERT_EQ(GameConfig.Device2, DeviceJoyStick);
    // A start point with open ground for a few strides to its right.
    const TStartPoint *start = nullptr;
    for (uint32_t i = 0; i < StartPointCount && start == nullptr; ++i) {
        const TStartPoint &s = StartPoints[i];
        bool open = true;
        for (int dx = 0; dx <= 120 && open; dx += 10)
            open = InWalkQuadsAt(s.Floor, static_cast<float>(s.X + dx), static_cast<float>(s.Y));
        if (open)
            start = &s;
    }
    ASSERT_NE(start, nullptr) << "no start point with open ground to its right";
    ASSERT_TRUE(AddPlayer("Ann", false, 0, 6, 0, static_cast<uint8_t>(start->Floor), start->X, start->Y - 80,
                          2, true, true, true));
    ASSERT_TRUE(AddPlayer("Bo", false, 0, 5, 0, static_cast<uint8_t>(start->Floor), start->X, start->Y, 2,
                          false, true, false));
    auto steps = [](int n) {
        for (int i = 0; i < n; ++i) {
            MouseToKeyCodes();
            UpdateKeyStates();
            GameFrame();
            GameTime += FrameTicks;
        }
    };
    steps(20);
    const double fromX = PlayerRecords[1].ExactX, fromY = PlayerRecords[1].ExactY;

    Xdo("keydown l");
    AwaitEvents([](const std::vector<SDL_Event> &e) { return CountOf(e, SDL_KEYDOWN) >= 1; });
    PumpWindowEvents();
    steps(60);
    Xdo("keyup l");
    AwaitEvents([](const std::vector<SDL_Event> &e) { return CountOf(e, SDL_KEYUP) >= 1; });
    PumpWindowEvents();
    steps(5);
    EXPECT_GT(PlayerRecords[1].ExactX - fromX, 30.0) << "the second player did not walk right";
    EXPECT_LT(std::abs(PlayerRecords[1].ExactY - fromY), 10.0);
    EndDemoPlay();
}

TEST(WindowInput, ClicksTypingAndTheSecondPlayerThroughTheXServer) {
    if (!ProgramOnPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed";
    if (!ProgramOnPath("xdotool"))
        GTEST_SKIP() << "xdotool is not installed";
    TempDir dir;
    const int status =
        RunSelfUnderXvfb(std::string(ChildVariable) + "=1", "XvfbInputChild.*", dir.File("child.log"));
    const std::string log = ReadTextFile(dir.File("child.log"));
    ASSERT_EQ(status, 0) << log;
    EXPECT_NE(log.find("[  PASSED  ] 4 tests"), std::string::npos) << log;
}
