// One full light-grid update of the largest demo map with all its lights: every vertex of every floor,
// with every static light that reaches it and the heroes' own lights, as the drawing of a frame would
// recompute them (it does so only for the vertices a view shows, so this is the worst case). A game
// step lasts 10 ms; the time per iteration is one frame's worth for the whole map.
#include <benchmark/benchmark.h>

#include "bench/run_benchmarks.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "data/map_data.h"
#include "data/map_loader.h"
#include "render/lights.h"
#include "tools/lib/demo_maps.h"
#include "tools/lib/demo_paks.h"
#include "world/floors.h"
#include "world/world_tables.h"

namespace {

// Loads the demo map with the most light-grid vertices over all its floors.
void LoadLargestDemoMap() {
    DemoPakContents paks;
    AddDemoMaps(paks);
    const PakFile *largest = nullptr;
    uint64_t most = 0;
    for (const PakFile &f : paks.Pak01) {
        if (!LoadMapFromBytes(f.Name, f.Bytes, false, false))
            throw std::runtime_error("demo map refused: " + f.Name);
        const uint64_t vertices = static_cast<uint64_t>(MapWidth + 1) * (MapHeight + 1) * MapLayerCount;
        if (vertices > most)
            most = vertices, largest = &f;
    }
    if (largest == nullptr || !LoadMapFromBytes(largest->Name, largest->Bytes, false, false))
        throw std::runtime_error("no demo map");
}

// Every vertex takes the static lights of its floor that reach it, as the map's links give them.
void ReachingLightLists() {
    for (uint32_t f = 0; f < MapLayerCount; ++f) {
        const std::vector<TLightRec> &lights = FloorStaticLights[f];
        for (uint32_t row = 0; row <= MapHeight; ++row)
            for (uint32_t col = 0; col <= MapWidth; ++col) {
                TLightGridVertex &v = LightGrid[f][row * (MapWidth + 1) + col];
                v.LightIndexes.clear();
                for (size_t i = 0; i < lights.size() && v.LightIndexes.size() < 127; ++i) {
                    const int64_t dx = lights[i].BaseX - static_cast<int64_t>(col) * 64;
                    const int64_t dy = lights[i].BaseY - static_cast<int64_t>(row) * 64;
                    if (dx * dx + dy * dy <= static_cast<int64_t>(lights[i].Radius) * lights[i].Radius)
                        v.LightIndexes.push_back(static_cast<uint16_t>(i));
                }
                v.LightCount = static_cast<int8_t>(v.LightIndexes.size());
            }
    }
}

// Seven heroes on every floor, each with its own light.
void HeroLights() {
    ClearLights();
    for (uint32_t f = 0; f < MapLayerCount; ++f)
        for (int32_t p = 0; p < 7; ++p)
            AddLight(static_cast<int32_t>(f), 200 + p * 150, 300 + (p % 3) * 250, 50, 255, 150, 255, 255, 255,
                     0.8f);
}

void Prepare(benchmark::State &state) {
    LoadLargestDemoMap();
    ReachingLightLists();
    HeroLights();
    uint64_t statics = 0;
    for (uint32_t f = 0; f < MapLayerCount; ++f)
        statics += FloorStaticLights[f].size();
    state.counters["floors"] = MapLayerCount;
    state.counters["vertices"] = static_cast<double>((MapWidth + 1) * (MapHeight + 1) * MapLayerCount);
    state.counters["static_lights"] = static_cast<double>(statics);
}

void UpdateAllFloors(void (*update)(int32_t, int32_t, int32_t, int32_t)) {
    for (uint32_t f = 0; f < MapLayerCount; ++f) {
        SelectFloor(static_cast<int32_t>(f));
        TickLightFlicker(1);
        UpdateLightFlicker();
        update(0, 0, static_cast<int32_t>(MapWidth), static_cast<int32_t>(MapHeight));
    }
}

void BM_LightGridWholeMap(benchmark::State &state) {
    Prepare(state);
    for (auto _ : state) {
        UpdateAllFloors(LightGridCells);
        benchmark::DoNotOptimize(LightGrid[0].data());
    }
}
BENCHMARK(BM_LightGridWholeMap)->Unit(benchmark::kMicrosecond);

void BM_LightGridShadedWholeMap(benchmark::State &state) {
    Prepare(state);
    for (auto _ : state) {
        UpdateAllFloors(LightGridCellsShade);
        benchmark::DoNotOptimize(LightGrid[0].data());
    }
}
BENCHMARK(BM_LightGridShadedWholeMap)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    return RunBenchmarks(argc, argv);
}
