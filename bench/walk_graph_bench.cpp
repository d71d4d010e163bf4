// The walk graph on a large generated map: building the graph (one thread and all threads) and path
// searches over a fixed set of start and goal points, with the per-cell walk-point lists the map tools
// write and without them (the same answers, side by side), and the search alone. Then the paths the
// game itself asks for: the queries of seven computer players on the largest demo level, asked again.
//
// The map: 200 x 200 cells, walkable everywhere, 8 x 8 rooms of 25 x 25 cells whose walls have a
// doorway in every side and gaps at the corners, and seeded rectangles of 24..160 units inside the
// rooms: about 5,000 walk points.
//
// Run it on one core, for example
//   SDL_VIDEODRIVER=offscreen taskset -c 3 build/bench_walk_graph_bench --benchmark_filter=FindWalkPath
// (the game's level needs a window, which the offscreen driver gives without a display).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include "bench/ai_scene.h"
#include "bench/run_benchmarks.h"
#include "core/game_frame.h"
#include "core/game_state.h"
#include "core/walk_tests.h"
#include "creatures/beasts.h"
#include "creatures/walk_cell_lists.h"
#include "creatures/walk_graph.h"
#include "creatures/walk_paths.h"
#include "creatures/walk_search.h"
#include "creatures/walk_space.h"
#include "creatures/walk_threads.h"
#include "creatures/walk_watch.h"
#include "data/map_data.h"
#include "tools/lib/walk_map.h"
#include "world/floors.h"

namespace {

constexpr uint32_t MapSeed = 20240611;
constexpr int32_t Room = 25 * CellSize;
constexpr int32_t Rooms = 8;
constexpr int32_t Wall = 16;

struct TRect {
    int32_t l, t, r, b;
};

std::unique_ptr<WalkMap> GenerateMap() {
    auto map = std::make_unique<WalkMap>(1, 200, 200);
    map->WalkEverywhere(0);
    std::vector<TRect> walls;
    // Wall pieces along every inner room boundary: two per room side, a doorway of 120 between them.
    for (int32_t k = 1; k < Rooms; ++k)
        for (int32_t r = 0; r < Rooms; ++r) {
            const int32_t line = k * Room, from = r * Room + 48, to = (r + 1) * Room - 48,
                          mid = r * Room + Room / 2;
            walls.push_back({line - Wall / 2, from, line + Wall / 2, mid - 60});
            walls.push_back({line - Wall / 2, mid + 60, line + Wall / 2, to});
            walls.push_back({from, line - Wall / 2, mid - 60, line + Wall / 2});
            walls.push_back({mid + 60, line - Wall / 2, to, line + Wall / 2});
        }
    for (const TRect &w : walls)
        map->BlockRect(0, w.l, w.t, w.r, w.b);
    std::mt19937 rng(MapSeed);
    std::vector<TRect> placed;
    for (int32_t room = 0; room < Rooms * Rooms; ++room) {
        const int32_t x0 = (room % Rooms) * Room + 60, y0 = (room / Rooms) * Room + 60;
        std::vector<TRect> inRoom;
        for (int tries = 0; inRoom.size() < 16 && tries < 400; ++tries) {
            const int32_t w = 24 + static_cast<int32_t>(rng() % 137),
                          h = 24 + static_cast<int32_t>(rng() % 137);
            const int32_t l = x0 + static_cast<int32_t>(rng() % static_cast<uint32_t>(Room - 120 - w));
            const int32_t t = y0 + static_cast<int32_t>(rng() % static_cast<uint32_t>(Room - 120 - h));
            const TRect c{l, t, l + w, t + h};
            bool clear = true;
            for (const TRect &o : inRoom)
                clear = clear && (c.r + 48 < o.l || o.r + 48 < c.l || c.b + 48 < o.t || o.b + 48 < c.t);
            if (clear)
                inRoom.push_back(c);
        }
        for (const TRect &c : inRoom)
            map->BlockRect(0, c.l, c.t, c.r, c.b);
    }
    return map;
}

void BuildGraph() {
    SelectFloor(0);
    BuildWalkGraph();
    PrepareWalkGraph();
}

struct TPair {
    int32_t x0, y0, x1, y1;
};

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The generated map and the game's level take turns as the map loaded; each benchmark loads its own.
enum class TLoaded { None, Generated, Level };
TLoaded Loaded = TLoaded::None;

// The map with its graph and its per-cell lists, and 1,000 start and goal points in the walk space.
struct TPathMap {
    std::unique_ptr<WalkMap> Map = GenerateMap();
    std::vector<TPair> Pairs;
    TPathMap() {
        BuildGraph();
        Loaded = TLoaded::Generated;
        const double cpu = CpuSeconds();
        const auto wall = std::chrono::steady_clock::now();
        BuildCellWalkPointLists();
        size_t entries = 0;
        for (int32_t cx = 0; cx <= MapMaxX; ++cx)
            for (int32_t cy = 0; cy <= MapMaxY; ++cy)
                entries += MapCellAt(0, cx, cy)->VisibleWalkPoints.size();
        std::printf("per-cell lists: %.2f s CPU, %.2f s on %u threads, %.1f walk points a cell of %u\n",
                    CpuSeconds() - cpu,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(),
                    WalkWorkerCount(), static_cast<double>(entries) / (MapWidth * MapHeight), WalkPointCount);
        std::mt19937 rng(MapSeed + 1);
        auto walkable = [&](int32_t &x, int32_t &y) {
            do {
                x = static_cast<int32_t>(rng() % (200 * CellSize));
                y = static_cast<int32_t>(rng() % (200 * CellSize));
            } while (!InWalkSpace(x, y, 0));
        };
        Pairs.resize(1000);
        for (TPair &p : Pairs) {
            walkable(p.x0, p.y0);
            walkable(p.x1, p.y1);
        }
    }
};

std::unique_ptr<TPathMap> ThePathMap;

TPathMap &PathMap() {
    if (!ThePathMap) {
        ThePathMap = std::make_unique<TPathMap>();
    } else if (Loaded != TLoaded::Generated) {
        ThePathMap->Map.reset();
        ThePathMap->Map = GenerateMap();
        BuildGraph();
        BuildCellWalkPointLists();
        Loaded = TLoaded::Generated;
    }
    return *ThePathMap;
}

// Turns the map's per-cell lists on or off for one benchmark.
class TCellLists {
public:
    explicit TCellLists(bool on) { MapHasCellLists = on ? 1 : 0; }
    ~TCellLists() { MapHasCellLists = 1; }
    TCellLists(const TCellLists &) = delete;
    TCellLists &operator=(const TCellLists &) = delete;
};

void BM_BuildWalkGraph(benchmark::State &state) {
    WalkThreadCount = static_cast<uint32_t>(state.range(0));
    uint32_t points = 0;
    size_t links = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto map = GenerateMap();
        state.ResumeTiming();
        BuildGraph();
        state.PauseTiming();
        points = WalkPointCount;
        links = 0;
        for (uint32_t i = 0; i < WalkPointCount; ++i)
            links += WalkPoints[i].Links.size();
        map.reset();
        state.ResumeTiming();
    }
    state.counters["threads"] = WalkWorkerCount();
    state.counters["walk_points"] = points;
    state.counters["links"] = static_cast<double>(links);
    WalkThreadCount = 0;
}
BENCHMARK(BM_BuildWalkGraph)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// First argument 1: with the per-cell lists; 0: every walk point tested from each end. Second: the
// search bounded by the points' least costs to the goal or not. All print the same paths found and
// total length, or the lists or the bound are wrong.
void BM_FindWalkPath(benchmark::State &state) {
    TPathMap &m = PathMap();
    const TCellLists lists(state.range(0) != 0);
    WalkGoalBoundOn = state.range(1) != 0;
    std::vector<uint16_t> nodes;
    int16_t count = 0;
    float length = 0;
    double total = 0;
    int64_t found = 0, paths = 0;
    for (auto _ : state) {
        total = 0;
        found = 0;
        for (const TPair &p : m.Pairs) {
            if (FindWalkPath(p.x0, p.y0, 0, p.x1, p.y1, 0, nodes, count, length)) {
                total += length;
                ++found;
            }
        }
        paths += static_cast<int64_t>(m.Pairs.size());
    }
    state.SetItemsProcessed(paths);
    state.counters["walk_points"] = WalkPointCount;
    state.counters["found"] = static_cast<double>(found);
    state.counters["total_length"] = total;
    std::printf("%s lists, %s goal bound: walk points %u, paths found %lld of %zu, total path length %.0f\n",
                state.range(0) ? "with" : "without", state.range(1) ? "with" : "without", WalkPointCount,
                static_cast<long long>(found), m.Pairs.size(), total);
    WalkGoalBoundOn = true;
}
BENCHMARK(BM_FindWalkPath)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The same goals asked from a quarter of the starts, four each in a row, as the computer players ask
// (several goals from where they stand): the second search from a start keeps the order in which the
// waves first reach the walk points, the later ones read it. Argument 1: so; 0: every search finds the
// first reaches by testing the links (the same paths and total length).
void BM_FindWalkPathFromSharedStarts(benchmark::State &state) {
    TPathMap &m = PathMap();
    WalkReachOrderOn = state.range(0) != 0;
    constexpr size_t GoalsPerStart = 4;
    std::vector<uint16_t> nodes;
    int16_t count = 0;
    float length = 0;
    double total = 0;
    int64_t found = 0, paths = 0;
    WalkWork.Clear();
    for (auto _ : state) {
        total = 0;
        found = 0;
        for (size_t i = 0; i < m.Pairs.size(); ++i) {
            const TPair &s = m.Pairs[i / GoalsPerStart * GoalsPerStart], &g = m.Pairs[i];
            if (FindWalkPath(s.x0, s.y0, 0, g.x1, g.y1, 0, nodes, count, length)) {
                total += length;
                ++found;
            }
        }
        paths += static_cast<int64_t>(m.Pairs.size());
    }
    state.SetItemsProcessed(paths);
    state.counters["found"] = static_cast<double>(found);
    state.counters["total_length"] = total;
    state.counters["kept_reach_passes"] = static_cast<double>(WalkWork.KeptReachPasses) /
                                          static_cast<double>(std::max<uint32_t>(WalkWork.Searches, 1));
    std::printf("from shared starts, %s kept orders: paths found %lld of %zu, total path length %.0f\n",
                state.range(0) ? "with" : "without", static_cast<long long>(found), m.Pairs.size(), total);
    WalkReachOrderOn = true;
}
BENCHMARK(BM_FindWalkPathFromSharedStarts)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The search alone, from ends whose visible walk points are already found. Argument 1: relaxations
// bounded by each point's least cost to the goal; 0: by the best path only (the same paths).
void BM_WalkSearchOnly(benchmark::State &state) {
    TPathMap &m = PathMap();
    WalkGoalBoundOn = state.range(0) != 0;
    std::vector<TWalkPoint> starts(m.Pairs.size()), goals(m.Pairs.size());
    TWalkSearch search;
    for (size_t i = 0; i < m.Pairs.size(); ++i) {
        search.SetEnd(starts[i], m.Pairs[i].x0, m.Pairs[i].y0, 0);
        search.SetEnd(goals[i], m.Pairs[i].x1, m.Pairs[i].y1, 0);
    }
    int64_t searches = 0;
    double total = 0;
    WalkWork.Clear();
    for (auto _ : state) {
        total = 0;
        for (size_t i = 0; i < m.Pairs.size(); ++i) {
            search.Start = starts[i];
            search.Goal = goals[i];
            uint16_t best = 0;
            int32_t length = 0;
            if (search.Run(nullptr, best, length))
                total += length;
        }
        searches += static_cast<int64_t>(m.Pairs.size());
    }
    state.SetItemsProcessed(searches);
    state.counters["total_length"] = total;
    // The work of one search, on average.
    const double n = static_cast<double>(std::max<int64_t>(searches, 1));
    state.counters["waves"] = static_cast<double>(WalkWork.Waves) / n;
    state.counters["relaxations"] = static_cast<double>(WalkWork.Relaxations) / n;
    state.counters["link_checks"] = static_cast<double>(WalkWork.LinkChecks) / n;
    state.counters["reach_passes"] = static_cast<double>(WalkWork.ReachPasses) / n;
    state.counters["reach_checks"] = static_cast<double>(WalkWork.ReachChecks) / n;
    state.counters["kept_reach_passes"] = static_cast<double>(WalkWork.KeptReachPasses) / n;
    state.counters["reruns"] = (WalkWork.FullReruns + WalkWork.TieReruns) / n;
    WalkGoalBoundOn = true;
}
BENCHMARK(BM_WalkSearchOnly)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The part of a search that finds the walk points an end sees.
void BM_FindVisibleWalkPoints(benchmark::State &state) {
    TPathMap &m = PathMap();
    const TCellLists lists(state.range(0) != 0);
    TWalkPoint end;
    int64_t ends = 0, seen = 0;
    for (auto _ : state) {
        seen = 0;
        for (const TPair &p : m.Pairs) {
            end.X = p.x0;
            end.Y = p.y0;
            end.Floor = 0;
            FindVisibleWalkPoints(end);
            seen += end.LinkCount();
        }
        ends += static_cast<int64_t>(m.Pairs.size());
    }
    state.SetItemsProcessed(ends);
    state.counters["seen_per_end"] = static_cast<double>(seen) / static_cast<double>(m.Pairs.size());
}
BENCHMARK(BM_FindVisibleWalkPoints)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The game's own paths: the largest demo level played from a fixed seed with seven computer players for
// MixSteps steps (or to its end, with sound off, so the same steps every time), every path query
// (FindWalkPath, FindWalkPathAlt) recorded with its answer, and every change of the walk blocks (doors
// locked and unlocked) where it came. Asking them again from the level's start, with those changes in
// their places, gives the same answers.
constexpr uint32_t MixSeed = 7;
constexpr int32_t MixSteps = 30000;

class TGameMix : public TWalkWatcher {
public:
    struct TEvent {
        enum TKind : uint8_t { Query, Block, Links } Kind;
        bool Flag;      // a block quad added; links reopened
        int16_t Floor;  // of the block quad
        uint32_t Index; // of the query
        TWalkBlockQuad Quad;
    };
    TAiScene Scene;
    std::vector<TWalkQuery> Queries;
    std::vector<TEvent> Events;
    int32_t Steps = 0;
    uint32_t Beasts = 0; // the most beasts alive at once while recording

    TGameMix() {
        if (!Scene.Error().empty())
            return;
        Restart();
        WalkWatcher = this;
        for (Steps = 0; Steps < MixSteps && !LevelOver; ++Steps) {
            FrameTicks = 1;
            GameFrame();
            GameTime += FrameTicks;
            Beasts = std::max(Beasts, BeastCount);
        }
        WalkWatcher = nullptr;
    }
    ~TGameMix() override { WalkWatcher = nullptr; }
    TGameMix(const TGameMix &) = delete;
    TGameMix &operator=(const TGameMix &) = delete;
    // The level as the recording found it.
    void Restart() {
        SoundEnabled = 0;
        Scene.StartLevel(MixSeed);
        Loaded = TLoaded::Level;
    }
    void PathAnswered(const TWalkQuery &q) override {
        Events.push_back({TEvent::Query, false, 0, static_cast<uint32_t>(Queries.size()), {}});
        Queries.push_back(q);
    }
    void BlockQuadChanged(int16_t Floor, const TWalkBlockQuad &Quad, bool Added) override {
        Events.push_back({TEvent::Block, Added, Floor, 0, Quad});
    }
    void LinksUpdated(bool Reopened) override { Events.push_back({TEvent::Links, Reopened, 0, 0, {}}); }
};

std::unique_ptr<TGameMix> TheGameMix;

TGameMix &GameMix() {
    if (!TheGameMix)
        TheGameMix = std::make_unique<TGameMix>();
    return *TheGameMix;
}

bool Ask(const TWalkQuery &q, std::vector<uint16_t> &nodes, int16_t &count, float &length) {
    if (q.Avoiding)
        return FindWalkPathAlt(q.X0, q.Y0, q.Floor0, q.X1, q.Y1, q.Floor1, q.AvoidFloor, q.AX, q.AY, q.BX,
                               q.BY, nodes, count, length);
    return FindWalkPath(q.X0, q.Y0, q.Floor0, q.X1, q.Y1, q.Floor1, nodes, count, length);
}

void BM_FindWalkPathGameMix(benchmark::State &state) {
    TGameMix &mix = GameMix();
    if (!mix.Scene.Error().empty()) {
        state.SkipWithError(mix.Scene.Error().c_str());
        return;
    }
    std::vector<uint16_t> nodes;
    int16_t count = 0;
    float length = 0;
    int64_t paths = 0;
    size_t same = 0, found = 0, searched = 0, avoiding = 0;
    uint64_t kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        mix.Restart();
        same = found = searched = avoiding = 0;
        WalkWork.Clear();
        state.ResumeTiming();
        for (const TGameMix::TEvent &e : mix.Events) {
            if (e.Kind == TGameMix::TEvent::Query) {
                const TWalkQuery &q = mix.Queries[e.Index];
                const uint32_t searches = WalkWork.Searches.load(std::memory_order_relaxed);
                const bool ok = Ask(q, nodes, count, length);
                searched += WalkWork.Searches.load(std::memory_order_relaxed) != searches ? 1 : 0;
                found += ok ? 1 : 0;
                avoiding += q.Avoiding ? 1 : 0;
                same +=
                    ok == q.Found && (!ok || (count == q.NodeCount && length == q.Length && nodes == q.Nodes))
                        ? 1
                        : 0;
                continue;
            }
            state.PauseTiming();
            if (e.Kind == TGameMix::TEvent::Block) {
                if (e.Flag)
                    AddWalkBlockQuad(e.Floor, e.Quad);
                else
                    RemoveWalkBlockQuad(e.Floor, e.Quad);
            } else if (e.Flag) {
                ReopenWalkLinks();
            } else {
                CloseWalkLinks();
            }
            state.ResumeTiming();
        }
        paths += static_cast<int64_t>(mix.Queries.size());
        kept = WalkWork.KeptReachPasses;
    }
    state.SetItemsProcessed(paths);
    state.counters["kept_reach_passes"] =
        static_cast<double>(kept) / static_cast<double>(std::max<size_t>(searched, 1));
    state.counters["walk_points"] = WalkPointCount;
    state.counters["queries"] = static_cast<double>(mix.Queries.size());
    state.counters["searched"] = static_cast<double>(searched);
    std::printf(
        "game mix: level %d, %d steps, %zu beasts at most, %zu path queries (%zu avoiding a segment), "
        "%zu searched the walk points, %zu found; %zu walk block changes; answers as in the game: %zu "
        "of %zu%s\n",
        mix.Scene.Level(), mix.Steps, static_cast<size_t>(mix.Beasts), mix.Queries.size(), avoiding, searched,
        found, mix.Events.size() - mix.Queries.size(), same, mix.Queries.size(),
        same == mix.Queries.size() ? "" : " (DIFFERENT)");
}
BENCHMARK(BM_FindWalkPathGameMix)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv) {
    const int result = RunBenchmarks(argc, argv);
    // The scene first: it frees whatever map is loaded, then the generated map's frames go.
    TheGameMix.reset();
    ThePathMap.reset();
    return result;
}
