// The game frame without drawing on the largest demo level with seven computer players: how many game
// steps a second one core runs (a real-time game runs 100), with the CPU time of the slowest step (the
// largest of each run; at the end, the median of the runs against the 5 ms a step may take). Run
// it headless, for example
//   SDL_VIDEODRIVER=offscreen build/bench_ai_players_bench
// The program keeps itself on the core it starts on. Argument 1 of the benchmark: the map's per-cell walk
// point lists, the reuse of visibility queries and the path search's bound by the least cost to the goal
// on; 0: all off (every query tries every walk point). Argument 2: as 1 with sound off, so that the
// slowest step is the game's own, without the sound library's calls.
// Before the benchmarks it plays the same steps both ways from the same seed and prints the two state
// hashes, which must be equal. Those two runs have sound off: a heard sound draws random numbers at times
// that the sound device's own clock decides.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sched.h>
#include <string>
#include <utility>
#include <vector>

#include "bench/ai_scene.h"
#include "bench/run_benchmarks.h"
#include "core/game_frame.h"
#include "core/game_state.h"
#include "creatures/walk_threads.h"
#include "data/map_data.h"
#include "data/map_loader.h"

namespace {

// The CPU time of this thread: the game's own, without the sound mixer's or any other thread's that
// shares the core. The walk graph's jobs run on this thread too (see main).
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The slowest step of each run, per argument, with the run's steps: the benchmark's repetitions are the
// runs of the most steps (the shorter ones before them only size the runs).
std::vector<std::pair<int64_t, double>> SlowestSteps[3];

const char *const ArgumentNames[3] = {"lists and reuse off", "lists and reuse on",
                                      "lists and reuse on, sound off"};

TAiScene *Scene = nullptr;

void GameStepsWithSevenComputerPlayers(benchmark::State &state) {
    if (!Scene->Error().empty()) {
        state.SkipWithError(Scene->Error().c_str());
        return;
    }
    Scene->SetWalkQueries(state.range(0) != 0);
    const uint8_t sound = SoundEnabled;
    if (state.range(0) == 2)
        SoundEnabled = 0;
    double slowest = 0;
    int32_t slowestAt = 0;
    for (auto _ : state) {
        if (LevelOver) {
            state.PauseTiming();
            Scene->StartLevel();
            state.ResumeTiming();
        }
        FrameTicks = 1;
        const double before = CpuSeconds();
        GameFrame();
        const double spent = CpuSeconds() - before;
        if (spent > slowest) {
            slowest = spent;
            slowestAt = GameTime;
        }
        GameTime += FrameTicks;
    }
    Scene->SetWalkQueries(true);
    SoundEnabled = sound;
    state.counters["level"] = Scene->Level();
    state.counters["rounds"] = Scene->Rounds();
    state.counters["walk_points"] = WalkPointCount;
    state.counters["players"] = PlayerCount;
    state.counters["slowest_step_ms"] = slowest * 1000;
    state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
    std::printf("%s: slowest step %.3f ms of CPU, at game time %d\n", ArgumentNames[state.range(0)],
                slowest * 1000, slowestAt);
    SlowestSteps[state.range(0)].push_back({static_cast<int64_t>(state.iterations()), slowest * 1000});
}

// The slowest step of every run and their median, against the 5 ms a step may take.
void PrintSlowestSteps() {
    for (int fast : {1, 2, 0}) {
        int64_t steps = 0;
        for (const auto &[n, ms] : SlowestSteps[fast])
            steps = std::max(steps, n);
        std::vector<double> runs;
        for (const auto &[n, ms] : SlowestSteps[fast])
            if (n == steps)
                runs.push_back(ms);
        if (runs.empty())
            continue;
        std::string list;
        for (double ms : runs)
            list += (list.empty() ? "" : ", ") + std::to_string(ms).substr(0, 6);
        std::sort(runs.begin(), runs.end());
        const double median = runs[runs.size() / 2];
        std::printf("slowest step, %s: median %.3f ms of CPU over %zu runs (%s); at most 5 ms wanted: %s\n",
                    ArgumentNames[fast], median, runs.size(), list.c_str(),
                    median <= 5.0 ? "met" : "NOT MET");
    }
}
BENCHMARK(GameStepsWithSevenComputerPlayers)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3.0)
    ->Repetitions(3);

// The state hash after the same steps from the same seed, with the lists and reuse on or off.
uint64_t HashAfterSteps(bool fast, int32_t steps) {
    const uint8_t sound = SoundEnabled;
    SoundEnabled = 0;
    Scene->SetWalkQueries(fast);
    Scene->StartLevel(12345);
    for (int32_t i = 0; i < steps && !LevelOver; ++i) {
        FrameTicks = 1;
        GameFrame();
        GameTime += FrameTicks;
    }
    const uint64_t hash = GameStateHash() ^ static_cast<uint64_t>(GameTime);
    Scene->SetWalkQueries(true);
    SoundEnabled = sound;
    return hash;
}

} // namespace

int main(int argc, char **argv) {
    // One core: the walk graph's bulk jobs run on the calling thread, where a step's CPU time counts them.
    WalkThreadCount = 1;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(std::max(sched_getcpu(), 0), &one);
    sched_setaffinity(0, sizeof one, &one);
    TAiScene scene;
    Scene = &scene;
    if (scene.Error().empty()) {
        const uint64_t with = HashAfterSteps(true, 20000), without = HashAfterSteps(false, 20000);
        std::printf("state hash after 20000 steps: lists and reuse on %016llx, off %016llx: %s\n",
                    static_cast<unsigned long long>(with), static_cast<unsigned long long>(without),
                    with == without ? "the same" : "DIFFERENT");
        scene.StartLevel();
    }
    const int result = RunBenchmarks(argc, argv);
    PrintSlowestSteps();
    return result;
}
