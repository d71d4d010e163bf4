// The audio device over OpenAL Soft.
//
// OpenAL is right-handed: z is negated on the way in. The distance law is the inverse distance clamped
// between the minimum (reference) and maximum distance with rolloff 1; OpenAL keeps the level beyond the
// maximum distance, so a placed voice out there is muted here, whenever its position or the listener's
// is committed. An unplaced voice stands at the listener (relative, at the origin). 3-D settings are
// kept aside until Commit and then applied in one batch of deferred updates.
//
// An effect voice that is deleted leaves its source, with the samples still attached, to the next voice
// over the same samples: copies of an effect come and go all the time, and a kept source spares the library
// making, filling and freeing one. Settings a source already has are not sent again.
//
// A stream is a queue of one OpenAL buffer per part. A written part joins the queue in ring order; a
// part that has played leaves it. When the queue runs dry the source stops by itself: it is started
// again as soon as the next part is written, and reports playing all the while.
//
// A voice stopped or deleted while it is heard is not cut in one sample, which clicks: its source is
// turned down to silence, which the library does as a ramp over the next block it mixes, and is stopped
// once that block is mixed (a loopback device mixes the first few milliseconds after a cut as a block of
// their own). The voice itself counts as stopped at once and goes on with another source.
#define AL_ALEXT_PROTOTYPES
#include "platform/audio.h"
#include "platform/listener_travel.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

float GainOfHundredthsDb(int32_t hundredthsDb) {
    if (hundredthsDb <= -10000)
        return 0.0f;
    if (hundredthsDb >= 0)
        return 1.0f;
    return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

namespace {

// The context this program last made current in this thread (only the devices here change it):
// remembering it costs less than asking the library before every call. Where the library can, a context is
// made current for the calling thread alone, which spares every later call the lock the library otherwise
// takes to find the process's current context. A context destroyed anywhere makes every thread's memory
// of it stale (another may later be made at the same address).
thread_local ALCcontext *CurrentContext = nullptr;
thread_local uint64_t CurrentContextAge = 0;
std::atomic<uint64_t> ContextAge{1};

bool ThreadContexts() {
    static const bool present = alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context") == ALC_TRUE;
    return present;
}

// Sources the context is asked for: one per loaded sound and per playing copy of one.
constexpr ALCint MonoSources = 2048;
constexpr ALCint StereoSources = 64;
// Effects that may play (or wait paused) at once. The library mixes each with a voice of its own and
// makes every start dear once it holds more voices than it began with (256): past this many a new
// effect is not started, as on a sound card out of voices. Streams are not counted.
constexpr size_t MaxPlayingEffects = 224;
// Sources kept for reuse, for one block of samples and in all: with the loaded sounds and the playing
// effects they stay well within the sources asked for. One effect may have dozens of copies playing when a
// level ends and they are all stopped at once: each source deleted then would cost the library a source
// made and set up anew for the next level's copies.
constexpr size_t MaxSparesPerBuffer = 64;
constexpr size_t MaxSpareSources = 512;
// The ramp of a cut voice on a loopback device; a device that mixes on its own ramps over its next block
// (some tens of milliseconds at most), and the source is stopped once its clock has passed this margin.
constexpr uint32_t FadeMilliseconds = 5;
constexpr int64_t FadeMarginNs = 200'000'000;
// The longest a device that is closed waits for its fades to be mixed.
constexpr int64_t MaxFinishNs = 1'000'000'000;
// Sources fading at once: past this many the oldest is cut (only a device that is never mixed gets there).
constexpr size_t MaxFadingSources = 256;

AudioCloseClocks CloseClocks;

ALenum AlFormat(const AudioFormat &f) {
    if (f.Channels == 1 && f.Bits == 8)
        return AL_FORMAT_MONO8;
    if (f.Channels == 1 && f.Bits == 16)
        return AL_FORMAT_MONO16;
    if (f.Channels == 2 && f.Bits == 8)
        return AL_FORMAT_STEREO8;
    if (f.Channels == 2 && f.Bits == 16)
        return AL_FORMAT_STEREO16;
    return AL_NONE;
}

struct Vec3 {
    float X = 0, Y = 0, Z = 0;
    bool operator==(const Vec3 &o) const { return X == o.X && Y == o.Y && Z == o.Z; }
};

float Distance(const Vec3 &a, const Vec3 &b) {
    const float dx = a.X - b.X, dy = a.Y - b.Y, dz = a.Z - b.Z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The 3-D settings of an effect voice.
struct Placement {
    bool Placed = true;
    float MinDistance = 1.0f;
    float MaxDistance = 1e30f;
    Vec3 Position;
};

// A source that no voice uses, with the samples still attached and the settings it was left with.
struct SpareSource {
    ALuint Source = 0;
    Placement Applied;
    float Gain = 1.0f, Pitch = 1.0f;
    bool Looping = false;
};

// One OpenAL buffer, shared by an effect voice and its duplicates, and the sources kept for it.
struct SharedBuffer {
    ALuint Id = 0;
    std::vector<SpareSource> Spares;
    size_t *SpareCount = nullptr; // the device's count of kept sources
    ~SharedBuffer() {
        for (SpareSource &spare : Spares)
            alDeleteSources(1, &spare.Source);
        if (SpareCount != nullptr)
            *SpareCount -= Spares.size();
        if (Id != 0)
            alDeleteBuffers(1, &Id);
    }
};

// A source cut while it was heard, turned down to silence and stopped once that is mixed.
struct FadingSource {
    ALuint Source = 0;
    std::shared_ptr<SharedBuffer> Samples; // an effect's samples, attached while it fades
    SpareSource Settings;                  // what the source has, to keep it for reuse after
    std::vector<ALuint> PartBuffers;       // a stream's buffers, queued on it
    int64_t SilentAt = 0;                  // the clock (ns) from which it surely is silent
};

// What is asked of a voice most often, in a table of its own that stays small and near at hand.
struct VoiceState {
    bool Active =
        false; // an effect started and not found stopped since: only such a source is asked its state
    bool Stream = false;
    bool PendingChange = false; // 3-D settings wait for Commit
    bool Loops = false;         // as last played
    uint32_t ActiveSlot = 0;    // its place in the list of active effects, while Active
    ALuint Source = 0;
    Placement Applied;      // the 3-D settings the source has
    float Gain = 1.0f;      // from the volume
    float AppliedGain = -1; // what the source has, muted beyond its maximum distance
    // The device clock (ns) before which a started effect surely still plays, so that its state need not
    // be asked: armed when the library last said it plays, cleared by whatever moves its end.
    int64_t SurelyPlaysUntil = 0;
    // How far the listener may have walked in all (the device's count) before the voice's muting beyond
    // its maximum distance may change: its gain was last set when it was this far from the border, less a
    // margin for rounding. Infinite for a voice that is never muted.
    double MuteRecheckAt = HUGE_VAL;
    // Its gain last fell to none from a heard one: until this mark of the mix (SilenceMark) the library
    // may not have mixed the ramp down yet, and the voice is still heard.
    int64_t FallingSilentUntil = INT64_MIN;
};

struct Voice {
    AudioVoice Id = 0;
    ALuint Source = 0;
    AudioFormat Format;
    std::shared_ptr<SharedBuffer> Samples; // effect voices
    size_t SampleBytes = 0;
    Placement Pending;
    bool Looping = false; // as the source has it
    double Pitch = 1.0;
    float AppliedPitch = 1.0f;
    // The byte a start of the voice while it is not active plays from: 0, a place it was given, or -1
    // (unknown) after a pause.
    int64_t PlaysFrom = 0;
    // Streams.
    bool Stream = false;
    bool StreamPlaying = false;
    uint32_t PartBytes = 0, Parts = 0;
    std::vector<ALuint> PartBuffers;
    std::vector<uint8_t> Ring;
    std::vector<bool> Written;   // written since it last joined the queue
    std::vector<uint32_t> Queue; // parts in the source's queue, the one heard first
    uint32_t NextToQueue = 0;    // the part that joins the queue next
    // The device clock when the library was last asked about the stream, while nothing was written,
    // started, stopped or rewound since: until the clock moves on, it would answer the same.
    bool ServiceKnown = false;
    int64_t ServicedAt = 0;
    bool CursorKnown = false; // and the play position then
    uint32_t Cursor = 0;
};

class OpenAlDevice final : public LoopbackAudioDevice {
public:
    OpenAlDevice(ALCdevice *device, ALCcontext *context, bool loopback)
        : device_(device), context_(context), loopback_(loopback) {}

    ~OpenAlDevice() override {
        Use();
        FinishFades();
        for (FadingSource &f : fading_)
            DeleteFaded(f);
        fading_.clear();
        for (std::unique_ptr<Voice> &v : voices_)
            if (v)
                Release(*v);
        voices_.clear();
        if (ThreadContexts())
            alcSetThreadContext(nullptr);
        alcMakeContextCurrent(nullptr);
        CurrentContext = nullptr;
        ContextAge.fetch_add(1, std::memory_order_relaxed);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    // A device that mixes on its own (not a loopback device, whose owner mixes) waits before it closes until
    // the voices cut last have faded out in what the output plays, so that closing it cuts nothing heard.
    // The library mixes a gain's change over the block it mixes next, which the output then plays after
    // its latency: waits until the device's clock, less that latency, is two blocks and the fade past
    // now, within a bound for a device whose clock stands still. Without the device's clock, the margin
    // after which a fade is surely silent.
    void FinishFades() {
        if (loopback_ || fading_.empty())
            return;
        Use();
        const auto now = CloseClocks.Now != nullptr ? CloseClocks.Now : &CoarseNanoseconds;
        const auto sleepUntil = CloseClocks.SleepUntil != nullptr ? CloseClocks.SleepUntil : &SleepUntil;
        const int64_t waitUntil = now() + MaxFinishNs;
        if (!deviceClock_) {
            int64_t silentAt = INT64_MIN;
            for (const FadingSource &f : fading_)
                silentAt = std::max(silentAt, f.SilentAt);
            sleepUntil(std::min(waitUntil, silentAt));
            return;
        }
        // Every stop came before the clock's reading now.
        ALCint refresh = 0;
        alcGetIntegerv(device_, ALC_REFRESH, 1, &refresh);
        const int64_t block = 1'000'000'000 / std::clamp<ALCint>(refresh, 1, 1000);
        ALCint64SOFT mixed = 0;
        alcGetInteger64vSOFT(device_, ALC_DEVICE_CLOCK_SOFT, 1, &mixed);
        if (CloseClocks.OutputPlayed != nullptr)
            mixed = CloseClocks.OutputPlayed();
        const int64_t silentFrom = mixed + 2 * block + int64_t{FadeMilliseconds} * 1'000'000;
        while (OutputPlayed() < silentFrom && now() < waitUntil)
            sleepUntil(now() + 2'000'000);
        clockValid_ = false;
    }

    // How far the output has played: the device's clock less its latency.
    int64_t OutputPlayed() {
        if (CloseClocks.OutputPlayed != nullptr)
            return CloseClocks.OutputPlayed();
        ALCint64SOFT clockAndLatency[2] = {0, 0};
        alcGetInteger64vSOFT(device_, ALC_DEVICE_CLOCK_LATENCY_SOFT, 2, clockAndLatency);
        return clockAndLatency[0] - clockAndLatency[1];
    }

    uint32_t HardwareVoices() const override { return 0; }

    bool SetMasterVolume(int32_t hundredthsDb) override {
        Use();
        master_ = std::clamp(hundredthsDb, -10000, 0);
        alListenerf(AL_GAIN, GainOfHundredthsDb(master_) * mixGain_);
        return alGetError() == AL_NO_ERROR;
    }
    bool GetMasterVolume(int32_t &hundredthsDb) override {
        hundredthsDb = master_;
        return true;
    }

    AudioVoice CreateVoice(const AudioFormat &format, const void *samples, size_t bytes) override {
        Use();
        const ALenum alFormat = AlFormat(format);
        if (alFormat == AL_NONE || format.Rate == 0)
            return 0;
        bytes -= bytes % format.FrameBytes();
        if (bytes > static_cast<size_t>(INT32_MAX))
            return 0;
        auto buffer = std::make_shared<SharedBuffer>();
        alGetError();
        alGenBuffers(1, &buffer->Id);
        if (alGetError() != AL_NO_ERROR) {
            buffer->Id = 0;
            return 0;
        }
        buffer->SpareCount = &spareSources_;
        alBufferData(buffer->Id, alFormat, samples, static_cast<ALsizei>(bytes),
                     static_cast<ALsizei>(format.Rate));
        if (alGetError() != AL_NO_ERROR)
            return 0;
        Voice v;
        v.Format = format;
        v.Samples = std::move(buffer);
        v.SampleBytes = bytes;
        return AddEffect(std::move(v), 1.0f);
    }

    AudioVoice DuplicateVoice(AudioVoice source) override {
        Use();
        Voice *s = Find(source);
        if (s == nullptr || s->Stream)
            return 0;
        Voice v;
        v.Format = s->Format;
        v.Samples = s->Samples;
        v.SampleBytes = s->SampleBytes;
        v.Pitch = s->Pitch;
        const VoiceState from =
            states_[static_cast<size_t>(source)]; // a copy: adding a voice may move the table
        v.Pending = from.PendingChange ? s->Pending : from.Applied;
        return AddEffect(std::move(v), from.Gain);
    }

    AudioVoice CreateStream(const AudioFormat &format, uint32_t partBytes, uint32_t parts) override {
        Use();
        if (AlFormat(format) == AL_NONE || format.Rate == 0 || parts == 0 || partBytes == 0 ||
            partBytes % format.FrameBytes() != 0 || static_cast<uint64_t>(partBytes) * parts > (1u << 30))
            return 0;
        Voice v;
        v.Format = format;
        v.Stream = true;
        v.PartBytes = partBytes;
        v.Parts = parts;
        v.Ring.assign(static_cast<size_t>(partBytes) * parts, 0);
        v.Written.assign(parts, false);
        v.PartBuffers.assign(parts, 0);
        alGetError();
        alGenBuffers(static_cast<ALsizei>(parts), v.PartBuffers.data());
        if (alGetError() != AL_NO_ERROR)
            return 0;
        if (!NewSource(v)) {
            alDeleteBuffers(static_cast<ALsizei>(parts), v.PartBuffers.data());
            return 0;
        }
        SetUpStreamSource(v.Source);
        return Add(std::move(v));
    }

    bool WriteStreamPart(AudioVoice stream, uint32_t part, const void *bytes) override {
        Use();
        Voice *v = Find(stream);
        if (v == nullptr || !v->Stream || part >= v->Parts)
            return false;
        // A part still waiting in the queue keeps the samples it joined with.
        if (std::find(v->Queue.begin(), v->Queue.end(), part) != v->Queue.end())
            return false;
        std::memcpy(v->Ring.data() + static_cast<size_t>(part) * v->PartBytes, bytes, v->PartBytes);
        v->Written[part] = true;
        v->ServiceKnown = false;
        Service(*v);
        return true;
    }

    void DeleteVoice(AudioVoice voice) override {
        Use();
        Voice *v = Find(voice);
        if (v == nullptr)
            return;
        VoiceState &state = states_[static_cast<size_t>(voice)];
        // One heard now fades out on its source, which the voice leaves behind.
        if (Heard(*v, state)) {
            if (v->Stream)
                FadeStream(*v, state, false);
            else
                FadeEffect(*v, state, false, 0);
        }
        if (!v->Stream && v->Source != 0 && spareSources_ < MaxSpareSources &&
            v->Samples->Spares.size() < MaxSparesPerBuffer) {
            // Kept for the next voice over these samples, silent and at the start.
            if (state.Active || v->PlaysFrom != 0)
                alSourceRewind(v->Source);
            v->Samples->Spares.push_back(
                {v->Source, state.Applied, state.AppliedGain, v->AppliedPitch, v->Looping});
            ++spareSources_;
            v->Source = 0;
        }
        SetActive(static_cast<size_t>(voice), false);
        Release(*v);
        // The record is kept for a voice to come: copies of effects are made and deleted all the time.
        if (!v->Stream && spareRecords_.size() < MaxSpareRecords)
            spareRecords_.push_back(std::move(voices_[static_cast<size_t>(voice)]));
        voices_[static_cast<size_t>(voice)].reset();
        state = VoiceState{};
        freeIds_.push_back(voice);
    }

    bool Play(AudioVoice voice, bool loop, AudioPlace) override {
        Use();
        Voice *v = Find(voice);
        if (v == nullptr)
            return false;
        if (v->Stream) {
            alGetError();
            v->StreamPlaying = true;
            v->ServiceKnown = false;
            Service(*v);
            return alGetError() == AL_NO_ERROR;
        }
        VoiceState &state = states_[static_cast<size_t>(voice)];
        if (!state.Active && activeIds_.size() >= MaxPlayingEffects && !FreeAVoice()) {
            effectsChanged_ = true;
            return false;
        }
        // Whether it loops decides whether the listener's moves look at its muting.
        const bool loopsChange = state.Loops != loop;
        state.Loops = loop;
        if (!state.Active)
            SendWaitingSettings(*v, state);
        else if (loopsChange)
            ScheduleMuteRecheck(state);
        alGetError();
        if (v->Looping != loop) {
            alSourcei(v->Source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
            v->Looping = loop;
        }
        // An effect that is not active does not play: only an active one is asked. One that starts from a
        // known place surely plays for what is left of it from there.
        const int64_t from = state.Active ? -1 : v->PlaysFrom;
        if (!state.Active || SourceState(*v) != AL_PLAYING)
            alSourcePlay(v->Source);
        SetActive(static_cast<size_t>(voice), true);
        v->PlaysFrom = 0; // after its end, as after a rewind
        state.SurelyPlaysUntil = 0;
        if (alGetError() != AL_NO_ERROR) {
            effectsChanged_ = true;
            return false;
        }
        if (from >= 0 && deviceClock_) {
            ReadClock();
            ArmFrom(*v, state, from);
        }
        if (state.SurelyPlaysUntil == 0)
            horizonKnown_ = false;
        else if (horizonKnown_)
            horizon_ = std::min(horizon_, state.SurelyPlaysUntil);
        return true;
    }

    void Stop(AudioVoice voice) override {
        Use();
        Voice *v = Find(voice);
        if (v == nullptr)
            return;
        VoiceState &state = states_[static_cast<size_t>(voice)];
        // One heard now fades out on its source; the voice goes on, from where it was, on another.
        if (v->Stream) {
            const bool faded = Heard(*v, state) && FadeStream(*v, state, true);
            v->StreamPlaying = false;
            v->ServiceKnown = false;
            if (!faded && SourceState(*v) == AL_PLAYING)
                alSourcePause(v->Source);
            return;
        }
        const bool mayPlay = state.Active;
        const bool heard = mayPlay && Heard(*v, state);
        ALint offset = 0;
        if (heard)
            alGetSourcei(v->Source, AL_BYTE_OFFSET, &offset);
        SetActive(static_cast<size_t>(voice), false);
        state.SurelyPlaysUntil = 0;
        if (heard && FadeEffect(*v, state, true, static_cast<uint32_t>(std::max(offset, 0))))
            return;
        // A paused source keeps its place, as a stopped sound of the game does until it is rewound. An
        // active effect is paused without asking (pausing one that has ended leaves it as it is).
        if (mayPlay) {
            alSourcePause(v->Source);
            v->PlaysFrom = -1;
        }
    }

    void StopAtStart(AudioVoice voice) override {
        Use();
        Voice *v = Find(voice);
        if (v == nullptr)
            return;
        if (v->Stream) {
            Stop(voice);
            SetPlayCursor(voice, 0);
            return;
        }
        // Rewinding stops a source that plays and leaves it at its start: no pause first. A source that is
        // not active and neither paused nor given a place is there already.
        VoiceState &state = states_[static_cast<size_t>(voice)];
        const bool rewind = state.Active || v->PlaysFrom != 0;
        const bool heard = state.Active && Heard(*v, state);
        // The earliest end of the others is still what it was, unless it was this one's.
        if (state.Active && state.SurelyPlaysUntil <= horizon_)
            horizonKnown_ = false;
        SetActive(static_cast<size_t>(voice), false);
        state.SurelyPlaysUntil = 0;
        // One heard now fades out on its source; the voice waits at its start on another.
        if (heard && FadeEffect(*v, state, true, 0))
            return;
        if (rewind) {
            alSourceRewind(v->Source);
            v->PlaysFrom = 0;
        }
    }

    bool IsPlaying(AudioVoice voice) override {
        if (voice <= 0 || static_cast<size_t>(voice) >= states_.size())
            return false;
        VoiceState &state = states_[static_cast<size_t>(voice)];
        // An effect not started since it was last found stopped plays no more: the library is not asked.
        if (!state.Stream && !state.Active)
            return false;
        if (!state.Stream && state.SurelyPlaysUntil == INT64_MAX) // a loop plays until it is stopped
            return true;
        if (!state.Stream && deviceClock_ && ReadClock() < state.SurelyPlaysUntil)
            return true;
        Voice *v = Find(voice);
        if (v == nullptr)
            return false;
        Use();
        if (v->Stream) {
            Service(*v);
            return v->StreamPlaying;
        }
        return AskPlaying(*v, state);
    }

    bool EffectsMayHaveStopped() override {
        // The sound frame's passes that follow (finished copies, the listener's move) read the clock once.
        if (deviceClock_) {
            ReadClock();
            clockHeld_ = true;
        }
        if (effectsChanged_ || !deviceClock_) {
            effectsChanged_ = false;
            horizonKnown_ = false;
            return true;
        }
        if (SurelyAllPlay())
            return false;
        horizonKnown_ = false;
        return true;
    }

    bool CanStartEffect() override { return activeIds_.size() < MaxPlayingEffects || FreeAVoice(); }

    bool PlaysInHardware(AudioVoice) override { return false; }

    uint32_t PlayCursor(AudioVoice voice) override {
        Use();
        Voice *v = Find(voice);
        if (v == nullptr)
            return 0;
        ALint offset = 0;
        if (!v->Stream) {
            // One stopped while it was heard waits on another source, at the place it was given.
            if (!states_[static_cast<size_t>(voice)].Active && v->PlaysFrom > 0)
                return static_cast<uint32_t>(v->PlaysFrom);
            const ALint state = SourceState(*v);
            if (state != AL_PLAYING && state != AL_PAUSED)
                return 0;
            alGetSourcei(v->Source, AL_BYTE_OFFSET, &offset);
            return static_cast<uint32_t>(std::max(offset, 0));
        }
        if (!Service(*v) && v->CursorKnown)
            return v->Cursor;
        const uint64_t ring = static_cast<uint64_t>(v->PartBytes) * v->Parts;
        if (v->Queue.empty()) {
            // Waiting for a part: at the end of the one heard last.
            const uint32_t last = (v->NextToQueue + v->Parts - 1) % v->Parts;
            v->Cursor = static_cast<uint32_t>(static_cast<uint64_t>(last) * v->PartBytes + v->PartBytes - 1);
        } else {
            alGetSourcei(v->Source, AL_BYTE_OFFSET, &offset);
            v->Cursor = static_cast<uint32_t>((static_cast<uint64_t>(v->Queue.front()) * v->PartBytes +
                                               static_cast<uint64_t>(std::max(offset, 0))) %
                                              ring);
        }
        v->CursorKnown = v->ServiceKnown;
        return v->Cursor;
    }

    bool SetPlayCursor(AudioVoice voice, uint32_t bytes) override {
        Use();
        Voice *v = Find(voice);
        if (v == nullptr)
            return false;
        if (v->Stream) {
            if (bytes != 0)
                return false;
            // Rewound, not only stopped: the library counts every part queued on a stopped source as
            // played, so the first part written after this would leave the queue unheard as it starts.
            alSourceRewind(v->Source);
            alSourcei(v->Source, AL_BUFFER, 0); // empties the queue
            v->Queue.clear();
            v->ServiceKnown = false;
            std::fill(v->Written.begin(), v->Written.end(), false);
            v->NextToQueue = 0;
            return alGetError() == AL_NO_ERROR;
        }
        if (bytes > 0 && bytes >= v->SampleBytes)
            return false;
        VoiceState &state = states_[static_cast<size_t>(voice)];
        state.SurelyPlaysUntil = 0;
        if (state.Active) // one that does not play has no part in the earliest end
            horizonKnown_ = false;
        // A source that is not active and neither paused nor given a place plays from its start already.
        if (bytes == 0 && !state.Active && v->PlaysFrom == 0)
            return true;
        alGetError();
        if (bytes == 0 && (!state.Active || SourceState(*v) != AL_PLAYING)) {
            alSourceRewind(v->Source); // back to the start, and no longer paused
            v->PlaysFrom = 0;
            return alGetError() == AL_NO_ERROR;
        }
        const uint32_t at = bytes - bytes % v->Format.FrameBytes();
        alSourcei(v->Source, AL_BYTE_OFFSET, static_cast<ALint>(at));
        // Taken at the next start of a source that does not play; one that plays goes on from there.
        v->PlaysFrom = state.Active ? -1 : at;
        return alGetError() == AL_NO_ERROR;
    }

    bool SetVolume(AudioVoice voice, int32_t hundredthsDb) override {
        Use();
        Voice *v = Find(voice);
        if (v == nullptr)
            return false;
        VoiceState &state = states_[static_cast<size_t>(voice)];
        state.Gain = GainOfHundredthsDb(hundredthsDb);
        if (state.Active || state.Stream) // an effect that does not play takes it when it starts
            UpdateGain(state);
        return true;
    }

    bool SetFrequency(AudioVoice voice, uint32_t hz) override {
        Use();
        Voice *v = Find(voice);
        if (v == nullptr || hz == 0)
            return false;
        v->Pitch = static_cast<double>(hz) / v->Format.Rate;
        // An effect that does not play takes it when it starts.
        if (static_cast<float>(v->Pitch) == v->AppliedPitch ||
            (!v->Stream && !states_[static_cast<size_t>(voice)].Active))
            return true;
        alGetError();
        states_[static_cast<size_t>(voice)].SurelyPlaysUntil = 0;
        horizonKnown_ = false;
        alSourcef(v->Source, AL_PITCH, static_cast<float>(v->Pitch));
        if (alGetError() != AL_NO_ERROR)
            return false;
        v->AppliedPitch = static_cast<float>(v->Pitch);
        return true;
    }

    void SetPlaced(AudioVoice voice, bool placed) override {
        if (Voice *v = Find(voice); v != nullptr && !v->Stream) {
            v->Pending.Placed = placed;
            MarkPending(static_cast<size_t>(voice));
        }
    }
    void SetMinDistance(AudioVoice voice, float distance) override {
        if (Voice *v = Find(voice); v != nullptr && !v->Stream) {
            v->Pending.MinDistance = distance;
            MarkPending(static_cast<size_t>(voice));
        }
    }
    void SetMaxDistance(AudioVoice voice, float distance) override {
        if (Voice *v = Find(voice); v != nullptr && !v->Stream) {
            v->Pending.MaxDistance = distance;
            MarkPending(static_cast<size_t>(voice));
        }
    }
    void SetPosition(AudioVoice voice, float x, float y, float z) override {
        if (Voice *v = Find(voice); v != nullptr && !v->Stream) {
            v->Pending.Position = {x, y, z};
            MarkPending(static_cast<size_t>(voice));
        }
    }
    void SetListenerPosition(float x, float y, float z) override { pendingListener_ = {x, y, z}; }
    void OwnerStopsOneShotsOutOfRange() override { ownerStopsOneShots_ = true; }

    void Commit() override {
        Use();
        if (!fading_.empty() && !loopback_)
            EndFades(false);
        clockHeld_ = false;
        const bool listenerMoved = !(pendingListener_ == listener_);
        const Vec3 listenerWas = listener_;
        listener_ = pendingListener_;
        // The voices with something to send: new 3-D settings, or a gain that the listener's move changes
        // (a voice that does not play is muted or not when its placement is next applied, which starting
        // it does).
        changed_.clear();
        for (size_t id : pendingIds_)
            if (states_[id].PendingChange && states_[id].Active) // a voice deleted since is not
                changed_.push_back(id);
        pendingIds_.clear();
        if (listenerMoved)
            TakeMuteRechecks(listenerWas);
        // Many changes go to the library in one batch of deferred updates, which costs a pass over all its
        // voices; a few go one by one, and the listener's move alone needs no batch.
        constexpr size_t BatchFrom = 8;
        const bool batch = deferredUpdates_ && changed_.size() >= BatchFrom;
        if (batch)
            alDeferUpdatesSOFT();
        if (listenerMoved)
            alListener3f(AL_POSITION, listener_.X, listener_.Y, -listener_.Z);
        for (size_t id : changed_) {
            VoiceState &state = states_[id];
            if (state.PendingChange) {
                const Placement &pending = voices_[id]->Pending;
                ApplyPlacement(state.Source, pending, state.Applied, false);
                state.Applied = pending;
                state.PendingChange = false;
            }
            UpdateGain(state);
        }
        if (batch)
            alProcessUpdatesSOFT();
    }

    void Render(float *out, size_t frames) override {
        Use();
        if (!loopback_) {
            std::memset(out, 0, frames * 2 * sizeof(float));
            return;
        }
        size_t mixed = 0;
        if (!fading_.empty()) {
            // The voices cut since the last mix ramp down over its first few milliseconds, then stop.
            mixed = std::min(frames, fadeFrames_);
            alcRenderSamplesSOFT(device_, out, static_cast<ALCsizei>(mixed));
            EndFades(true);
        }
        if (mixed < frames)
            alcRenderSamplesSOFT(device_, out + 2 * mixed, static_cast<ALCsizei>(frames - mixed));
        if (outputGain_ != 1.0f)
            for (size_t i = 0; i < 2 * frames; ++i)
                out[i] *= outputGain_;
        clockValid_ = false;
        ++mixes_;
    }

    size_t SourceCount() const override {
        size_t n = spareSources_ + fading_.size();
        for (const std::unique_ptr<Voice> &v : voices_)
            n += v && v->Source != 0 ? 1 : 0;
        return n;
    }

    // Once after the context exists. `limiter`: the mix goes through the library's output limiter, and
    // comes at most to the output's ceiling (OutputCeilingHundredthsDb).
    void Setup(uint32_t rate, bool limiter) {
        Use();
        fadeFrames_ = std::max<size_t>(1, size_t{rate} * FadeMilliseconds / 1000);
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        deferredUpdates_ = alIsExtensionPresent("AL_SOFT_deferred_updates") == AL_TRUE;
        directChannels_ = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
        deviceClock_ = alcIsExtensionPresent(device_, "ALC_SOFT_device_clock") == ALC_TRUE;
        alListener3f(AL_POSITION, 0, 0, 0);
        // The library's limiter holds the mix at its full scale. What a loopback device renders the game
        // turns down after the limiter, all of it; the system's output can only be turned down before, which
        // gives the same mix wherever the limiter does not hold it.
        const float ceiling = limiter ? GainOfHundredthsDb(OutputCeilingHundredthsDb) : 1.0f;
        (loopback_ ? outputGain_ : mixGain_) = ceiling;
        alListenerf(AL_GAIN, mixGain_);
        GrowVoiceTable();
    }

private:
    // The library's table of mixing voices grows only when a start finds it nearly full, and then makes
    // every start dear for as long as that lasts; a table grown at once past the effects that may play
    // keeps starts cheap. It grows as this many sources start together (on a block of silence, stopped at
    // once, then deleted).
    void GrowVoiceTable() {
        constexpr ALsizei Sources = static_cast<ALsizei>(MaxPlayingEffects) + 80;
        ALuint buffer = 0;
        const int16_t silence[2] = {0, 0};
        std::vector<ALuint> sources(Sources, 0);
        alGetError();
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR)
            return;
        alBufferData(buffer, AL_FORMAT_MONO16, silence, sizeof silence, 44100);
        alGenSources(Sources, sources.data());
        if (alGetError() == AL_NO_ERROR) {
            for (const ALuint source : sources) {
                alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
                alSourcef(source, AL_GAIN, 0);
            }
            alSourcePlayv(Sources, sources.data());
            alSourceRewindv(Sources, sources.data());
            alDeleteSources(Sources, sources.data());
        }
        alDeleteBuffers(1, &buffer);
        alGetError();
    }

    void Use() {
        const uint64_t age = ContextAge.load(std::memory_order_relaxed);
        if (CurrentContext == context_ && CurrentContextAge == age)
            return;
        const bool made = ThreadContexts() ? alcSetThreadContext(context_) == ALC_TRUE
                                           : alcMakeContextCurrent(context_) == ALC_TRUE;
        if (made) {
            CurrentContext = context_;
            CurrentContextAge = age;
        }
    }

    Voice *Find(AudioVoice id) {
        return id > 0 && static_cast<size_t>(id) < voices_.size() ? voices_[static_cast<size_t>(id)].get()
                                                                  : nullptr;
    }

    // Ids of deleted voices are given out again, so the table stays as large as the most voices at once.
    AudioVoice Add(Voice &&v) {
        AudioVoice id = 0;
        if (!freeIds_.empty()) {
            id = freeIds_.back();
            freeIds_.pop_back();
        } else {
            id = static_cast<AudioVoice>(voices_.size());
            voices_.emplace_back();
            states_.emplace_back();
        }
        v.Id = id;
        states_[static_cast<size_t>(id)] = VoiceState{};
        states_[static_cast<size_t>(id)].Stream = v.Stream;
        states_[static_cast<size_t>(id)].Source = v.Source;
        if (spareRecords_.empty()) {
            voices_[static_cast<size_t>(id)] = std::make_unique<Voice>(std::move(v));
        } else {
            voices_[static_cast<size_t>(id)] = std::move(spareRecords_.back());
            spareRecords_.pop_back();
            *voices_[static_cast<size_t>(id)] = std::move(v);
        }
        return id;
    }

    // An effect voice over `v.Samples` that is to have the 3-D settings v.Pending and the volume `gain`.
    // Nothing is sent to a kept source until the voice starts, and then only what differs.
    AudioVoice AddEffect(Voice &&v, float gain) {
        SpareSource source;
        if (!TakeSource(*v.Samples, v.Pending, source))
            return 0;
        v.Source = source.Source;
        v.Looping = source.Looping;
        v.AppliedPitch = source.Pitch;
        const AudioVoice id = Add(std::move(v));
        VoiceState &state = states_[static_cast<size_t>(id)];
        state.Applied = source.Applied;
        state.Gain = gain;
        state.AppliedGain = source.Gain;
        MarkPending(static_cast<size_t>(id));
        return id;
    }

    // A source over `samples` for a voice that is to have the placement `want`: one kept for reuse, with the
    // settings it was left with, or a new one given `want`. False when the library has none to give.
    bool TakeSource(SharedBuffer &samples, const Placement &want, SpareSource &out) {
        if (!samples.Spares.empty()) {
            out = samples.Spares.back();
            samples.Spares.pop_back();
            --spareSources_;
            return true;
        }
        out = SpareSource{};
        alGetError();
        alGenSources(1, &out.Source);
        if (alGetError() != AL_NO_ERROR)
            return false;
        alSourcei(out.Source, AL_BUFFER, static_cast<ALint>(samples.Id));
        ApplyPlacement(out.Source, want, want, true);
        out.Applied = want;
        out.Gain = -1; // not known: sent at the start
        return true;
    }

    // A stream's source is heard as it is, each channel to its own side.
    void SetUpStreamSource(ALuint source) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0, 0, 0);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0);
        if (directChannels_)
            alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    }

    // Whether a voice is heard now, so that stopping it at once would click.
    bool Heard(Voice &v, VoiceState &state) {
        if (v.Source == 0 || master_ <= -10000)
            return false;
        // A gain just turned to none is heard until the library mixes its ramp down: stopped before that,
        // the voice would fall silent in one sample (music turned off, then stopped, in one frame).
        if (state.AppliedGain == 0.0f && !(SilenceMark() < state.FallingSilentUntil))
            return false;
        if (v.Stream)
            return v.StreamPlaying && !v.Queue.empty() && SourceState(v) == AL_PLAYING;
        if (!state.Active)
            return false;
        if (deviceClock_ && ReadClock() < state.SurelyPlaysUntil)
            return true;
        return SourceState(v) == AL_PLAYING;
    }

    // Turns a source down to silence and keeps it until that is mixed.
    void StartFade(FadingSource &&f) {
        if (fading_.size() >= MaxFadingSources) {
            DeleteFaded(fading_.front());
            fading_.erase(fading_.begin());
        }
        alSourcef(f.Source, AL_GAIN, 0.0f);
        f.Settings.Gain = 0.0f;
        f.SilentAt = (deviceClock_ ? ReadClock() : CoarseNanoseconds()) + FadeMarginNs;
        fading_.push_back(std::move(f));
    }

    // Hands an effect's source, heard now, to the fading ones. With `replace` the voice goes on with another
    // source over its samples, which plays from byte `from` when the voice starts again. False, with
    // nothing changed, when the library has no other source to give: the voice is then cut as before.
    bool FadeEffect(Voice &v, VoiceState &state, bool replace, uint32_t from) {
        const Placement want = state.PendingChange ? v.Pending : state.Applied;
        SpareSource next;
        if (replace && !TakeSource(*v.Samples, want, next))
            return false;
        FadingSource f;
        f.Source = v.Source;
        f.Samples = v.Samples;
        f.Settings = {v.Source, state.Applied, 0.0f, v.AppliedPitch, v.Looping};
        StartFade(std::move(f));
        v.Source = state.Source = next.Source;
        if (!replace)
            return true;
        v.Looping = next.Looping;
        v.AppliedPitch = next.Pitch;
        state.Applied = next.Applied;
        state.AppliedGain = next.Gain;
        v.Pending = want;
        MarkPending(static_cast<size_t>(v.Id));
        from -= from % v.Format.FrameBytes();
        if (from > 0 && from < v.SampleBytes)
            alSourcei(next.Source, AL_BYTE_OFFSET, static_cast<ALint>(from));
        else
            from = 0;
        v.PlaysFrom = from;
        return true;
    }

    // The same for a stream: its source fades out with the buffers queued on it. With `replace` the stream
    // goes on with a new source and new buffers; the parts it had queued wait to be heard again, from the
    // start of the one it was in.
    bool FadeStream(Voice &v, VoiceState &state, bool replace) {
        std::vector<ALuint> buffers;
        ALuint source = 0;
        if (replace) {
            buffers.assign(v.Parts, 0);
            alGetError();
            alGenBuffers(static_cast<ALsizei>(v.Parts), buffers.data());
            if (alGetError() != AL_NO_ERROR)
                return false;
            alGenSources(1, &source);
            if (alGetError() != AL_NO_ERROR) {
                alDeleteBuffers(static_cast<ALsizei>(v.Parts), buffers.data());
                return false;
            }
            SetUpStreamSource(source);
        }
        // The parts heard already are not heard again.
        ALint processed = 0;
        alGetSourcei(v.Source, AL_BUFFERS_PROCESSED, &processed);
        const size_t played = std::min(v.Queue.size(), static_cast<size_t>(std::max(processed, 0)));
        v.Queue.erase(v.Queue.begin(), v.Queue.begin() + static_cast<ptrdiff_t>(played));
        FadingSource f;
        f.Source = v.Source;
        f.PartBuffers = std::move(v.PartBuffers);
        StartFade(std::move(f));
        v.Source = state.Source = source;
        v.PartBuffers = std::move(buffers);
        for (const uint32_t part : v.Queue)
            v.Written[part] = true;
        if (!v.Queue.empty())
            v.NextToQueue = v.Queue.front();
        v.Queue.clear();
        v.ServiceKnown = false;
        v.CursorKnown = false;
        if (!replace)
            return true;
        state.AppliedGain = -1;
        UpdateGain(state);
        v.AppliedPitch = 1.0f;
        if (static_cast<float>(v.Pitch) != 1.0f) {
            alSourcef(source, AL_PITCH, static_cast<float>(v.Pitch));
            v.AppliedPitch = static_cast<float>(v.Pitch);
        }
        return true;
    }

    // Stops the sources that have faded out: all of them (a loopback device has just mixed their ramp), or
    // those whose margin the clock has passed. An effect's source is kept for reuse where there is room.
    void EndFades(bool all) {
        const int64_t now = all ? 0 : deviceClock_ ? ReadClock() : CoarseNanoseconds();
        size_t kept = 0;
        for (size_t i = 0; i < fading_.size(); ++i) {
            FadingSource &f = fading_[i];
            if (!all && now < f.SilentAt) {
                if (kept != i)
                    fading_[kept] = std::move(f);
                ++kept;
                continue;
            }
            if (f.Samples && spareSources_ < MaxSpareSources &&
                f.Samples->Spares.size() < MaxSparesPerBuffer) {
                alSourceRewind(f.Source);
                f.Samples->Spares.push_back(f.Settings);
                ++spareSources_;
            } else {
                DeleteFaded(f);
            }
        }
        fading_.resize(kept);
    }

    void DeleteFaded(FadingSource &f) {
        alSourceStop(f.Source);
        alSourcei(f.Source, AL_BUFFER, 0);
        alDeleteSources(1, &f.Source);
        if (!f.PartBuffers.empty())
            alDeleteBuffers(static_cast<ALsizei>(f.PartBuffers.size()), f.PartBuffers.data());
        f.PartBuffers.clear();
        f.Samples.reset();
    }

    // What an effect that did not play was given since (3-D settings, volume, pitch), sent as it starts:
    // only what differs from what its source has.
    void SendWaitingSettings(Voice &v, VoiceState &state) {
        if (state.PendingChange) {
            ApplyPlacement(v.Source, v.Pending, state.Applied, false);
            state.Applied = v.Pending;
            state.PendingChange = false;
        }
        UpdateGain(state);
        if (static_cast<float>(v.Pitch) != v.AppliedPitch) {
            alSourcef(v.Source, AL_PITCH, static_cast<float>(v.Pitch));
            v.AppliedPitch = static_cast<float>(v.Pitch);
        }
    }

    void MarkPending(size_t id) {
        if (!states_[id].PendingChange) {
            states_[id].PendingChange = true;
            pendingIds_.push_back(id);
        }
    }

    // Keeps the list of active effects, which the listener's moves visit.
    void SetActive(size_t id, bool active) {
        VoiceState &state = states_[id];
        if (state.Active == active || state.Stream) {
            state.Active = active;
            return;
        }
        state.Active = active;
        if (active) {
            state.ActiveSlot = static_cast<uint32_t>(activeIds_.size());
            activeIds_.push_back(id);
            return;
        }
        const size_t last = activeIds_.back();
        activeIds_[state.ActiveSlot] = last;
        states_[last].ActiveSlot = state.ActiveSlot;
        activeIds_.pop_back();
    }

    // Asks the library whether an effect started plays still; arms the clock's answer when it does.
    bool AskPlaying(Voice &v, VoiceState &state) {
        if (SourceState(v) != AL_PLAYING) {
            SetActive(static_cast<size_t>(v.Id), false);
            effectsChanged_ = true;
        } else
            ArmPlaying(v, state);
        return state.Active;
    }

    // Whether the device clock says that every active effect surely plays still.
    bool SurelyAllPlay() {
        if (!deviceClock_)
            return false;
        if (!horizonKnown_) {
            // Until when every active effect surely plays; one not yet asked since it started is not known.
            horizon_ = INT64_MAX;
            for (const size_t id : activeIds_) {
                const int64_t until = states_[id].SurelyPlaysUntil;
                if (until == 0)
                    return false;
                horizon_ = std::min(horizon_, until);
            }
            horizonKnown_ = true;
        }
        return horizon_ == INT64_MAX || ReadClock() < horizon_;
    }

    // With every effect voice taken: finds the effects that ended since they were last asked. Whether one
    // is free now.
    bool FreeAVoice() {
        // None can have ended before the earliest end of them all.
        if (SurelyAllPlay())
            return false;
        const int64_t now = ReadClock();
        // From the end: an effect found stopped leaves its place to the last one, already visited.
        for (size_t i = activeIds_.size(); i-- > 0 && activeIds_.size() >= MaxPlayingEffects;) {
            const size_t id = activeIds_[i];
            VoiceState &state = states_[id];
            if (deviceClock_ && now < state.SurelyPlaysUntil)
                continue;
            if (Voice *v = voices_[id].get())
                AskPlaying(*v, state);
        }
        return activeIds_.size() < MaxPlayingEffects;
    }

    bool NewSource(Voice &v) {
        alGetError();
        alGenSources(1, &v.Source);
        if (alGetError() != AL_NO_ERROR) {
            v.Source = 0;
            return false;
        }
        return true;
    }

    void Release(Voice &v) {
        if (v.Source != 0) {
            alSourceStop(v.Source);
            alSourcei(v.Source, AL_BUFFER, 0);
            alDeleteSources(1, &v.Source);
            v.Source = 0;
        }
        if (!v.PartBuffers.empty())
            alDeleteBuffers(static_cast<ALsizei>(v.PartBuffers.size()), v.PartBuffers.data());
        v.PartBuffers.clear();
        v.Samples.reset();
    }

    // The device's clock in ns, of the samples mixed so far: read again after a render, and on a device
    // that mixes on its own once a tick of the system's coarse clock (a few milliseconds, within the
    // margin of ArmPlaying) has passed since it was last read; the coarse clock costs far less to ask than
    // the device or a fine clock. Within a sound frame's passes over every effect (far shorter than that
    // margin) not even the coarse clock is asked again. An effect in its last moments may so be taken to
    // play up to a tick of the coarse clock longer than it does (a render ends that at once). INT64_MIN
    // without the clock.
    int64_t ReadClock() {
        if (!deviceClock_)
            return INT64_MIN;
        if (!clockValid_ || (!loopback_ && !clockHeld_ && CoarseNanoseconds() != clockReadAt_)) {
            alcGetInteger64vSOFT(device_, ALC_DEVICE_CLOCK_SOFT, 1, &clock_);
            clockValid_ = true;
            if (!loopback_)
                clockReadAt_ = CoarseNanoseconds();
        }
        return clock_;
    }

    static void SleepUntil(int64_t coarseNs) {
        const int64_t now = CoarseNanoseconds();
        if (coarseNs <= now)
            return;
        const int64_t wait = coarseNs - now;
        timespec t{static_cast<time_t>(wait / 1'000'000'000), static_cast<long>(wait % 1'000'000'000)};
        nanosleep(&t, nullptr);
    }

    static int64_t CoarseNanoseconds() {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
        return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    }

    // An effect the library says plays: until when it surely still does, from what is left of it at its
    // pitch (a loop plays until it is stopped), less a margin for the mixer's steps.
    void ArmPlaying(const Voice &v, VoiceState &state) {
        if (!deviceClock_)
            return;
        if (v.Looping) {
            state.SurelyPlaysUntil = INT64_MAX;
            return;
        }
        ALint offset = 0;
        alGetSourcei(v.Source, AL_BYTE_OFFSET, &offset);
        ArmFrom(v, state, offset);
    }

    // The same for an effect `offset` bytes into its samples now (the clock just read).
    void ArmFrom(const Voice &v, VoiceState &state, int64_t offset) {
        if (v.Looping) {
            state.SurelyPlaysUntil = INT64_MAX;
            return;
        }
        const double bytesPerSecond = static_cast<double>(v.Format.Rate) * v.Format.FrameBytes() * v.Pitch;
        if (offset < 0 || bytesPerSecond <= 0 || static_cast<size_t>(offset) >= v.SampleBytes)
            return;
        const double left = static_cast<double>(v.SampleBytes - static_cast<size_t>(offset)) / bytesPerSecond;
        constexpr double MarginSeconds = 0.02;
        if (left > MarginSeconds)
            state.SurelyPlaysUntil = clock_ + static_cast<int64_t>((left - MarginSeconds) * 1e9);
        else // near its end: it plays at least until the device mixes again
            state.SurelyPlaysUntil = clock_ + 1;
    }

    ALint SourceState(const Voice &v) {
        ALint state = AL_INITIAL;
        alGetSourcei(v.Source, AL_SOURCE_STATE, &state);
        return state;
    }

    // Sends the settings `p` to a source that has `applied`: only what differs, or all of it.
    void ApplyPlacement(ALuint source, const Placement &p, const Placement &applied, bool always) {
        if (always || p.Placed != applied.Placed) {
            alSourcei(source, AL_SOURCE_RELATIVE, p.Placed ? AL_FALSE : AL_TRUE);
            if (!p.Placed)
                alSource3f(source, AL_POSITION, 0, 0, 0);
        }
        if (always || p.MinDistance != applied.MinDistance)
            alSourcef(source, AL_REFERENCE_DISTANCE, std::max(p.MinDistance, 0.0f));
        if (always || p.MaxDistance != applied.MaxDistance)
            alSourcef(source, AL_MAX_DISTANCE, std::max(p.MaxDistance, 0.0f));
        if (p.Placed && (always || !(p.Position == applied.Position) || !applied.Placed))
            alSource3f(source, AL_POSITION, p.Position.X, p.Position.Y, -p.Position.Z);
    }

    // The gain a voice should have: none when placed beyond its maximum distance.
    float GainOf(const VoiceState &s) const {
        const bool muted =
            !s.Stream && s.Applied.Placed && Distance(s.Applied.Position, listener_) > s.Applied.MaxDistance;
        return muted ? 0.0f : s.Gain;
    }
    bool GainChanges(const VoiceState &s) const { return GainOf(s) != s.AppliedGain; }

    // Where the mix is, for a gain's fall to silence: a loopback device's count of mixes, or the clock (ns)
    // of a device that mixes on its own.
    int64_t SilenceMark() {
        if (loopback_)
            return mixes_;
        return deviceClock_ ? ReadClock() : CoarseNanoseconds();
    }

    void UpdateGain(VoiceState &s) {
        const float gain = GainOf(s);
        if (gain != s.AppliedGain) {
            if (gain == 0.0f && s.AppliedGain > 0.0f)
                s.FallingSilentUntil = loopback_ ? mixes_ + 1 : SilenceMark() + FadeMarginNs;
            alSourcef(s.Source, AL_GAIN, gain);
            s.AppliedGain = gain;
        }
        ScheduleMuteRecheck(s);
    }

    // A placed effect is muted or heard by its distance to the listener. Its gain was just set: until the
    // listener has walked as far as the voice then was from its maximum distance, the muting cannot
    // change, and the listener's moves need not look at it. One heard that does not loop is stopped by
    // the owner, where it says so, before it would be muted.
    void ScheduleMuteRecheck(VoiceState &s) {
        if (s.Stream || !s.Applied.Placed) {
            s.MuteRecheckAt = HUGE_VAL;
            return;
        }
        const Vec3 &p = s.Applied.Position;
        const double d = Distance(p, listener_), border = s.Applied.MaxDistance;
        if (ownerStopsOneShots_ && !s.Loops && !(d > border)) {
            s.MuteRecheckAt = HUGE_VAL;
            return;
        }
        s.MuteRecheckAt =
            muteRechecks_.Schedule(static_cast<size_t>(&s - states_.data()), std::fabs(d - border), p.X, p.Y,
                                   p.Z, listener_.X, listener_.Y, listener_.Z, border);
    }

    // After the listener's move from `from`: the active effects whose muting may have changed, for Commit
    // to send; the others are due again later.
    void TakeMuteRechecks(const Vec3 &from) {
        muteRechecks_.Walk(double{listener_.X} - from.X, double{listener_.Y} - from.Y,
                           double{listener_.Z} - from.Z);
        muteRechecks_.TakeDue(dueEntries_);
        dueRechecks_.clear();
        for (const auto &[at, id] : dueEntries_) {
            // One no longer active, or due at another time since, is not this entry's; one with new 3-D
            // settings is sent, and due again, anyway.
            const VoiceState &state = states_[id];
            if (state.Active && state.MuteRecheckAt == at && !state.PendingChange)
                dueRechecks_.push_back(id);
        }
        // Those due again at once (near the border) wait for the next move.
        std::sort(dueRechecks_.begin(), dueRechecks_.end());
        dueRechecks_.erase(std::unique(dueRechecks_.begin(), dueRechecks_.end()), dueRechecks_.end());
        for (const size_t id : dueRechecks_) {
            if (GainChanges(states_[id]))
                changed_.push_back(id);
            else
                ScheduleMuteRecheck(states_[id]);
        }
        // Past that many entries (of voices gone or due at other times) the list is made again from the
        // active ones.
        muteRechecks_.Prune(4 * activeIds_.size() + 256, [this](auto &&add) {
            for (const size_t id : activeIds_)
                add(states_[id].MuteRecheckAt, id);
        });
    }

    // Moves played parts out of a stream's queue, queues the written parts that follow in ring order,
    // and restarts a source that ran dry. False when nothing can have changed since it was last done.
    bool Service(Voice &v) {
        const int64_t now = ReadClock();
        if (deviceClock_ && v.ServiceKnown && now == v.ServicedAt)
            return false;
        v.ServiceKnown = deviceClock_;
        v.ServicedAt = now;
        v.CursorKnown = false;
        ALint processed = 0;
        alGetSourcei(v.Source, AL_BUFFERS_PROCESSED, &processed);
        for (; processed > 0 && !v.Queue.empty(); --processed) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(v.Source, 1, &buffer);
            v.Queue.erase(v.Queue.begin());
        }
        const ALenum format = AlFormat(v.Format);
        while (v.Queue.size() < v.Parts && v.Written[v.NextToQueue]) {
            const uint32_t part = v.NextToQueue;
            ALuint buffer = v.PartBuffers[part];
            alBufferData(buffer, format, v.Ring.data() + static_cast<size_t>(part) * v.PartBytes,
                         static_cast<ALsizei>(v.PartBytes), static_cast<ALsizei>(v.Format.Rate));
            alSourceQueueBuffers(v.Source, 1, &buffer);
            v.Written[part] = false;
            v.Queue.push_back(part);
            v.NextToQueue = (part + 1) % v.Parts;
        }
        if (v.StreamPlaying && !v.Queue.empty() && SourceState(v) != AL_PLAYING)
            alSourcePlay(v.Source);
        return true;
    }

    ALCdevice *device_;
    ALCcontext *context_;
    bool loopback_;
    bool deferredUpdates_ = false;
    bool ownerStopsOneShots_ = false; // see OwnerStopsOneShotsOutOfRange
    bool deviceClock_ = false;
    ALCint64SOFT clock_ = 0;
    bool clockValid_ = false;
    int64_t clockReadAt_ = 0; // the coarse clock when the device clock was read
    bool clockHeld_ = false;  // from the start of a sound frame's passes to its commit: not read again
    bool directChannels_ = false;
    int32_t master_ = 0;
    float mixGain_ = 1.0f;             // the listener's gain at full master volume, before the limiter
    float outputGain_ = 1.0f;          // a loopback device's, after the limiter
    std::vector<FadingSource> fading_; // in the order they were cut
    int64_t mixes_ = 0;                // Render calls of a loopback device
    size_t fadeFrames_ = 220;
    Vec3 listener_, pendingListener_;
    // When the active effects' muting is due to be looked at again.
    TListenerTravel<size_t> muteRechecks_;
    std::vector<TListenerTravel<size_t>::Entry> dueEntries_; // kept for its memory
    std::vector<std::unique_ptr<Voice>> voices_{1};          // by id; slot 0 (no voice) stays empty
    std::vector<VoiceState> states_{1};                      // by id, as voices_
    std::vector<size_t> activeIds_;                          // the effect voices Active, in no order
    std::vector<size_t> pendingIds_;  // voices given 3-D settings since the last Commit
    std::vector<size_t> changed_;     // Commit's list, kept for its memory
    std::vector<size_t> dueRechecks_; // the same
    std::vector<AudioVoice> freeIds_;
    static constexpr size_t MaxSpareRecords = 256;
    std::vector<std::unique_ptr<Voice>> spareRecords_; // of deleted effect voices, to make new ones in
    size_t spareSources_ = 0;                          // sources kept for reuse, over all buffers
    // For EffectsMayHaveStopped: an effect stopped, found stopped or not started since it last answered
    // true; and the device clock until which every active effect surely plays, when known (at most the
    // earliest of their ends: an effect that stops leaves it as it is, unless its end was the earliest).
    bool effectsChanged_ = true;
    bool horizonKnown_ = false;
    int64_t horizon_ = 0;
};

// `limiter`: whether the library's output limiter keeps the mix within full scale, and the output comes at
// most to its ceiling. The system's output always has it (as the library gives every device that it opens
// for output), so that many sounds at once are held down smoothly instead of clipping.
std::unique_ptr<OpenAlDevice> MakeDevice(ALCdevice *device, bool loopback, uint32_t rate, bool limiter,
                                         std::string *error) {
    std::vector<ALCint> attrs = {ALC_FREQUENCY, static_cast<ALCint>(rate), ALC_MONO_SOURCES,
                                 MonoSources,   ALC_STEREO_SOURCES,        StereoSources};
    if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF") == ALC_TRUE)
        attrs.insert(attrs.end(), {ALC_HRTF_SOFT, ALC_FALSE});
    if (loopback)
        attrs.insert(attrs.end(),
                     {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT});
    if (alcIsExtensionPresent(device, "ALC_SOFT_output_limiter") == ALC_TRUE)
        attrs.insert(attrs.end(), {ALC_OUTPUT_LIMITER_SOFT, limiter ? ALC_TRUE : ALC_FALSE});
    attrs.push_back(0);
    ALCcontext *context = alcCreateContext(device, attrs.data());
    if (context == nullptr) {
        if (error != nullptr)
            *error =
                "the sound device refused a context (ALC error " + std::to_string(alcGetError(device)) + ")";
        alcCloseDevice(device);
        return nullptr;
    }
    auto d = std::make_unique<OpenAlDevice>(device, context, loopback);
    d->Setup(rate, limiter);
    return d;
}

} // namespace

void UseAudioCloseClocks(const AudioCloseClocks &clocks) {
    CloseClocks = clocks;
}

std::unique_ptr<AudioDevice> OpenAudioDevice(std::string *error) {
    ALCdevice *device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        if (error != nullptr)
            *error = "no sound device could be opened";
        return nullptr;
    }
    return MakeDevice(device, false, 44100, true, error);
}

std::unique_ptr<LoopbackAudioDevice> OpenLoopbackAudioDevice(uint32_t rate, std::string *error,
                                                             LoopbackMix mix) {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
        if (error != nullptr)
            *error = "OpenAL has no loopback device";
        return nullptr;
    }
    ALCdevice *device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (device == nullptr || alcIsRenderFormatSupportedSOFT(device, static_cast<ALCsizei>(rate),
                                                            ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) {
        if (error != nullptr)
            *error = "the loopback device cannot render stereo floats";
        if (device != nullptr)
            alcCloseDevice(device);
        return nullptr;
    }
    return MakeDevice(device, true, rate, mix == LoopbackMix::AsOutput, error);
}
