// Writes a few valid maps into a folder: the seed corpus of the map loader's fuzz target.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/lib/map_builder.h"
#include "tools/lib/tool_usage.h"

namespace {

constexpr ToolUsage Usage{"make_map_seeds",
                          "usage: make_map_seeds FOLDER\n"
                          "Writes a few valid maps into FOLDER: the map loader's fuzz seeds.\n"};

// Builds one seed map in two stages: ground, light and three single frames on each floor, and,
// with everything set, the optional tables, heights, start point and AI data on top.
MapBuilder Seed(uint32_t world, uint32_t w, uint32_t h, uint32_t floors, bool everything) {
    MapBuilder b(world, w, h, floors);
    // Frames "f0".."f4" are those the fuzz target registers: ground of layers 1 and 2, a wall, an area
    // and a door. Ground covers the map so that cave maps build their vertex light lists.
    for (uint32_t f = 0; f < floors; ++f) {
        const uint32_t l = b.AddLight(f, 64, 64, 30, 200, 255, 255, 255);
        for (uint32_t cy = 0; cy < h; ++cy)
            for (uint32_t cx = 0; cx < w; ++cx) {
                // The frame goes to the middle of its 64-unit cell: cx = 1 gives x = 96. The
                // returned index is kept because LinkLight needs it to tie the frame to this
                // floor's light.
                const uint32_t i =
                    b.PlaceFrame(f, "x.fc3", (cx + cy) % 3 == 0 ? "f0" : "f1",
                                 static_cast<int32_t>(cx * 64 + 32), static_cast<int32_t>(cy * 64 + 32));
                if ((cx + cy) % 2 == 0)
                    b.LinkLight(f, l, cx, cy, i);
            }
        b.PlaceFrame(f, "x.fc3", "f2", 80, 75);
        b.PlaceFrame(f, "x.fc3", "f3", 100, 140, 0, 300, true);
        b.PlaceFrame(f, "x.fc3", "f4", 150, 100, 0, 128);
    }
    if (!everything)
        return b;
    b.AddOneOfEachTable();
    for (auto &heights : *b.Def().Heights)
        heights[heights.size() / 2] = 30;
    b.AddStartPoint(100, 100, 0, 2);
    // Point 0 links to point 1 at cost 10, and point 1 gets no links, so the connection runs one
    // way. Links and LinkCosts run in parallel and need equal lengths.
    std::vector<TWalkPoint> points(2);
    points[0].Links = {1};
    points[0].LinkCosts = {10};
    // Four lists per cell and floor: 2 floors of 4 by 3 cells give 96. Only the first holds an
    // entry, so empty lists are covered too.
    std::vector<std::vector<TNearestContainer>> nearest(static_cast<size_t>(floors) * w * h * 4);
    nearest[0] = {TNearestContainer{0, 5}};
    b.Def().AiData = BuildAiDataBlob(points, &nearest, 1);
    b.Def().VisibleWalkPoints = BuildVisibleWalkPointsBlob(
        std::vector<std::vector<uint16_t>>(static_cast<size_t>(floors) * w * h, {0, 1}));
    b.Def().ManaQuota = 1;
    return b;
}

} // namespace

int main(int argc, char **argv) {
    if (Usage.Help(argc, argv))
        return 0;
    if (const int refused = Usage.PlainWords(argc, argv, 1, 1))
        return refused;
    const std::string dir = std::string(argv[1]) + "/";
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    if (error) {
        std::fprintf(stderr, "make_map_seeds: cannot make the folder %s: %s\n", argv[1],
                     error.message().c_str());
        return 1;
    }
    bool ok = true;
    // A failed write is reported and clears ok, but the remaining maps are still tried; the exit
    // code tells of the failure at the end.
    const auto write = [&](const char *name, const MapDef &map) {
        if (WriteMapFile(dir + name, map))
            return;
        std::fprintf(stderr, "make_map_seeds: cannot write %s%s\n", dir.c_str(), name);
        ok = false;
    };
    write("plain.mpk", Seed(0, 3, 3, 1, false).Def());
    write("full.mpk", Seed(1, 4, 3, 2, true).Def());
    write("rocks.mpk", Seed(3, 5, 5, 1, true).Def());
    // This builder is kept in a variable because its chunk order is replaced before writing, which
    // the temporaries above do not allow for.
    MapBuilder marked = Seed(2, 3, 2, 1, true);
    marked.Def().ChunkOrder = {ChunkMarkerA, ChunkStartPoints, ChunkMarkerB, ChunkWaterAreas, ChunkAiData};
    write("marked.mpk", marked.Def());
    return ok ? 0 : 1;
}
