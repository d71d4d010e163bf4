// The ground-height query runs several times per player, beast, projectile and drawn object every step:
// its cost on the largest map, on bare ground and with the most ramps a map may hold.
#include <benchmark/benchmark.h>

#include "bench/run_benchmarks.h"

#include "data/map_data.h"
#include "world/floors.h"
#include "world/ramps.h"

namespace {

void LoadLargestMap(bool withRamps) {
    FreeMap();
    MapLayerCount = 1;
    MapWidth = MapHeight = MaxMapSize;
    MapMaxX = MapMaxY = MaxMapSize - 1;
    AllocMapCells();
    const size_t stride = MaxMapSize + 1;
    FloorHeights[0].resize(stride * stride);
    for (size_t i = 0; i < FloorHeights[0].size(); ++i)
        FloorHeights[0][i] = static_cast<uint16_t>((i * 37 + i / stride * 11) % 200);
    MapHasHeights = 1;
    RampCount = 0;
    if (!withRamps)
        return;
    // Full ramps spread over the map: every query scans them all before the ground.
    for (int r = 0; r < RampCapacity; ++r) {
        TRamp &ramp = Ramps[RampCount++];
        const int16_t x = static_cast<int16_t>(200 + r * 240), y = static_cast<int16_t>(300 + r * 230);
        for (int t = 0; t < RampTriangleCapacity; ++t) {
            const int16_t x0 = static_cast<int16_t>(x + t * 10);
            ramp.Triangles[t] = {
                x0, static_cast<int16_t>(x0 + 10), x0, y, y, static_cast<int16_t>(y + 60), 50, 50, 80};
        }
        ramp.NumTriangles = RampTriangleCapacity;
    }
}

void GroundHeight(benchmark::State &state) {
    LoadLargestMap(state.range(0) != 0);
    int32_t x = 0, y = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetFloorHeight(0, x, y));
        x = (x + 97) % (MaxMapSize * CellSize);
        y = (y + 61) % (MaxMapSize * CellSize);
    }
    FreeMap();
}
BENCHMARK(GroundHeight)->Arg(0)->Arg(1)->ArgName("ramps");

} // namespace

int main(int argc, char **argv) {
    return RunBenchmarks(argc, argv);
}
