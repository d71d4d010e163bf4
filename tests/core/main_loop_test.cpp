#include "core/debug_form.h"
#include "core/err_sites.h"
#include "core/game_error.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "frontend/menu.h"
#include "net/network.h"
#include "platform/message_box.h"
#include "tests/support/game_state_test.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {
int64_t FakeNow = 0;
int64_t FakeCounter() {
    return FakeNow;
}

std::vector<std::string> Calls;
int GameFrameThrows = 0;

void LogGameStartup() {
    Calls.push_back("startup");
}
void LogPlayVideo(uint16_t n) {
    Calls.push_back("video" + std::to_string(n));
}
void LogClose() {
    Calls.push_back("close");
}
void LogNetworkTick() {
    Calls.push_back("net");
}
void LogUpdateMusic() {
    // Music does not change while a transition is on the screen.
    Calls.push_back(TransitionActive ? "music in a transition" : "music");
}
void LogRunLogos() {
    Calls.push_back("logos");
}
void LogRunTransition() {
    Calls.push_back("transition");
}
void LogRunBhEffect() {
    Calls.push_back("bh");
}
void LogMenuFrame() {
    Calls.push_back("menu");
}
void LogGameFrame() {
    Calls.push_back("game" + std::to_string(FrameTicks));
    if (GameFrameThrows > 0) {
        --GameFrameThrows;
        SetErrSite(4242);
        throw GameError("broken step");
    }
}
void LogDraw() {
    Calls.push_back("draw");
}
void LogSound(uint8_t full) {
    Calls.push_back(full ? "sound" : "sound0");
}
bool NoFrames(bool) {
    return false;
}

class MainLoopTest : public GameStateTest {
protected:
    void SetUp() override {
        TickCalls = {&LogGameStartup, &LogPlayVideo,     &LogClose,       &LogNetworkTick, &LogUpdateMusic,
                     &LogRunLogos,    &LogRunTransition, &LogRunBhEffect, &LogMenuFrame,   &LogGameFrame,
                     &LogDraw,        &LogSound,         &NoFrames};
        ReadPerfCounter = &FakeCounter;
        PerfFrequency = 1000;
        FakeNow = 1000;
        // The loop's state as a fresh program has it: the tests share one process.
        StartupPending = 0;
        InMenu = TransitionActive = BhEffectRunning = LogosRunning = 0;
        Paused = PauseRequested = ResumeRequested = OneStepNext = QuitRequested = 0;
        LockstepMode = 0;
        NetGame = IsServer = 0;
        LevelOver = 0;
        StepAccumulator = 0;
        ClockNowMs = ClockPrevMs = 0;
        ClockRemainder = StepsSinceFrame = FpsRingPos = 0;
        std::fill(std::begin(FpsRing), std::end(FpsRing), 0);
        Form2.CheckBox10 = true;
        GameFrameThrows = 0;
        ErrorMapWritten = 0; // the crash report is written once per run; each test is a run
        Timer1.SetEnabled(true);
        DataPath = dir.Path();
        SetMessageBoxHook([this](const std::string &, const std::string &text) {
            dialogs.push_back(text);
            return true;
        });
        UpdateGameClock(); // the first reading counts no time
        Calls.clear();
    }
    void TearDown() override { SetMessageBoxHook(nullptr); }

    // Advances the fake clock and runs one tick; returns the calls of that tick.
    std::vector<std::string> TickAfter(int64_t ms) {
        FakeNow += ms;
        Calls.clear();
        Timer1Timer();
        return Calls;
    }

    TempDir dir;
    std::vector<std::string> dialogs;
};

using Strings = std::vector<std::string>;

TEST_F(MainLoopTest, ClockCarriesTheRemainderBetweenTicks) {
    UpdateGameClock();
    FakeNow += 25;
    UpdateGameClock();
    EXPECT_EQ(FrameTicks, 2);
    EXPECT_EQ(ClockRemainder, 5);
    FakeNow += 7;
    UpdateGameClock();
    EXPECT_EQ(FrameTicks, 1);
    EXPECT_EQ(ClockRemainder, 2);
}

TEST_F(MainLoopTest, CounterGoingBackCountsNoTime) {
    FakeNow -= 500;
    UpdateGameClock();
    EXPECT_EQ(FrameTicks, 0);
    FakeNow += 30;
    UpdateGameClock();
    EXPECT_EQ(FrameTicks, 3);
}

TEST_F(MainLoopTest, ClockHoldsAfterMonthsOfUptime) {
    // A nanosecond counter after 107 days and more: counter x 1000 no longer fits 64 bits.
    constexpr int64_t NsPerDay = 86400LL * 1000000000LL;
    struct Case {
        int64_t counter, frequency, ms;
    };
    const Case cases[] = {
        {108 * NsPerDay + 25000000, 1000000000, 108 * 86400000LL + 25},
        {INT64_MAX, 1000000000, INT64_MAX / 1000000},
        {INT64_MAX, 3579545, INT64_MAX / 3579545 * 1000 + INT64_MAX % 3579545 * 1000 / 3579545},
        {12345, 1000, 12345},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CounterToMs(c.counter, c.frequency), c.ms) << c.counter;

    PerfFrequency = 1000000000;
    FakeNow = 200 * NsPerDay;
    UpdateGameClock();
    ClockRemainder = 0;
    FakeNow += 25000000;
    UpdateGameClock();
    EXPECT_EQ(FrameTicks, 2);
    EXPECT_EQ(ClockRemainder, 5);
    // Weeks between two readings still count as a stall, not as a wrapped sum.
    FakeNow += 30 * NsPerDay;
    UpdateGameClock();
    EXPECT_GT(FrameTicks, 100);
    EXPECT_GE(ClockRemainder, 0);
}

TEST_F(MainLoopTest, ShortTickRunsNothingAfterTheClock) {
    EXPECT_EQ(TickAfter(9), (Strings{"net"}));
}

TEST_F(MainLoopTest, StallLimit) {
    struct Case {
        int64_t ms;
        const char *step;
    };
    for (Case c : {Case{1500, "game2"}, Case{1000, "game100"}, Case{1009, "game100"}, Case{1010, "game2"}}) {
        ClockRemainder = 0;
        Strings calls = TickAfter(c.ms);
        ASSERT_GE(calls.size(), 2u) << c.ms;
        EXPECT_EQ(calls[1], c.step) << c.ms;
    }
}

TEST_F(MainLoopTest, GameStepOrderAndGameTime) {
    GameTime = 7;
    EXPECT_EQ(TickAfter(30), (Strings{"net", "game3", "draw", "sound"}));
    EXPECT_EQ(GameTime, 10);
}

TEST_F(MainLoopTest, DrawingCanBeSwitchedOffButTimeStillAdvances) {
    GameTime = 0;
    Form2.CheckBox10 = false;
    EXPECT_EQ(TickAfter(10), (Strings{"net", "game1", "sound"}));
    EXPECT_EQ(GameTime, 1);
}

TEST_F(MainLoopTest, OneActivityPerTickByPriority) {
    struct Case {
        uint8_t transition, bh, menu, logos;
        const char *activity;
    };
    for (Case c : {Case{1, 1, 1, 0, "transition"}, Case{0, 1, 1, 0, "bh"}, Case{0, 0, 1, 0, "menu"},
                   Case{0, 0, 0, 0, "game1"}, Case{1, 1, 1, 1, "logos"}}) {
        TransitionActive = c.transition;
        BhEffectRunning = c.bh;
        InMenu = c.menu;
        LogosRunning = c.logos;
        ClockRemainder = 0;
        Strings calls = TickAfter(10);
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[1], c.activity);
        EXPECT_EQ(calls.back(), c.logos ? "sound0" : "sound") << c.activity;
    }
}

TEST_F(MainLoopTest, LockstepRunsBatchesOfFour) {
    LockstepMode = 1;
    std::vector<Strings> ticks;
    for (int i = 0; i < 4; ++i)
        ticks.push_back(TickAfter(10));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ticks[i], (Strings{"net"})) << i;
    EXPECT_EQ(ticks[3][1], "game4");
    // Steps above four stay gathered for the next batch.
    TickAfter(70);
    EXPECT_EQ(StepAccumulator, 3);
}

TEST_F(MainLoopTest, OneStepNextBeatsTheStallLimit) {
    OneStepNext = 1;
    EXPECT_EQ(TickAfter(5000)[1], "game1");
    EXPECT_EQ(OneStepNext, 0);
}

TEST_F(MainLoopTest, PauseTakesHoldNextTickAndResumeRunsOneStep) {
    PauseRequested = 1;
    EXPECT_EQ(TickAfter(20)[1], "game2"); // this tick still steps
    EXPECT_EQ(Paused, 1);
    EXPECT_EQ(TickAfter(20), (Strings{"net", "music"}));
    EXPECT_EQ(TickAfter(500), (Strings{"net", "music"}));
    Paused = 0;
    ResumeRequested = 1;
    EXPECT_EQ(TickAfter(300)[1], "game1");
}

TEST_F(MainLoopTest, FirstTickRunsStartupThenTheIntro) {
    StartupPending = 1;
    InputEnabled = 0;
    EXPECT_EQ(TickAfter(10), (Strings{"startup", "video5"}));
    EXPECT_EQ(StartupPending, 0);
    EXPECT_EQ(InputEnabled, 1);
}

TEST_F(MainLoopTest, QuitClosesTheForm) {
    QuitRequested = 1;
    EXPECT_EQ(TickAfter(10), (Strings{"close"}));
    EXPECT_FALSE(Timer1.Enabled());
}

TEST_F(MainLoopTest, ExceptionInAStepIsReportedAndTheGameGoesOn) {
    GameFrameThrows = 2;
    GameTime = 0;
    TickAfter(10);
    EXPECT_EQ(GameTime, 0); // not advanced by the broken step
    EXPECT_TRUE(Timer1.Enabled());
    std::string firstReport = ReadTextFile(dir.File("Error Map.txt"));
    EXPECT_EQ(firstReport.rfind("Last Err_Site: 4242\r\n", 0), 0u);
    ASSERT_EQ(dialogs.size(), 2u); // the exception's message, then the crash dialog
    EXPECT_EQ(dialogs[0], "broken step");
    EXPECT_EQ(dialogs[1], "Error Detected. Last Error Site: 4242. Error Map Written To File: " +
                              dir.File("Error Map.txt"));

    SetErrSite(77);
    TickAfter(10);
    EXPECT_EQ(ReadTextFile(dir.File("Error Map.txt")), firstReport); // written once per run
    EXPECT_EQ(dialogs.size(), 4u);                                   // shown every time

    TickAfter(10);
    EXPECT_EQ(GameTime, 1);
}

// A crash report that cannot be written stops nothing, and the crash dialog does not claim it was
// written, on this crash or the next.
TEST_F(MainLoopTest, UnwritableCrashReportNeverStopsTheTimer) {
    DataPath = dir.Path() + "missing/folder/";
    GameFrameThrows = 1;
    TickAfter(10);
    EXPECT_TRUE(Timer1.Enabled());
    EXPECT_EQ(TickAfter(10)[1], "game1");
    ASSERT_EQ(dialogs.size(), 2u);
    const std::string told =
        "Error Detected. Last Error Site: 4242. Error Map Not Written To File: " + dir.Path() +
        "missing/folder/Error Map.txt (" + std::strerror(ENOENT) + ")";
    EXPECT_EQ(dialogs[1], told);
    GameFrameThrows = 1;
    TickAfter(10);
    ASSERT_EQ(dialogs.size(), 4u);
    EXPECT_EQ(dialogs[3], told);
}

TEST_F(MainLoopTest, FpsSettlesAtFiftyWithTwentyMsTicks) {
    for (int i = 0; i < 25; ++i)
        TickAfter(20);
    EXPECT_EQ(FPSValue, 50);
}

TEST_F(MainLoopTest, ChatCursorBlinksEveryThirtySteps) {
    CursorBlink = 1;
    BlinkTicks = 0;
    TickAfter(310);
    EXPECT_EQ(CursorBlink, 0);
    EXPECT_EQ(BlinkTicks, 1);
}
} // namespace

TEST_F(MainLoopTest, FixedStepClockCountsItsStepsEveryTickWithinTheStallLimit) {
    for (int32_t steps : {1, 7, 50, 100}) {
        UseFixedStepClock(steps);
        Calls.clear();
        Timer1Timer(); // the first reading counts no time
        for (int tick = 0; tick < 3; ++tick) {
            Calls.clear();
            Timer1Timer();
            ASSERT_GE(Calls.size(), 2u) << steps;
            EXPECT_EQ(Calls[1], "game" + std::to_string(steps)) << steps;
        }
    }
    ReadPerfCounter = &FakeCounter;
}

int LevelEndCalls = 0;
void CountLevelEnd() {
    ++LevelEndCalls;
}

TEST_F(MainLoopTest, LevelEndAidRunsOnceAfterTheStepThatEndedTheLevel) {
    LevelEndAid = &CountLevelEnd;
    LevelOver = 0;
    TickAfter(10);
    EXPECT_EQ(LevelEndCalls, 0);
    LevelOver = 1;
    TickAfter(10);
    TickAfter(10);
    EXPECT_EQ(LevelEndCalls, 1);
    LevelEndAid = nullptr;
}

// With a least tick length, a tick that did its work sooner waits out the rest of it in real time: a
// fixed-step game then stays in its level at least its ticks times that length. Only the lower bound is
// checked; a busy machine can only make a tick longer.
TEST(TickLength, AShortTickWaitsOutTheLeastLength) {
    using Clock = std::chrono::steady_clock;
    const int32_t savedMin = MinTickMs;
    const int64_t savedExit = ExitAfterTicks;
    ExitAfterTicks = 0;
    MinTickMs = 40;
    const auto t0 = Clock::now();
    for (int i = 0; i < 3; ++i)
        RunTimerTick([] { return true; });
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    EXPECT_GE(spent, 3 * 40 - 3); // the millisecond count may round each start down
    MinTickMs = savedMin;
    ExitAfterTicks = savedExit;
}

namespace {
uint32_t NetNow = 0;

// A network game's main loop: a client, or a host, in a level or in the menus; the network tick is the
// logged stand-in, no session exists.
class NetLoopTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        NetNow = 100000;
        RelayClock = [] { return NetNow; };
        NetGame = 1;
        InputEnabled = 1;
    }
    // The clock of the network and of the game advance together.
    std::vector<std::string> NetTick(uint32_t ms, bool frame = false) {
        NetNow += ms;
        ServerFrameReady = frame ? 1 : 0;
        return TickAfter(ms);
    }
    static bool Drew(const std::vector<std::string> &calls) {
        return std::find(calls.begin(), calls.end(), "draw") != calls.end();
    }
};
} // namespace

// A client whose host sends no frame for a while (a pause, a slow or a silent host) shows its picture
// again without one: the pointer and the in-game menu are drawn, and the menu takes the clicks. While
// frames come, 40 ms apart, it draws each and nothing more.
TEST_F(NetLoopTest, AClientShowsItsPictureAndItsInGameMenuWhileNoFrameComes) {
    IsServer = 0;
    InMenu = 0;
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(Drew(NetTick(40, true)));
        EXPECT_FALSE(Drew(NetTick(20)));
        EXPECT_FALSE(Drew(NetTick(10))) << "a frame is due";
    }
    // Escape opens the in-game menu; then no frame comes at all.
    FormKeyDown(27, 0);
    ASSERT_EQ(InGameMenu, 1);
    int drawn = 0;
    for (int tick = 0; tick < 100; ++tick)
        drawn += Drew(NetTick(10)) ? 1 : 0;
    EXPECT_GE(drawn, 5) << "a second without frames";
    EXPECT_LE(drawn, 50);
    // A click on the menu ends: the next picture takes it.
    MouseState.LeftUpSeen = 1;
    bool taken = false;
    for (int tick = 0; tick < 20 && !taken; ++tick)
        taken = Drew(NetTick(10)) && MouseState.LeftReleased;
    EXPECT_TRUE(taken);
}

// In a level held until every computer has loaded it, one Escape leaves the game, on a client and on a
// host with a client: it opens no in-game menu there (which the hold would not draw) and stays for the
// hold's own check.
TEST_F(NetLoopTest, OneEscapeLeavesALevelHeldForTheLoading) {
    for (const uint8_t host : {0, 1}) {
        SCOPED_TRACE(host ? "host" : "client");
        IsServer = host;
        NetClientCount = host;
        InMenu = 0;
        InGameMenu = 0;
        MenuState = msLobby;
        NetHoldState = 1;
        FormKeyDown(27, 0);
        EXPECT_EQ(InGameMenu, 0);
        NetTick(10);
        EXPECT_EQ(InMenu, 1);
        EXPECT_EQ(MenuState, msMultiplayer);
        EXPECT_EQ(NetHoldState, 0);
        TransitionActive = 0;
    }
}

// Once the level's hold is over it is no longer taken for one: a host in the lobby that a client joined
// runs its menus whatever a game before left behind.
TEST_F(NetLoopTest, AHostsLobbyRunsWithAClientWhateverTheHoldSays) {
    IsServer = 1;
    InMenu = 1;
    NetClientCount = 1;
    NetHoldState = 1;
    const std::vector<std::string> calls = NetTick(20);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "menu"), calls.end());
}

// A pause the host's player (or a client) asks for while the level is held for the loading begins once
// play does, with a step whose frame tells the clients; begun in the hold, no frame would tell them.
TEST_F(NetLoopTest, APauseAskedForInTheHoldBeginsWithPlay) {
    IsServer = 1;
    InMenu = 0;
    NetClientCount = 1;
    NetHoldState = 1;
    PauseRequested = 1;
    NetTick(20);
    EXPECT_EQ(Paused, 0);
    EXPECT_EQ(PauseRequested, 1);
    NetHoldState = 0;
    const std::vector<std::string> calls = NetTick(20);
    EXPECT_EQ(Paused, 1);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1].rfind("game", 0), 0u) << "the step that sends the pause";
}

namespace {
// What a tick sends (a host's frames; alone, nothing) and draws, with whether the game was paused then.
bool LogFramesPaused(bool) {
    if (!NetGame)
        return false;
    Calls.push_back(Paused ? "frames paused" : "frames");
    return true;
}
void LogDrawPaused() {
    Calls.push_back(Paused ? "draw paused" : "draw");
}
} // namespace

// In real time most ticks come less than a step after the last one and run no step. A pause asked for on
// such a tick begins with the next step all the same: its frame tells the clients and its picture shows
// "P A U S E D"; from then on the game stands still until the pause ends, whose tick steps at once.
TEST_F(NetLoopTest, APauseAskedForBetweenStepsBeginsWithAStepThatSendsAndShowsIt) {
    TickCalls.ServerSendFrames = &LogFramesPaused;
    TickCalls.Draw_Game = &LogDrawPaused;
    InMenu = 0;
    for (const uint8_t net : {1, 0}) {
        SCOPED_TRACE(net ? "host" : "alone");
        NetGame = IsServer = net;
        NetClientCount = net;
        Paused = PauseRequested = ResumeRequested = 0;
        ClockRemainder = 0;
        PauseRequested = 1; // the Pause key, or a client's message
        Strings heard;
        for (int tick = 0; tick < 20; ++tick)
            for (const std::string &call : NetTick(3))
                heard.push_back(call);
        const Strings pausing = net ? Strings{"net", "game1", "frames paused", "draw paused", "sound"}
                                    : Strings{"net", "game1", "draw paused", "sound"};
        const auto begun = std::search(heard.begin(), heard.end(), pausing.begin(), pausing.end());
        ASSERT_TRUE(begun != heard.end()) << "no step began the pause: " << ::testing::PrintToString(heard);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "game1"), 1) << "the game stands still once paused";
        EXPECT_EQ(Paused, 1);
        // It ends on a tick less than a step after the last: that tick steps, and its frame says so.
        Paused = 0;
        ResumeRequested = 1;
        const Strings resumed = net ? Strings{"net", "game1", "frames", "draw", "sound"}
                                    : Strings{"net", "game1", "draw", "sound"};
        EXPECT_EQ(NetTick(1), resumed);
    }
}

// Every tick of a game on the screen that ends before the sound update lets the sound card play on: the
// music's stream is fed and its next track follows, as the full update does; once the level is over (its
// end stops every sound) only the stream is fed. A host holds its level's transition until its clients
// have loaded; that transition is not on the screen and holds back no track: the level's starts.
TEST_F(NetLoopTest, EveryTickThatEndsEarlyInAGameKeepsTheMusicGoing) {
    struct Case {
        const char *Name;
        uint8_t Net, Server, Held, Transition, Pause, Over;
        const char *Music;
    };
    const Case cases[] = {
        {"alone, paused", 0, 0, 0, 0, 1, 0, "music"},
        {"host, paused", 1, 1, 0, 0, 1, 0, "music"},
        {"host, held for its client", 1, 1, 1, 1, 0, 0, "music"},
        {"client, held", 1, 0, 1, 0, 0, 0, "music"},
        {"client, waiting for a frame", 1, 0, 0, 0, 0, 0, "music"},
        {"client, paused", 1, 0, 0, 0, 1, 0, "music"},
        {"host, paused in the level's end", 1, 1, 0, 0, 1, 1, "sound0"},
        {"client, waiting for the results", 1, 0, 0, 0, 0, 1, "sound0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        NetGame = c.Net;
        IsServer = c.Server;
        NetClientCount = c.Server;
        InMenu = 0;
        TransitionActive = c.Transition;
        NetHoldState = c.Held;
        Paused = c.Pause;
        LevelOver = c.Over;
        const Strings calls = NetTick(20);
        EXPECT_EQ(TransitionActive, c.Transition) << "the transition waits on";
        EXPECT_EQ(std::count(calls.begin(), calls.end(), c.Music), 1) << ::testing::PrintToString(calls);
        const char *other = std::string(c.Music) == "music" ? "sound0" : "music";
        EXPECT_EQ(std::count(calls.begin(), calls.end(), other), 0) << ::testing::PrintToString(calls);
    }
}
