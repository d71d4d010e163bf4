// Load and preparation time of a map, per map size: maps refused at their header, generated maps of
// several sizes and floors, and every demo level map with its world's own frames (the frames are put
// in the menu's map set, so the maps load without graphics and no GL is needed).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/run_benchmarks.h"
#include "core/game_state.h"
#include "data/graphics_files.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/paks.h"
#include "platform/gl.h"
#include "tools/lib/demo_maps.h"
#include "tools/lib/demo_paks.h"
#include "tools/lib/demo_world_graphics.h"
#include "tools/lib/graphics_writers.h"
#include "tools/lib/map_builder.h"

namespace {

// A floor count of 0: refused before anything is allocated.
std::vector<uint8_t> RefusedMap() {
    BinWriter w;
    w.U32(0); // world
    w.U32(0); // names
    w.U32(0); // floors
    w.U32(10);
    w.U32(10);
    return w.Take();
}

// A cave room of size x size cells and three floors, its ground with walk quads and meshes, its walls
// with block and sight quads.
std::vector<uint8_t> GeneratedMap(int32_t size) {
    auto frame = [](const char *name, int16_t layer, uint16_t kind) {
        auto f = std::make_unique<TFrameRec>();
        f->Name = name;
        SetFramePropertyWord(*f, 0, static_cast<uint16_t>(layer));
        SetFramePropertyWord(*f, 1, kind);
        f->Left = f->Top = 224;
        f->Right = f->Bottom = 287;
        return f;
    };
    auto tile = frame("tile", 2, 0);
    tile->ShapeCount1 = 1;
    tile->ShapeQuads1.reset(new TShapeQuad[1]{ShapeRect(-32, -32, 31, 31)});
    tile->QuadCount = 2;
    tile->Quads.reset(new TFrameQuad[2]{FlatMeshQuad(-32, -32, 0, 0), FlatMeshQuad(0, 0, 32, 32)});
    auto wall = frame("wall", 8, 2);
    wall->ShapeCount2 = wall->ShapeCount3 = 1;
    wall->ShapeQuads2.reset(new TShapeQuad[1]{ShapeRect(-32, -20, 31, 20)});
    wall->ShapeQuads3.reset(new TShapeQuad[1]{ShapeRect(-32, -20, 31, 20)});
    FrameTable[SetMenuMap][0] = std::move(tile);
    FrameTable[SetMenuMap][1] = std::move(wall);
    GraphicsSets[SetMenuMap].FrameCount = 2;

    return RoomMap(1, size, 3, "tile", "wall").Bytes();
}

void LoadAndPrepare(benchmark::State &state, const std::string &name, const std::vector<uint8_t> &bytes) {
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadMapFromBytes(name, bytes, false, false));
    state.counters["floors"] = MapLayerCount;
    state.counters["cells"] = static_cast<double>(MapWidth) * MapHeight * MapLayerCount;
}

void RefusedAtHeader(benchmark::State &state) {
    const std::vector<uint8_t> bytes = RefusedMap();
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadMapFromBytes("refused.mpk", bytes, false, false));
}
BENCHMARK(RefusedAtHeader);

void Generated(benchmark::State &state) {
    const std::vector<uint8_t> bytes = GeneratedMap(static_cast<int32_t>(state.range(0)));
    LoadAndPrepare(state, "generated.mpk", bytes);
}
BENCHMARK(Generated)->Arg(16)->Arg(64)->Arg(128)->Arg(200)->Unit(benchmark::kMillisecond);

// The demo maps, each with the frames of its world's main set.
class DemoMaps {
public:
    DemoMaps() {
        dir_ = (std::filesystem::temp_directory_path() / "duskvorth-bench-XXXXXX").string();
        if (mkdtemp(dir_.data()) == nullptr)
            return;
        dir_ += "/";
        DemoPakContents paks;
        AddDemoMaps(paks);
        if (!AddDemoWorldGraphics(paks) || !WriteDemoPaks(dir_, paks))
            return;
        maps_ = paks.Pak01;
        PakPath = dir_;
        OpenDataPaks();
    }
    ~DemoMaps() {
        CloseDataPaks();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::vector<PakFile> &Maps() const { return maps_; }

private:
    std::string dir_;
    std::vector<PakFile> maps_;
};

void DemoMap(benchmark::State &state, const PakFile *map) {
    // The world's frames go to the menu's map set, where a map loaded without graphics finds them.
    const unsigned world =
        map->Name.rfind("MAP0", 0) == 0 ? DemoMapWorld(static_cast<unsigned>(map->Name[4] - '0')) : 0;
    if (!LoadFrameSet(DemoWorldSet(world), SetMenuMap, 0, 1)) {
        state.SkipWithError("world frames missing");
        return;
    }
    LoadAndPrepare(state, map->Name, map->Bytes);
}

} // namespace

int main(int argc, char **argv) {
    FillGlTableWithNoOps(gl);
    DemoMaps demo;
    for (const PakFile &map : demo.Maps())
        if (map.Name != "MENU03.MPK") // the menu scene is no level
            benchmark::RegisterBenchmark(("DemoMap/" + map.Name).c_str(), DemoMap, &map)
                ->Unit(benchmark::kMillisecond);
    return RunBenchmarks(argc, argv);
}
