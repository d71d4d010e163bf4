#include "core/main_loop.h"

#include "core/debug_form.h"
#include "core/err_sites.h"
#include "core/game_error.h"
#include "core/game_frame.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/input_script.h"
#include "core/players.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/startup_timeline.h"
#include "core/use_targets.h"
#include "data/texture_list.h"
#include "frontend/menu.h"
#include "media/music.h"
#include "media/sound.h"
#include "media/sound_time.h"
#include "media/video.h"
#include "net/network.h"
#include "net/peer_deadlines.h"
#include "net/web_game_list.h"
#include "platform/clock.h"
#include "platform/keycodes.h"
#include "render/draw_game.h"
#include "world/world_tint.h"

#include <algorithm>
#include <exception>
#include <utility>

IdleTimer Timer1;

int64_t PerfFrequency = 0;
int64_t ClockNowMs = 0;
int64_t ClockPrevMs = 0;
int32_t ClockRemainder = 0;
int32_t StepsSinceFrame = 0;
int32_t FpsRing[20] = {};
int32_t FpsRingPos = 0;
int64_t FpsSum = 0;
int32_t FpsSamples = 0;
int32_t FPSValue = 0;
int16_t StepAccumulator = 0;
int16_t BlinkTicks = 0;
uint8_t CursorBlink = 1;

PerfCounterSource ReadPerfCounter = &QueryPerformanceCounter;

TTickCalls TickCalls;

void ResetTickCalls() {
    TickCalls = {&BeginGameStartup, &PlayVideo,     &CloseMainForm,   &NetworkTick, &UpdateMusic,
                 &RunLogos,         &RunTransition, &RunBhEffect,     &MenuFrame,   &GameFrame,
                 &Draw_Game,        &SoundFrame,    &ServerSendFrames};
}

namespace {
struct InitTickCalls {
    InitTickCalls() { ResetTickCalls(); }
} initTickCalls;
} // namespace

int64_t TickCount = 0;
int64_t ExitAfterTicks = 0;
int32_t MinTickMs = 0;
bool ScriptedInput = false;
void (*LevelEndAid)() = nullptr;

namespace {
int64_t FixedStepCounter = 0;
int64_t FixedStepSize = 10;
int64_t FixedStepRead() {
    FixedStepCounter += FixedStepSize;
    return FixedStepCounter;
}
bool LevelEndAidDone = false;
// When a client last drew the game, on RelayClock; with no frame for StandInPictureMs it draws it again.
uint32_t LastPictureMs = 0;
constexpr uint32_t StandInPictureMs = 50;

// A pause stops the game, not the sound card, which plays on what was playing (the music goes on through
// UpdateMusic), and the tick that ends it steps the game once while the card plays the whole tick. On the
// fixed-step clock the sound's time is the steps: such ticks let the tick's steps of sound time pass.
int32_t FixedTickSteps() {
    return ReadPerfCounter == &FixedStepRead ? static_cast<int32_t>(FixedStepSize / 10) : 0;
}

// A tick of a game on the screen that ends without the sound update (a pause, a level held for the
// loading, a client between its host's frames): the sound card plays on. Its time passes, the music's
// stream is fed and its next track follows, so a held level's track starts as it would in play. Once
// the level is over only the stream is fed, as the sound update does: the level's end has stopped every
// sound, and no track starts again until the menus.
void SoundPlaysOn() {
    AdvanceSoundTime(FixedTickSteps());
    if (!LevelOver)
        TickCalls.UpdateMusic();
    else
        TickCalls.SoundFrame(0);
}

// Whether the level's results name a winner.
bool LevelHasWinner() {
    for (int i = 0; i < PlayersInGame(); ++i)
        if (PlayerRecords[i].LevelWinner)
            return true;
    return false;
}

// --exit-at-level-end: once, when the level is over. A client waits for the host's results, whose frame
// may still be held back for a tick; back in the menus without them, or once its host is gone (every
// frame that came applied), its level ended without.
void CheckLevelEndAid() {
    if (!LevelEndAid || !LevelOver || LevelEndAidDone)
        return;
    if (NetGame && !IsServer && !InMenu && !LevelHasWinner() && !ServerQuitNotice)
        return;
    LevelEndAidDone = true;
    LevelEndAid();
}

// Leaving a network level with Escape while it is held, or a client giving up on its host: back to the
// multiplayer screen.
void LeaveNetLevel(bool host) {
    LastKey = 0;
    InGameMenu = 0;
    ChatInput = 0;
    StopAllSounds();
    StopMusic();
    if (host)
        SendServerQuit();
    else
        SendClientQuit();
    FreeNetwork();
    FreeLevelTextures();
    LoadMenuTextures(true);
    StartTransition();
    MenuState = msMultiplayer;
    MenuNeedsInit = 1;
    InMenu = 1;
    TickCalls.MenuFrame();
    TransitionActive = 1;
}

void GameStep() {
    // A pause asked for begins with a step, whatever tick it was asked on: the step's frame tells the
    // clients (the host sends nothing more until it ends) and its picture shows it. Most ticks in real
    // time run no step; begun on one of those, the pause would be told to nobody.
    if (PauseRequested) {
        PauseRequested = 0;
        Paused = 1;
    }
    UpdateKeyStates();
    UpdateWorldTint();
    TickCalls.GameFrame();
    if (NetGame && IsServer && ServerLevelFlag) {
        ServerLevelFlag = 0;
        LevelOver = 1;
    }
    LockstepReady = TickCalls.ServerSendFrames(false) ? 1 : 0;
    SetCursorFromTarget();
    if (Form2.CheckBox10)
        TickCalls.Draw_Game();
    GameTime += FrameTicks;
    CheckLevelEndAid();
}

// The body of one tick; returns whether the tick got past the clock.
bool TickBody() {
    // First tick: the start-up, then the intro video.
    if (StartupPending) {
        StartupPending = 0;
        MarkStartupStage("first tick");
        ShowLoadingPanel();
        TickCalls.GameStartup();
        InputEnabled = 1;
        HideLoadingPanel();
        TickCalls.PlayVideo(5);
        return true;
    }

    if (QuitRequested) {
        StopAllSounds();
        StopMusic();
        Timer1.SetEnabled(false);
        TickCalls.CloseMainForm();
        return true;
    }

    // Answers of the web game list that arrived since the last tick.
    PollWebAnswers();

    // A paused game only listens while its sound plays on; a pause asked for begins with the next step.
    const bool gameShown = !InMenu && !TransitionActive && !BhEffectRunning;
    if (gameShown && (!NetGame || IsServer) && Paused) {
        TickCalls.NetworkTick();
        SoundPlaysOn();
        return false;
    }

    TickCalls.NetworkTick();
    if (NetGame && !IsServer && InMenu)
        CheckLevelEndAid();

    // A network client shows the frames its host sends; it runs no clock of its own.
    if (NetGame && !IsServer && !InMenu) {
        CheckLevelEndAid();
        if (NetLevelHeld() && LastKey == vk::Escape) {
            LeaveNetLevel(false);
            return true;
        }
        if (const std::string why = WatchHost(ServerFrameReady != 0); !why.empty()) {
            ReportNetStartFailure(why);
            LeaveNetLevel(false);
            return true;
        }
        // A tick that got no frame leaves the loop to rest, so that waiting clients leave the processor
        // to their host.
        const bool frameShown = ServerFrameReady != 0;
        const uint32_t now = RelayClock();
        if (ServerFrameReady) {
            LastPictureMs = now;
            if (!TransitionActive) {
                ClientFrameFlag = 0;
                ClientStepCount = 0;
                UpdateFpsStats();
            }
            if (!LevelOver) {
                UpdateKeyStates();
                HandlePhraseKeys();
                MouseToKeyCodes();
                JoystickToKeyCodes();
                SendClientInput();
            }
            TickCalls.SoundFrame(1);
            if (PauseRequested) {
                PauseRequested = 0;
                Paused = 1;
            }
            if (Form2.CheckBox10)
                TickCalls.Draw_Game();
            if (!LevelOver)
                WaitingForPlayers = 1;
            ServerFrameReady = 0;
        } else if (!TransitionActive && Form2.CheckBox10 && now - LastPictureMs >= StandInPictureMs) {
            // No frame for a while (a pause, a slow or a silent host): the last one is shown again, with
            // the pointer where it is now and the in-game menu, which takes its clicks here.
            LastPictureMs = now;
            if (InGameMenu)
                MouseToKeyCodes();
            TickCalls.Draw_Game();
        }
        if (Form2.SpinEdit16 > 0)
            SleepMs(Form2.SpinEdit16);
        if (!TransitionActive) {
            // The client's game follows its host's frames, its sound card plays on meanwhile.
            if (frameShown)
                AdvanceSoundTime(FixedTickSteps());
            else
                SoundPlaysOn();
            return frameShown;
        }
    }

    // A host waiting for its clients to load: nothing to do but listen, while the music plays on. The
    // transition into the level waits for the hold to end, and is not on the screen meanwhile: it holds
    // back no track, and the level's own starts as its clients' do.
    if (NetGame && IsServer && NetLevelHeld()) {
        if (LastKey == vk::Escape) {
            LeaveNetLevel(true);
            return true;
        }
        const struct TransitionWaits {
            uint8_t Kept = std::exchange(TransitionActive, uint8_t{0});
            ~TransitionWaits() { TransitionActive = Kept; }
        } waits;
        SoundPlaysOn();
        return false;
    }

    ReadDebugOptions();
    const bool resuming = ResumeRequested != 0;
    UpdateGameClock();
    if (FrameTicks == 0)
        return false;

    if (LockstepMode) {
        StepAccumulator = static_cast<int16_t>(StepAccumulator + FrameTicks);
        if (StepAccumulator < 4)
            return false;
        StepAccumulator = static_cast<int16_t>(StepAccumulator - 4);
        FrameTicks = 4;
    }
    if (FrameTicks > 100)
        FrameTicks = 2;
    if (OneStepNext) {
        OneStepNext = 0;
        FrameTicks = 1;
    }
    AdvanceSoundTime(resuming ? std::max<int32_t>(FrameTicks, FixedTickSteps()) : FrameTicks);

    if (LogosRunning) {
        TickCalls.RunLogos();
        TickCalls.SoundFrame(0);
        return true;
    }

    BlinkTicks = static_cast<int16_t>(BlinkTicks + FrameTicks);
    while (BlinkTicks > 30) {
        BlinkTicks = static_cast<int16_t>(BlinkTicks - 30);
        CursorBlink = CursorBlink ? 0 : 1;
    }

    MouseToKeyCodes();
    JoystickToKeyCodes();

    if (NetGame && IsServer && LockstepMode && !LockstepReady) {
        LockstepReady = TickCalls.ServerSendFrames(true) ? 1 : 0;
        if (!LockstepReady)
            return true;
    }

    if (TransitionActive)
        TickCalls.RunTransition();
    else if (BhEffectRunning)
        TickCalls.RunBhEffect();
    else if (InMenu)
        TickCalls.MenuFrame();
    else
        GameStep();

    SaveMousePos();
    TickCalls.SoundFrame(1);
    return true;
}
} // namespace

namespace {
// Runs `body`; an exception it throws is reported as the crash report and counts as work done.
template <typename Body> bool RunReported(Body body) {
    try {
        return body();
    } catch (const std::exception &e) {
        ShowCrashReport(e.what());
    } catch (...) {
        ShowCrashReport("Unknown error");
    }
    return true;
}
} // namespace

bool Timer1Timer() {
    SetErrSite(SiteTimer1Timer);
    return RunTimerTick(&TickBody);
}

bool RunTimerTick(bool (*Body)()) {
    const uint32_t started = MinTickMs > 0 ? GetTickCount() : 0;
    ++TickCount;
    // Scripted events run the window's handlers, which report their own exceptions like the tick.
    if (ScriptedInput)
        RunReported([] {
            ApplyInputScript(TickCount);
            return true;
        });
    if (MainFormClosed)
        return false;
    bool didWork = RunReported(Body);
    // What the tick sent leaves now, not at the next tick's receive.
    if (NetObject != nullptr)
        NetObject->Flush();
    if (ExitAfterTicks > 0 && TickCount >= ExitAfterTicks && !MainFormClosed) {
        Timer1.SetEnabled(false);
        CloseMainForm();
    }
    if (MinTickMs > 0) {
        const uint32_t spent = GetTickCount() - started; // the count wraps; the difference does not
        if (spent < static_cast<uint32_t>(MinTickMs))
            SleepMs(MinTickMs - static_cast<int32_t>(spent));
    }
    return didWork;
}

void InitGameClock() {
    PerfFrequency = ReadPerfCounter == &QueryPerformanceCounter ? QueryPerformanceFrequency() : 1000;
    if (PerfFrequency <= 0)
        PerfFrequency = 1000;
}

void UseFixedStepClock(int32_t steps) {
    FixedStepCounter = 0;
    FixedStepSize = 10 * static_cast<int64_t>(std::clamp(steps, 1, 100));
    ReadPerfCounter = &FixedStepRead;
    PerfFrequency = 1000;
}

int64_t CounterToMs(int64_t counter, int64_t frequency) {
    if (frequency <= 0)
        frequency = 1000;
    // counter * 1000 would overflow after about 107 days of a nanosecond counter: whole seconds and
    // the rest are turned into milliseconds apart.
    return counter / frequency * 1000 + counter % frequency * 1000 / frequency;
}

void UpdateGameClock() {
    int64_t counter = ReadPerfCounter();
    ClockPrevMs = ClockNowMs;
    ClockNowMs = CounterToMs(counter, PerfFrequency);
    // A counter that went back, or the first reading, counts no time.
    if (ClockNowMs < ClockPrevMs || ClockPrevMs == 0)
        ClockPrevMs = ClockNowMs;
    if (ResumeRequested) {
        ClockRemainder = 0;
        FrameTicks = 1;
        ResumeRequested = 0;
    } else {
        // A gap of weeks (a machine woken from sleep) must not wrap the 32-bit sum: past the stall
        // limit every gap counts the same.
        const int64_t gap = std::min<int64_t>(ClockNowMs - ClockPrevMs, 1000000);
        ClockRemainder = static_cast<int32_t>(ClockRemainder + gap);
        FrameTicks = ClockRemainder / 10;
        ClockRemainder = ClockRemainder % 10;
    }
    StepsSinceFrame += FrameTicks;
    UpdateFpsStats();
}

void UpdateFpsStats() {
    if (StepsSinceFrame == 0)
        return;
    FpsRing[FpsRingPos] = StepsSinceFrame;
    if (++FpsRingPos > 19)
        FpsRingPos = 0;
    int32_t sum = 0;
    for (int32_t v : FpsRing)
        sum += v;
    FPSValue = sum;
    if (sum > 0)
        FPSValue = 2000 / sum;
    StepsSinceFrame = 0;
}

void ReadDebugOptions() {
    GameConfig.Dithering = Form2.CheckBox1 ? 1 : 0;
}
