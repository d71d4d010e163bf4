// The host's server frames on the largest demo level with seven players: one computer player of the
// host and six client computers, each with one player, in play. Each round runs a game step and builds
// every client's frame; the counters give the frames built per second (building alone) and the mean
// frame size in bytes per client per tick.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/ai_scene.h"
#include "bench/run_benchmarks.h"
#include "core/game_frame.h"
#include "net/connected_clients.h"
#include "net/event_queues.h"
#include "net/server_frame.h"

namespace {

TAiScene *Scene = nullptr;

void BuildFramesForSixClients(benchmark::State &state) {
    if (!Scene->Error().empty()) {
        state.SkipWithError(Scene->Error().c_str());
        return;
    }
    NetGame = IsServer = 1;
    NetClientCount = 6;
    for (int i = 0; i < NetClientCount; ++i) {
        NetClients[i] = tServer_Connection{};
        NetClients[i].Connected = 1;
        NetClients[i].Index = static_cast<uint8_t>(i);
        NetClients[i].FirstPlayer = static_cast<uint8_t>(i + 1);
    }
    double seconds = 0, bytes = 0, frames = 0;
    for (auto _ : state) {
        if (LevelOver)
            Scene->StartLevel();
        GameFrame();
        GameTime += FrameTicks;
        const auto t0 = std::chrono::steady_clock::now();
        for (int16_t i = 0; i < NetClientCount; ++i) {
            bool guaranteed = false;
            BuildServerFrame(i, false, guaranteed);
            bytes += static_cast<double>(BuiltFrame().size());
            ResetNetPlayerFrame(NetClients[i]);
        }
        AgeAllFlightEvents();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        frames += NetClientCount;
    }
    state.counters["level"] = Scene->Level();
    state.counters["players"] = PlayerCount;
    state.counters["frames_per_s"] = seconds > 0 ? frames / seconds : 0;
    state.counters["bytes_per_frame"] = frames > 0 ? bytes / frames : 0;
    NetClientCount = 0;
    NetGame = IsServer = 0;
}
BENCHMARK(BuildFramesForSixClients)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char **argv) {
    TAiScene scene;
    Scene = &scene;
    return RunBenchmarks(argc, argv);
}
