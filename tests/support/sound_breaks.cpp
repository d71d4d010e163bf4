/*
 * Measures sound for the tests: it finds the silences and jumps in a stereo buffer, and turns
 * video files and capture files into samples to measure. FindSoundBreaks makes one pass from the
 * first heard frame, closing each silent run at the next heard frame or at the end. The free
 * LargestStep does the jump measurement alone on 16-bit samples of any channel count, and both
 * report steps on the same full scale of 1.0.
 */
#include "tests/support/sound_breaks.h"

#include "platform/video_stream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {
// Quieter than this, a sample is heard as nothing: the 16-bit capture's rounding of a silence.
constexpr float Silent = 1.5f / 32768.0f;
} // namespace

std::string TSoundBreaks::Text(uint32_t rate) const {
    char text[200];
    std::snprintf(text, sizeof text,
                  "heard from %.3f s; %zu silences, the longest %.0f ms at %.3f s; the largest step %.0f "
                  "(of 32768) at %.3f s",
                  double(Start) / rate, Silences, 1000.0 * double(LongestSilence) / rate,
                  double(SilenceAt) / rate, LargestStep * 32768.0, double(StepAt) / rate);
    return text;
}

TSoundBreaks FindSoundBreaks(const std::vector<float> &stereo, uint32_t rate, size_t leftOut) {
    TSoundBreaks b;
    const size_t all = stereo.size() / 2;
    // Guards the unsigned subtraction: leaving out more frames than exist gives 0 frames instead
    // of wrapping round.
    const size_t frames = all > leftOut ? all - leftOut : 0;
    auto heard = [&](size_t f) {
        return std::fabs(stereo[2 * f]) > Silent || std::fabs(stereo[2 * f + 1]) > Silent;
    };
    b.Start = 0;
    while (b.Start < frames && !heard(b.Start))
        ++b.Start;
    if (b.Start == frames) {
        // With nothing heard, Start counts the left-out frames too, so it equals the whole length
        // and not just the searched part.
        b.Start = all;
        return b;
    }
    size_t run = 0;
    const auto endRun = [&](size_t at) {
        // A hundredth of the rate is 10 ms, 441 frames at 44100. Shorter runs are not counted but
        // can still be the longest.
        if (run >= rate / 100)
            ++b.Silences;
        if (run > b.LongestSilence) {
            b.LongestSilence = run;
            b.SilenceAt = at - run;
        }
        run = 0;
    };
    // Starting one past Start keeps f - 1 valid and leaves the onset itself out of the steps.
    for (size_t f = b.Start + 1; f < frames; ++f) {
        if (heard(f))
            endRun(f);
        else
            ++run;
        for (int c = 0; c < 2; ++c) {
            const float step = std::fabs(stereo[2 * f + c] - stereo[2 * (f - 1) + c]);
            if (step > b.LargestStep) {
                b.LargestStep = step;
                b.StepAt = f;
            }
        }
    }
    // A silence that lasts to the end meets no heard frame, so it is closed here.
    endRun(frames);
    return b;
}

float LargestStep(const std::vector<int16_t> &samples, int channels) {
    int largest = 0;
    // Compares each sample with the one a whole frame earlier, hence of the same channel. The
    // subtraction is done in int, so a swing from -32768 to 32767 does not overflow.
    for (size_t i = static_cast<size_t>(channels); i < samples.size(); ++i)
        largest = std::max(largest, std::abs(samples[i] - samples[i - static_cast<size_t>(channels)]));
    return static_cast<float>(largest) / 32768.0f;
}

std::vector<int16_t> VideoSoundOf(const std::string &path) {
    VideoStream stream;
    std::vector<int16_t> sound;
    if (!stream.OpenFile(path))
        return sound;
    for (int tick = 0; tick < 1000000 && !stream.EndedAt(tick / 10.0); ++tick) {
        stream.ShowAt(tick / 10.0);
        stream.DecodeUntil(tick / 10.0 + 0.3);
        stream.TakeSound(sound);
    }
    return sound;
}

std::vector<float> CaptureSamples(const std::string &path) {
    constexpr size_t HeaderBytes = 44;
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples;
    if (bytes.size() < HeaderBytes || std::string(bytes.data(), 4) != "RIFF")
        return samples;
    // The samples are read from byte 44 on without parsing the header's chunks; an odd last byte
    // is dropped.
    for (size_t at = HeaderBytes; at + 1 < bytes.size(); at += 2) {
        const auto v =
            static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
        samples.push_back(static_cast<float>(v) / 32768.0f);
    }
    return samples;
}
