// Video playback services.
#pragma once

#include <cstdint>

extern uint16_t CurrentVideo;

// Plays video Number; while it plays the main timer is off. A video that cannot be played goes
// straight to its follow-up.
void PlayVideo(uint16_t Number);
void VideoFinished();
void SkipVideo();
