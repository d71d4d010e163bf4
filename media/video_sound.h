// The voice a playing video's sound goes out through: a stream voice of the sound engine's device. The
// video player hands it the decoded sound as it goes. The game's master volume applies to it, as to
// every sound of the game; the music volume does not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class TVideoSound {
public:
    virtual ~TVideoSound() = default;
    // Queues `Frames` frames of 16-bit samples (the voice's channels interleaved) behind what is queued,
    // and writes to the voice what it has room for. Called on every tick of the video, also with none.
    virtual void Queue(const int16_t *Samples, size_t Frames) = 0;
};

// A voice for sound of `Rate` frames a second and `Channels` channels, with room for `AheadMs` milliseconds
// of sound queued ahead of the part being heard; none when the game has no sound.
std::unique_ptr<TVideoSound> OpenVideoSound(int Rate, int Channels, int32_t AheadMs);
