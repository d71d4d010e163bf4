// What sound costs the game: the game step (the game frame and the sound update of its tick, without
// drawing) on the largest demo level with seven computer players, with sound off, with sound on OpenAL's
// null device (which mixes on a thread of its own, as a sound card does), and with sound on the stepped
// device of the fixed-step clock (which mixes each step's 441 frames in the game's thread). Sound draws on
// the game's random numbers, so the variants cannot play the same game: each plays the same 40 rounds of
// the level's first 1,000 steps from the seeds 1 to 40 instead. Times are the game thread's processor
// time (a sound card, or the null device's thread, mixes beside it). At the end the program prints the
// share of the step that sound adds; the aim is at most 10 % on the null device. Run it headless, e.g.
//   SDL_VIDEODRIVER=offscreen build/bench_game_sound_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>

#include "bench/ai_scene.h"
#include "bench/run_benchmarks.h"
#include "core/game_frame.h"
#include "core/game_state.h"
#include "media/sound.h"
#include "media/sound_time.h"

namespace {

TAiScene *Scene = nullptr;

enum class TSoundSetUp { Off, NullDevice, SteppedDevice };
double MicrosecondsPerStep[3] = {0, 0, 0};

// Starts the engine again on the stepped device (the scene's start-up gave it the null device).
void UseTheSteppedDevice() {
    if (SteppedSound())
        return;
    StopAllSounds();
    SoundSystem.reset();
    UseSteppedSound("");
    EffectSounds.Loaded = HeroSounds.Loaded = 0;
    SoundEnabled = 1;
    SoundsInit();
    InMenu = 0;
}

constexpr int32_t StepsPerRound = 1000, Rounds = 40;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void GameStep(benchmark::State &state, TSoundSetUp setUp) {
    if (!Scene->Error().empty()) {
        state.SkipWithError(Scene->Error().c_str());
        return;
    }
    if (setUp == TSoundSetUp::SteppedDevice)
        UseTheSteppedDevice();
    SoundEnabled = setUp == TSoundSetUp::Off ? 0 : 1;
    if (!SoundSystem) {
        state.SkipWithError("no sound engine");
        return;
    }
    uint32_t round = 0;
    int32_t step = 0;
    double seconds = 0;
    for (auto _ : state) {
        if (step++ % StepsPerRound == 0 || LevelOver) {
            state.PauseTiming();
            StopAllSounds();
            Scene->StartLevel(++round);
            state.ResumeTiming();
        }
        const double start = ThreadSeconds();
        FrameTicks = 1;
        AdvanceSoundTime(FrameTicks);
        GameFrame();
        GameTime += FrameTicks;
        SoundFrame(1);
        seconds += ThreadSeconds() - start;
    }
    MicrosecondsPerStep[static_cast<int>(setUp)] = seconds * 1e6 / static_cast<double>(state.iterations());
    state.counters["level"] = Scene->Level();
    state.counters["us_per_step"] = MicrosecondsPerStep[static_cast<int>(setUp)];
}

BENCHMARK_CAPTURE(GameStep, SoundOff, TSoundSetUp::Off)->Iterations(StepsPerRound * Rounds);
BENCHMARK_CAPTURE(GameStep, SoundOnNullDevice, TSoundSetUp::NullDevice)->Iterations(StepsPerRound * Rounds);
BENCHMARK_CAPTURE(GameStep, SoundOnSteppedDevice, TSoundSetUp::SteppedDevice)->Iterations(StepsPerRound * Rounds);

void PrintShare(const char *what, TSoundSetUp setUp) {
    const double off = MicrosecondsPerStep[0], on = MicrosecondsPerStep[static_cast<int>(setUp)];
    if (off > 0 && on > 0)
        std::printf("sound on %s: %.1f us a step against %.1f us with sound off: sound is %+.1f %% of the step\n",
                    what, on, off, (on - off) / off * 100);
}

} // namespace

int main(int argc, char **argv) {
    TAiScene scene;
    Scene = &scene;
    const int status = RunBenchmarks(argc, argv);
    PrintShare("the null device", TSoundSetUp::NullDevice);
    PrintShare("the stepped device", TSoundSetUp::SteppedDevice);
    return status;
}
