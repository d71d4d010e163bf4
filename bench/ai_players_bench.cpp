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
// After them it plays the slowest steps of the runs with sound off again, each from the start of its
// round, and prints the least CPU time of three plays with what the step did (path searches, visibility
// queries): on a busy machine, or a virtual one whose host runs other work, a step's measured CPU time
// can take in time the thread never ran, so one run's slowest step tells little by itself. The runs with
// sound off time each step by the wall clock only to choose those steps (it never reads less than the
// CPU time, and asking for it costs next to nothing, where asking for the thread's CPU time is a system
// call that would add to every step).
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
#include "core/play_aid.h"
#include "creatures/walk_paths.h"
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

double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The slowest step of each run, per argument, with the run's steps: the benchmark's repetitions are the
// runs of the most steps (the shorter ones before them only size the runs).
std::vector<std::pair<int64_t, double>> SlowestSteps[3];

const char *const ArgumentNames[3] = {"lists and reuse off", "lists and reuse on",
                                      "lists and reuse on, sound off"};

TAiScene *Scene = nullptr;

// A step of the runs with sound off that can be played again: the seed and start time of its round
// (started with sound off and played only so), its place in the round, its CPU time in the run and the
// state hash after it.
struct TSlowStep {
    uint32_t Seed;
    int32_t StartTime;
    int64_t Index;
    double Ms;
    uint64_t Hash;
};
// The CPU time a step may take.
constexpr double StepMsWanted = 5.0;
// Kept: the five slowest steps and every step over the time wanted, up to a hundred.
constexpr size_t SlowStepsKept = 5, SlowStepsMost = 100;
std::vector<TSlowStep> SlowSteps; // the slowest first
bool QuietRound = false;          // the level now played can be played again
int64_t RoundSteps = 0;           // steps of it played

bool WorthKeeping(double ms) {
    return SlowSteps.size() < SlowStepsKept || (ms > StepMsWanted && SlowSteps.size() < SlowStepsMost) ||
           ms > SlowSteps.back().Ms;
}

void KeepSlowStep(const TSlowStep &step) {
    const auto at =
        std::find_if(SlowSteps.begin(), SlowSteps.end(), [&](const TSlowStep &s) { return s.Ms < step.Ms; });
    SlowSteps.insert(at, step);
    while (SlowSteps.size() > SlowStepsMost ||
           (SlowSteps.size() > SlowStepsKept && SlowSteps.back().Ms <= StepMsWanted))
        SlowSteps.pop_back();
}

void GameStepsWithSevenComputerPlayers(benchmark::State &state) {
    if (!Scene->Error().empty()) {
        state.SkipWithError(Scene->Error().c_str());
        return;
    }
    Scene->SetWalkQueries(state.range(0) != 0);
    const uint8_t sound = SoundEnabled;
    const bool quiet = state.range(0) == 2;
    if (quiet)
        SoundEnabled = 0;
    if (!quiet) {
        QuietRound = false;
    } else if (!QuietRound) {
        Scene->StartLevel();
        QuietRound = true;
        RoundSteps = 0;
    }
    double slowest = 0;
    int32_t slowestAt = 0;
    for (auto _ : state) {
        if (LevelOver) {
            state.PauseTiming();
            Scene->StartLevel();
            RoundSteps = 0;
            state.ResumeTiming();
        }
        FrameTicks = 1;
        const double before = quiet ? WallSeconds() : CpuSeconds();
        GameFrame();
        const double spent = (quiet ? WallSeconds() : CpuSeconds()) - before;
        if (spent > slowest) {
            slowest = spent;
            slowestAt = GameTime;
        }
        GameTime += FrameTicks;
        if (quiet && WorthKeeping(spent * 1000)) {
            state.PauseTiming();
            KeepSlowStep({Scene->Seed(), Scene->StartTime(), RoundSteps, spent * 1000, GameStateHash()});
            state.ResumeTiming();
        }
        ++RoundSteps;
    }
    Scene->SetWalkQueries(true);
    SoundEnabled = sound;
    state.counters["level"] = Scene->Level();
    state.counters["rounds"] = Scene->Rounds();
    state.counters["walk_points"] = WalkPointCount;
    state.counters["players"] = PlayerCount;
    state.counters["slowest_step_ms"] = slowest * 1000;
    state.counters["steps_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    std::printf("%s: slowest step %.3f ms of %s, at game time %d\n", ArgumentNames[state.range(0)],
                slowest * 1000, quiet ? "wall time" : "CPU", slowestAt);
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
        std::printf("slowest step, %s: median %.3f ms of %s over %zu runs (%s); at most 5 ms wanted: %s\n",
                    ArgumentNames[fast], median, fast == 2 ? "wall time" : "CPU", runs.size(), list.c_str(),
                    median <= 5.0 ? "met" : "NOT MET");
    }
}
// Plays each round with a kept step again from its start, three times, timing the kept steps, and takes
// each one's least CPU time: the machine's other work can stretch a measured step but never shorten it.
// Every step not kept took at most the time wanted in the run.
void ReplaySlowSteps() {
    if (SlowSteps.empty())
        return;
    const uint8_t sound = SoundEnabled;
    SoundEnabled = 0;
    Scene->SetWalkQueries(true);
    std::vector<TSlowStep> steps = SlowSteps;
    std::sort(steps.begin(), steps.end(), [](const TSlowStep &a, const TSlowStep &b) {
        return a.Seed != b.Seed ? a.Seed < b.Seed : a.Index < b.Index;
    });
    struct TPlayed {
        double Least = 1e9;
        bool Same = true;
        uint32_t Searches = 0, Reruns = 0, Queries = 0, Updates = 0;
    };
    std::vector<TPlayed> played(steps.size());
    for (size_t first = 0; first < steps.size();) {
        size_t end = first;
        while (end < steps.size() && steps[end].Seed == steps[first].Seed)
            ++end;
        for (int play = 0; play < 3; ++play) {
            GameTime = steps[first].StartTime;
            Scene->StartLevel(steps[first].Seed);
            size_t next = first;
            for (int64_t i = 0; next < end && !LevelOver; ++i) {
                const bool timed = steps[next].Index == i;
                WalkWork.Clear();
                FrameTicks = 1;
                const double before = CpuSeconds();
                GameFrame();
                const double spent = CpuSeconds() - before;
                GameTime += FrameTicks;
                if (!timed)
                    continue;
                TPlayed &p = played[next];
                p.Least = std::min(p.Least, spent);
                p.Same = p.Same && GameStateHash() == steps[next].Hash;
                p.Searches = WalkWork.Searches;
                p.Reruns = WalkWork.FullReruns;
                p.Queries = WalkWork.VisibleQueries;
                p.Updates = WalkWork.LinkUpdates;
                ++next;
            }
        }
        first = end;
    }
    size_t worst = 0;
    for (size_t i = 0; i < steps.size(); ++i)
        if (played[i].Least > played[worst].Least)
            worst = i;
    std::printf("steps over %.0f ms in the runs with sound off, or their five slowest, played again: %zu\n",
                StepMsWanted, steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        const TPlayed &p = played[i];
        if (i != worst && p.Least * 1000 <= 1.0 && p.Same)
            continue;
        std::printf(
            "  step %lld of the round with seed %u: %.3f ms in the run, %.3f ms played again (least of "
            "3, %s); %u path searches (%u run again in full), %u visibility queries worked out, %u "
            "passes over the walk links\n",
            static_cast<long long>(steps[i].Index), steps[i].Seed, steps[i].Ms, p.Least * 1000,
            p.Same ? "the same state" : "NOT THE SAME STATE", p.Searches, p.Reruns, p.Queries, p.Updates);
    }
    const double worstMs = played[worst].Least * 1000;
    std::printf("slowest step played again, sound off: %.3f ms of CPU; at most %.0f ms wanted: %s\n", worstMs,
                StepMsWanted, worstMs <= StepMsWanted ? "met" : "NOT MET");
    SoundEnabled = sound;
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
    ReplaySlowSteps();
    return result;
}
