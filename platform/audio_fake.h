// An audio device for tests: it plays nothing, records every call as a line of text, keeps the state
// each call leaves, and lets the test play the part of time (a sound ends, a stream's position moves)
// and of failures (a call of a given name fails).
#pragma once

#include "platform/audio.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class FakeAudioDevice final : public AudioDevice {
public:
    struct Placement {
        bool Placed = true;
        float MinDistance = 1.0f, MaxDistance = 1e30f;
        float X = 0, Y = 0, Z = 0;
    };
    struct Voice {
        AudioFormat Format;
        std::vector<uint8_t> Samples; // effect voices
        AudioVoice DuplicateOf = 0;
        bool Stream = false;
        uint32_t PartBytes = 0, Parts = 0;
        std::vector<std::vector<uint8_t>> PartData; // what each stream part holds
        std::vector<uint32_t> PartWrites;           // writes per part
        bool Playing = false, Loop = false, Hardware = false;
        uint32_t Cursor = 0;
        int32_t Volume = 0;     // hundredths of a decibel
        uint32_t Frequency = 0; // Hz, 0 until set
        Placement Applied, Pending;
    };

    // Calls of these names fail ("CreateVoice", "DuplicateVoice", "CreateStream", "Play", "PlayHardware",
    // "SetVolume", "SetFrequency", "SetMasterVolume", "GetMasterVolume").
    std::set<std::string> Failing;
    // Voices that may play in hardware at once.
    uint32_t HardwareVoiceCount = 0;
    // Every call, in order: the name, then the voice and the arguments ("SetVolume 3 -312").
    std::vector<std::string> Calls;

    // The test's hand on time: the voice has played to its end; the position of a voice moves.
    void Finish(AudioVoice voice);
    void MoveCursor(AudioVoice voice, uint32_t bytes);
    const Voice *Get(AudioVoice voice) const;
    Voice *Get(AudioVoice voice);
    size_t VoiceCount() const { return voices_.size(); }
    // Calls recorded whose text begins with `prefix`.
    size_t CountCalls(const std::string &prefix) const;
    float ListenerX() const { return listener_[0]; }
    float ListenerY() const { return listener_[1]; }
    float ListenerZ() const { return listener_[2]; }

    uint32_t HardwareVoices() const override { return HardwareVoiceCount; }
    bool SetMasterVolume(int32_t hundredthsDb) override;
    bool GetMasterVolume(int32_t &hundredthsDb) override;
    AudioVoice CreateVoice(const AudioFormat &format, const void *samples, size_t bytes) override;
    AudioVoice DuplicateVoice(AudioVoice source) override;
    AudioVoice CreateStream(const AudioFormat &format, uint32_t partBytes, uint32_t parts) override;
    bool WriteStreamPart(AudioVoice stream, uint32_t part, const void *bytes) override;
    void DeleteVoice(AudioVoice voice) override;
    bool Play(AudioVoice voice, bool loop, AudioPlace place) override;
    void Stop(AudioVoice voice) override;
    bool IsPlaying(AudioVoice voice) override;
    bool PlaysInHardware(AudioVoice voice) override;
    uint32_t PlayCursor(AudioVoice voice) override;
    bool SetPlayCursor(AudioVoice voice, uint32_t bytes) override;
    bool SetVolume(AudioVoice voice, int32_t hundredthsDb) override;
    bool SetFrequency(AudioVoice voice, uint32_t hz) override;
    void SetPlaced(AudioVoice voice, bool placed) override;
    void SetMinDistance(AudioVoice voice, float distance) override;
    void SetMaxDistance(AudioVoice voice, float distance) override;
    void SetPosition(AudioVoice voice, float x, float y, float z) override;
    void SetListenerPosition(float x, float y, float z) override;
    void Commit() override;

private:
    void Log(const std::string &line) { Calls.push_back(line); }
    bool Fails(const char *name) const { return Failing.count(name) != 0; }
    uint32_t HardwareInUse() const;

    std::map<AudioVoice, Voice> voices_;
    AudioVoice nextId_ = 1;
    int32_t master_ = 0;
    float listener_[3] = {0, 0, 0};
    float pendingListener_[3] = {0, 0, 0};
};
