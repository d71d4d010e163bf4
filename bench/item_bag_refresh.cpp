// A client's refresh of the item bags: the host's whole list of bag positions replaces the client's,
// each bag that stays keeping its animation. The most a refresh can carry is 65,535 bags.
#include <benchmark/benchmark.h>

#include "bench/run_benchmarks.h"

#include <cstdint>
#include <vector>

#include "core/game_state.h"
#include "data/map_data.h"
#include "net/packed_position.h"
#include "world/item_bags.h"
#include "world/map_objects.h"

namespace {

void Refresh(benchmark::State &state) {
    FreeMap();
    MapLayerCount = 1; // one floor, no heights
    MapHasHeights = 0;
    NetGame = 1;
    IsServer = 0;
    const auto bags = static_cast<uint16_t>(state.range(0));
    std::vector<uint8_t> entries;
    for (uint32_t i = 0; i < bags; ++i) {
        PackedPosition at;
        PackPosition(static_cast<int16_t>(i % 256 * 50), static_cast<int16_t>(i / 256 * 50), at);
        entries.insert(entries.end(), {0, at[0], at[1], at[2]});
    }
    DropPlayerItemsNet(bags, entries); // the client already holds every bag
    for (auto _ : state) {
        DropPlayerItemsNet(bags, entries);
        benchmark::DoNotOptimize(ItemBags.data());
    }
    state.counters["bags"] = static_cast<double>(ItemBags.size());
    ClearMapObjects();
    FreeMap();
    NetGame = 0;
}
BENCHMARK(Refresh)->Arg(100)->Arg(65535)->ArgName("bags")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return RunBenchmarks(argc, argv);
}
