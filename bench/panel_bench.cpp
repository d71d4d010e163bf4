// The status panel of the single view alone, on the largest demo level a second into play at 800 x 600,
// drawn over the frame the game left, the way the game drew it before its frame savings (FrameSavings off)
// and the way it draws it now, in turn, each waited for until the rasterizer is done. Run it on the
// software rasterizer as the game ships, for example
//   LP_NUM_THREADS=2 SDL_VIDEODRIVER=offscreen build/bench_panel_bench
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/largest_level.h"
#include "bench/run_benchmarks.h"
#include "core/game_frame.h"
#include "core/game_state.h"
#include "core/play_aid.h"
#include "core/players.h"
#include "core/random.h"
#include "frontend/menu.h"
#include "platform/gl.h"
#include "render/draw_game.h"
#include "render/kept_picture.h"
#include "render/panel.h"

namespace {

TLargestLevelScene *Scene = nullptr;

double PanelMs(bool savings) {
    FrameSavings = savings;
    const auto t0 = std::chrono::steady_clock::now();
    DrawGamePanel(false, LocalPlayer1);
    gl.Finish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void SingleViewPanel(benchmark::State &state) {
    if (!Scene->Error().empty()) {
        state.SkipWithError(Scene->Error().c_str());
        return;
    }
    RandSeed = 1;
    RequestPlayLevel(Scene->Level());
    MenuFrame();
    for (int i = 0; i < 100; ++i) {
        GameFrame();
        Draw_Game();
        GameTime += FrameTicks;
    }
    // The frame drawn but not shown: the panel's space and blending as the game leaves them.
    Draw_Game();
    gl.Finish();
    double before = 0, now = 0;
    for (auto _ : state) {
        before += PanelMs(false);
        now += PanelMs(true);
    }
    FrameSavings = true;
    const double n = static_cast<double>(state.iterations());
    state.counters["before_ms"] = before / n;
    state.counters["panel_ms"] = now / n;
    state.counters["speedup"] = now > 0 ? before / now : 0;
}
BENCHMARK(SingleViewPanel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv) {
    TLargestLevelScene scene("duskvorth-panel", true);
    Scene = &scene;
    return RunBenchmarks(argc, argv);
}
