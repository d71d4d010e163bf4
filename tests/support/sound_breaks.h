// Where a heard sound breaks: after it first comes in, the silences in it and the largest step from one
// sample to the next. A cut, or sound left out, steps further than the sound itself ever does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TSoundBreaks {
    size_t Start = 0;          // the first frame heard (the number of frames when none is)
    size_t Silences = 0;       // runs of 10 ms or more heard as nothing, after the start
    size_t LongestSilence = 0; // in frames
    size_t SilenceAt = 0;      // where the longest begins
    float LargestStep = 0;     // in either channel, full scale 1.0
    size_t StepAt = 0;
    std::string Text(uint32_t rate) const;
};

// Stereo samples (left first) at `rate` frames a second; the last `leftOut` frames are not looked at.
TSoundBreaks FindSoundBreaks(const std::vector<float> &stereo, uint32_t rate, size_t leftOut = 0);
// The largest step from one sample to the next in a channel of interleaved samples, full scale 1.0.
float LargestStep(const std::vector<int16_t> &samples, int channels);
// The whole sound of a video file as the player decodes it (16-bit stereo); none when it cannot be read.
std::vector<int16_t> VideoSoundOf(const std::string &path);
// The samples of a 16-bit stereo WAV file (a capture) as floats; none when it is no such file.
std::vector<float> CaptureSamples(const std::string &path);
