/*
 * Measures peak, RMS level, clipping and gated loudness of interleaved audio held in memory. Both
 * MeasureMix overloads hand the work to Measure, giving it a conversion to floating point and a
 * full-scale test for their sample type. One pass over the frames gathers the totals and the
 * filtered power of each 100 ms step; overlapping blocks are then built from the steps and gated
 * twice.
 */
#include "tools/lib/mix_measure.h"

#include <algorithm>
#include <cmath>

namespace {

// Silence has no logarithm, so it is given the floor of -200. An amplitude of 0.5 gives about -6
// dB.
double Db(double amplitude) {
    return amplitude > 0 ? 20 * std::log10(amplitude) : -200.0;
}

// One second-order section (direct form I), coefficients normalised to a0 = 1.
struct Biquad {
    double B0 = 1, B1 = 0, B2 = 0, A1 = 0, A2 = 0;
    double X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
    // Keeps the last two inputs and outputs between calls, so each channel needs its own filter
    // and samples must arrive in order. The older value is shifted before the newer one is
    // overwritten.
    double Step(double x) {
        const double y = B0 * x + B1 * X1 + B2 * X2 - A1 * Y1 - A2 * Y2;
        X2 = X1;
        X1 = x;
        Y2 = Y1;
        Y1 = y;
        return y;
    }
};

// The K-weighting of loudness meters at any rate: a high shelf of +4 dB above about 1.7 kHz, then a
// high pass at about 38 Hz.
void KWeighting(uint32_t rate, Biquad &shelf, Biquad &highPass) {
    const double pi = 3.14159265358979323846;
    {
        const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        // The tangent corrects for the frequency warping of the bilinear transform, which puts the
        // corner at f0 whatever the sample rate.
        const double k = std::tan(pi * f0 / rate), vh = std::pow(10.0, gainDb / 20);
        const double vb = std::pow(vh, 0.4996667741545416), a0 = 1 + k / q + k * k;
        shelf.B0 = (vh + vb * k / q + k * k) / a0;
        shelf.B1 = 2 * (k * k - vh) / a0;
        shelf.B2 = (vh - vb * k / q + k * k) / a0;
        shelf.A1 = 2 * (k * k - 1) / a0;
        shelf.A2 = (1 - k / q + k * k) / a0;
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(pi * f0 / rate), a0 = 1 + k / q + k * k;
        // These three sum to 0, so a constant offset in the signal adds nothing once the filter
        // has settled.
        highPass.B0 = 1;
        highPass.B1 = -2;
        highPass.B2 = 1;
        highPass.A1 = 2 * (k * k - 1) / a0;
        highPass.A2 = (1 - k / q + k * k) / a0;
    }
}

template <typename Sample, typename ToFloat, typename AtFullScale>
MixMeasure Measure(const Sample *samples, size_t frames, uint32_t channels, uint32_t rate, ToFloat toFloat,
                   AtFullScale atFullScale) {
    MixMeasure m;
    m.Frames = frames;
    m.Rate = rate;
    if (channels == 0 || rate == 0 || frames == 0)
        return m;
    std::vector<Biquad> shelves(channels), highPasses(channels);
    for (uint32_t c = 0; c < channels; ++c)
        KWeighting(rate, shelves[c], highPasses[c]);
    // K-weighted power summed over the channels, per 100 ms step.
    const size_t step = std::max<size_t>(1, rate / 10);
    // Rounded up so that a last partial step has a slot: 10000 frames in steps of 4410 need 3.
    std::vector<double> stepPower((frames + step - 1) / step, 0.0);
    std::vector<size_t> clippedPerSecond(frames / rate + 1, 0);
    double power = 0, peak = 0;
    for (size_t f = 0; f < frames; ++f) {
        bool clipped = false;
        double weighted = 0;
        for (uint32_t c = 0; c < channels; ++c) {
            const Sample s = samples[f * channels + c];
            const double v = toFloat(s);
            power += v * v;
            peak = std::max(peak, std::fabs(v));
            clipped = clipped || atFullScale(s);
            const double k = highPasses[c].Step(shelves[c].Step(v));
            weighted += k * k;
        }
        // Channel powers are added, not averaged, so the same signal on two channels measures
        // about 3 dB louder than on one. RmsDb does average over the channels.
        stepPower[f / step] += weighted;
        if (clipped) {
            ++m.ClippedFrames;
            ++clippedPerSecond[f / rate];
        }
    }
    m.PeakDb = Db(peak);
    m.RmsDb = Db(std::sqrt(power / static_cast<double>(frames * channels)));
    // The earliest second wins a tie, and a mix without clipping reports second 0 with 0 frames.
    const auto worst = std::max_element(clippedPerSecond.begin(), clippedPerSecond.end());
    m.WorstSecond = static_cast<size_t>(worst - clippedPerSecond.begin());
    m.WorstSecondClipped = *worst;
    // Blocks of four whole steps; a mix shorter than one block is one block.
    std::vector<double> blocks;
    const size_t wholeSteps = frames / step;
    // Ten whole steps give 7 blocks, starting at steps 0 to 6. With fewer than four whole steps
    // only i = 0 runs, and that block also takes in a partial last step.
    for (size_t i = 0; i + 4 <= std::max<size_t>(wholeSteps, 4); ++i) {
        double sum = 0;
        size_t n = 0;
        for (size_t k = i; k < i + 4 && k < stepPower.size(); ++k) {
            sum += stepPower[k];
            n += std::min(step, frames - k * step);
        }
        blocks.push_back(n == 0 ? 0 : sum / static_cast<double>(n));
    }
    const auto loudness = [](double meanSquareSum) {
        return meanSquareSum > 0 ? -0.691 + 10 * std::log10(meanSquareSum) : -200.0;
    };
    // Averages the power of the blocks, not their decibel values. Returns 0 when no block is above
    // the gate.
    const auto gatedMean = [&](double gate) {
        double sum = 0;
        size_t n = 0;
        for (const double b : blocks)
            if (loudness(b) > gate) {
                sum += b;
                ++n;
            }
        return n == 0 ? 0.0 : sum / static_cast<double>(n);
    };
    // The first mean only serves to set the second gate, 10 dB below it. If no block passes -70,
    // LoudnessDb keeps its default of -200.
    const double absolute = gatedMean(-70);
    if (absolute > 0)
        m.LoudnessDb = loudness(gatedMean(loudness(absolute) - 10));
    return m;
}

} // namespace

MixMeasure MeasureMix(const float *samples, size_t frames, uint32_t channels, uint32_t rate) {
    return Measure(
        samples, frames, channels, rate, [](float s) { return static_cast<double>(s); },
        // As it would be written as a 16-bit sample.
        [](float s) { return std::fabs(s) * 32767.0f >= 32766.5f; });
}

MixMeasure MeasureMix(const int16_t *samples, size_t frames, uint32_t channels, uint32_t rate) {
    // Dividing by 32768 maps -32768 to exactly -1, so a peak of +32767 reads slightly below 0 dB.
    return Measure(
        samples, frames, channels, rate, [](int16_t s) { return s / 32768.0; },
        [](int16_t s) { return s >= 32767 || s <= -32767; });
}
