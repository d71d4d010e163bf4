// How loud a recorded mix is and where it clips: for the measure_sound tool and for tests that listen to
// a mix in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct MixMeasure {
    size_t Frames = 0;
    uint32_t Rate = 0;
    // Frames with a channel at full scale (as a 16-bit sample: 32767, -32767 or -32768).
    size_t ClippedFrames = 0;
    // The whole second (counted from the start) with the most clipped frames, and their number.
    size_t WorstSecond = 0, WorstSecondClipped = 0;
    double PeakDb = -200; // of the loudest sample, dB of full scale
    double RmsDb = -200;  // over every sample of the mix
    // Loudness as broadcasters measure it: K-weighted power of 400 ms blocks (a new one every 100 ms),
    // gated at -70 and then at 10 below the mean of the blocks left. -200 when nothing is heard.
    double LoudnessDb = -200;
};

// A mix of `channels` interleaved float samples (full scale 1.0).
MixMeasure MeasureMix(const float *samples, size_t frames, uint32_t channels, uint32_t rate);
// The same for 16-bit samples.
MixMeasure MeasureMix(const int16_t *samples, size_t frames, uint32_t channels, uint32_t rate);
