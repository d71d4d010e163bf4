// The main form: its event handlers connected to the game window, and the parts of it the videos use.
#pragma once

#include <cstdint>
#include <vector>

#include "core/window_layout.h"
#include "data/bmp_file.h"
#include "platform/idle_loop.h"

class TVideo;

// Routes the window's key, mouse, wheel and close events to the game's handlers.
void InstallWindowHandlers();
// A mouse button went down over the window: while a video shows the press goes to the video panel (a
// left click skips the video), otherwise to the drawing panel.
void FormMouseDown(int Button, int X, int Y);

// The panels of the main window, all drawn by the game in its one window: Panel1 the game's and the
// menus' drawing (hidden while a video shows), VideoPanel the black panel a video plays in (hidden when
// none plays), Panel2 the black subtitle strip at the bottom (shown from the start until the first
// video ends).
extern TFormPanel Panel1, VideoPanel, Panel2;
// The three subtitle line images of Panel2, 800 x 22 each at their top inside it; a shown image draws
// picture Picture (1..22) of DXImageList1 centred in it.
struct TFormImage {
    int32_t Top;
    bool Visible;
    int32_t Picture;
};
extern TFormImage Image2, Image3, Image4;
constexpr int32_t FormImageWidth = 800;
constexpr int32_t FormImageHeight = 22;
// The subtitle line pictures, black being transparent; read from the data folder when the intro first
// plays.
extern std::vector<TRgbPicture> DXImageList1;

// A timer of the main form, counted on the video clock.
struct TFormTimer {
    int32_t Interval;
    bool Enabled;
    int32_t Elapsed;
    void SetEnabled(bool On) {
        Enabled = On;
        Elapsed = 0;
    }
};
// Every 50 ms while enabled: Subtitle_TimerTimer.
extern TFormTimer Subtitle_Timer;

// The video clock: the timer that runs while a video shows and the main timer is stopped. Each of its
// ticks is a tick of the game's like any other (the input script, screenshots and --exit-after go on),
// moves the video on by the whole 10-ms steps that passed (one fixed step under --fixed-step), runs the
// subtitle timer and draws the video screen. It stands for the player's own threads and the window
// messages they send.
extern IdleTimer VideoTimer;
void StartVideoTimer();
void StopVideoTimer();
bool VideoTimerTimer();

// The video player's OnFinish: the video has ended.
void Video_Finish(TVideo *Sender);
void Subtitle_TimerTimer();
