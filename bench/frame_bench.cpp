// One full frame of play on the largest demo level at 800 x 600 (the views, the map, the heroes, the
// status panel, the pointer, the swap), and one frame of the main menu over its living background scene,
// each against the bare GL work of the same frame: its calls recorded once and replayed with none of the
// game's work around them. The counters give both times, their ratio and the frames per second. Run it on the software rasterizer as the game ships, for example
//   LP_NUM_THREADS=2 SDL_VIDEODRIVER=offscreen build/bench_frame_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/gl_tape.h"
#include "bench/largest_level.h"
#include "bench/run_benchmarks.h"
#include "core/game_frame.h"
#include "core/game_state.h"
#include "core/play_aid.h"
#include "core/random.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/texture_list.h"
#include "frontend/menu.h"
#include "frontend/menu_widgets.h"
#include "frontend/transitions.h"
#include "frontend/texts.h"
#include "platform/window.h"
#include "render/draw_game.h"

namespace {

// The largest level started as the level screen starts it, a second into play: the opening frame is
// behind and the view has settled.
class TFrameScene : public TLargestLevelScene {
public:
    TFrameScene() : TLargestLevelScene("duskvorth-frame", true) {
        if (!Error().empty())
            return;
        RandSeed = 1;
        RequestPlayLevel(Level());
        MenuFrame();
        for (int i = 0; i < 100; ++i) {
            GameFrame();
            Draw_Game();
            GameTime += FrameTicks;
        }
    }
};

TFrameScene *Scene = nullptr;

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The frame drawn by `draw` (which shows it) timed against its recorded GL calls replayed and shown.
template <typename Draw> void AgainstBareGl(benchmark::State &state, Draw draw) {
    StartGlTape();
    draw();
    StopGlTape();
    double frame = 0, bare = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        draw();
        auto t1 = std::chrono::steady_clock::now();
        Tape.Replay();
        SwapGameWindow();
        auto t2 = std::chrono::steady_clock::now();
        frame += Seconds(t1 - t0);
        bare += Seconds(t2 - t1);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["gl_calls"] = static_cast<double>(Tape.Calls.size());
    state.counters["not_kept"] = static_cast<double>(Tape.NotKept);
    state.counters["frame_ms"] = frame / n * 1000;
    state.counters["bare_gl_ms"] = bare / n * 1000;
    state.counters["ratio"] = bare > 0 ? frame / bare : 0;
    state.counters["frames_per_s"] = frame > 0 ? n / frame : 0;
}

void FrameAgainstBareGl(benchmark::State &state) {
    if (!Scene->Error().empty()) {
        state.SkipWithError(Scene->Error().c_str());
        return;
    }
    state.counters["level"] = Scene->Level();
    AgainstBareGl(state, [] { Draw_Game(); });
}
BENCHMARK(FrameAgainstBareGl)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The main menu over its scene, as after the level: the menu's pictures back, its first frame captured,
// then three seconds of menu so that the scene's starting fog has thinned out.
void MenuAgainstBareGl(benchmark::State &state) {
    if (!Scene->Error().empty()) {
        state.SkipWithError(Scene->Error().c_str());
        return;
    }
    FreeLevelTextures();
    LoadMenuTextures(0);
    InMenu = 1;
    MenuState = msMainMenu;
    MenuNeedsInit = 1;
    FrameTicks = 1;
    MenuFrame();
    DeleteTransitionTextures();
    for (int i = 0; i < 300; ++i)
        MenuFrame();
    AgainstBareGl(state, [] { MenuFrame(); });
}
BENCHMARK(MenuAgainstBareGl)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char **argv) {
    TFrameScene scene;
    Scene = &scene;
    return RunBenchmarks(argc, argv);
}
