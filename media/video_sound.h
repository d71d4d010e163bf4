// The voice a playing video's sound goes out through. The video player hands it the decoded sound as it
// goes; it plays it at the game's master volume.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class TVideoSound {
public:
    virtual ~TVideoSound() = default;
    // Queues `frames` frames of 16-bit samples (`channels` interleaved a frame, at `rate`) behind what
    // is queued.
    virtual void Queue(const int16_t *Samples, size_t Frames) = 0;
};

// A voice for sound of `rate` frames a second and `channels` channels; none when the game has no sound.
std::unique_ptr<TVideoSound> OpenVideoSound(int Rate, int Channels);
