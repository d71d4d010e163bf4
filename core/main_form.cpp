#include "core/main_form.h"

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "core/startup.h"
#include "media/sound_time.h"
#include "media/video.h"
#include "media/video_player.h"
#include "platform/window.h"

#include <algorithm>

TFormPanel Panel1{0, 0, 800, 600, true};
TFormPanel VideoPanel{0, 90, 800, 420, false};
TFormPanel Panel2{0, 511, 800, 89, true};
TFormImage Image2{7, false, 0};
TFormImage Image3{31, false, 0};
TFormImage Image4{55, false, 0};
std::vector<TRgbPicture> DXImageList1;
TFormTimer Subtitle_Timer{50, false, 0};
IdleTimer VideoTimer;

namespace {
constexpr int32_t SiteVideoTimerTimer = 6125;

int64_t VideoClockMs = 0;
int32_t VideoClockRemainder = 0;

int64_t ReadClockMs() {
    return CounterToMs(ReadPerfCounter(), PerfFrequency);
}

// The whole 10-ms steps since the last reading, in milliseconds.
int32_t ReadVideoClock() {
    const int64_t now = ReadClockMs();
    const int64_t gap = now < VideoClockMs ? 0 : std::min<int64_t>(now - VideoClockMs, 1000000);
    VideoClockMs = now;
    VideoClockRemainder = static_cast<int32_t>(VideoClockRemainder + gap);
    const int32_t steps = VideoClockRemainder / 10;
    VideoClockRemainder %= 10;
    return steps * 10;
}

bool VideoTick() {
    // The start-up's loading goes on a piece per tick while the intro plays (only what the intro needs
    // until its first picture shows).
    const bool loaded = GameStartupStep(VideoPlayer == nullptr || VideoPlayer->PictureNumber() >= 0);
    const int32_t ms = ReadVideoClock();
    if (ms == 0)
        return loaded;
    // The sound's time follows the video clock as it follows the main clock (on the fixed-step clock's
    // own device the video's sound is mixed here).
    AdvanceSoundTime(ms / 10);
    RunVideoClock(ms);
    if (Subtitle_Timer.Enabled) {
        Subtitle_Timer.Elapsed += ms;
        while (Subtitle_Timer.Enabled && Subtitle_Timer.Elapsed >= Subtitle_Timer.Interval) {
            Subtitle_Timer.Elapsed -= Subtitle_Timer.Interval;
            Subtitle_TimerTimer();
        }
    }
    DrawVideoScreen();
    return true;
}
} // namespace

void StartVideoTimer() {
    VideoClockMs = ReadClockMs();
    VideoClockRemainder = 0;
    VideoTimer.SetEnabled(true);
}

void StopVideoTimer() {
    VideoTimer.SetEnabled(false);
}

bool VideoTimerTimer() {
    SetErrSite(SiteVideoTimerTimer);
    return RunTimerTick(&VideoTick);
}

void Video_Finish(TVideo *) {
    VideoFinished();
}

void Subtitle_TimerTimer() {
    UpdateIntroSubtitles();
}

void FormMouseDown(int Button, int X, int Y) {
    if (VideoPanel.Visible) {
        if (Button == 1)
            SkipVideo();
        return;
    }
    Panel1MouseDown(Button, X, Y);
}

void InstallWindowHandlers() {
    WindowEventHandlers handlers;
    handlers.KeyDown = [](uint16_t vk, uint8_t mods, bool, const std::string &text) {
        NumLockState = NumLockOn();
        FormKeyDownTyped(vk, mods, text);
    };
    handlers.TextInput = [](const std::string &text) { FormKeyPress(text); };
    handlers.KeyUp = [](uint16_t vk, uint8_t mods) {
        NumLockState = NumLockOn();
        FormKeyUp(vk, mods);
    };
    handlers.MouseMove = [](int x, int y) { Panel1MouseMove(x, y); };
    handlers.MouseButton = [](int button, bool down, int x, int y) {
        if (down)
            FormMouseDown(button, x, y);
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
