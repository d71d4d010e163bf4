// The draw list is rebuilt for every view of every frame by sorted insertion, so its cost grows with the
// square of the nodes: a usual view of a few dozen movers, and the most one floor can hold, every stone
// of every throw in flight.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/players.h"
#include "data/map_data.h"
#include "world/draw_list.h"
#include "world/map_objects.h"
#include "world/world_tables.h"

namespace {

void Scene(int throws) {
    FreeMap();
    CurrentFloor = 0;
    PlayerCount = 7;
    for (int i = 0; i < 7; ++i) {
        PlayerRecords[i] = TPlayerRec{};
        PlayerRecords[i].X = 100 + i * 173 % 700, PlayerRecords[i].Y = 90 + i * 311 % 500;
    }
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

void BuildList(benchmark::State &state) {
    Scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        BuildDrawList(0);
        benchmark::DoNotOptimize(DrawList);
    }
    state.counters["nodes"] = DrawNodeCount;
    ClearMapObjects();
    FreeMap();
}
BENCHMARK(BuildList)->Arg(1)->Arg(ProjectileSlots)->ArgName("throws");

} // namespace
