#include "media/video_sound.h"

#include "core/game_state.h"
#include "media/sound.h"
#include "media/sound_engine.h"
#include "platform/audio.h"

#include <vector>

namespace {

// A ring of parts of 50 ms: the sound is written a part at a time as the parts play out.
constexpr uint32_t PartMilliseconds = 50;
// Sound not yet written is kept up to this many seconds, more than the ring holds: only a device that no
// longer plays it on lets it grow that far, and then the oldest is dropped.
constexpr size_t MaxPendingSeconds = 2;

// A stream voice of the sound engine's device, heard without placement at full volume; the device's
// master volume (the game's "Master Volume") applies to it as to every sound, the music volume does not.
class TStreamedVideoSound final : public TVideoSound {
public:
    TStreamedVideoSound(AudioDevice &device, AudioVoice voice, int rate, int channels, uint32_t partBytes,
                        uint32_t parts)
        : device_(device), voice_(voice), rate_(rate), channels_(channels), partBytes_(partBytes),
          parts_(parts) {}
    ~TStreamedVideoSound() override {
        device_.Stop(voice_);
        device_.DeleteVoice(voice_);
    }

    void Queue(const int16_t *Samples, size_t Frames) override {
        pending_.insert(pending_.end(), Samples, Samples + Frames * static_cast<size_t>(channels_));
        const size_t limit = static_cast<size_t>(rate_) * channels_ * MaxPendingSeconds;
        if (pending_.size() > limit)
            pending_.erase(pending_.begin(), pending_.end() - static_cast<ptrdiff_t>(limit));
        const size_t partSamples = partBytes_ / sizeof(int16_t);
        size_t used = 0;
        // The part written next is free unless the one being heard is that part: then the ring is full.
        while (pending_.size() - used >= partSamples &&
               (!playing_ || nextPart_ != device_.PlayCursor(voice_) / partBytes_)) {
            if (!device_.WriteStreamPart(voice_, nextPart_, pending_.data() + used))
                break;
            used += partSamples;
            nextPart_ = (nextPart_ + 1) % parts_;
            if (!playing_)
                playing_ = device_.Play(voice_, true, AudioPlace::Software);
        }
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(used));
    }

private:
    AudioDevice &device_;
    AudioVoice voice_;
    int rate_, channels_;
    uint32_t partBytes_;
    uint32_t parts_;
    uint32_t nextPart_ = 0;
    bool playing_ = false;
    std::vector<int16_t> pending_;
};

} // namespace

std::unique_ptr<TVideoSound> OpenVideoSound(int Rate, int Channels, int32_t AheadMs) {
    if (!SoundEnabled || !SoundSystem || SoundSystem->Device() == nullptr || Rate <= 0 || Channels < 1 ||
        Channels > 2 || AheadMs < 0)
        return nullptr;
    AudioDevice &device = *SoundSystem->Device();
    AudioFormat format;
    format.Channels = static_cast<uint16_t>(Channels);
    format.Bits = 16;
    format.Rate = static_cast<uint32_t>(Rate);
    const uint32_t partBytes = static_cast<uint32_t>(Rate) * PartMilliseconds / 1000 * format.FrameBytes();
    // The part being heard cannot be written: the ring has one part more than the sound queued ahead.
    const uint32_t parts = (static_cast<uint32_t>(AheadMs) + PartMilliseconds - 1) / PartMilliseconds + 1;
    const AudioVoice voice = device.CreateStream(format, partBytes, parts);
    if (voice == 0)
        return nullptr;
    device.SetVolume(voice, 0);
    return std::make_unique<TStreamedVideoSound>(device, voice, Rate, Channels, partBytes, parts);
}
