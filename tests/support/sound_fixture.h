// Small sounds for the sound tests, written with the data tools' own writers, and an engine over a fake
// device.
#pragma once

#include "media/sound_engine.h"
#include "platform/audio_fake.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A sine tone of `hz` and `amplitude` (0..1) lasting `frames` frames (the same in every channel).
std::vector<float> ToneSamples(double hz, double amplitude, uint32_t frames, uint16_t channels,
                               uint32_t rate);
std::vector<int16_t> ToInt16(const std::vector<float> &samples);
// A WAV image of a tone.
std::vector<uint8_t> ToneWav(double hz, uint32_t frames, uint16_t channels = 1, uint32_t rate = 22050,
                             double amplitude = 0.5);
// An Ogg Vorbis image of a tone; its serial number is fixed, so the same tone gives the same bytes.
std::vector<uint8_t> ToneOgg(double hz, uint32_t frames, uint16_t channels = 2, uint32_t rate = 44100,
                             double amplitude = 0.5);
// The samples the engine's whole decode makes of an Ogg image (fails the test when it cannot).
std::vector<int16_t> DecodeWhole(const std::vector<uint8_t> &ogg);

// An engine over a fake device that the test keeps a hand on.
struct FakeEngine {
    FakeAudioDevice *Device = nullptr; // owned by the engine
    std::unique_ptr<TSounds> Engine;
    FakeEngine();
    // Adds an image and prepares it (ring sizes for a stream); the id, -1 on failure.
    int32_t Add(std::vector<uint8_t> image, const std::string &name, int32_t group = SoundGroupEffects,
                uint32_t bufferBytes = 88200, uint32_t parts = 2);
    const FakeAudioDevice::Voice &VoiceOf(int32_t id);
};

// Play parameters of a one-shot effect at a point, heard up to `maxDistance`.
TSoundParams EffectAt(float x, float z, float maxDistance = 300, uint32_t ifPlaying = IfPlayingKeep);
