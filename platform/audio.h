// Sound output. A device plays voices: an effect voice plays one static block of PCM samples, with 3-D
// placement around one listener; a stream voice plays a ring of equal parts that its owner refills
// while it plays. Volumes are hundredths of a decibel (0 full, -10000 silent), positions are in a
// left-handed space (x right, y up, z forward), and 3-D settings wait for the next Commit.
//
// Two devices exist: the system's output through OpenAL Soft (also as a loopback device that renders
// into memory on demand, for tests that listen to the mix), and a fake that records every call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct AudioFormat {
    uint16_t Channels = 1; // 1 or 2
    uint16_t Bits = 16;    // 8 (unsigned) or 16 (signed)
    uint32_t Rate = 22050; // samples per second
    uint32_t FrameBytes() const { return static_cast<uint32_t>(Channels) * (Bits / 8u); }
};

// A voice of a device; 0 is none.
using AudioVoice = int32_t;

// Where an effect voice should mix; a device without hardware voices mixes everything itself.
enum class AudioPlace { Software, Hardware };

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // Voices that mix in hardware with 3-D placement (none with OpenAL Soft).
    virtual uint32_t HardwareVoices() const = 0;
    // The volume of everything the device plays.
    virtual bool SetMasterVolume(int32_t hundredthsDb) = 0;
    virtual bool GetMasterVolume(int32_t &hundredthsDb) = 0;

    // An effect voice over a copy of the samples (whole frames; a partial last frame is dropped). It
    // starts positioned, at the origin, with no limit of distance. 0 when the device cannot make it.
    virtual AudioVoice CreateVoice(const AudioFormat &format, const void *samples, size_t bytes) = 0;
    // Another voice over the same samples, with the source's settings.
    virtual AudioVoice DuplicateVoice(AudioVoice source) = 0;
    // A stream voice: `parts` parts of `partBytes` bytes, heard without placement. It plays the parts in
    // ring order; a part plays only once it was written since it last played, so a late refill pauses the
    // sound instead of repeating old samples, and the stream goes on by itself when the part comes. It
    // counts as playing from Play to Stop.
    virtual AudioVoice CreateStream(const AudioFormat &format, uint32_t partBytes, uint32_t parts) = 0;
    // Writes part `part` (partBytes bytes) of a stream.
    virtual bool WriteStreamPart(AudioVoice stream, uint32_t part, const void *bytes) = 0;
    virtual void DeleteVoice(AudioVoice voice) = 0;

    // Starts a voice (a playing voice only takes the new loop flag). False when it cannot play there.
    virtual bool Play(AudioVoice voice, bool loop, AudioPlace place) = 0;
    // Stops a voice: it counts as stopped at once, and may be started again at once. One that is heard
    // then fades out over a few milliseconds of the mix instead of being cut in one sample, which clicks
    // (so does one deleted while it is heard).
    virtual void Stop(AudioVoice voice) = 0;
    // Stops a voice and moves it back to its start, as Stop and then SetPlayCursor(0) do, in one go.
    virtual void StopAtStart(AudioVoice voice) {
        Stop(voice);
        SetPlayCursor(voice, 0);
    }
    virtual bool IsPlaying(AudioVoice voice) = 0;
    // Whether an effect voice may have stopped by itself since this last answered true: false only when
    // every effect that played then or started since, and was not stopped through Stop or StopAtStart
    // (its owner knows those), surely plays still and none failed to start, so that a look at each of the
    // others would find none stopped. A device may always answer true.
    virtual bool EffectsMayHaveStopped() { return true; }
    // Whether another effect voice could start now: false when a device with a limit of effects playing
    // at once has every one of them taken, so that a copy made to play now would not be heard.
    virtual bool CanStartEffect() { return true; }
    virtual bool PlaysInHardware(AudioVoice voice) = 0;
    // The byte position being heard. A stream's position lies in the ring (0 .. parts x partBytes); while
    // it waits for a late part it stays at the end of the part heard last.
    virtual uint32_t PlayCursor(AudioVoice voice) = 0;
    // Moves the position; for a stream only 0, which forgets every written part.
    virtual bool SetPlayCursor(AudioVoice voice, uint32_t bytes) = 0;
    virtual bool SetVolume(AudioVoice voice, int32_t hundredthsDb) = 0;
    // Playback rate in samples per second (the pitch follows the ratio to the samples' own rate).
    virtual bool SetFrequency(AudioVoice voice, uint32_t hz) = 0;

    // 3-D settings of effect voices, applied by the next Commit. A placed voice is heard at full volume up
    // to its minimum distance, then at minimum / distance, and not at all beyond its maximum distance;
    // an unplaced one is heard as it is.
    virtual void SetPlaced(AudioVoice voice, bool placed) = 0;
    virtual void SetMinDistance(AudioVoice voice, float distance) = 0;
    virtual void SetMaxDistance(AudioVoice voice, float distance) = 0;
    virtual void SetPosition(AudioVoice voice, float x, float y, float z) = 0;
    virtual void SetListenerPosition(float x, float y, float z) = 0;
    virtual void Commit() = 0;
    // The owner stops every placed effect that does not loop as soon as the listener is beyond its maximum
    // distance (as the sound engine does): such a voice is never muted by the listener's moves, and the
    // device need not look at it again as the listener walks.
    virtual void OwnerStopsOneShotsOutOfRange() {}
};

// The system's default output at 44100 Hz; nullptr, with the reason in `error`, when there is none.
std::unique_ptr<AudioDevice> OpenAudioDevice(std::string *error = nullptr);

// The clocks by which the system's output, as it closes, waits for the voices stopped last to fade out in
// what it plays (a second at most): a monotonic time in nanoseconds, a sleep until such a time, and how far
// the output has played by the device's clock (nanoseconds, its latency taken off). Each one left out is
// the system's own; tests give a device whose clock stands still.
struct AudioCloseClocks {
    int64_t (*Now)() = nullptr;
    void (*SleepUntil)(int64_t ns) = nullptr;
    int64_t (*OutputPlayed)() = nullptr;
};
void UseAudioCloseClocks(const AudioCloseClocks &clocks);

// An OpenAL device that renders into memory instead of a sound card: nothing plays until Render.
class LoopbackAudioDevice : public AudioDevice {
public:
    // Mixes the next `frames` frames of stereo output into `out` (2 x frames floats, left first).
    virtual void Render(float *out, size_t frames) = 0;
    // The library's sources this device holds: those of its voices and those kept for reuse.
    virtual size_t SourceCount() const = 0;
};
// How a loopback device finishes its mix: as it is (sums beyond full scale kept, for tests that measure
// the mix exactly), or through the library's output limiter and within the output's ceiling as the
// system's output does, so that what it renders is what a player hears (it then comes about a millisecond
// later).
enum class LoopbackMix { Raw, AsOutput };
std::unique_ptr<LoopbackAudioDevice> OpenLoopbackAudioDevice(uint32_t rate, std::string *error = nullptr,
                                                             LoopbackMix mix = LoopbackMix::Raw);

// The loudest the output comes, in hundredths of a decibel of full scale. The sound library's output limiter
// holds a loud mix at the library's full scale; the game's output comes a little below it, so that nothing
// after the mix (a 16-bit file, a sound server's converter or resampler) meets full scale and clips. A
// loopback device that mixes as the output does turns its whole mix down by it after the limiter; the
// system's output, whose mix the library hands to the system itself, turns it down before (the library's
// limiter, at its own full scale, then only holds the few sums beyond).
constexpr int32_t OutputCeilingHundredthsDb = -30;

// Gain factor of a volume in hundredths of a decibel: 10^(v / 2000), 0 at -10000 and below, 1 at 0 and above.
float GainOfHundredthsDb(int32_t hundredthsDb);
