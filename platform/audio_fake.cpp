/*
 * Stands in for a sound card with a map of voice records. A call that acts on the device first
 * appends its line to Calls, then asks Failing, then changes a record, so a call made to fail is
 * still counted but leaves the record as it was. IsPlaying, PlaysInHardware and PlayCursor only
 * read a record and log nothing. 3-D settings gather in Pending and the pending listener until
 * Commit makes them current. Nothing advances by itself: a voice plays until Stop, Finish or
 * DeleteVoice, and its cursor stays where it was last put.
 */
#include "platform/audio_fake.h"

#include <cstring>
#include <sstream>

namespace {
// Stream formatting keeps the log lines short: 2.0f becomes "2" and 1.5f "1.5", where
// std::to_string would give "2.000000" and "1.500000".
std::string Text(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}
} // namespace

// Leaves the same state as Stop but writes no line to Calls, so a sound's natural end can't be
// mistaken for a Stop by the code under test. The cursor stays where it was.
void FakeAudioDevice::Finish(AudioVoice voice) {
    if (Voice *v = Get(voice)) {
        v->Playing = false;
        v->Hardware = false;
    }
}

void FakeAudioDevice::MoveCursor(AudioVoice voice, uint32_t bytes) {
    if (Voice *v = Get(voice))
        v->Cursor = bytes;
}

// The pointer stays valid while other voices come and go, since map nodes don't move; deleting
// this voice ends it.
const FakeAudioDevice::Voice *FakeAudioDevice::Get(AudioVoice voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
}

FakeAudioDevice::Voice *FakeAudioDevice::Get(AudioVoice voice) {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
}

// A plain text match: "Stop 1" also counts "Stop 12", and an empty prefix counts every line.
size_t FakeAudioDevice::CountCalls(const std::string &prefix) const {
    size_t n = 0;
    for (const std::string &c : Calls)
        n += c.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return n;
}

uint32_t FakeAudioDevice::HardwareInUse() const {
    uint32_t n = 0;
    for (const auto &[id, v] : voices_)
        n += v.Playing && v.Hardware ? 1 : 0;
    return n;
}

bool FakeAudioDevice::SetMasterVolume(int32_t hundredthsDb) {
    Log("SetMasterVolume " + std::to_string(hundredthsDb));
    if (Fails("SetMasterVolume"))
        return false;
    master_ = hundredthsDb;
    return true;
}

bool FakeAudioDevice::GetMasterVolume(int32_t &hundredthsDb) {
    Log("GetMasterVolume");
    // Written even when the call is set to fail; only the return value tells.
    hundredthsDb = master_;
    return !Fails("GetMasterVolume");
}

AudioVoice FakeAudioDevice::CreateVoice(const AudioFormat &format, const void *samples, size_t bytes) {
    Log("CreateVoice " + std::to_string(format.Channels) + "x" + std::to_string(format.Bits) + " " +
        std::to_string(format.Rate) + " " + std::to_string(bytes));
    if (Fails("CreateVoice"))
        return 0;
    Voice v;
    v.Format = format;
    v.Samples.assign(static_cast<const uint8_t *>(samples), static_cast<const uint8_t *>(samples) + bytes);
    // Ids count up from 1 and are not reused after DeleteVoice, so an old id finds nothing and 0
    // stays free to mean failure.
    const AudioVoice id = nextId_++;
    voices_[id] = std::move(v);
    return id;
}

AudioVoice FakeAudioDevice::DuplicateVoice(AudioVoice source) {
    Log("DuplicateVoice " + std::to_string(source));
    const Voice *s = Get(source);
    if (s == nullptr || s->Stream || Fails("DuplicateVoice"))
        return 0;
    // Copies the whole record, samples and both placements included, so the copy outlives its
    // source; only what belongs to playing is reset below.
    Voice v = *s;
    v.DuplicateOf = source;
    v.Playing = v.Hardware = false;
    v.Cursor = 0;
    const AudioVoice id = nextId_++;
    voices_[id] = std::move(v);
    return id;
}

AudioVoice FakeAudioDevice::CreateStream(const AudioFormat &format, uint32_t partBytes, uint32_t parts) {
    Log("CreateStream " + std::to_string(format.Channels) + "x" + std::to_string(format.Bits) + " " +
        std::to_string(format.Rate) + " " + std::to_string(parts) + "x" + std::to_string(partBytes));
    if (Fails("CreateStream"))
        return 0;
    Voice v;
    v.Format = format;
    v.Stream = true;
    v.PartBytes = partBytes;
    v.Parts = parts;
    v.PartData.assign(parts, std::vector<uint8_t>(partBytes, 0));
    v.PartWrites.assign(parts, 0);
    const AudioVoice id = nextId_++;
    voices_[id] = std::move(v);
    return id;
}

bool FakeAudioDevice::WriteStreamPart(AudioVoice stream, uint32_t part, const void *bytes) {
    Log("WriteStreamPart " + std::to_string(stream) + " " + std::to_string(part));
    Voice *v = Get(stream);
    if (v == nullptr || !v->Stream || part >= v->Parts)
        return false;
    // Reads PartBytes bytes whatever the caller holds, so the buffer must be at least that long.
    std::memcpy(v->PartData[part].data(), bytes, v->PartBytes);
    ++v->PartWrites[part];
    return true;
}

void FakeAudioDevice::DeleteVoice(AudioVoice voice) {
    Log("DeleteVoice " + std::to_string(voice));
    voices_.erase(voice);
}

bool FakeAudioDevice::Play(AudioVoice voice, bool loop, AudioPlace place) {
    const bool hardware = place == AudioPlace::Hardware;
    Log("Play " + std::to_string(voice) + (loop ? " loop" : "") + (hardware ? " hardware" : ""));
    Voice *v = Get(voice);
    if (v == nullptr || Fails("Play"))
        return false;
    // A voice already playing in hardware needs no second place. With HardwareVoiceCount 1 and
    // voice 1 playing there, Play on voice 1 succeeds again, while voice 2 is refused and its
    // record stays unchanged.
    if (hardware &&
        (Fails("PlayHardware") || (!(v->Playing && v->Hardware) && HardwareInUse() >= HardwareVoiceCount)))
        return false;
    v->Loop = loop;
    // A playing voice keeps the place it started in; only its loop flag changes.
    if (!v->Playing)
        v->Hardware = hardware;
    v->Playing = true;
    return true;
}

void FakeAudioDevice::Stop(AudioVoice voice) {
    Log("Stop " + std::to_string(voice));
    if (Voice *v = Get(voice)) {
        v->Playing = false;
        v->Hardware = false;
    }
}

bool FakeAudioDevice::IsPlaying(AudioVoice voice) {
    const Voice *v = Get(voice);
    return v != nullptr && v->Playing;
}

bool FakeAudioDevice::PlaysInHardware(AudioVoice voice) {
    const Voice *v = Get(voice);
    return v != nullptr && v->Playing && v->Hardware;
}

uint32_t FakeAudioDevice::PlayCursor(AudioVoice voice) {
    const Voice *v = Get(voice);
    return v == nullptr ? 0 : v->Cursor;
}

bool FakeAudioDevice::SetPlayCursor(AudioVoice voice, uint32_t bytes) {
    Log("SetPlayCursor " + std::to_string(voice) + " " + std::to_string(bytes));
    Voice *v = Get(voice);
    if (v == nullptr)
        return false;
    v->Cursor = bytes;
    return true;
}

bool FakeAudioDevice::SetVolume(AudioVoice voice, int32_t hundredthsDb) {
    Log("SetVolume " + std::to_string(voice) + " " + std::to_string(hundredthsDb));
    Voice *v = Get(voice);
    if (v == nullptr || Fails("SetVolume"))
        return false;
    v->Volume = hundredthsDb;
    return true;
}

bool FakeAudioDevice::SetFrequency(AudioVoice voice, uint32_t hz) {
    Log("SetFrequency " + std::to_string(voice) + " " + std::to_string(hz));
    Voice *v = Get(voice);
    if (v == nullptr || Fails("SetFrequency"))
        return false;
    v->Frequency = hz;
    return true;
}

void FakeAudioDevice::SetPlaced(AudioVoice voice, bool placed) {
    Log("SetPlaced " + std::to_string(voice) + (placed ? " on" : " off"));
    if (Voice *v = Get(voice))
        v->Pending.Placed = placed;
}

void FakeAudioDevice::SetMinDistance(AudioVoice voice, float distance) {
    Log("SetMinDistance " + std::to_string(voice) + " " + Text(distance));
    if (Voice *v = Get(voice))
        v->Pending.MinDistance = distance;
}

void FakeAudioDevice::SetMaxDistance(AudioVoice voice, float distance) {
    Log("SetMaxDistance " + std::to_string(voice) + " " + Text(distance));
    if (Voice *v = Get(voice))
        v->Pending.MaxDistance = distance;
}

void FakeAudioDevice::SetPosition(AudioVoice voice, float x, float y, float z) {
    Log("SetPosition " + std::to_string(voice) + " " + Text(x) + " " + Text(y) + " " + Text(z));
    if (Voice *v = Get(voice)) {
        v->Pending.X = x;
        v->Pending.Y = y;
        v->Pending.Z = z;
    }
}

void FakeAudioDevice::SetListenerPosition(float x, float y, float z) {
    Log("SetListenerPosition " + Text(x) + " " + Text(y) + " " + Text(z));
    pendingListener_[0] = x;
    pendingListener_[1] = y;
    pendingListener_[2] = z;
}

void FakeAudioDevice::Commit() {
    Log("Commit");
    // Pending is copied, not cleared, so a later change of one setting keeps the others at their
    // last values.
    for (auto &[id, v] : voices_)
        v.Applied = v.Pending;
    std::memcpy(listener_, pendingListener_, sizeof listener_);
}
