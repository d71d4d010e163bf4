#include "tools/lib/demo_music.h"

#include "tools/lib/mix_measure.h"
#include "tools/lib/synth.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

namespace {

constexpr uint32_t Rate = 44100;
constexpr float Quality = 0.0f; // about 64 kbit/s

enum class Kind { Menu, Prisons, Caves, Forest, Rocks };

// Scales as semitones above the root.
const std::vector<int> Minor = {0, 2, 3, 5, 7, 8, 10};
const std::vector<int> Dorian = {0, 2, 3, 5, 7, 9, 10};
const std::vector<int> Phrygian = {0, 1, 3, 5, 7, 8, 10};
const std::vector<int> MinorPenta = {0, 3, 5, 7, 10};
const std::vector<int> MajorPenta = {0, 2, 4, 7, 9};

struct TrackStyle {
    const char *Name;
    double Seconds; // at least: a track is whole bars long
    double Bpm;
    int Root; // MIDI note of the bass's root
    const std::vector<int> *Scale;
    Kind Style;
};

// In the archive's order; each track in the style of the world that plays it most.
const TrackStyle Tracks[] = {
    {"menu", 32, 72, 50, &Dorian, Kind::Menu},          {"rocks", 32, 140, 45, &Minor, Kind::Rocks},
    {"track02", 20, 150, 40, &Phrygian, Kind::Rocks},   {"track03", 22, 88, 48, &Minor, Kind::Prisons},
    {"track04", 22, 100, 47, &Minor, Kind::Caves},      {"track06", 20, 112, 55, &MajorPenta, Kind::Forest},
    {"track07", 20, 132, 43, &Dorian, Kind::Rocks},     {"track09", 22, 92, 52, &Phrygian, Kind::Prisons},
    {"track12", 24, 84, 45, &Phrygian, Kind::Caves},    {"track14", 20, 118, 57, &MajorPenta, Kind::Forest},
    {"track15", 20, 100, 50, &Dorian, Kind::Forest},    {"track18", 20, 108, 53, &MinorPenta, Kind::Forest},
    {"track19", 20, 144, 42, &MinorPenta, Kind::Rocks}, {"wood", 32, 104, 55, &MinorPenta, Kind::Forest},
};

double Hz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// The MIDI note of scale degree d (any integer) above the root.
int NoteOf(const TrackStyle &t, int d) {
    const int n = static_cast<int>(t.Scale->size());
    const int octave = d >= 0 ? d / n : -((-d + n - 1) / n);
    return t.Root + 12 * octave + (*t.Scale)[static_cast<size_t>(d - octave * n)];
}

struct Stereo {
    std::vector<float> L, R;
    explicit Stereo(size_t frames) : L(frames, 0.0f), R(frames, 0.0f) {}
    // Adds a mono part at a place from -1 (left) to 1 (right).
    void Mix(const Signal &s, double pan, double level) {
        const double a = (pan + 1) * 0.785398163;
        const float l = static_cast<float>(std::cos(a) * level), r = static_cast<float>(std::sin(a) * level);
        for (size_t i = 0; i < s.Frames() && i < L.size(); ++i) {
            L[i] += s.S[i] * l;
            R[i] += s.S[i] * r;
        }
    }
    // Adds what lies past `frames` to the start, and keeps `frames`.
    void FoldTail(size_t frames) {
        for (size_t i = frames; i < L.size(); ++i) {
            L[i - frames] += L[i];
            R[i - frames] += R[i];
        }
        L.resize(std::min(frames, L.size()));
        R.resize(L.size());
    }
    std::vector<float> Interleaved(double peak) const {
        float top = 0;
        for (size_t i = 0; i < L.size(); ++i)
            top = std::max({top, std::fabs(L[i]), std::fabs(R[i])});
        const float k = top > 0 ? static_cast<float>(peak / top) : 0.0f;
        std::vector<float> out(L.size() * 2);
        for (size_t i = 0; i < L.size(); ++i) {
            out[2 * i] = L[i] * k;
            out[2 * i + 1] = R[i] * k;
        }
        return out;
    }
};

void Play(Signal &s, Wave w, double at, double length, double hz, double amplitude, double attack,
          double decay, double release, double vibrato = 0) {
    Tone t;
    t.Shape = w;
    t.Start = at;
    t.Length = length;
    t.F0 = t.F1 = hz;
    t.Amplitude = amplitude;
    t.Attack = attack;
    t.Decay = decay;
    t.Release = release;
    t.VibratoDepth = vibrato;
    t.VibratoRate = vibrato > 0 ? 5.5 : 0;
    AddTone(s, t);
}

void Drum(Signal &s, double at, double f0, double f1, double amplitude, double decay) {
    Tone t;
    t.Start = at;
    t.Length = decay * 1.5;
    t.F0 = f0;
    t.F1 = f1;
    t.Amplitude = amplitude;
    t.Attack = 0.001;
    t.Decay = decay;
    AddTone(s, t);
}

void Hit(Signal &s, double at, double low, double high, double amplitude, double decay, uint32_t seed) {
    AddBand(s, at, decay * 1.5, low, high, amplitude, decay, seed);
}

// A melody of eighth notes over two bars: degrees (or -100 for a rest).
std::vector<int> Motif(SynthRandom &r, double rest, int low, int high) {
    std::vector<int> m(16, -100);
    int d = (low + high) / 2;
    for (int i = 0; i < 16; ++i) {
        if (i > 0 && r.Between(0, 1) < rest)
            continue;
        d = std::clamp(d + static_cast<int>(r.Below(5)) - 2, low, high);
        m[static_cast<size_t>(i)] = d;
    }
    m[15] = -100;
    return m;
}

enum class Part { Bass, Chords, Melody, Drums };

// What every part of a track follows: the beat, the chords and the two motifs of the melody.
struct Plan {
    double Beat, Bar, Eighth;
    int Bars;
    const int *Progression;
    std::vector<int> MotifA, MotifB;
};

Plan PlanOf(const TrackStyle &t) {
    static const int progressions[][4] = {
        {0, 5, 2, 6}, {0, 3, 4, 0}, {0, 6, 5, 6}, {0, 2, 5, 4}, {0, 5, 3, 4}};
    SynthRandom r(SeedOf(t.Name));
    Plan p;
    p.Beat = 60.0 / t.Bpm;
    p.Bar = 4 * p.Beat;
    p.Eighth = p.Beat / 2;
    // Whole bars, and as many as it takes: a track that ended with a part of a bar of nothing would be
    // heard as a silence before the next track, or before the menu's track starts again.
    p.Bars = static_cast<int>(std::ceil(t.Seconds / p.Bar - 1e-9));
    p.Progression = progressions[r.Below(5)];
    const double rest = t.Style == Kind::Caves ? 0.6 : t.Style == Kind::Prisons ? 0.5 : 0.25;
    p.MotifA = Motif(r, rest, 7, 14);
    p.MotifB = Motif(r, rest, 5, 12);
    return p;
}

void RenderBass(const TrackStyle &t, const Plan &p, int b, Signal &s) {
    const double at = b * p.Bar;
    const int root = NoteOf(t, p.Progression[b % 4]);
    switch (t.Style) {
    case Kind::Menu:
        Play(s, Wave::Sine, at, p.Bar, Hz(root - 12), 0.5, 0.3, 0, 0.5);
        break;
    case Kind::Prisons:
        Play(s, Wave::Saw, at, p.Bar / 2, Hz(root - 12), 0.35, 0.05, 0, 0.2);
        Play(s, Wave::Saw, at + p.Bar / 2, p.Bar / 2, Hz(root - 12), 0.3, 0.05, 0, 0.2);
        break;
    case Kind::Rocks:
        for (int e = 0; e < 8; ++e)
            Play(s, Wave::Saw, at + e * p.Eighth, p.Eighth * 0.9, Hz(root - 12 + (e == 6 ? 7 : 0)), 0.4,
                 0.005, 0.3, 0.02);
        break;
    default:
        for (int q = 0; q < 4; ++q)
            Play(s, Wave::Triangle, at + q * p.Beat, p.Beat * 0.8, Hz(root - (q == 2 ? 5 : 0)), 0.5, 0.005,
                 0.35, 0.05);
        break;
    }
}

void RenderChords(const TrackStyle &t, const Plan &p, int b, Signal &s) {
    const double at = b * p.Bar, bar = p.Bar;
    const int chord = p.Progression[b % 4];
    const int root = NoteOf(t, chord);
    const int third = NoteOf(t, chord + 2) + 12, fifth = NoteOf(t, chord + 4) + 12;
    for (int n : {root + 12, third, fifth}) {
        switch (t.Style) {
        case Kind::Menu:
            Play(s, Wave::Triangle, at, bar * 1.05, Hz(n), 0.15, bar * 0.4, 0, bar * 0.4);
            break;
        case Kind::Prisons:
            Play(s, Wave::Saw, at, bar, Hz(n), 0.08, 0.3, 0, 0.3);
            Play(s, Wave::Saw, at, bar, Hz(n) * 1.006, 0.08, 0.3, 0, 0.3);
            break;
        case Kind::Caves:
            Play(s, Wave::Sine, at, bar, Hz(n), 0.12, 0.5, 0, 0.5);
            break;
        case Kind::Forest:
            Play(s, Wave::Sine, at, bar, Hz(n), 0.07, 0.2, 0, 0.3);
            break;
        case Kind::Rocks:
            if (n != third) // a power chord
                for (int e = 0; e < 8; e += 2)
                    Play(s, Wave::Square, at + e * p.Eighth, p.Eighth * 1.6, Hz(n), 0.09, 0.005, 0.4, 0.05);
            break;
        }
    }
}

// From the third bar on: two bars of one motif, then of the other.
void RenderMelody(const TrackStyle &t, const Plan &p, int b, Signal &s) {
    if (b < 2)
        return;
    const std::vector<int> &m = (b / 4) % 2 == 0 ? p.MotifA : p.MotifB;
    for (int e = 0; e < 8; ++e) {
        const int d = m[static_cast<size_t>((b % 2) * 8 + e)];
        if (d == -100)
            continue;
        const double start = b * p.Bar + e * p.Eighth;
        const double hz = Hz(NoteOf(t, d));
        switch (t.Style) {
        case Kind::Menu:
        case Kind::Prisons:
            Play(s, Wave::Sine, start, 1.2, hz, 0.25, 0.002, 0.9, 0.1);
            Play(s, Wave::Sine, start, 1.0, hz * 2.76, 0.08, 0.002, 0.5, 0.1);
            break;
        case Kind::Caves:
            Play(s, Wave::Sine, start, 0.25, hz * 2, 0.3, 0.002, 0.18, 0.05);
            break;
        case Kind::Forest:
            Play(s, Wave::Sine, start, p.Eighth * 1.8, hz * 2, 0.25, 0.04, 0, 0.08, 0.25);
            break;
        case Kind::Rocks:
            Play(s, Wave::Square, start, p.Eighth * 0.95, hz, 0.12, 0.005, 0, 0.03);
            break;
        }
    }
}

void RenderDrums(const TrackStyle &t, const Plan &p, int b, Signal &s, SynthRandom &r) {
    const uint32_t seed = SeedOf(t.Name) + static_cast<uint32_t>(b) * 64;
    for (int e = 0; e < 8; ++e) {
        const double when = b * p.Bar + e * p.Eighth;
        const uint32_t k = static_cast<uint32_t>(e);
        switch (t.Style) {
        case Kind::Rocks:
            if (e == 0 || e == 3 || e == 4)
                Drum(s, when, 130, 45, 0.9, 0.15);
            if (e == 2 || e == 6)
                Hit(s, when, 1500, 6000, 0.6, 0.12, seed + k);
            Hit(s, when, 7000, 0, 0.2, 0.03, seed + 10 + k);
            break;
        case Kind::Forest:
            if (e == 0 || e == 5)
                Drum(s, when, 180, 110, 0.6, 0.18);
            if (e % 2 == 1)
                Hit(s, when, 4000, 9000, 0.2, 0.05, seed + k);
            break;
        case Kind::Prisons:
            if (e == 0)
                Drum(s, when, 90, 60, 0.8, 0.35);
            if (e == 4 && b % 2 == 1) { // chains
                Play(s, Wave::Sine, when, 0.4, 900, 0.1, 0.001, 0.25, 0.05);
                Play(s, Wave::Sine, when, 0.4, 2484, 0.06, 0.001, 0.2, 0.05);
            }
            break;
        case Kind::Caves:
            if (r.Below(6) == 0) // drips
                Drum(s, when + r.Between(0, 0.1), 1400, 2100, 0.25, 0.04);
            break;
        case Kind::Menu:
            break;
        }
    }
}

// The loudness (K-weighted, gated) every track is heard at as the game plays it. The game plays the menu's
// track and the worlds' themes at the music volume, every other track at 65 % of it (3.1 dB less): those
// are made that much louder, so that neither leaving a level for the menus nor one track following another
// jumps louder or softer.
constexpr double HeardLoudness = -19.0;
constexpr double BesideThemeLift = 3.1;
// The ceiling of a levelled track, about 4 dB below full scale: above the knee its peaks are rounded off.
constexpr double LevelCeiling = 0.63, LevelKnee = 0.45;

bool PlaysAtFullVolume(const TrackStyle &t) {
    const std::string name = t.Name;
    return name == "menu" || name == "wood" || name == "rocks";
}

float RoundOffPeak(float v) {
    const double a = std::fabs(v);
    if (a <= LevelKnee)
        return v;
    const double room = LevelCeiling - LevelKnee;
    const double rounded = LevelKnee + room * std::tanh((a - LevelKnee) / room);
    return static_cast<float>(v < 0 ? -rounded : rounded);
}

// Brings stereo samples to a loudness; peaks the gain would raise past the knee are rounded off, which
// takes a little loudness, given back by the next pass.
void LevelTo(double target, std::vector<float> &stereo) {
    for (int pass = 0; pass < 4; ++pass) {
        const double now = MeasureMix(stereo.data(), stereo.size() / 2, 2, Rate).LoudnessDb;
        if (now <= -100 || std::fabs(target - now) < 0.05)
            return;
        const float gain = static_cast<float>(std::pow(10.0, (target - now) / 20));
        for (float &v : stereo)
            v = RoundOffPeak(v * gain);
    }
}

void Level(const TrackStyle &t, std::vector<float> &stereo) {
    LevelTo(HeardLoudness + (PlaysAtFullVolume(t) ? 0.0 : BesideThemeLift), stereo);
}

std::vector<float> Compose(const TrackStyle &t) {
    const Plan p = PlanOf(t);
    // The menu's track starts again as soon as it ends: what its last bar rings on past its end is heard
    // over its start, as one bar rings into the next, and it neither fades in nor out.
    const bool loops = t.Style == Kind::Menu;
    const size_t frames = static_cast<size_t>(p.Bars * p.Bar * Rate), tail = loops ? Rate : 0;
    Stereo mix(frames + tail);
    // One part at a time through one buffer.
    Signal part(Rate, static_cast<double>(frames + tail) / Rate);
    SynthRandom drips(SeedOf(t.Name) + 1);
    const struct {
        Part Which;
        double Pan, Level;
    } parts[] = {{Part::Bass, 0.0, 1.0},
                 {Part::Chords, -0.4, 0.8},
                 {Part::Melody, 0.35, 0.9},
                 {Part::Drums, 0.1, 0.8}};
    for (const auto &pp : parts) {
        std::fill(part.S.begin(), part.S.end(), 0.0f);
        for (int b = 0; b < p.Bars; ++b) {
            switch (pp.Which) {
            case Part::Bass:
                RenderBass(t, p, b, part);
                break;
            case Part::Chords:
                RenderChords(t, p, b, part);
                break;
            case Part::Melody:
                RenderMelody(t, p, b, part);
                break;
            case Part::Drums:
                RenderDrums(t, p, b, part, drips);
                break;
            }
        }
        if (t.Style == Kind::Caves && pp.Which == Part::Melody)
            Echo(part, p.Beat * 0.75, 0.45, 0.5);
        if (t.Style == Kind::Caves && pp.Which == Part::Drums)
            Echo(part, p.Beat * 0.5, 0.5, 0.6);
        if ((t.Style == Kind::Rocks || t.Style == Kind::Prisons) && pp.Which == Part::Chords)
            LowPass(part, 2500);
        if ((t.Style == Kind::Rocks || t.Style == Kind::Prisons) && pp.Which == Part::Bass)
            LowPass(part, 1200);
        mix.Mix(part, pp.Pan, pp.Level);
    }
    if (loops)
        mix.FoldTail(frames);
    // Its loudest moments rounded off further than the effects' (to 5 dB below full scale) while its body
    // stands 1 dB higher: the music is heard all the time under the fights, which need the headroom above
    // it.
    constexpr double MusicDrive = 1.6;
    std::vector<float> out = mix.Interleaved(0.98);
    SoftenPeaks(out.data(), out.size(), 1.1, MusicDrive);
    if (loops) {
        Level(t, out);
        return out;
    }
    // In over half a second, out over the last two (the sound of its last bar, not a silence after it).
    const size_t in = Rate / 2, fade = 2 * Rate;
    for (size_t i = 0; i < frames; ++i) {
        const double g = std::min({1.0, static_cast<double>(i) / in, static_cast<double>(frames - i) / fade});
        out[2 * i] *= static_cast<float>(g);
        out[2 * i + 1] *= static_cast<float>(g);
    }
    Level(t, out);
    return out;
}

SoundPakEntry OggEntry(const std::string &name, const std::vector<float> &stereo, uint32_t serial,
                       int32_t group) {
    SoundPakEntry e;
    e.Name = name;
    if (!BuildOggVorbis(stereo, 2, Rate, Quality, serial, e.Body))
        e.Body.clear();
    e.Format = SoundPakOgg;
    e.Group = group;
    e.Length = static_cast<int32_t>(stereo.size() / 2 * 100 / Rate);
    return e;
}

} // namespace

const std::vector<std::string> &DemoMusicNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const TrackStyle &t : Tracks)
            n.push_back(t.Name);
        return n;
    }();
    return names;
}

std::vector<SoundPakEntry> DemoMusicEntries() {
    constexpr size_t count = sizeof Tracks / sizeof Tracks[0];
    std::vector<SoundPakEntry> entries(count);
    // A few workers take the tracks one by one: the same bytes whatever the order they finish in.
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i = next++; i < count; i = next++)
            entries[i] = OggEntry(Tracks[i].Name, Compose(Tracks[i]), SeedOf(Tracks[i].Name), 1);
    };
    std::vector<std::thread> workers;
    for (size_t w = 1; w < std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4); ++w)
        workers.emplace_back(work);
    work();
    for (std::thread &t : workers)
        t.join();
    return entries;
}

SoundPakEntry DemoLogosEntry() {
    // A swelling chord, a kettle drum, and a bell motif rising over it: about nine seconds.
    const double seconds = 9.0;
    Signal low(Rate, seconds), bells(Rate, seconds);
    for (double midi : {38.0, 45.0, 50.0, 57.0, 62.0})
        Play(low, Wave::Triangle, 0, seconds, Hz(midi), 0.2, 3.0, 0, 3.5);
    Drum(low, 0.0, 80, 50, 1.0, 0.8);
    Drum(low, 4.0, 80, 50, 0.8, 0.8);
    const double motif[] = {62, 66, 69, 74, 73, 69, 74, 78};
    for (int i = 0; i < 8; ++i) {
        Play(bells, Wave::Sine, 1.0 + i * 0.6, 2.0, Hz(motif[i]), 0.3, 0.002, 1.4, 0.3);
        Play(bells, Wave::Sine, 1.0 + i * 0.6, 1.5, Hz(motif[i]) * 2.76, 0.08, 0.002, 0.6, 0.3);
    }
    Echo(bells, 0.3, 0.35, 0.4);
    Stereo mix(low.Frames());
    mix.Mix(low, 0.0, 1.0);
    mix.Mix(bells, 0.3, 0.8);
    std::vector<float> out = mix.Interleaved(0.75);
    // The logo screens play it as a menu sound, at the full effects volume, before the menus' track at the
    // music volume, 55 % (4.3 dB less) by default: it stands that much lower, and a little more, so that
    // the menus' music comes in neither softer nor louder.
    LevelTo(HeardLoudness - 5.0, out);
    const size_t fade = Rate;
    for (size_t i = 0; i < fade; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(fade);
        out[out.size() - 2 - 2 * i] *= g;
        out[out.size() - 1 - 2 * i] *= g;
    }
    return OggEntry("Logos", out, SeedOf("Logos"), 1);
}

bool WriteDemoMusic(const std::string &dataDir) {
    std::string error;
    if (WriteSoundPak(dataDir + "/02", DemoMusicEntries(), &error))
        return true;
    std::fprintf(stderr, "demo music: %s\n", error.c_str());
    return false;
}
