/*
 * Makes sine tones as raw samples, WAV images and Ogg images, and feeds images to a sound engine
 * over a fake device. Both image builders start from ToneSamples, the WAV one passing through
 * ToInt16. DecodeWhole uses a throwaway engine of its own, while FakeEngine keeps one alive so a
 * test can add sounds and then look at their voices.
 */
#include "tests/support/sound_fixture.h"

#include "tools/lib/sound_writers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

std::vector<float> ToneSamples(double hz, double amplitude, uint32_t frames, uint16_t channels,
                               uint32_t rate) {
    std::vector<float> s(static_cast<size_t>(frames) * channels);
    // Samples are interleaved by frame. Channel c runs c radians ahead, so the channels share
    // pitch and amplitude but not their values at a given frame.
    for (uint32_t i = 0; i < frames; ++i)
        for (uint16_t c = 0; c < channels; ++c)
            s[static_cast<size_t>(i) * channels + c] =
                static_cast<float>(amplitude * std::sin(2 * M_PI * hz * i / rate + c));
    return s;
}

std::vector<int16_t> ToInt16(const std::vector<float> &samples) {
    std::vector<int16_t> out(samples.size());
    // Scaling by 32767 keeps +1.0 within 16 bits; 0.5 becomes 16384 after rounding. Input beyond
    // full scale is not clamped.
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(samples[i] * 32767.0f));
    return out;
}

std::vector<uint8_t> ToneWav(double hz, uint32_t frames, uint16_t channels, uint32_t rate, double amplitude) {
    return BuildWavImage(ToInt16(ToneSamples(hz, amplitude, frames, channels, rate)), channels, rate);
}

std::vector<uint8_t> ToneOgg(double hz, uint32_t frames, uint16_t channels, uint32_t rate, double amplitude) {
    std::vector<uint8_t> ogg;
    EXPECT_TRUE(
        BuildOggVorbis(ToneSamples(hz, amplitude, frames, channels, rate), channels, rate, 0.2f, 77, ogg));
    return ogg;
}

std::vector<int16_t> DecodeWhole(const std::vector<uint8_t> &ogg) {
    TSounds engine(std::make_unique<FakeAudioDevice>());
    std::vector<uint8_t> image = ogg;
    const int32_t id = engine.AddSoundFromMemory(image, "whole", static_cast<uint32_t>(ogg.size()), 0);
    TWaveFormat format;
    std::vector<int16_t> samples;
    // The id is tested first, so a failed add never reaches the decode.
    if (id < 0 || !engine.DecodeWholeOgg(engine.FindSound(id), format)) {
        ADD_FAILURE() << "the Ogg image does not decode";
        return samples;
    }
    const TSound &s = *engine.FindSound(id);
    samples.resize(s.SampleBytes / 2);
    // The decoded sound holds 44 bytes ahead of its samples. They are copied out because the
    // engine ends with this function.
    std::memcpy(samples.data(), s.Source.Data.data() + 44, samples.size() * 2);
    return samples;
}

FakeEngine::FakeEngine() {
    auto device = std::make_unique<FakeAudioDevice>();
    // The raw pointer is taken before the move empties the local one; it stays valid as long as
    // Engine lives.
    Device = device.get();
    Engine = std::make_unique<TSounds>(std::move(device));
}

int32_t FakeEngine::Add(std::vector<uint8_t> image, const std::string &name, int32_t group,
                        uint32_t bufferBytes, uint32_t parts) {
    const uint32_t size = static_cast<uint32_t>(image.size());
    const int32_t id = Engine->AddSoundFromMemory(image, name, size, group);
    // Preparing can fail after the add succeeded; the caller then gets -1 although the engine was
    // already given the sound.
    if (id < 0 || !Engine->PrepareSoundById(id, bufferBytes, parts))
        return -1;
    return id;
}

const FakeAudioDevice::Voice &FakeEngine::VoiceOf(int32_t id) {
    // Static, so the returned reference outlives the call. An unknown id or a missing voice reads
    // as this default voice.
    static const FakeAudioDevice::Voice none;
    const TSound *s = Engine->FindSound(id);
    const FakeAudioDevice::Voice *v = s == nullptr ? nullptr : Device->Get(s->Buffer);
    return v == nullptr ? none : *v;
}

TSoundParams EffectAt(float x, float z, float maxDistance, uint32_t ifPlaying) {
    TSoundParams r;
    r.IfPlaying = ifPlaying;
    r.Frequency = 100;
    r.Volume = 100;
    r.MinDistance = 10;
    r.MaxDistance = maxDistance;
    r.X = x;
    r.Z = z;
    return r;
}
