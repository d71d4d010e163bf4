// Helpers of the walk-space tests: building the graph of a map floor by floor, as map preparation
// does, and seeded maps with many obstacles.
#pragma once

#include <cstdint>
#include <memory>
#include <random>

#include "creatures/walk_graph.h"
#include "data/map_data.h"
#include "tools/lib/walk_map.h"
#include "world/floors.h"

inline void BuildWholeWalkGraph() {
    for (uint32_t f = 0; f < MapLayerCount; ++f) {
        SelectFloor(static_cast<int32_t>(f));
        BuildWalkGraph();
    }
    PrepareWalkGraph();
    SelectFloor(0);
}

// Non-overlapping rectangles (at least 40 units apart) on every floor of a walkable map.
inline void ScatterBlocks(WalkMap &map, uint32_t seed, int count, int32_t minSize, int32_t maxSize) {
    std::mt19937 rng(seed);
    const int32_t w = static_cast<int32_t>(MapWidth) * CellSize,
                  h = static_cast<int32_t>(MapHeight) * CellSize;
    struct R {
        int32_t l, t, r, b;
    };
    for (uint32_t f = 0; f < MapLayerCount; ++f) {
        std::vector<R> placed;
        for (int tries = 0; static_cast<int>(placed.size()) < count && tries < count * 50; ++tries) {
            const int32_t sw =
                minSize + static_cast<int32_t>(rng() % static_cast<uint32_t>(maxSize - minSize + 1));
            const int32_t sh =
                minSize + static_cast<int32_t>(rng() % static_cast<uint32_t>(maxSize - minSize + 1));
            const int32_t l = 40 + static_cast<int32_t>(rng() % static_cast<uint32_t>(w - sw - 80));
            const int32_t t = 40 + static_cast<int32_t>(rng() % static_cast<uint32_t>(h - sh - 80));
            const R r{l, t, l + sw, t + sh};
            bool clear = true;
            for (const R &o : placed)
                if (r.l < o.r + 40 && o.l < r.r + 40 && r.t < o.b + 40 && o.t < r.b + 40)
                    clear = false;
            if (!clear)
                continue;
            placed.push_back(r);
            map.BlockRect(static_cast<int32_t>(f), r.l, r.t, r.r, r.b);
        }
    }
}

// Two floors of size x size cells, walkable everywhere, with seeded blocks on both and a five-point
// fan polygon on floor 0.
inline std::unique_ptr<WalkMap> ScatteredMap(uint32_t world, uint32_t size, uint32_t seed, int count,
                                             int32_t maxSize) {
    auto map = std::make_unique<WalkMap>(2, size, size, world);
    map->WalkEverywhere(0);
    map->WalkEverywhere(1);
    ScatterBlocks(*map, seed, count, 20, maxSize);
    WalkPolygons[0].Floor = 0;
    WalkPolygons[0].Active = 1;
    WalkPolygons[0].Kind = 1;
    WalkPolygons[0].Points = {{600, 600}, {700, 560}, {760, 640}, {700, 720}, {620, 700}};
    WalkPolygonCount = 1;
    return map;
}
