// Video playback is not built yet: every video counts as unplayable and goes straight to its
// follow-up, which for the intro leads on to the menus.
#include "media/video.h"

#include "core/game_state.h"
#include "core/main_loop.h"
#include "frontend/menu.h"

uint16_t CurrentVideo = 0;

void PlayVideo(uint16_t Number) {
    CurrentVideo = Number;
    VideoFinished();
}

void VideoFinished() {
    VideoPlaying = 0;
    Timer1.SetEnabled(true);
}

void SkipVideo() {
    if (VideoPlaying)
        VideoFinished();
}
