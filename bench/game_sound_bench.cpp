// What sound costs the game: the game step (the game frame and the sound update of its tick, without
// drawing) on the largest demo level with seven computer players, with sound off, with sound on OpenAL's
// null device (which mixes on a thread of its own, as a sound card does), and with sound on the stepped
// device of the fixed-step clock (which mixes each step's 441 frames in the game's thread). Each variant
// plays the same 40 rounds of the level's first 1,000 steps from the seeds 1 to 40, round by round in
// turn (the order rotating from round to round), so that a change of the machine's load weighs on all
// three alike; each round of each variant starts at the same game time, and the engines are switched and
// the levels started outside the timing. Times are the game thread's processor time over each round's
// steps (a sound card, or the null device's thread, mixes beside it).
//
// Sound draws on the game's random numbers, so the variants cannot play the same game: the share of the
// step that sound adds (sound on against sound off, the figure that counts, aim at most 10 % on the null
// device) comes with its standard error over the rounds. Beside it the program prints the time the
// sound-on runs spent inside the sound calls themselves, a measure of sound's own cost that does not
// depend on the games differing: their share of each round's time-stamp counter ticks (less what the
// counter's reads cost), applied to the round's processor time. Set SOUND_BENCH_ROUNDS to see each round.
// Run it headless, on one core, e.g.
//   SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null taskset -c 3 build/bench_game_sound_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include "bench/ai_scene.h"
#include "bench/run_benchmarks.h"
#include "core/game_frame.h"
#include "core/game_state.h"
#include "media/ambience.h"
#include "media/music.h"
#include "media/sound.h"
#include "media/sound_call_time.h"
#include "media/sound_catalogue.h"
#include "media/sound_time.h"

namespace {

TAiScene *Scene = nullptr;

constexpr int32_t StepsPerRound = 1000, Rounds = 40;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// An engine with the catalogue of handles it loaded: the one the game plays on is in the globals.
struct TEngine {
    std::unique_ptr<TSounds> Sounds;
    TMenuSounds Menu;
    TEffectSounds Effects;
    TBeastSounds Beasts;
    THeroSounds Heroes;
};
enum : int { NullEngine, SteppedEngine };
TEngine Engines[2];
int EngineInUse = NullEngine;

// The sound state that outlives a level (the loops' handles, the music's place), as the scene left it: every
// round of every variant starts from it.
struct TCarriedSound {
    int32_t Gate = GateLoopSound, River = RiverLoopSound, Trees = TreesLoopSound;
    int32_t Heart1 = HeartbeatSound1, Heart2 = HeartbeatSound2;
    int16_t Track = MusicTrackIndex;
    uint8_t NonTheme = NonThemeTrack;
    void Restore() const {
        GateLoopSound = Gate, RiverLoopSound = River, TreesLoopSound = Trees;
        HeartbeatSound1 = Heart1, HeartbeatSound2 = Heart2;
        MusicTrackIndex = Track;
        NonThemeTrack = NonTheme;
    }
};

// Every sound of the engine in use stopped, then engine `e` (and its handles) in use.
void UseEngine(int e) {
    SoundEnabled = 1;
    StopMusic();
    StopAllSounds();
    if (e == EngineInUse)
        return;
    TEngine &from = Engines[EngineInUse], &to = Engines[e];
    from = TEngine{std::move(SoundSystem), MenuSounds, EffectSounds, BeastSounds, HeroSounds};
    SoundSystem = std::move(to.Sounds);
    MenuSounds = to.Menu;
    EffectSounds = to.Effects;
    BeastSounds = to.Beasts;
    HeroSounds = to.Heroes;
    EngineInUse = e;
}

// Beside the engine the scene's start-up made on the null device, one on the stepped device.
bool MakeTheSteppedEngine() {
    UseEngine(NullEngine);
    Engines[NullEngine] = TEngine{std::move(SoundSystem), MenuSounds, EffectSounds, BeastSounds, HeroSounds};
    UseSteppedSound("");
    EffectSounds.Loaded = HeroSounds.Loaded = 0;
    SoundEnabled = 1;
    SoundsInit();
    InMenu = 0;
    EngineInUse = SteppedEngine;
    return SoundSystem != nullptr;
}

struct TVariant {
    const char *Name;
    int Engine;
    bool Sound;
    // A step in each round: all of it, and inside the sound calls.
    std::vector<double> RoundMicroseconds, RoundCallMicroseconds;
    uint64_t Calls = 0; // sound calls timed, over all rounds
    static double Mean(const std::vector<double> &values) {
        double sum = 0;
        for (const double v : values)
            sum += v;
        return values.empty() ? 0 : sum / static_cast<double>(values.size());
    }
};
enum : int { Off, NullDevice, SteppedDevice, VariantCount };
TVariant Variants[VariantCount] = {
    {"sound off", NullEngine, false, {}, {}},
    {"the null device", NullEngine, true, {}, {}},
    {"the stepped device", SteppedEngine, true, {}, {}},
};

// Time-stamp counter ticks that timing an empty call adds.
double TicksPerEmptyCall = 0;

// Plays round `round` (1..Rounds) of variant `v` from game time `gameTime`; a level that a player wins is
// started again with another seed.
void PlayRound(TVariant &v, uint32_t round, int32_t gameTime, const TCarriedSound &carried) {
    UseEngine(v.Engine);
    SoundEnabled = v.Sound ? 1 : 0;
    carried.Restore();
    GameTime = gameTime;
    Scene->StartLevel(round);
    SoundCallTime = TSoundCallTime{};
    SoundCallTime.On = v.Sound;
    uint32_t restarts = 0;
    double seconds = 0, start = ThreadSeconds();
    uint64_t ticks = 0, startTicks = SoundCallTicks();
    for (int32_t step = 0; step < StepsPerRound; ++step) {
        if (LevelOver) {
            seconds += ThreadSeconds() - start;
            ticks += SoundCallTicks() - startTicks;
            SoundCallTime.On = false;
            Scene->StartLevel(round + 1000 * ++restarts);
            SoundCallTime.On = v.Sound;
            startTicks = SoundCallTicks();
            start = ThreadSeconds();
        }
        FrameTicks = 1;
        AdvanceSoundTime(FrameTicks);
        GameFrame();
        GameTime += FrameTicks;
        SoundFrame(1);
    }
    ticks += SoundCallTicks() - startTicks;
    seconds += ThreadSeconds() - start;
    SoundCallTime.On = false;
    // The counter runs on while the thread waits for the processor (another thread or another machine on
    // the core): the calls' share of the round's ticks, applied to its processor time, leaves that out.
    const double callTicks = std::max(0.0, static_cast<double>(SoundCallTime.Ticks) -
                                               TicksPerEmptyCall * static_cast<double>(SoundCallTime.Calls));
    const double us = seconds * 1e6 / StepsPerRound;
    v.RoundMicroseconds.push_back(us);
    v.RoundCallMicroseconds.push_back(ticks > 0 ? us * callTicks / static_cast<double>(ticks) : 0);
    v.Calls += SoundCallTime.Calls;
}

void MeasureTheCallTimer() {
    SoundCallTime = TSoundCallTime{};
    SoundCallTime.On = true;
    constexpr int Calls = 1000000;
    for (int i = 0; i < Calls; ++i) {
        const TSoundCallTimer timer;
        benchmark::ClobberMemory();
    }
    SoundCallTime.On = false;
    TicksPerEmptyCall = static_cast<double>(SoundCallTime.Ticks) / Calls;
    SoundCallTime = TSoundCallTime{};
}

void GameStep(benchmark::State &state) {
    if (!Scene->Error().empty()) {
        state.SkipWithError(Scene->Error().c_str());
        return;
    }
    if (!SoundSystem || !MakeTheSteppedEngine()) {
        state.SkipWithError("no sound engine");
        return;
    }
    MeasureTheCallTimer();
    const TCarriedSound carried;
    for (auto _ : state) {
        int32_t gameTime = GameTime;
        for (uint32_t round = 1; round <= Rounds; ++round) {
            for (int i = 0; i < VariantCount; ++i)
                PlayRound(Variants[(static_cast<int>(round) + i) % VariantCount], round, gameTime, carried);
            gameTime += 2 * StepsPerRound;
        }
    }
    UseEngine(NullEngine);
    Engines[SteppedEngine].Sounds.reset();
    for (const TVariant &v : Variants)
        state.counters[v.Name] = TVariant::Mean(v.RoundMicroseconds);
    if (std::getenv("SOUND_BENCH_ROUNDS") != nullptr)
        for (uint32_t r = 0; r < Rounds; ++r)
            std::fprintf(stderr, "round %u: %.2f %.2f %.2f us a step, %.2f %.2f inside the sound calls\n",
                         r + 1, Variants[Off].RoundMicroseconds[r], Variants[NullDevice].RoundMicroseconds[r],
                         Variants[SteppedDevice].RoundMicroseconds[r],
                         Variants[NullDevice].RoundCallMicroseconds[r],
                         Variants[SteppedDevice].RoundCallMicroseconds[r]);
}

BENCHMARK(GameStep)->Iterations(1)->Unit(benchmark::kSecond);

void PrintShare(const TVariant &on) {
    const TVariant &off = Variants[Off];
    const double offUs = TVariant::Mean(off.RoundMicroseconds), onUs = TVariant::Mean(on.RoundMicroseconds);
    if (offUs <= 0 || onUs <= 0)
        return;
    // The rounds' differences: their spread gives the standard error of the mean difference.
    const size_t n = on.RoundMicroseconds.size();
    double sum = 0, squares = 0;
    for (size_t r = 0; r < n; ++r) {
        const double d = on.RoundMicroseconds[r] - off.RoundMicroseconds[r];
        sum += d;
        squares += d * d;
    }
    const double mean = sum / static_cast<double>(n);
    const double error =
        n > 1 ? std::sqrt((squares - sum * mean) / static_cast<double>(n - 1) / static_cast<double>(n)) : 0;
    const double steps = static_cast<double>(n) * StepsPerRound;
    const double callUs = TVariant::Mean(on.RoundCallMicroseconds);
    std::printf(
        "inside the sound calls on %s: %.1f us a step (%.1f calls): %+.1f %% of the step with sound off\n",
        on.Name, callUs, static_cast<double>(on.Calls) / steps, callUs / offUs * 100);
    std::printf("sound on %s: %.1f us a step against %.1f us with sound off: sound is %+.1f %% of the step "
                "(standard error %.1f %%)\n",
                on.Name, onUs, offUs, (onUs - offUs) / offUs * 100, error / offUs * 100);
}

} // namespace

int main(int argc, char **argv) {
    TAiScene scene;
    Scene = &scene;
    const int status = RunBenchmarks(argc, argv);
    PrintShare(Variants[SteppedDevice]);
    PrintShare(Variants[NullDevice]);
    return status;
}
