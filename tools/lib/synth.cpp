/*
 * Renders tones, filtered noise and formant speech into a mono float buffer, then shapes the
 * result and converts it to 16-bit samples. AddTone, AddNoise and AddSpeech add to what the buffer
 * already holds, so sounds layer, while the filters, echo, loop and level functions rewrite the
 * whole buffer and so depend on when they are called. Each sound has its own Envelope and
 * GlideSteps, which must be stepped once per frame to stay in time with the samples. Sums may pass
 * 1 along the way; ToPcm16 clips what is left, so levels are set before it.
 */
#include "tools/lib/synth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double TwoPi = 6.283185307179586;

// sin(2 pi phase) for any phase, by a polynomial (within 1e-6).
double FastSine(double phase) {
    double x = phase - std::floor(phase) - 0.5; // -0.5 .. 0.5, and sin(2 pi (x + 0.5)) = -sin(2 pi x)
    // Folds the phase into a quarter turn either side of zero, where the series below converges
    // fast: sin(2 pi x) equals sin(2 pi (0.5 - x)).
    if (x > 0.25)
        x = 0.5 - x;
    else if (x < -0.25)
        x = -0.5 - x;
    const double y = TwoPi * x, y2 = y * y;
    return -y * (1 - y2 / 6 * (1 - y2 / 20 * (1 - y2 / 42 * (1 - y2 / 72 * (1 - y2 / 110)))));
}

// An envelope stepped sample by sample: attack ramp, exponential decay, release ramp at the end.
class Envelope {
public:
    // The constant 6.9 is about ln 1000, so the level falls to a thousandth (-60 dB) after `decay`
    // seconds. A decay of 0 gives a factor of 1, which holds the level.
    Envelope(double length, double attack, double decay, double release, uint32_t rate)
        : length_(length), attack_(attack), release_(release), step_(1.0 / rate),
          fall_(decay > 0 ? std::exp(-6.9 / (decay * rate)) : 1.0) {}
    // The level at the next sample.
    double Next() {
        double e = level_;
        if (attack_ > 0 && t_ < attack_)
            e *= t_ / attack_;
        // The release multiplies whatever the decay has left, so both can act on one sound; max
        // keeps rounding in t_ from turning the level negative.
        if (release_ > 0 && t_ > length_ - release_)
            e *= std::max(0.0, (length_ - t_) / release_);
        level_ *= fall_;
        t_ += step_;
        return e;
    }

private:
    double length_, attack_, release_, step_, fall_;
    double level_ = 1.0, t_ = 0;
};

// A value gliding from `from` to `to` over n samples, on a logarithmic scale when both are positive.
class GlideSteps {
public:
    // On the logarithmic scale each step multiplies: 440 to 880 over 4 samples uses 2^(1/4), about
    // 1.189. The first Next() gives `from`, and `to` would come only at call n + 1. An n of 0 gets
    // a neutral step instead of a division by zero.
    GlideSteps(double from, double to, size_t n)
        : value_(from), log_(from > 0 && to > 0), step_(n == 0 ? (log_ ? 1.0 : 0.0)
                                                        : log_ ? std::pow(to / from, 1.0 / n)
                                                               : (to - from) / n) {}
    double Next() {
        const double v = value_;
        value_ = log_ ? value_ * step_ : value_ + step_;
        return v;
    }

private:
    double value_;
    // Must stay declared before step_, whose initializer reads it; members are initialized in
    // declaration order.
    bool log_;
    double step_;
};

// The range of frames a sound from `start` lasting `length` covers in the signal.
void FrameRange(const Signal &s, double start, double length, size_t &first, size_t &end) {
    // Both ends are cut to the buffer, so a sound beyond it gives an empty range. At rate 22050,
    // start 0.5 and length 0.25 give frames 11025 to 16537. Negative times become 0 before the
    // cast, which is undefined for them.
    first = std::min(s.Frames(), static_cast<size_t>(std::max(0.0, start) * s.Rate));
    end = std::min(s.Frames(), static_cast<size_t>(std::max(0.0, start + length) * s.Rate));
}

// A one-pole coefficient for a cutoff.
double OnePole(double cutoff, uint32_t rate) {
    // The result is the share of the remaining distance a filter covers per sample. The cap at
    // 0.45 of the rate keeps the corner below half the rate and the share at about 0.94 or less.
    return 1.0 - std::exp(-TwoPi * std::min(cutoff, rate * 0.45) / rate);
}

// A band-pass resonator (constant peak gain) at centre f with bandwidth bw.
struct Resonator {
    double b0 = 0, a1 = 0, a2 = 0, y1 = 0, y2 = 0, x1 = 0, x2 = 0;
    // Changes the coefficients only and keeps the past samples, so a formant can move during a
    // sound without restarting the filter. f must be above 0, since both bw / f and w / sin(w)
    // divide by values that vanish with it.
    void Set(double f, double bw, uint32_t rate) {
        const double w = TwoPi * std::min(f, rate * 0.45) / rate;
        const double alpha = std::sin(w) * std::sinh(std::log(2.0) / 2 * (bw / f) * w / std::sin(w));
        const double a0 = 1 + alpha;
        b0 = alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    double Run(double x) {
        const double y = b0 * x - b0 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

struct Formants {
    double F[3];
    double Gain;
};

// A letter without a case of its own is spoken as 'a'.
Formants VowelOf(char v) {
    switch (v) {
    case 'e':
        return {{530, 1840, 2480}, 1.0};
    case 'i':
        return {{300, 2290, 3010}, 0.9};
    case 'o':
        return {{570, 840, 2410}, 1.0};
    case 'u':
        return {{320, 870, 2240}, 0.9};
    case 'm':
        return {{260, 1200, 2500}, 0.35};
    default: // 'a'
        return {{730, 1090, 2440}, 1.0};
    }
}

} // namespace

// The 32-bit FNV-1a hash: exclusive-or with the byte, then multiply, wrapping at 32 bits. The cast
// to uint8_t gives the same seed whether char is signed or not.
uint32_t SeedOf(const std::string &name) {
    uint32_t h = 2166136261u;
    for (char c : name)
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

float WaveAt(Wave w, double phase) {
    phase -= std::floor(phase);
    switch (w) {
    case Wave::Triangle:
        // The triangle starts at its lowest point: -1 at phase 0, 0 at 0.25, 1 at 0.5.
        return static_cast<float>(phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase);
    case Wave::Saw:
        return static_cast<float>(2 * phase - 1);
    case Wave::Square:
        return phase < 0.5 ? 1.0f : -1.0f;
    case Wave::Pulse25:
        // The low level of -0.33 over three quarters of the period nearly cancels the quarter at
        // 1, so the wave has almost no constant offset.
        return phase < 0.25 ? 1.0f : -0.33f;
    default:
        return static_cast<float>(FastSine(phase));
    }
}

void AddTone(Signal &s, const Tone &t) {
    size_t first, end;
    FrameRange(s, t.Start, t.Length, first, end);
    // The glide spans the tone's full length, not the clipped range, so a tone cut off by the
    // buffer's end keeps its pitch curve.
    GlideSteps f(t.F0, t.F1, static_cast<size_t>(t.Length * s.Rate));
    Envelope e(t.Length, t.Attack, t.Decay, t.Release, s.Rate);
    double phase = 0, vibrato = 0;
    for (size_t i = first; i < end; ++i) {
        double hz = f.Next();
        if (t.VibratoDepth > 0) {
            // Depth is in semitones: a depth of 1 takes 440 Hz up to about 466 Hz at the top of
            // the swing.
            hz *= std::exp2(t.VibratoDepth / 12 * FastSine(vibrato));
            vibrato += t.VibratoRate / s.Rate;
        }
        s.S[i] += static_cast<float>(t.Amplitude * e.Next() * WaveAt(t.Shape, phase));
        // Summing the phase step by step, rather than computing it from time, keeps the wave
        // continuous while the frequency changes.
        phase += hz / s.Rate;
    }
}

void AddNoise(Signal &s, const NoiseBurst &n) {
    size_t first, end;
    FrameRange(s, n.Start, n.Length, first, end);
    SynthRandom random(n.Seed);
    const size_t frames = static_cast<size_t>(n.Length * s.Rate);
    GlideSteps high(n.High, n.HighEnd < 0 ? n.High : n.HighEnd, frames);
    GlideSteps low(n.Low, n.LowEnd < 0 ? n.Low : n.LowEnd, frames);
    Envelope e(n.Length, n.Attack, n.Decay, n.Release, s.Rate);
    double lp1 = 0, lp2 = 0, hp1 = 0, hp2 = 0, aHigh = 0, aLow = 0;
    for (size_t i = first; i < end; ++i) {
        // Both glides advance on every frame, although their values are used only on every 16th;
        // stepping them inside the block would stretch the sweep 16 times.
        const double h = high.Next(), l = low.Next();
        if ((i - first) % 16 == 0) { // the band moves slowly: new corners now and then
            aHigh = h > 0 ? OnePole(h, s.Rate) : 0;
            aLow = l > 0 ? OnePole(l, s.Rate) : 0;
        }
        double v = random.Noise();
        // A corner of 0 leaves its coefficient at 0, which skips that side of the band. Two
        // one-pole stages in a row cut twice as steeply as one.
        if (aHigh > 0) {
            lp1 += aHigh * (v - lp1);
            lp2 += aHigh * (lp1 - lp2);
            v = lp2;
        }
        if (aLow > 0) {
            // Two high-passes: what a slow low-pass leaves, twice.
            hp1 += aLow * (v - hp1);
            const double d = v - hp1;
            hp2 += aLow * (d - hp2);
            v = d - hp2;
        }
        s.S[i] += static_cast<float>(n.Amplitude * e.Next() * v);
    }
}

void AddBand(Signal &s, double start, double length, double low, double high, double amplitude, double decay,
             uint32_t seed, bool ramps) {
    NoiseBurst n;
    n.Start = start;
    n.Length = length;
    n.Low = low;
    n.High = high;
    n.Amplitude = amplitude;
    n.Decay = decay;
    n.Seed = seed;
    // Without ramps the noise starts at full level and is not faded at its end, leaving the join
    // to MakeLoop.
    if (!ramps)
        n.Attack = n.Release = 0;
    AddNoise(s, n);
}

double AddSpeech(Signal &s, const Voice &v, const std::vector<Syllable> &syllables, double start,
                 uint32_t seed) {
    // One generator serves all syllables, and jitter and breath draw from it in turn, so an added
    // draw changes all the noise after it.
    SynthRandom random(seed);
    double t = start;
    for (const Syllable &syl : syllables) {
        size_t first, end;
        FrameRange(s, t, syl.Length, first, end);
        Resonator r[3];
        double phase = 0, period = 1.0;
        double source = 0;
        GlideSteps pitch(syl.Pitch0, syl.Pitch1, static_cast<size_t>(syl.Length * s.Rate));
        Envelope e(syl.Length, 0.02, 0, 0.05, s.Rate);
        for (size_t i = first; i < end; ++i) {
            const double time = static_cast<double>(i - first) / s.Rate, x = time / syl.Length;
            if ((i - first) % 32 == 0) {
                const Formants a = VowelOf(syl.From), b = VowelOf(syl.To);
                for (int k = 0; k < 3; ++k)
                    r[k].Set((a.F[k] + (b.F[k] - a.F[k]) * x) * v.FormantShift, 60.0 + 40 * k, s.Rate);
            }
            const Formants a = VowelOf(syl.From), b = VowelOf(syl.To);
            const double gain = a.Gain + (b.Gain - a.Gain) * x;
            const double f0 = v.Base * pitch.Next();
            // `period` scales the phase step, so a larger value makes a shorter pulse. It is
            // redrawn once per pulse: with Rasp 1 it lies between 0.8 and 1.2.
            phase += f0 / s.Rate * period;
            if (phase >= 1.0) {
                phase -= 1.0;
                period = 1.0 + v.Rasp * 0.2 * random.Noise();
            }
            // A glottal pulse: a quick rise and a slow fall, softened.
            const double pulse = phase < 0.4 ? FastSine(phase / 1.6) : FastSine((phase - 0.4) / 2.4 + 0.25);
            source += 0.5 * (pulse - source);
            const double in = source + v.Breath * random.Noise();
            const double out = r[0].Run(in) + 0.6 * r[1].Run(in) + 0.3 * r[2].Run(in);
            s.S[i] += static_cast<float>(syl.Amplitude * gain * e.Next() * out * 2.0);
        }
        t += syl.Length + syl.Gap;
    }
    // Includes the gap of the last syllable, so the next phrase can start right here; an empty
    // list returns `start`.
    return t;
}

void LowPass(Signal &s, double cutoff) {
    const double a = OnePole(cutoff, s.Rate);
    double y1 = 0, y2 = 0;
    for (float &x : s.S) {
        y1 += a * (x - y1);
        y2 += a * (y1 - y2);
        x = static_cast<float>(y2);
    }
}

void HighPass(Signal &s, double cutoff) {
    const double a = OnePole(cutoff, s.Rate);
    double low = 0;
    for (float &x : s.S) {
        low += a * (x - low);
        x = static_cast<float>(x - low);
    }
}

// The line is a ring of d samples: the slot at `at` is read before it is overwritten, so it holds
// the input and feedback of d frames ago. With feedback 0.5 and wet 0.4, a single 1 is followed by
// 0.4, 0.2 and 0.1. The buffer is not lengthened, so later echoes are cut off.
void Echo(Signal &s, double delay, double feedback, double wet) {
    const size_t d = std::max<size_t>(1, static_cast<size_t>(delay * s.Rate));
    std::vector<float> line(d, 0.0f);
    size_t at = 0;
    for (float &x : s.S) {
        const float delayed = line[at];
        line[at] = static_cast<float>(x + feedback * delayed);
        x = static_cast<float>(x + wet * delayed);
        at = (at + 1) % d;
    }
}

void Normalize(Signal &s, double peak) {
    float top = 0;
    for (float x : s.S)
        top = std::max(top, std::fabs(x));
    if (top <= 0)
        return;
    const float k = static_cast<float>(peak / top);
    for (float &x : s.S)
        x *= k;
}

void SoftenPeaks(float *samples, size_t count, double peak, double drive) {
    float top = 0;
    for (size_t i = 0; i < count; ++i)
        top = std::max(top, std::fabs(samples[i]));
    if (top <= 0)
        return;
    // A quiet sample keeps the gain Normalize(peak) would give it.
    const double in = drive / top, out = peak / drive;
    // With top 0.5, peak 0.9 and drive 1.2, `in` is 2.4 and `out` 0.75: a sample of 0.05 becomes
    // about 0.0896 (plain scaling gives 0.09), and 0.5 becomes about 0.625.
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<float>(std::tanh(samples[i] * in) * out);
}

void NormalizeSoftly(Signal &s, double peak) {
    SoftenPeaks(s.S.data(), s.S.size(), peak);
}

void MakeLoop(Signal &s, double overlap) {
    // At most half the signal overlaps, so the tail being read is never a part already blended.
    const size_t n = std::min(s.Frames() / 2, static_cast<size_t>(overlap * s.Rate));
    const size_t keep = s.Frames() - n;
    for (size_t i = 0; i < n; ++i) {
        const float w = static_cast<float>(i) / static_cast<float>(n);
        // Frame 0 becomes the old frame `keep`, which followed the last frame kept, so the wrap
        // continues the original signal. 1000 frames with an overlap of 100 leave 900.
        s.S[i] = s.S[i] * w + s.S[keep + i] * (1.0f - w);
    }
    s.S.resize(keep);
}

void FadeEnds(Signal &s, double in, double out) {
    const size_t a = std::min(s.Frames(), static_cast<size_t>(in * s.Rate));
    const size_t b = std::min(s.Frames(), static_cast<size_t>(out * s.Rate));
    // The outermost sample at each end becomes 0. A fade of no frames skips its loop, and with it
    // the division.
    for (size_t i = 0; i < a; ++i)
        s.S[i] *= static_cast<float>(i) / static_cast<float>(a);
    for (size_t i = 0; i < b; ++i)
        s.S[s.Frames() - 1 - i] *= static_cast<float>(i) / static_cast<float>(b);
}

// Clipping comes first, so the cast cannot overflow; -1 gives -32767, and 0.5 gives 16384.
std::vector<int16_t> ToPcm16(const std::vector<float> &samples) {
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    return out;
}
