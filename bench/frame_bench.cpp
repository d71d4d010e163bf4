// One full frame of play on the largest demo level at 800 x 600 (the views, the map, the heroes, the
// status panel, the pointer, the swap), and one frame of the main menu over its living background scene.
// Each is drawn in turn the way the game drew it before its frame savings (FrameSavings off) and the way
// it draws it now, and the frame of now is timed against its bare GL work: its calls recorded once and
// replayed with none of the game's work around them. The counters give the times before and now, the
// speed-up, the frames per second, the ratio to the bare GL work, and the overdraw (pixels written per
// pixel of the screen) and blended screens of each way; the pixels each pass of a frame covers, writes
// and blends are printed as a table first (DUSKVORTH_PASS_COSTS=1 adds what each pass costs in time).
// Run it on the software rasterizer as the game ships, for example
//   LP_NUM_THREADS=2 SDL_VIDEODRIVER=offscreen build/bench_frame_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "bench/gl_tape.h"
#include "bench/largest_level.h"
#include "bench/pixel_count.h"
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
#include "frontend/texts.h"
#include "frontend/transitions.h"
#include "platform/window.h"
#include "render/draw_game.h"
#include "render/gl_context.h"
#include "render/kept_picture.h"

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

// The recorded frame played and shown, in seconds.
double ReplayedFrame() {
    const auto t0 = std::chrono::steady_clock::now();
    Tape.Replay();
    SwapGameWindow();
    return Seconds(std::chrono::steady_clock::now() - t0);
}

// With DUSKVORTH_PASS_COSTS=1: what each pass costs, as the median time of the recorded frame played
// whole less that of the frame played without the pass, the two played in turn.
void PrintPassCosts(const char *title, const TPixelCount &pixels) {
    const char *wanted = std::getenv("DUSKVORTH_PASS_COSTS");
    if (wanted == nullptr || std::string(wanted) != "1")
        return;
    constexpr int Rounds = 25;
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("%s: milliseconds each pass costs (median of %d plays with and without it)\n", title, Rounds);
    for (size_t i = 0; i < pixels.Passes.size(); ++i) {
        if (pixels.Passes[i].Primitives == 0 && pixels.Passes[i].Written == 0)
            continue;
        std::vector<double> with, without;
        for (int r = 0; r < Rounds; ++r) {
            Tape.Leave = TDrawPass::Count;
            with.push_back(ReplayedFrame());
            Tape.Leave = static_cast<TDrawPass>(i);
            without.push_back(ReplayedFrame());
        }
        Tape.Leave = TDrawPass::Count;
        std::printf("  %-16s %6.2f of %6.2f\n", DrawPassName(static_cast<TDrawPass>(i)),
                    (median(with) - median(without)) * 1000, median(with) * 1000);
    }
    std::fflush(stdout);
}

// The frame drawn by `draw` (which shows it) the way the game drew it before its savings and the way it
// draws it now, in turn, and the frame of now timed against its recorded GL calls replayed and shown.
// The pixels each way writes are counted from a recording and printed once.
double MenuAfterMs = 0, LevelAfterMs = 0;

template <typename Draw>
void BeforeAndAfter(benchmark::State &state, const char *title, double &afterMs, Draw draw) {
    static std::set<std::string> printed; // the benchmark runs this more than once to find its count
    const bool print = printed.insert(title).second;
    TPixelCount pixels[2];
    for (int way = 0; way < 2; ++way) {
        FrameSavings = way == 1;
        draw(); // a kept picture is made in the first frame
        StartGlTape();
        draw();
        StopGlTape();
        pixels[way] = CountTapePixels(800, 600);
        BoundTexture = -1; // the count read textures back through the context
        const std::string name = std::string(title) + (way == 0 ? ", before" : ", now");
        if (print) {
            PrintPixelCount(name.c_str(), pixels[way]);
            PrintPassCosts(name.c_str(), pixels[way]);
        }
    }
    double before = 0, after = 0, bare = 0;
    for (auto _ : state) {
        FrameSavings = false;
        const auto t0 = std::chrono::steady_clock::now();
        draw();
        FrameSavings = true;
        const auto t1 = std::chrono::steady_clock::now();
        draw();
        const auto t2 = std::chrono::steady_clock::now();
        Tape.Replay();
        SwapGameWindow();
        const auto t3 = std::chrono::steady_clock::now();
        before += Seconds(t1 - t0);
        after += Seconds(t2 - t1);
        bare += Seconds(t3 - t2);
    }
    FrameSavings = true;
    const double n = static_cast<double>(state.iterations());
    afterMs = after / n * 1000;
    state.counters["gl_calls"] = static_cast<double>(Tape.Calls.size());
    state.counters["not_kept"] = static_cast<double>(Tape.NotKept);
    state.counters["before_ms"] = before / n * 1000;
    state.counters["frame_ms"] = afterMs;
    state.counters["bare_gl_ms"] = bare / n * 1000;
    state.counters["ratio"] = bare > 0 ? after / bare : 0;
    state.counters["speedup"] = after > 0 ? before / after : 0;
    state.counters["fps_before"] = before > 0 ? n / before : 0;
    state.counters["frames_per_s"] = after > 0 ? n / after : 0;
    state.counters["overdraw_before"] = pixels[0].Overdraw();
    state.counters["overdraw"] = pixels[1].Overdraw();
    state.counters["blended_before"] = pixels[0].BlendedScreens();
    state.counters["blended"] = pixels[1].BlendedScreens();
}

void FrameAgainstBareGl(benchmark::State &state) {
    if (!Scene->Error().empty()) {
        state.SkipWithError(Scene->Error().c_str());
        return;
    }
    state.counters["level"] = Scene->Level();
    BeforeAndAfter(state, "level frame", LevelAfterMs, [] { Draw_Game(); });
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
    BeforeAndAfter(state, "menu frame", MenuAfterMs, [] { MenuFrame(); });
}
BENCHMARK(MenuAgainstBareGl)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char **argv) {
    TFrameScene scene;
    Scene = &scene;
    const int status = RunBenchmarks(argc, argv);
    if (MenuAfterMs > 0 && LevelAfterMs > 0)
        std::printf("menu frame / level frame: %.2f (%.2f ms / %.2f ms)\n", MenuAfterMs / LevelAfterMs,
                    MenuAfterMs, LevelAfterMs);
    return status;
}
