#include "tools/lib/demo_sounds.h"

#include "tools/lib/demo_music.h"
#include "tools/lib/mix_measure.h"
#include "tools/lib/synth.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

namespace {

constexpr uint32_t Rate = 22050;

Signal Blank(double seconds) {
    return Signal(Rate, seconds);
}

// Levels in dB of a group of sounds against the rest, whose peaks are rounded off to stand at about -5 dB
// of full scale. A level mixes up to 40 voices at once, over its music; the sounds heard most often
// together (every hero's cries in a fight, every hero's footsteps, the beasts) stand lower, so that such a
// mix keeps within full scale while it sounds about as loud as before.
constexpr double CryLevelDb = -10;
constexpr double StepLevelDb = -16;
constexpr double BeastLevelDb = -4;
// Sounds started several times at once (every key found at the same moment, a golem's stones): their copies
// add up in phase.
constexpr double ManyCopiesLevelDb = -4;
// A hero's special skill is used in the thick of a fight, over its cries.
constexpr double SkillLevelDb = -3;
const std::set<std::string> ManyCopies = {"Key Find", "Key Put"};

// Then no sound is louder (K-weighted and gated, as the music is levelled) than its kind may be heard: a
// level's whole mix, whatever it holds, sits about as loud as the menus (their music alone) and as every
// other level. The game plays the music at -23.3 by default (-19 at full music volume, turned down to
// 55 %): a single effect stands a little below it; a hero's cries, heard from every hero in a fight and
// from the player's own hero at full volume, lower; the sounds heard over and over for as long as
// something lasts (the loops, a bat's wings, mana flowing in, keys found together, a golem's stones)
// lower still; and the river and the trees, heard as they are wherever a hero walks near them, are a bed
// well under the music.
constexpr double EffectLoudest = -26;
constexpr double CryLoudest = -31;
constexpr double RepeatedLoudest = -30;
constexpr double BedLoudest = -34;
const std::set<std::string> Repeated = {
    "Gate Loop", "Magnet ActiveLoop", "FireBall Loop", "Zemtras", "Heart", "Ghost",
    "Bat",       "Mana Tanking",      "Key Find",      "Key Put"};
const std::set<std::string> Beds = {"River Loop", "Trees Loop"};

Signal AtLevel(Signal s, double db) {
    const float gain = static_cast<float>(std::pow(10.0, db / 20));
    for (float &v : s.S)
        v *= gain;
    return s;
}

// The sound turned down to `loudest` when it is louder; a quieter one is kept as it is.
Signal NoLouderThan(Signal s, double loudest) {
    const double now = MeasureMix(s.S.data(), s.Frames(), 1, s.Rate).LoudnessDb;
    return now > loudest ? AtLevel(std::move(s), loudest - now) : s;
}

// The loudest a sound of the effects or the beasts is heard at.
double LoudestOf(const std::string &name) {
    return Beds.count(name) != 0 ? BedLoudest : Repeated.count(name) != 0 ? RepeatedLoudest : EffectLoudest;
}

// ---- Building blocks ----

// A dull impact: a falling low tone and a short noise.
void Thud(Signal &s, double at, double hz, double amplitude, uint32_t seed) {
    Tone t;
    t.Start = at;
    t.Length = 0.25;
    t.F0 = hz;
    t.F1 = hz * 0.55;
    t.Amplitude = amplitude;
    t.Attack = 0.002;
    t.Decay = 0.18;
    AddTone(s, t);
    AddBand(s, at, 0.08, 0, hz * 8, amplitude * 0.6, 0.05, seed);
}

// Noise whose band closes from `high` to `highEnd` as it fades: a hiss dying, a blast rolling away.
void Falling(Signal &s, double at, double length, double low, double high, double highEnd, double amplitude,
             double decay, uint32_t seed) {
    NoiseBurst n;
    n.Start = at;
    n.Length = length;
    n.Low = low;
    n.High = high;
    n.HighEnd = highEnd;
    n.Amplitude = amplitude;
    n.Decay = decay;
    n.Seed = seed;
    AddNoise(s, n);
}

// A struck piece of metal: inharmonic partials that ring out.
void Clang(Signal &s, double at, double hz, double amplitude, double ring) {
    const double partials[] = {1.0, 2.76, 5.40, 8.93};
    const double levels[] = {1.0, 0.6, 0.35, 0.2};
    for (int i = 0; i < 4; ++i) {
        Tone t;
        t.Start = at;
        t.Length = ring;
        t.F0 = t.F1 = hz * partials[i];
        t.Amplitude = amplitude * levels[i];
        t.Attack = 0.001;
        t.Decay = ring * (1.0 - 0.2 * i);
        AddTone(s, t);
    }
}

// A bell-like note.
void Chime(Signal &s, double at, double hz, double amplitude, double ring = 0.6) {
    const double partials[] = {1.0, 2.0, 3.01, 4.2};
    for (int i = 0; i < 4; ++i) {
        Tone t;
        t.Start = at;
        t.Length = ring;
        t.F0 = t.F1 = hz * partials[i];
        t.Amplitude = amplitude / (1 + i);
        t.Attack = 0.002;
        t.Decay = ring / (1 + 0.5 * i);
        AddTone(s, t);
    }
}

// Noise swept through a band: wind, a blade, a whoosh.
void Swish(Signal &s, double at, double length, double from, double to, double amplitude, uint32_t seed) {
    NoiseBurst n;
    n.Start = at;
    n.Length = length;
    n.Low = from * 0.5;
    n.LowEnd = to * 0.5;
    n.High = from * 1.5;
    n.HighEnd = to * 1.5;
    n.Amplitude = amplitude;
    n.Attack = length * 0.3;
    n.Release = length * 0.5;
    n.Seed = seed;
    AddNoise(s, n);
}

void Note(Signal &s, Wave shape, double at, double length, double hz, double amplitude, double decay = 0,
          double hz1 = 0) {
    Tone t;
    t.Shape = shape;
    t.Start = at;
    t.Length = length;
    t.F0 = hz;
    t.F1 = hz1 > 0 ? hz1 : hz;
    t.Amplitude = amplitude;
    t.Decay = decay;
    AddTone(s, t);
}

// A creaking hinge: a rough tone that jitters up.
void Creak(Signal &s, double at, double length, double from, double to, double amplitude) {
    Tone t;
    t.Shape = Wave::Saw;
    t.Start = at;
    t.Length = length;
    t.F0 = from;
    t.F1 = to;
    t.Amplitude = amplitude;
    t.Attack = 0.03;
    t.Release = 0.08;
    t.VibratoDepth = 2.0;
    t.VibratoRate = 23;
    AddTone(s, t);
}

Signal Finish(Signal s, double peak = 0.8) {
    LowPass(s, 9000);
    FadeEnds(s, 0.002, 0.01);
    NormalizeSoftly(s, peak);
    return s;
}

// A foot in water: a splash and a gulp, higher or lower.
Signal Splash(double pitch, uint32_t seed) {
    Signal s = Blank(0.35);
    Swish(s, 0, 0.3, 800 * pitch, 1700 * pitch, 0.8, seed);
    Note(s, Wave::Sine, 0.02, 0.1, 500 * pitch, 0.2, 0.06, 900 * pitch);
    return Finish(s);
}

// A sound that loops without a seam.
Signal FinishLoop(Signal s, double overlap, double peak = 0.7) {
    NormalizeSoftly(s, peak);
    MakeLoop(s, overlap);
    return s;
}

// ---- Menu sounds and effects ----

using Recipe = std::function<Signal(uint32_t seed)>;

struct Named {
    const char *Name;
    Recipe Make;
};

// Two heavy doors, two light ones, containers, traps, items and the rest of the world's sounds.
std::vector<Named> EffectRecipes() {
    return {
        {"Select",
         [](uint32_t) {
             Signal s = Blank(0.16);
             Note(s, Wave::Triangle, 0, 0.07, 880, 0.5, 0.08);
             Note(s, Wave::Triangle, 0.06, 0.1, 1320, 0.5, 0.1);
             return Finish(s);
         }},
        {"Swap",
         [](uint32_t seed) {
             Signal s = Blank(0.28);
             Swish(s, 0, 0.28, 600, 3000, 0.6, seed);
             Note(s, Wave::Sine, 0.05, 0.2, 500, 0.3, 0, 900);
             return Finish(s);
         }},
        {"MenuTick",
         [](uint32_t seed) {
             Signal s = Blank(0.05);
             Note(s, Wave::Square, 0, 0.04, 2000, 0.4, 0.015);
             AddBand(s, 0, 0.02, 3000, 0, 0.5, 0.01, seed);
             return Finish(s, 0.6);
         }},
        {"Caddy Close 01",
         [](uint32_t seed) {
             Signal s = Blank(0.45);
             Creak(s, 0, 0.2, 260, 180, 0.2);
             Thud(s, 0.2, 140, 0.8, seed);
             Note(s, Wave::Triangle, 0.2, 0.1, 420, 0.3, 0.05);
             return Finish(s);
         }},
        {"Caddy Open 01",
         [](uint32_t seed) {
             Signal s = Blank(0.6);
             Thud(s, 0, 200, 0.3, seed);
             Creak(s, 0.05, 0.5, 170, 290, 0.35);
             return Finish(s);
         }},
        {"DoorClose 01",
         [](uint32_t seed) { // a stone door
             Signal s = Blank(1.0);
             Swish(s, 0, 0.6, 250, 120, 0.5, seed);
             Thud(s, 0.55, 70, 1.0, seed + 1);
             return Finish(s);
         }},
        {"DoorOpen 01",
         [](uint32_t seed) {
             Signal s = Blank(1.0);
             Swish(s, 0, 0.95, 120, 300, 0.7, seed);
             Note(s, Wave::Saw, 0, 0.95, 55, 0.15, 0, 70);
             return Finish(s);
         }},
        {"DoorClose",
         [](uint32_t seed) { // a wooden door of the forest
             Signal s = Blank(0.7);
             Creak(s, 0, 0.3, 300, 220, 0.3);
             Thud(s, 0.3, 160, 0.9, seed);
             Note(s, Wave::Triangle, 0.3, 0.2, 330, 0.25, 0.08);
             return Finish(s);
         }},
        {"DoorOpen",
         [](uint32_t) {
             Signal s = Blank(0.9);
             Creak(s, 0, 0.85, 200, 420, 0.5);
             return Finish(s);
         }},
        {"Teleport 01",
         [](uint32_t seed) {
             Signal s = Blank(0.9);
             Note(s, Wave::Sine, 0, 0.85, 300, 0.4, 0, 2400);
             Note(s, Wave::Sine, 0, 0.85, 450, 0.25, 0, 3600);
             Swish(s, 0.1, 0.7, 2000, 7000, 0.25, seed);
             return Finish(s);
         }},
        {"Gilotina Down",
         [](uint32_t seed) {
             Signal s = Blank(0.7);
             Swish(s, 0, 0.3, 4000, 1500, 0.5, seed);
             Clang(s, 0.28, 310, 0.8, 0.4);
             Thud(s, 0.28, 90, 0.6, seed + 1);
             return Finish(s);
         }},
        {"Gilotina Down 2",
         [](uint32_t seed) {
             Signal s = Blank(0.7);
             Swish(s, 0, 0.25, 5000, 2000, 0.5, seed);
             Clang(s, 0.24, 370, 0.8, 0.45);
             return Finish(s);
         }},
        {"Gilotina Kill",
         [](uint32_t seed) {
             Signal s = Blank(0.6);
             Thud(s, 0, 110, 1.0, seed);
             Falling(s, 0.03, 0.4, 200, 1200, 300, 0.6, 0.3, seed + 1);
             return Finish(s);
         }},
        {"Clapec",
         [](uint32_t seed) { // nippers snap shut
             Signal s = Blank(0.4);
             AddBand(s, 0, 0.03, 1500, 0, 1.0, 0.02, seed);
             Clang(s, 0, 620, 0.6, 0.3);
             return Finish(s);
         }},
        {"Clapec 2",
         [](uint32_t seed) {
             Signal s = Blank(0.4);
             AddBand(s, 0, 0.03, 1000, 0, 1.0, 0.02, seed);
             Clang(s, 0.01, 480, 0.6, 0.3);
             return Finish(s);
         }},
        {"Kopie",
         [](uint32_t seed) { // spears shoot up
             Signal s = Blank(0.55);
             Swish(s, 0, 0.15, 1500, 6000, 0.7, seed);
             Clang(s, 0.13, 900, 0.5, 0.35);
             return Finish(s);
         }},
        {"Kopie2",
         [](uint32_t seed) { // and slide back
             Signal s = Blank(0.5);
             Swish(s, 0, 0.3, 5000, 1200, 0.6, seed);
             Clang(s, 0.28, 700, 0.3, 0.2);
             return Finish(s);
         }},
        {"Steam",
         [](uint32_t seed) {
             Signal s = Blank(0.9);
             AddBand(s, 0, 0.85, 2500, 0, 0.8, 0, seed);
             return Finish(s);
         }},
        {"Steam 2",
         [](uint32_t seed) {
             Signal s = Blank(0.6);
             for (int i = 0; i < 3; ++i) {
                 AddBand(s, i * 0.18, 0.15, 3000, 0, 0.8, 0, seed + static_cast<uint32_t>(i));
             }
             return Finish(s);
         }},
        {"Emiter",
         [](uint32_t seed) {
             Signal s = Blank(0.7);
             Swish(s, 0, 0.65, 300, 1200, 0.8, seed);
             Note(s, Wave::Saw, 0, 0.6, 80, 0.2, 0.5, 120);
             return Finish(s);
         }},
        {"Put 2",
         [](uint32_t seed) { // a bomb laid: a click and a fuse
             Signal s = Blank(0.6);
             Thud(s, 0, 180, 0.6, seed);
             AddBand(s, 0.08, 0.5, 4000, 0, 0.3, 0, seed + 1);
             return Finish(s);
         }},
        {"Put 2b",
         [](uint32_t seed) { // a flame hissing out in water
             Signal s = Blank(0.7);
             Falling(s, 0, 0.65, 1500, 8000, 2500, 0.8, 0.5, seed);
             return Finish(s);
         }},
        {"Put 23b",
         [](uint32_t seed) { // an item fizzling in water
             Signal s = Blank(0.5);
             for (int i = 0; i < 5; ++i)
                 Note(s, Wave::Sine, i * 0.07, 0.06, 700 + 150 * i, 0.3, 0.04, 1100 + 150 * i);
             Swish(s, 0, 0.45, 3000, 1500, 0.3, seed);
             return Finish(s);
         }},
        {"Put 3",
         [](uint32_t seed) { // a fire trap laid
             Signal s = Blank(0.5);
             Clang(s, 0, 240, 0.7, 0.35);
             Thud(s, 0, 150, 0.4, seed);
             return Finish(s);
         }},
        {"Put 4",
         [](uint32_t) { // a mana sucker put
             Signal s = Blank(0.5);
             for (int i = 0; i < 4; ++i)
                 Note(s, Wave::Sine, i * 0.1, 0.1, 400.0 + 60 * i, 0.5, 0.07, 900.0 + 80 * i);
             return Finish(s);
         }},
        {"Put 5",
         [](uint32_t) { // a magnet laid
             Signal s = Blank(0.5);
             Note(s, Wave::Square, 0, 0.45, 120, 0.3, 0.35);
             Note(s, Wave::Sine, 0, 0.45, 240, 0.4, 0.35);
             return Finish(s);
         }},
        {"Put 6",
         [](uint32_t) { // a teleport's exit
             Signal s = Blank(0.7);
             Chime(s, 0, 988, 0.6);
             Chime(s, 0.1, 1319, 0.5);
             return Finish(s);
         }},
        {"Put 6b",
         [](uint32_t) { // its entrance
             Signal s = Blank(0.7);
             Chime(s, 0, 659, 0.6);
             Chime(s, 0.1, 494, 0.5);
             return Finish(s);
         }},
        {"Magnet ActiveLoop",
         [](uint32_t) { // a hum of whole cycles in 1 s
             Signal s = Blank(1.1);
             Note(s, Wave::Sine, 0, 1.1, 60, 0.5);
             Note(s, Wave::Triangle, 0, 1.1, 120, 0.3);
             Note(s, Wave::Sine, 0, 1.1, 181, 0.15);
             for (size_t i = 0; i < s.Frames(); ++i)
                 s.S[i] *= static_cast<float>(0.8 + 0.2 * std::sin(6.2831853 * 4 * i / Rate));
             return FinishLoop(s, 0.1);
         }},
        {"Trap 3",
         [](uint32_t seed) { // a fire trap sprung
             Signal s = Blank(0.9);
             Swish(s, 0, 0.5, 400, 2500, 0.9, seed);
             for (int i = 0; i < 8; ++i) {
                 AddBand(s, 0.2 + 0.08 * i, 0.02, 2000, 0, 0.5, 0.01, seed + 1 + static_cast<uint32_t>(i));
             }
             return Finish(s);
         }},
        {"Trap 4",
         [](uint32_t) { // a mana sucker's shot: a zap
             Signal s = Blank(0.35);
             Note(s, Wave::Saw, 0, 0.3, 1800, 0.5, 0.2, 200);
             Note(s, Wave::Square, 0, 0.3, 900, 0.2, 0.2, 150);
             return Finish(s);
         }},
        {"Key Find",
         [](uint32_t) {
             Signal s = Blank(0.7);
             Chime(s, 0, 784, 0.5, 0.4);
             Chime(s, 0.1, 988, 0.5, 0.4);
             Chime(s, 0.2, 1175, 0.6, 0.5);
             return Finish(s);
         }},
        {"Key Put",
         [](uint32_t) {
             Signal s = Blank(0.7);
             Chime(s, 0, 1175, 0.5, 0.4);
             Chime(s, 0.1, 988, 0.5, 0.4);
             Chime(s, 0.2, 784, 0.6, 0.5);
             return Finish(s);
         }},
        {"Nothing",
         [](uint32_t) { // nothing to be done: a low buzz
             Signal s = Blank(0.3);
             Note(s, Wave::Square, 0, 0.12, 150, 0.5, 0.2);
             Note(s, Wave::Square, 0.14, 0.14, 120, 0.5, 0.2);
             LowPass(s, 1500);
             return Finish(s);
         }},
        {"Switch",
         [](uint32_t seed) {
             Signal s = Blank(0.35);
             Note(s, Wave::Square, 0, 0.03, 1500, 0.4, 0.01);
             Thud(s, 0.08, 220, 0.7, seed);
             Clang(s, 0.08, 520, 0.2, 0.15);
             return Finish(s);
         }},
        {"Mana Tanking",
         [](uint32_t) { // mana flowing in: a rising bubble tone
             Signal s = Blank(1.1);
             for (int i = 0; i < 10; ++i)
                 Note(s, Wave::Sine, i * 0.1, 0.1, 300.0 + 50 * i, 0.4, 0.08, 500.0 + 60 * i);
             Note(s, Wave::Sine, 0, 1.1, 220, 0.2, 0, 440);
             return Finish(s);
         }},
        {"Mana Tanking 2",
         [](uint32_t) { // and full
             Signal s = Blank(0.6);
             Chime(s, 0, 880, 0.5, 0.5);
             Note(s, Wave::Sine, 0, 0.5, 440, 0.3, 0.4, 330);
             return Finish(s);
         }},
        {"Start",
         [](uint32_t) { // a fanfare
             Signal s = Blank(1.2);
             const double notes[] = {392, 523, 659, 784};
             for (int i = 0; i < 4; ++i) {
                 Note(s, Wave::Saw, i * 0.12, i == 3 ? 0.7 : 0.14, notes[i], 0.25, i == 3 ? 0.9 : 0.2);
                 Note(s, Wave::Square, i * 0.12, i == 3 ? 0.7 : 0.14, notes[i] / 2, 0.12, i == 3 ? 0.9 : 0.2);
             }
             LowPass(s, 4000);
             return Finish(s);
         }},
        {"Message",
         [](uint32_t) {
             Signal s = Blank(0.4);
             Chime(s, 0, 1047, 0.5, 0.2);
             Chime(s, 0.12, 1568, 0.5, 0.25);
             return Finish(s);
         }},
        {"FireBall Loop",
         [](uint32_t seed) { // a fireball's roar
             Signal s = Blank(1.1);
             AddBand(s, 0, 1.1, 0, 900, 1.0, 0, seed, false);
             for (size_t i = 0; i < s.Frames(); ++i)
                 s.S[i] *= static_cast<float>(0.7 + 0.3 * std::sin(6.2831853 * 7 * i / Rate));
             return FinishLoop(s, 0.1);
         }},
        {"FireBall Crash",
         [](uint32_t seed) {
             Signal s = Blank(1.2);
             Falling(s, 0, 1.1, 0, 3000, 300, 1.0, 0.8, seed);
             Thud(s, 0, 60, 0.8, seed + 1);
             return Finish(s);
         }},
        {"FadeEff 01",
         [](uint32_t seed) { // a screen fading: a whoosh up
             Signal s = Blank(1.0);
             Swish(s, 0, 1.0, 300, 4000, 0.7, seed);
             Note(s, Wave::Sine, 0, 1.0, 200, 0.2, 0, 800);
             return Finish(s, 0.6);
         }},
        {"FadeEff 02",
         [](uint32_t seed) { // and down
             Signal s = Blank(1.0);
             Swish(s, 0, 1.0, 4000, 300, 0.7, seed);
             Note(s, Wave::Sine, 0, 1.0, 800, 0.2, 0, 200);
             return Finish(s, 0.6);
         }},
        {"River Loop",
         [](uint32_t seed) { // running water
             Signal s = Blank(2.2);
             AddBand(s, 0, 2.2, 300, 2500, 0.8, 0, seed, false);
             SynthRandom r(seed + 1);
             for (int i = 0; i < 30; ++i)
                 Note(s, Wave::Sine, r.Between(0, 2.0), 0.05, r.Between(600, 1400), 0.08, 0.04,
                      r.Between(1500, 2500));
             return FinishLoop(s, 0.2);
         }},
        {"Trees Loop",
         [](uint32_t seed) { // wind in the leaves
             Signal s = Blank(2.2);
             AddBand(s, 0, 2.2, 1500, 7000, 0.6, 0, seed, false);
             for (size_t i = 0; i < s.Frames(); ++i)
                 s.S[i] *= static_cast<float>(0.55 + 0.45 * std::sin(6.2831853 * 0.5 * i / Rate));
             return FinishLoop(s, 0.2);
         }},
        {"Gate Loop",
         [](uint32_t) { // the exit gate's pull: a shimmering chord
             Signal s = Blank(2.2);
             for (double hz : {110.0, 165.0, 220.0, 277.0})
                 Note(s, Wave::Sine, 0, 2.2, hz, 0.25);
             for (size_t i = 0; i < s.Frames(); ++i)
                 s.S[i] *= static_cast<float>(0.7 + 0.3 * std::sin(6.2831853 * 3 * i / Rate));
             return FinishLoop(s, 0.2);
         }},
        {"Zemtras",
         [](uint32_t seed) { // the earthquake's rumble
             Signal s = Blank(2.2);
             AddBand(s, 0, 2.2, 0, 150, 1.0, 0, seed, false);
             Note(s, Wave::Saw, 0, 2.2, 38, 0.2);
             return FinishLoop(s, 0.2);
         }},
        {"Lightening",
         [](uint32_t seed) { // a thunder crack
             Signal s = Blank(1.6);
             AddBand(s, 0, 0.1, 800, 0, 1.0, 0.08, seed);
             Falling(s, 0.05, 1.5, 0, 400, 120, 0.9, 1.2, seed + 1);
             return Finish(s);
         }},
        {"Heart",
         [](uint32_t) { // lub-dub, once a second
             Signal s = Blank(1.0);
             Note(s, Wave::Sine, 0.0, 0.12, 70, 0.9, 0.1, 45);
             Note(s, Wave::Sine, 0.22, 0.1, 60, 0.7, 0.08, 40);
             NormalizeSoftly(s, 0.8);
             return s;
         }},
        {"WalkWater 02", [](uint32_t seed) { return Splash(1.0, seed); }},
        {"WalkWater 03", [](uint32_t seed) { return Splash(1.3, seed); }},
        {"WalkWater 04", [](uint32_t seed) { return Splash(0.8, seed); }},
        {"FireEmiter 01",
         [](uint32_t seed) {
             Signal s = Blank(0.8);
             Swish(s, 0, 0.75, 200, 900, 1.0, seed);
             return Finish(s);
         }},
        {"FireEmiter 02",
         [](uint32_t seed) {
             Signal s = Blank(0.8);
             Swish(s, 0, 0.75, 900, 250, 1.0, seed);
             return Finish(s);
         }},
    };
}

// ---- Beasts ----

std::vector<Named> BeastRecipes() {
    return {
        {"Rat",
         [](uint32_t) {
             Signal s = Blank(0.35);
             for (int i = 0; i < 3; ++i)
                 Note(s, Wave::Triangle, i * 0.1, 0.06, 2600, 0.5, 0.05, 3400);
             return Finish(s);
         }},
        {"Rat_Death",
         [](uint32_t) {
             Signal s = Blank(0.5);
             Note(s, Wave::Triangle, 0, 0.45, 3500, 0.6, 0, 1200);
             return Finish(s);
         }},
        {"Frog",
         [](uint32_t) {
             Signal s = Blank(0.45);
             for (int i = 0; i < 2; ++i)
                 Note(s, Wave::Pulse25, i * 0.2, 0.16, 110, 0.5, 0.15, 95);
             LowPass(s, 1200);
             return Finish(s);
         }},
        {"Frog_Death",
         [](uint32_t seed) {
             Signal s = Blank(0.5);
             Note(s, Wave::Pulse25, 0, 0.3, 140, 0.5, 0.2, 60);
             Thud(s, 0.05, 120, 0.5, seed);
             LowPass(s, 1500);
             return Finish(s);
         }},
        {"Bat",
         [](uint32_t seed) { // wing beats
             Signal s = Blank(0.3);
             for (int i = 0; i < 4; ++i) {
                 AddBand(s, i * 0.07, 0.05, 300, 1500, 0.8, 0.04, seed + static_cast<uint32_t>(i));
             }
             return Finish(s);
         }},
        {"Bat_Whistle",
         [](uint32_t) {
             Signal s = Blank(0.25);
             Note(s, Wave::Sine, 0, 0.1, 6000, 0.5, 0.08, 8000);
             Note(s, Wave::Sine, 0.12, 0.1, 7000, 0.4, 0.08, 5500);
             return Finish(s);
         }},
        {"Spider_Death",
         [](uint32_t seed) {
             Signal s = Blank(0.4);
             for (int i = 0; i < 6; ++i) {
                 AddBand(s, i * 0.05, 0.03, 1500, 0, 0.8, 0.02, seed + static_cast<uint32_t>(i));
             }
             return Finish(s);
         }},
        {"Spider_Attack",
         [](uint32_t seed) {
             Signal s = Blank(0.35);
             AddBand(s, 0, 0.3, 3500, 0, 0.6, 0.25, seed);
             Note(s, Wave::Square, 0.02, 0.03, 2500, 0.3, 0.02);
             return Finish(s);
         }},
        {"Scorpion_Death",
         [](uint32_t seed) {
             Signal s = Blank(0.5);
             Thud(s, 0, 260, 0.6, seed);
             for (int i = 0; i < 4; ++i)
                 Note(s, Wave::Square, 0.1 + i * 0.07, 0.02, 1800 - 200 * i, 0.3, 0.02);
             return Finish(s);
         }},
        {"Scorpion_Attack",
         [](uint32_t) {
             Signal s = Blank(0.35);
             for (int i = 0; i < 5; ++i)
                 Note(s, Wave::Square, i * 0.05, 0.02, 2200, 0.4, 0.015);
             Note(s, Wave::Saw, 0.25, 0.08, 1200, 0.3, 0.05, 600);
             return Finish(s);
         }},
        {"Ghost",
         [](uint32_t) { // an eerie moan that loops
             Signal s = Blank(2.2);
             Tone t;
             t.Length = 2.2;
             t.F0 = t.F1 = 330;
             t.Amplitude = 0.4;
             t.Attack = 0;
             t.Release = 0;
             t.VibratoDepth = 1.5;
             t.VibratoRate = 1.0;
             AddTone(s, t);
             t.F0 = t.F1 = 494;
             t.Amplitude = 0.2;
             t.VibratoRate = 1.5;
             AddTone(s, t);
             return FinishLoop(s, 0.3);
         }},
        {"Snake",
         [](uint32_t seed) {
             Signal s = Blank(0.7);
             AddBand(s, 0, 0.65, 4000, 0, 0.7, 0, seed);
             return Finish(s);
         }},
    };
}

// ---- Heroes ----

// Beast Master, Magician, Skeleton Warrior, Fog Woman, Stone Golem, Knight, Orc The Sleuth.
Voice HeroVoice(int hero) {
    switch (hero) {
    case 1:
        return {105, 0.08, 0.1, 0.95};
    case 2:
        return {135, 0.05, 0.0, 1.0};
    case 3:
        return {95, 0.3, 0.5, 1.05};
    case 4:
        return {215, 0.12, 0.0, 1.2};
    case 5:
        return {62, 0.05, 0.3, 0.8};
    case 6:
        return {118, 0.04, 0.05, 1.0};
    default:
        return {85, 0.12, 0.35, 0.9};
    }
}

Signal Spoken(int hero, const std::vector<Syllable> &syllables, uint32_t seed, double tail = 0.1) {
    double length = tail;
    for (const Syllable &s : syllables)
        length += s.Length + s.Gap;
    Signal s = Blank(length);
    AddSpeech(s, HeroVoice(hero), syllables, 0.02, seed);
    return Finish(s, 0.85);
}

// A chat phrase: a few syllables, the last one called out.
Signal Phrase(int hero, int phrase, int variant, uint32_t seed) {
    static const int counts[2][10] = {{4, 3, 3, 2, 4, 3, 5, 2, 3, 4}, {2, 3, 2, 3, 2, 4, 3, 3, 2, 3}};
    static const char vowels[] = "aeiouaoem";
    SynthRandom r(seed);
    std::vector<Syllable> syllables;
    const int n = counts[variant][phrase];
    for (int i = 0; i < n; ++i) {
        Syllable s;
        s.From = vowels[r.Below(9)];
        s.To = vowels[r.Below(9)];
        s.Length = r.Between(0.11, 0.2);
        s.Pitch0 = r.Between(0.95, 1.15);
        s.Pitch1 = s.Pitch0 * r.Between(0.95, 1.08);
        s.Gap = r.Between(0.02, 0.06);
        if (i == n - 1) { // called out, falling
            s.Length = 0.28;
            s.Pitch0 = 1.3;
            s.Pitch1 = 0.9;
        }
        syllables.push_back(s);
    }
    return Spoken(hero, syllables, seed);
}

// A footstep on stone (Walk) or on the forest floor (Walk2); the number makes it a little different.
Signal Step(int hero, bool forest, int number, uint32_t seed) {
    const double weight = hero == 5 ? 2.0 : hero == 4 ? 0.6 : hero == 3 ? 0.8 : 1.0;
    Signal s = Blank(0.18);
    AddBand(s, 0, forest ? 0.15 : 0.1, forest ? 1500 : 150, forest ? 6500 : 2200 / weight + 150 * number,
            forest ? 0.6 : 0.8, forest ? 0.12 : 0.07, seed);
    Note(s, Wave::Sine, 0, 0.1, 110 / weight + 8 * number, forest ? 0.2 : 0.5 * weight, 0.06);
    if (hero == 3 && !forest) // bones
        Note(s, Wave::Triangle, 0.01, 0.04, 1400, 0.25, 0.02);
    // Short clicks far below the rest: their peaks are left as they are.
    LowPass(s, 9000);
    FadeEnds(s, 0.002, 0.01);
    Normalize(s, forest ? 0.5 : 0.6);
    return s;
}

// A short shout: one syllable from vowel a to b with a pitch contour.
Signal Shout(int hero, char a, char b, double length, double p0, double p1, uint32_t seed) {
    Syllable s;
    s.From = a;
    s.To = b;
    s.Length = length;
    s.Pitch0 = p0;
    s.Pitch1 = p1;
    s.Amplitude = 0.9;
    s.Gap = 0;
    return Spoken(hero, {s}, seed);
}

// The sound of a hero's special skill.
Signal Magic(int hero, int kind, uint32_t seed) {
    Signal s = Blank(0.9);
    switch (hero) {
    case 1: // the Beast Master casts a beast: a growl and a rising spell
        AddSpeech(s, HeroVoice(5), {{'m', 'o', 0.4, 0.9, 0.7, 0.7, 0}}, 0, seed);
        Note(s, Wave::Sine, 0.2, 0.6, kind == 2 ? 400 : 500, 0.3, 0, kind == 2 ? 1200 : 1600);
        break;
    case 2: // the Magician turns invisible
        Swish(s, 0, 0.8, 2000, 8000, 0.5, seed);
        Note(s, Wave::Sine, 0, 0.8, 800, 0.3, 0, 2400);
        break;
    case 4: // the Fog Woman vaporizes (1) and takes shape again (2)
        Swish(s, 0, 0.8, kind == 1 ? 300 : 3000, kind == 1 ? 3000 : 300, 0.7, seed);
        Note(s, Wave::Triangle, 0, 0.8, kind == 1 ? 300 : 900, 0.2, 0, kind == 1 ? 900 : 300);
        break;
    case 5: // the Stone Golem heaves stones
        Thud(s, 0, 80, 0.8, seed);
        Swish(s, 0.1, 0.5, 200, 800, 0.5, seed + 1);
        break;
    case 6: // the Knight's magic ring
        Chime(s, 0, 660, 0.5, 0.8);
        Chime(s, 0.05, 990, 0.4, 0.7);
        break;
    default: // the Orc sniffs out footsteps
        for (int i = 0; i < 3; ++i)
            Swish(s, i * 0.15, 0.12, 1500, 3000, 0.5, seed + static_cast<uint32_t>(i));
        Note(s, Wave::Sine, 0.5, 0.3, 600, 0.3, 0.25, 800);
        break;
    }
    return Finish(s);
}

// A boost announcement: the word, then its jingle.
Signal Boost(int hero, int boost, uint32_t seed) {
    static const char words[6][2] = {{'a', 'a'}, {'u', 'o'}, {'a', 'a'}, {'i', 'e'}, {'o', 'o'}, {'i', 'o'}};
    Signal s = Blank(1.0);
    const double after = AddSpeech(s, HeroVoice(hero),
                                   {{words[boost][0], words[boost][0], 0.16, 1.1, 1.15, 0.7, 0.03},
                                    {words[boost][1], words[boost][1], 0.24, 1.2, 0.9, 0.8, 0.05}},
                                   0.02, seed);
    switch (boost) {
    case 1: // boots
        Note(s, Wave::Triangle, after, 0.3, 500, 0.4, 0, 1500);
        break;
    case 2: // mana
        for (int i = 0; i < 4; ++i)
            Note(s, Wave::Sine, after + i * 0.06, 0.06, 600 + 120 * i, 0.3, 0.05, 900 + 120 * i);
        break;
    case 3: // shield
        Clang(s, after, 520, 0.4, 0.4);
        break;
    case 4: // sword
        Swish(s, after, 0.2, 2500, 6000, 0.5, seed + 1);
        Clang(s, after + 0.15, 1200, 0.2, 0.2);
        break;
    default: // vision
        Chime(s, after, 1320, 0.4, 0.4);
        Chime(s, after + 0.08, 1760, 0.3, 0.3);
        break;
    }
    return Finish(s, 0.85);
}

// Every sound of hero h with its name (after "H<h>_").
std::vector<std::pair<std::string, Signal>> HeroSoundsOf(int h) {
    std::vector<std::pair<std::string, Signal>> out;
    const std::string prefix = std::string("H") + static_cast<char>('0' + h) + "_";
    auto addAt = [&](double db, const std::string &suffix, const std::function<Signal(uint32_t)> &make,
                     double loudest = EffectLoudest) {
        const std::string name = prefix + suffix;
        out.push_back({name, NoLouderThan(AtLevel(make(SeedOf(name)), db), loudest)});
    };
    auto add = [&](const std::string &suffix, const std::function<Signal(uint32_t)> &make) {
        addAt(0, suffix, make);
    };
    auto cry = [&](const std::string &suffix, const std::function<Signal(uint32_t)> &make) {
        addAt(CryLevelDb, suffix, make, CryLoudest);
    };
    for (int n = 0; n <= 9; ++n)
        for (int v = 0; v < 2; ++v)
            add(std::to_string(n) + (v == 0 ? "a" : "b"),
                [&](uint32_t seed) { return Phrase(h, n, v, seed); });
    static const char *walks[8][2] = {{},
                                      {"01 02 03", "01 02 03"},
                                      {"10 11 12", "10 11 12"},
                                      {"01 02 03", "02"},
                                      {"02 03", "01"},
                                      {"01 02 03", "03"},
                                      {"01 02 03", "02"},
                                      {"01 02 03", "01"}};
    for (int forest = 0; forest < 2; ++forest) {
        const std::string numbers = walks[h][forest];
        for (size_t at = 0; at < numbers.size(); at += 3) {
            const std::string number = numbers.substr(at, 2);
            addAt(StepLevelDb, std::string(forest ? "Walk2 " : "Walk ") + number,
                  [&](uint32_t seed) { return Step(h, forest != 0, std::stoi(number) % 10, seed); });
        }
    }
    cry("Fight", [&](uint32_t seed) { return Shout(h, 'a', 'a', 0.25, 1.35, 0.95, seed); });
    cry("Au", [&](uint32_t seed) { return Shout(h, 'a', 'u', 0.35, 1.45, 1.0, seed); });
    static const std::vector<int> cries[8] = {
        {}, {1, 3, 5}, {}, {1}, {}, {1, 3, 4, 5, 6, 7}, {1, 3, 4, 5, 6, 7}, {}};
    for (int k : cries[h]) {
        static const char *pairs = "aoeaouioeauaeo";
        cry("Au" + std::to_string(k), [&](uint32_t seed) {
            return Shout(h, pairs[2 * (k - 1)], pairs[2 * (k - 1) + 1], 0.25 + 0.04 * k, 1.2 + 0.08 * k, 0.9,
                         seed);
        });
    }
    cry("He", [&](uint32_t seed) { return Shout(h, 'e', 'e', 0.15, 1.2, 1.1, seed); });
    cry("Hee", [&](uint32_t seed) { return Shout(h, 'e', 'i', 0.3, 1.3, 1.5, seed); });
    cry("Heee", [&](uint32_t seed) { return Shout(h, 'e', 'i', 0.7, 1.4, 1.7, seed); });
    cry("Death1", [&](uint32_t seed) { return Shout(h, 'a', 'o', 0.9, 1.3, 0.6, seed); });
    cry("Death2", [&](uint32_t seed) {
        Signal s = Shout(h, 'o', 'u', 1.0, 1.1, 0.5, seed);
        Thud(s, 0.85 * s.Seconds(), 90, 0.5, seed + 1);
        return Finish(s, 0.85);
    });
    if (h == 1) {
        addAt(SkillLevelDb, "Special2", [&](uint32_t seed) { return Magic(1, 2, seed); });
        addAt(SkillLevelDb, "Special3", [&](uint32_t seed) { return Magic(1, 3, seed); });
    }
    if (h == 4) {
        addAt(SkillLevelDb, "Magic 01", [&](uint32_t seed) { return Magic(4, 1, seed); });
        addAt(SkillLevelDb, "Magic 02", [&](uint32_t seed) { return Magic(4, 2, seed); });
    } else if (h != 1 && h != 3) {
        addAt(SkillLevelDb, "Magic", [&](uint32_t seed) { return Magic(h, 0, seed); });
    }
    if (h == 5)
        addAt(
            ManyCopiesLevelDb, "Stones",
            [&](uint32_t seed) {
                Signal s = Blank(0.3);
                Thud(s, 0, 160, 0.7, seed);
                Clang(s, 0, 900, 0.15, 0.1);
                return Finish(s);
            },
            RepeatedLoudest);
    static const char *boosts[] = {"", "boots", "mana", "shield", "sword", "vision"};
    for (int b = 1; b <= 5; ++b)
        add(std::string("boost_") + boosts[b], [&](uint32_t seed) { return Boost(h, b, seed); });
    return out;
}

SoundPakEntry WavEntry(const std::string &name, const Signal &s) {
    SoundPakEntry e;
    e.Name = name;
    e.Body = BuildWavImage(ToPcm16(s.S), 1, s.Rate);
    e.Format = SoundPakWav;
    e.Group = 0;
    e.Length = WavLengthHundredths(static_cast<uint32_t>(s.Frames() * 2), 1, s.Rate);
    return e;
}

} // namespace

std::vector<SoundPakEntry> DemoSoundEntries() {
    std::vector<SoundPakEntry> entries;
    for (const Named &n : EffectRecipes())
        entries.push_back(
            WavEntry(n.Name, NoLouderThan(AtLevel(n.Make(SeedOf(n.Name)),
                                                  ManyCopies.count(n.Name) != 0 ? ManyCopiesLevelDb : 0),
                                          LoudestOf(n.Name))));
    for (const Named &n : BeastRecipes())
        entries.push_back(
            WavEntry(n.Name, NoLouderThan(AtLevel(n.Make(SeedOf(n.Name)), BeastLevelDb), LoudestOf(n.Name))));
    entries.push_back(DemoLogosEntry());
    for (int h = 1; h <= 7; ++h)
        for (const auto &[name, signal] : HeroSoundsOf(h))
            entries.push_back(WavEntry(name, signal));
    return entries;
}

bool WriteDemoSounds(const std::string &dataDir) {
    std::string error;
    if (WriteSoundPak(dataDir + "/03", DemoSoundEntries(), &error))
        return true;
    std::fprintf(stderr, "demo sounds: %s\n", error.c_str());
    return false;
}
