#include "media/sound_engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

// 10000 / log10(1000000), held as a single-precision number as the volume curve always was.
const float VolumeCurve = static_cast<float>(10000.0L / std::log10(1000000.0L));

uint32_t U32At(const std::vector<uint8_t> &d, size_t at) {
    if (at + 4 > d.size())
        return 0;
    return static_cast<uint32_t>(d[at]) | static_cast<uint32_t>(d[at + 1]) << 8 |
           static_cast<uint32_t>(d[at + 2]) << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

uint16_t U16At(const std::vector<uint8_t> &d, size_t at) {
    if (at + 2 > d.size())
        return 0;
    return static_cast<uint16_t>(d[at] | d[at + 1] << 8);
}

float DistanceBetween(float x, float y, float z, float lx, float ly, float lz) {
    const float dx = x - lx, dy = y - ly, dz = z - lz;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

int32_t PercentToHundredthsDb(int32_t percent) {
    if (percent <= 0)
        return -10000;
    if (percent >= 100)
        return 0;
    const long double v = static_cast<long double>(VolumeCurve) * std::log10(10000.0L * percent);
    return static_cast<int32_t>(std::trunc(v)) - 10000;
}

int32_t HundredthsDbToPercent(int32_t hundredthsDb) {
    if (hundredthsDb <= -10000)
        return 0;
    if (hundredthsDb >= 0)
        return 100;
    const long double v = std::pow(10.0L, (hundredthsDb + 10000) / static_cast<long double>(VolumeCurve));
    return static_cast<int32_t>(std::trunc(v / 10000.0L));
}

TSounds::TSounds(std::unique_ptr<AudioDevice> device) : device_(std::move(device)) {
    if (!device_) {
        LastError = SoundErrDevice;
        return;
    }
    // The listener's moves stop the one-shot placed sounds out of their range (SetListenerPosition).
    device_->OwnerStopsOneShotsOutOfRange();
}

TSounds::~TSounds() {
    FreeAllSounds();
}

std::unique_ptr<TSounds> TSounds::Create() {
    return std::make_unique<TSounds>(OpenAudioDevice());
}

TSound *TSounds::FindSound(int32_t id) {
    if (id < 0)
        return nullptr;
    // Archive sounds have the ids of their places.
    if (static_cast<size_t>(id) < SoundList.Items.size() && SoundList.Items[static_cast<size_t>(id)].Id == id)
        return &SoundList.Items[static_cast<size_t>(id)];
    if (const size_t at = CopyPlace(id); at < Instances.size())
        return Instances[at].get();
    // Loaded sounds keep the order of their ids too.
    const auto byId = [](const TSound &s, int32_t want) { return s.Id < want; };
    const auto loaded = std::lower_bound(SoundList.Items.begin(), SoundList.Items.end(), id, byId);
    if (loaded != SoundList.Items.end() && loaded->Id == id)
        return &*loaded;
    return nullptr;
}

bool TSounds::PrepareSound(TSound *s, uint32_t bufferBytes, uint32_t parts) {
    if (s == nullptr || !device_)
        return false;
    if (s->Buffer != 0)
        return true;
    if (s->Group == SoundGroupEffects) {
        TWaveFormat f;
        if (s->Format == SoundFormatOgg) {
            if (!DecodeWholeOgg(s, f))
                return false;
        } else if (s->Format != SoundFormatWav || !IsWavImage(s->Source.Data.data(), s->Source.Data.size()) ||
                   uint64_t{s->HeaderSize} + s->SampleBytes > s->Source.Data.size()) {
            LastError = SoundErrBuffer; // no format: no buffer
            return false;
        } else {
            f.Channels = U16At(s->Source.Data, 22);
            f.SamplesPerSec = U32At(s->Source.Data, 24);
            f.BitsPerSample = U16At(s->Source.Data, 34);
        }
        // A buffer of no bytes cannot be made (the sound would take a voice and play nothing).
        if (s->SampleBytes == 0) {
            LastError = SoundErrBuffer;
            return false;
        }
        const AudioFormat format{f.Channels, f.BitsPerSample, f.SamplesPerSec};
        s->Buffer = device_->CreateVoice(format, s->Source.Data.data() + s->HeaderSize, s->SampleBytes);
        if (s->Buffer == 0) {
            LastError = SoundErrBuffer;
            return false;
        }
        s->Has3D = true;
        // The samples live in the buffer now; the header stays for the rate and the block size.
        s->Source.Data.resize(std::min<size_t>(s->Source.Data.size(), 44));
        s->Source.Data.shrink_to_fit();
        return true;
    }
    if (s->Group != SoundGroupMusic || s->Format != SoundFormatOgg ||
        !IsOggImage(s->Source.Data.data(), s->Source.Data.size())) {
        LastError = SoundErrBuffer;
        return false;
    }
    s->Ring.BufferBytes = std::clamp<uint32_t>(bufferBytes & ~1u, 22000, 1764000);
    s->Ring.Parts = std::clamp<uint32_t>(parts, 2, 32);
    s->Ring.PartSize = s->Ring.BufferBytes / s->Ring.Parts;
    if (s->Ring.BufferBytes % s->Ring.Parts != 0 || s->Ring.PartSize % 4 != 0) {
        LastError = SoundErrParts;
        return false;
    }
    // The ring is made for the channels and the rate the stream's decoder gives; the decoder opens again
    // when the stream plays.
    AudioFormat format;
    if (!DecodedFormat(*s, format))
        return false;
    s->Buffer = device_->CreateStream(format, s->Ring.PartSize, s->Ring.Parts);
    if (s->Buffer == 0) {
        LastError = SoundErrBuffer;
        return false;
    }
    s->Ring.Channels = format.Channels;
    s->Ring.Rate = format.Rate;
    s->Ring.NextPart = 0;
    s->Ring.Staging.assign(static_cast<size_t>(s->Ring.PartSize) + 8192, 0);
    if (!std::binary_search(streams_.begin(), streams_.end(), s->Id))
        streams_.insert(std::upper_bound(streams_.begin(), streams_.end(), s->Id), s->Id);
    return true;
}

bool TSounds::PrepareSoundById(int32_t id, uint32_t bufferBytes, uint32_t parts) {
    return PrepareSound(FindSound(id), bufferBytes, parts);
}

bool TSounds::OutOfRange(const TSoundParams &r) const {
    if (r.NoPositioning || r.Loop)
        return false;
    return DistanceBetween(r.X, r.Y, r.Z, ListenerX, ListenerY, ListenerZ) > r.MaxDistance;
}

int32_t TSounds::PlaySoundEx(TSound *s, const TSoundParams &r) {
    if (s == nullptr || s->Buffer == 0)
        return -1;
    const bool playing = GetSoundStatus(s) == SoundStatusPlaying;
    if (s->Group == SoundGroupEffects) {
        if (playing && r.IfPlaying == IfPlayingRestart) {
            StopSound(s);
        } else if (playing && r.IfPlaying == IfPlayingNewInstance) {
            // A copy that could not start would only be made and freed again.
            if (OutOfRange(r) || !device_->CanStartEffect())
                return -1;
            const int32_t id = AddInstance(s->Id);
            TSound *copy = FindSound(id);
            if (copy == nullptr)
                return -1;
            ApplySoundParams(copy, r, ParamAll);
            StartBuffer(*copy);
            return id;
        } else if (playing) {
            return s->Id;
        }
        if (OutOfRange(r))
            return -1;
        ApplySoundParams(s, r, ParamAll);
        StartBuffer(*s);
        return s->Id;
    }
    if (s->Group != SoundGroupMusic)
        return -1;
    if (playing && r.IfPlaying != IfPlayingRestart)
        return s->Id;
    if (playing) {
        device_->StopAtStart(s->Buffer);
    }
    if (s->Follower >= 0)
        DropFollower(*s);
    ResetStream(*s);
    // A stream whose decoder cannot start does not play.
    if (!OpenOggDecoder(*s))
        return -1;
    const int32_t id = s->Id;
    s->Params.Loop = r.Loop; // the first part may hold the end of a short track already
    if (!DecodeOggPackets(id))
        return -1;
    s = FindSound(id);
    ApplySoundParams(s, r, ParamAll);
    device_->Play(s->Buffer, true, AudioPlace::Software);
    // It starts with its whole ring to be heard, as after every later look.
    if (!FillRing(id))
        return -1;
    return id;
}

int32_t TSounds::PlaySoundExById(int32_t id, const TSoundParams &r) {
    return PlaySoundEx(FindSound(id), r);
}

void TSounds::StartBuffer(TSound &s) {
    const bool loop = s.Params.Loop != 0;
    if (device_->HardwareVoices() >= 1 && !s.Params.Software) {
        if (device_->Play(s.Buffer, loop, AudioPlace::Hardware))
            return;
        if (StealHardwareVoice(s)) {
            if (!device_->Play(s.Buffer, loop, AudioPlace::Hardware))
                LastError = SoundErrHardware;
        } else {
            device_->Play(s.Buffer, loop, AudioPlace::Software);
        }
        return;
    }
    device_->Play(s.Buffer, loop, AudioPlace::Software);
}

bool TSounds::StealHardwareVoice(const TSound &s) {
    TSound *best = nullptr;
    float bestDistance = -1.0f;
    const auto consider = [&](TSound &c) {
        if (&c == &s || c.Buffer == 0 || c.Group != SoundGroupEffects || c.Params.Loop ||
            c.Params.NoPositioning || !device_->PlaysInHardware(c.Buffer))
            return;
        const float d = DistanceToListener(&c);
        if (d > bestDistance) {
            bestDistance = d;
            best = &c;
        }
    };
    for (TSound &c : SoundList.Items)
        consider(c);
    for (const std::unique_ptr<TSound> &c : Instances)
        consider(*c);
    if (best == nullptr || !(DistanceToListener(&s) < s.Params.MaxDistance))
        return false;
    StopSound(best);
    return true;
}

int32_t TSounds::AddInstance(int32_t sourceId) {
    // Freeing finished copies may free the source when it is a copy that has ended: look it up again after.
    FreeFinishedInstances();
    const TSound *source = FindSound(sourceId);
    if (source == nullptr)
        return -1;
    const AudioVoice voice = device_->DuplicateVoice(source->Buffer);
    if (voice == 0) {
        LastError = SoundErrBuffer;
        return -1;
    }
    std::unique_ptr<TSound> made = TakeSpareCopy();
    TSound &copy = *made;
    copy.IsInstance = true;
    copy.Source.Data = source->Source.Data;
    copy.HeaderSize = source->HeaderSize;
    copy.SampleBytes = source->SampleBytes;
    copy.Format = source->Format;
    copy.Group = source->Group;
    copy.Source.Size = source->Source.Size;
    copy.Length = source->Length;
    copy.Offset = source->Offset;
    copy.Params = source->Params;
    copy.Buffer = voice;
    copy.Has3D = source->Has3D;
    copy.Id = NextId++;
    char digits[16];
    const size_t count =
        static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, copy.Id).ptr - digits);
    copy.Name.assign(source->Name.data(),
                     std::min(source->Name.size(), 23 - count)); // an id has 11 digits at most
    copy.Name.append(digits, count);
    Instances.push_back(std::move(made));
    copyIds_.push_back(copy.Id);
    return copy.Id;
}

void TSounds::ApplySoundParams(TSound *s, const TSoundParams &r, uint32_t mask) {
    if (s == nullptr || s->Buffer == 0)
        return;
    s->Params.UseEffectsVolume = r.UseEffectsVolume;
    if (mask & ParamIfPlaying)
        s->Params.IfPlaying = r.IfPlaying;
    if (mask & ParamLoop)
        s->Params.Loop = r.Loop;
    if (mask & ParamFrequency)
        SetSoundFrequency(s, static_cast<uint32_t>(r.Frequency));
    if (mask & ParamVolume)
        SetSoundVolume(s, r.Volume);
    if (s->Has3D) {
        if (mask & ParamNoPositioning) {
            s->Params.NoPositioning = r.NoPositioning;
            device_->SetPlaced(s->Buffer, r.NoPositioning == 0);
        }
        if (mask & ParamMinDistance) {
            device_->SetMinDistance(s->Buffer, r.MinDistance);
            s->Params.MinDistance = r.MinDistance;
        }
        if (mask & ParamMaxDistance) {
            device_->SetMaxDistance(s->Buffer, r.MaxDistance);
            s->Params.MaxDistance = r.MaxDistance;
        }
        if (mask & ParamPosition) {
            const bool oneShot =
                !s->Params.NoPositioning && !s->Params.Loop && GetSoundStatus(s) == SoundStatusPlaying;
            if (oneShot &&
                DistanceBetween(r.X, r.Y, r.Z, ListenerX, ListenerY, ListenerZ) > s->Params.MaxDistance)
                StopSound(s);
            else
                device_->SetPosition(s->Buffer, r.X, r.Y, r.Z);
            s->Params.X = r.X;
            s->Params.Y = r.Y;
            s->Params.Z = r.Z;
        }
    }
    if (mask & ParamSoftware)
        s->Params.Software = r.Software;
    if (mask & ParamStartPosition)
        SetSoundPlayPosition(*s, r.StartPosition);
    ScheduleRangeCheck(*s);
}

void TSounds::ScheduleRangeCheck(TSound &s) {
    if (!s.Has3D || s.Params.NoPositioning || s.Params.Loop) {
        s.RangeCheckAt = HUGE_VAL; // never out of range until its settings change
        return;
    }
    // Due once the listener has walked as far as it is inside its range; one out of range already is
    // looked at with the listener's next move.
    const TSoundParams &p = s.Params;
    const double d = DistanceToListener(&s), border = p.MaxDistance;
    s.RangeCheckAt = rangeChecks_.Schedule(s.Id, d <= border ? border - d : 0.0, p.X, p.Y, p.Z, ListenerX,
                                           ListenerY, ListenerZ, border);
}

void TSounds::ApplySoundParamsById(int32_t id, const TSoundParams &r, uint32_t mask) {
    ApplySoundParams(FindSound(id), r, mask);
}

void TSounds::GetSoundParams(const TSound *s, TSoundParams &r) const {
    if (s == nullptr)
        return;
    const uint16_t start = r.StartPosition;
    const uint8_t useEffects = r.UseEffectsVolume;
    r = s->Params;
    r.StartPosition = start;
    r.UseEffectsVolume = useEffects;
}

void TSounds::GetSoundParamsById(int32_t id, TSoundParams &r) {
    GetSoundParams(FindSound(id), r);
}

void TSounds::SetSoundPlayPosition(TSound &s, uint16_t hundredths) {
    if (s.Group != SoundGroupEffects || hundredths >= s.Length)
        return;
    const uint64_t perHundredth = uint64_t{U16At(s.Source.Data, 32)} * U32At(s.Source.Data, 24) / 100;
    const uint64_t bytes = perHundredth * hundredths;
    device_->SetPlayCursor(s.Buffer, static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX)));
}

void TSounds::StopSound(TSound *s) {
    if (s == nullptr || s->Buffer == 0)
        return;
    if (s->Follower >= 0)
        DropFollower(*s);
    device_->StopAtStart(s->Buffer);
    // A copy stopped here is freed with the finished ones, which the device need not report.
    if (IsCopy(s))
        stoppedCopies_.push_back(s->Id);
    if (s->Format == SoundFormatOgg) {
        CloseOggDecoder(*s);
        if (s->FromFile && s->FreeWhenStopped)
            RemoveSound(s);
    }
}

void TSounds::StopSoundById(int32_t id) {
    StopSound(FindSound(id));
}

void TSounds::StopAll() {
    for (size_t i = SoundList.Items.size(); i-- > 0;)
        if (i < SoundList.Items.size())
            StopSound(&SoundList.Items[i]);
    for (size_t i = Instances.size(); i-- > 0;)
        StopSound(Instances[i].get());
}

int32_t TSounds::GetSoundStatus(const TSound *s) {
    if (s == nullptr || s->Buffer == 0)
        return SoundStatusNone;
    return device_->IsPlaying(s->Buffer) ? SoundStatusPlaying : SoundStatusStopped;
}

int32_t TSounds::GetSoundStatusById(int32_t id) {
    return GetSoundStatus(FindSound(id));
}

void TSounds::SetSoundVolume(TSound *s, int32_t percent) {
    if (s == nullptr || s->Buffer == 0)
        return;
    int32_t group = 0;
    if (s->Params.UseEffectsVolume || s->Group == SoundGroupEffects)
        group = EffectsGroupVolume;
    else if (s->Group == SoundGroupMusic)
        group = MusicGroupVolume;
    const int32_t scaled = static_cast<int32_t>(int64_t{percent} * group / 100);
    if (!device_->SetVolume(s->Buffer, PercentToHundredthsDb(scaled))) {
        LastError = SoundErrVolume;
        return;
    }
    s->Params.Volume = percent;
}

void TSounds::SetSoundVolumeById(int32_t id, int32_t percent) {
    SetSoundVolume(FindSound(id), percent);
}

void TSounds::SetSoundFrequency(TSound *s, uint32_t percent) {
    if (s == nullptr || s->Buffer == 0)
        return;
    // A WAV effect's own rate is in its header; a stream's is the one its ring was made for.
    const uint32_t rate = s->Format == SoundFormatWav ? U32At(s->Source.Data, 24) : s->Ring.Rate;
    const uint64_t hz = std::clamp<uint64_t>(uint64_t{rate} * percent / 100, 100, 100000);
    if (!device_->SetFrequency(s->Buffer, static_cast<uint32_t>(hz))) {
        LastError = SoundErrFrequency;
        return;
    }
    s->Params.Frequency = static_cast<int32_t>(percent);
}

void TSounds::SetSoundFrequencyById(int32_t id, uint32_t percent) {
    SetSoundFrequency(FindSound(id), percent);
}

void TSounds::SetSoundGroupVolume(int32_t percent) {
    EffectsGroupVolume = std::clamp(percent, 0, 100);
    for (TSound &s : SoundList.Items)
        if (s.Group == SoundGroupEffects)
            SetSoundVolume(&s, s.Params.Volume);
    for (const std::unique_ptr<TSound> &s : Instances)
        SetSoundVolume(s.get(), s->Params.Volume);
}

void TSounds::SetMusicGroupVolume(int32_t percent) {
    MusicGroupVolume = std::clamp(percent, 0, 100);
    for (TSound &s : SoundList.Items)
        if (s.Group == SoundGroupMusic)
            SetSoundVolume(&s, s.Params.Volume);
}

void TSounds::SetMasterVolume(int32_t percent) {
    if (!device_ || !device_->SetMasterVolume(PercentToHundredthsDb(percent)))
        LastError = SoundErrVolume;
}

int32_t TSounds::GetMasterVolume() {
    int32_t v = 0;
    if (!device_ || !device_->GetMasterVolume(v)) {
        LastError = SoundErrGetVolume;
        return 0;
    }
    return HundredthsDbToPercent(v);
}

void TSounds::SetListenerPosition(float x, float y, float z) {
    if (!device_)
        return;
    device_->SetListenerPosition(x, y, z);
    rangeChecks_.Walk(double{x} - ListenerX, double{y} - ListenerY, double{z} - ListenerZ);
    ListenerX = x;
    ListenerY = y;
    ListenerZ = z;
    const auto outOfRange = [this](const TSound &s) {
        return s.Has3D && !s.Params.NoPositioning && !s.Params.Loop &&
               DistanceToListener(&s) > s.Params.MaxDistance;
    };
    // Only the one-shot placed sounds due may have left their range (the others are as far inside it as
    // when they were last looked at, less the listener's walk since); one that still plays is due again
    // later. Stopping an effect removes no sound.
    rangeChecks_.TakeDue(due_);
    std::sort(due_.begin(), due_.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    for (const auto &[at, id] : due_) {
        TSound *s = FindSound(id);
        if (s == nullptr || s->RangeCheckAt != at || GetSoundStatus(s) != SoundStatusPlaying)
            continue;
        if (outOfRange(*s))
            StopSound(s);
        else
            ScheduleRangeCheck(*s);
    }
    // Past that many entries (of sounds gone or due at other times) the list is made again from the sounds.
    rangeChecks_.Prune(4 * Instances.size() + 256 + SoundList.Items.size(), [this](auto &&add) {
        for (const TSound &s : SoundList.Items)
            add(s.RangeCheckAt, s.Id);
        for (const std::unique_ptr<TSound> &s : Instances)
            add(s->RangeCheckAt, s->Id);
    });
}

void TSounds::CommitListener() {
    if (device_)
        device_->Commit();
}

float TSounds::DistanceToListener(const TSound *s) const {
    if (s == nullptr)
        return 999999.0f;
    return DistanceBetween(s->Params.X, s->Params.Y, s->Params.Z, ListenerX, ListenerY, ListenerZ);
}

bool TSounds::IsCopy(const TSound *s) const {
    return s != nullptr && s->IsInstance;
}

size_t TSounds::CopyPlace(int32_t id) const {
    // Copies are made with ever larger ids and keep their order.
    const auto at = std::lower_bound(copyIds_.begin(), copyIds_.end(), id);
    return at != copyIds_.end() && *at == id ? static_cast<size_t>(at - copyIds_.begin()) : Instances.size();
}

int32_t TSounds::FreeFinishedInstances() {
    if (Instances.empty() || !device_) {
        stoppedCopies_.clear();
        return 0;
    }
    // Released from the last to the first, then taken out of the array in one pass. The device may know
    // that no copy can have ended by itself since the last look: then only those stopped here since are
    // looked at.
    int32_t removed = 0;
    const auto release = [this, &removed](size_t at) {
        TSound &s = *Instances[at];
        if (GetSoundStatus(&s) == SoundStatusPlaying)
            return;
        ReleaseBuffers(s);
        s.Id = -1;
        copyIds_[at] = -1;
        ++removed;
    };
    if (device_->EffectsMayHaveStopped()) {
        for (size_t i = Instances.size(); i-- > 0;)
            release(i);
    } else {
        // Found before any is marked released (the search relies on the order of the ids).
        std::sort(stoppedCopies_.begin(), stoppedCopies_.end(), std::greater<>());
        stoppedCopies_.erase(std::unique(stoppedCopies_.begin(), stoppedCopies_.end()), stoppedCopies_.end());
        copyPlaces_.clear();
        for (const int32_t id : stoppedCopies_)
            if (const size_t at = CopyPlace(id); at < Instances.size())
                copyPlaces_.push_back(at);
        for (const size_t at : copyPlaces_)
            release(at);
    }
    stoppedCopies_.clear();
    if (removed == 0)
        return 0;
    // Taken out by their ids alone: the records of the copies that stay are not read.
    size_t kept = 0;
    for (size_t i = 0; i < copyIds_.size(); ++i) {
        if (copyIds_[i] == -1)
            continue;
        if (kept != i) {
            std::swap(Instances[kept], Instances[i]); // the freed record goes behind, to be kept for reuse
            copyIds_[kept] = copyIds_[i];
        }
        ++kept;
    }
    for (size_t i = kept; i < Instances.size(); ++i)
        if (Instances[i] && spareCopies_.size() < MaxSpareCopies)
            spareCopies_.push_back(std::move(Instances[i]));
    Instances.resize(kept);
    copyIds_.resize(kept);
    return removed;
}

std::unique_ptr<TSound> TSounds::TakeSpareCopy() {
    if (spareCopies_.empty())
        return std::make_unique<TSound>();
    std::unique_ptr<TSound> copy = std::move(spareCopies_.back());
    spareCopies_.pop_back();
    // As new, but with the memory of its image header and name: made again in place, without a new
    // record to move from and destroy.
    std::vector<uint8_t> data = std::move(copy->Source.Data);
    std::string name = std::move(copy->Name);
    std::destroy_at(copy.get());
    std::construct_at(copy.get());
    copy->Source.Data = std::move(data);
    copy->Name = std::move(name);
    return copy;
}

void TSounds::ReleaseBuffers(TSound &s) {
    CloseOggDecoder(s);
    if (s.Buffer != 0 && device_)
        device_->DeleteVoice(s.Buffer);
    s.Buffer = 0;
    s.Has3D = false;
}

void TSounds::RemoveSound(TSound *s) {
    if (s == nullptr)
        return;
    std::vector<TSound> &items = SoundList.Items;
    if (!items.empty() && s >= items.data() && s < items.data() + items.size()) {
        ReleaseBuffers(*s);
        items.erase(items.begin() + (s - items.data()));
        SoundList.Count = static_cast<int32_t>(items.size());
        return;
    }
    const auto copy = std::find_if(Instances.begin(), Instances.end(),
                                   [s](const std::unique_ptr<TSound> &c) { return c.get() == s; });
    if (copy != Instances.end()) {
        ReleaseBuffers(*s);
        copyIds_.erase(copyIds_.begin() + (copy - Instances.begin()));
        Instances.erase(copy);
    }
}

void TSounds::FreeAllSounds() {
    while (!SoundList.Items.empty())
        RemoveSound(&SoundList.Items.front());
    while (!Instances.empty())
        RemoveSound(Instances.front().get());
    SoundList.Count = 0;
    NextId = 0;
    streams_.clear();
    stoppedCopies_.clear();
    rangeChecks_.Clear();
}
