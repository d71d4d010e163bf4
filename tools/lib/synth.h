// A small synthesizer for the demo data's sounds and music: oscillators, noise, envelopes, filters and
// a formant voice, writing into float buffers. Everything is deterministic: the same calls give the same
// samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The game's own generator, for noise and choices: seed x 134775813 + 1.
class SynthRandom {
public:
    explicit SynthRandom(uint32_t seed) : seed_(seed) {}
    uint32_t Next() { return seed_ = seed_ * 134775813u + 1u; }
    // 0 .. n-1
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>((uint64_t{Next()} * n) >> 32); }
    // -1 .. 1
    float Noise() { return static_cast<float>(Next() >> 8) / 8388608.0f - 1.0f; }
    float Between(float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(Next() >> 8) / 16777216.0f;
    }

private:
    uint32_t seed_;
};

// A seed from a name, so that every sound has its own noise.
uint32_t SeedOf(const std::string &name);

enum class Wave { Sine, Triangle, Saw, Square, Pulse25 };

// One period of a wave at phase 0..1, -1..1.
float WaveAt(Wave w, double phase);

// A mono buffer at a sample rate.
struct Signal {
    uint32_t Rate = 22050;
    std::vector<float> S;
    Signal(uint32_t rate, double seconds) : Rate(rate), S(static_cast<size_t>(seconds * rate + 0.5), 0.0f) {}
    size_t Frames() const { return S.size(); }
    double Seconds() const { return static_cast<double>(S.size()) / Rate; }
};

// A tone from `start` seconds on, `length` seconds long: its frequency glides from f0 to f1 (on a
// logarithmic scale), with vibrato (depth in semitones, rate in Hz), and the envelope attack and decay
// (seconds; an exponential decay to -60 dB over `decay`, or a release at the end when decay is 0).
struct Tone {
    Wave Shape = Wave::Sine;
    double Start = 0, Length = 0.2;
    double F0 = 440, F1 = 440;
    double Amplitude = 0.5;
    double Attack = 0.005, Decay = 0, Release = 0.02;
    double VibratoDepth = 0, VibratoRate = 0;
};
void AddTone(Signal &s, const Tone &t);

// White noise through a band (low and high corner in Hz; 0 leaves that side open), shaped like a tone.
struct NoiseBurst {
    double Start = 0, Length = 0.2;
    double Low = 0, High = 0;         // band at the start
    double LowEnd = -1, HighEnd = -1; // band at the end (-1: as at the start)
    double Amplitude = 0.5;
    double Attack = 0.002, Decay = 0, Release = 0.02;
    uint32_t Seed = 1;
};
void AddNoise(Signal &s, const NoiseBurst &n);
// The same for a band that stays put: decaying over `decay` seconds, or held when decay is 0 (with short
// ramps at both ends, or none for the stuff of a loop).
void AddBand(Signal &s, double start, double length, double low, double high, double amplitude, double decay,
             uint32_t seed, bool ramps = true);

// A voice: a glottal pulse train through three vowel formants. Each syllable glides between two vowels
// ("a", "e", "i", "o", "u", "m" for a hum) with its own pitch contour.
struct Syllable {
    char From = 'a', To = 'a';
    double Length = 0.2;
    double Pitch0 = 1.0, Pitch1 = 1.0; // times the voice's base pitch
    double Amplitude = 0.6;
    double Gap = 0.04; // silence after it
};
struct Voice {
    double Base = 120;         // Hz
    double Breath = 0.05;      // noise in the source, 0..1
    double Rasp = 0;           // roughness: random jitter of the pulse period, 0..1
    double FormantShift = 1.0; // 1 for a man's voice, higher for a woman's, lower for a giant's
};
// Speaks the syllables from `start` on; returns the time after the last one.
double AddSpeech(Signal &s, const Voice &v, const std::vector<Syllable> &syllables, double start,
                 uint32_t seed);

// Filters in place.
void LowPass(Signal &s, double cutoff);
void HighPass(Signal &s, double cutoff);
// A feedback echo (delay in seconds, feedback 0..1, wet level 0..1).
void Echo(Signal &s, double delay, double feedback, double wet);
// Scales to the given peak (0..1); silence stays silent.
void Normalize(Signal &s, double peak);
// Rounds the loudest moments off (a gentle saturation): the quiet parts keep the level Normalize(peak)
// gives them, the loudest sample comes to `peak` x tanh(drive) / drive (3 dB lower at the usual drive).
// Many sounds that play at once then sum to lower peaks at about the same loudness.
constexpr double SoftenDrive = 1.2;
void SoftenPeaks(float *samples, size_t count, double peak, double drive = SoftenDrive);
void NormalizeSoftly(Signal &s, double peak);
// Makes the end meet the start, for a sound that loops: the last `overlap` seconds fade into the first.
void MakeLoop(Signal &s, double overlap);
// A fade in and out at the ends (seconds).
void FadeEnds(Signal &s, double in, double out);

std::vector<int16_t> ToPcm16(const std::vector<float> &samples);
