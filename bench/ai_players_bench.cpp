// The game frame without drawing on the largest demo level with seven computer players: how many game
// steps a second one core runs (a real-time game runs 100). Run it headless, for example
//   SDL_VIDEODRIVER=offscreen build/bench_ai_players_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench/largest_level.h"
#include "bench/run_benchmarks.h"
#include "core/game_frame.h"
#include "core/game_state.h"
#include "core/play_aid.h"
#include "core/players.h"
#include "core/random.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "frontend/menu.h"
#include "frontend/texts.h"

namespace {

// The largest level started as the level screen starts it, then every player a computer player and
// the table filled up to seven at the map's start points.
class TAiScene : public TLargestLevelScene {
public:
    TAiScene() : TLargestLevelScene("duskvorth-ai", false) {
        if (!Error().empty())
            return;
        ComputerHeroAid = true;
        StartLevel();
    }
    // Starts the level again (also when a player has won it, so every timed step is one of play).
    void StartLevel() {
        RandSeed = static_cast<uint32_t>(1 + rounds_++);
        RequestPlayLevel(Level());
        MenuFrame();
        const uint32_t starts = std::max<uint32_t>(StartPointCount, 1);
        for (int i = PlayerCount; i < MaxPlayers; ++i) {
            const TStartPoint &s = StartPoints[static_cast<uint32_t>(i) % starts];
            AddPlayer("Bench", true, i % 3, 1 + i % HeroClassCount, 0, static_cast<uint8_t>(s.Floor), s.X, s.Y,
                      s.Facing, false, false, false);
        }
        FrameTicks = 1;
    }
    int Rounds() const { return rounds_; }

private:
    int rounds_ = 0;
};

TAiScene *Scene = nullptr;

void GameStepsWithSevenComputerPlayers(benchmark::State &state) {
    if (!Scene->Error().empty()) {
        state.SkipWithError(Scene->Error().c_str());
        return;
    }
    for (auto _ : state) {
        if (LevelOver) {
            state.PauseTiming();
            Scene->StartLevel();
            state.ResumeTiming();
        }
        FrameTicks = 1;
        GameFrame();
        GameTime += FrameTicks;
    }
    state.counters["level"] = Scene->Level();
    state.counters["rounds"] = Scene->Rounds();
    state.counters["walk_points"] = WalkPointCount;
    state.counters["players"] = PlayerCount;
    state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(GameStepsWithSevenComputerPlayers)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

} // namespace

int main(int argc, char **argv) {
    TAiScene scene;
    Scene = &scene;
    return RunBenchmarks(argc, argv);
}
