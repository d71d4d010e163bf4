// The draw list is rebuilt for every view of every frame: a usual view of a few dozen movers, the most
// stones one floor can hold (every throw in flight), and a floor full of burning bombs, 32 flames each,
// built and then drawn node by node (no graphics are loaded, so a flame's drawing is only finding its
// bomb).
#include <benchmark/benchmark.h>

#include "bench/run_benchmarks.h"

#include <memory>

#include "core/players.h"
#include "data/map_data.h"
#include "platform/gl.h"
#include "world/draw_list.h"
#include "world/map_objects.h"
#include "world/world_tables.h"

namespace {

void Players() {
    FreeMap();
    CurrentFloor = 0;
    PlayerCount = 7;
    for (int i = 0; i < 7; ++i) {
        PlayerRecords[i] = TPlayerRec{};
        PlayerRecords[i].X = 100 + i * 173 % 700, PlayerRecords[i].Y = 90 + i * 311 % 500;
    }
}

void Throws(int throws) {
    Players();
    for (int s = 0; s < throws; ++s) {
        Projectiles[s] = std::make_unique<TProjectile>();
        for (int k = 0; k < 21; ++k) {
            TStone &stone = Projectiles[s]->Stones[k];
            stone.Life = 100;
            stone.X = static_cast<float>((s * 53 + k * 29) % 800);
            stone.Y = static_cast<float>((s * 31 + k * 17) % 600);
        }
    }
}

void BurningBombs(int bombs) {
    Players();
    for (int i = 0; i < bombs; ++i) {
        TBomb &b = Bombs.emplace_back();
        b.X = (i * 53) % 2000, b.Y = (i * 31) % 2000;
        for (int f = 0; f < 32; ++f)
            b.Flames[f].X = b.X + (f * 7) % 60 - 30, b.Flames[f].Y = b.Y + (f * 13) % 60 - 30;
    }
}

void Done() {
    ClearDrawList();
    ClearMapObjects();
    FreeMap();
}

void BuildList(benchmark::State &state) {
    Throws(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        BuildDrawList(0);
        benchmark::DoNotOptimize(DrawList);
    }
    state.counters["nodes"] = DrawNodeCount;
    Done();
}
BENCHMARK(BuildList)->Arg(1)->Arg(ProjectileSlots)->ArgName("throws")->Unit(benchmark::kMillisecond);

void BuildListOfBombs(benchmark::State &state) {
    BurningBombs(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        BuildDrawList(0);
        benchmark::DoNotOptimize(DrawList);
    }
    state.counters["nodes"] = DrawNodeCount;
    Done();
}
BENCHMARK(BuildListOfBombs)->Arg(10)->Arg(1000)->ArgName("bombs")->Unit(benchmark::kMillisecond);

void DrawBombs(benchmark::State &state) {
    FillGlTableWithNoOps(gl);
    BurningBombs(static_cast<int>(state.range(0)));
    BuildDrawList(0);
    for (auto _ : state)
        for (const TDrawNode *n = DrawList; n != nullptr; n = n->Next)
            DrawListNode(*n);
    state.counters["nodes"] = DrawNodeCount;
    Done();
}
BENCHMARK(DrawBombs)->Arg(10)->Arg(1000)->ArgName("bombs")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return RunBenchmarks(argc, argv);
}
