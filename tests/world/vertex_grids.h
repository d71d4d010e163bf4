// Vertex grids for a map built in code (tests/support/map_fixture.h): the heights, shades and
// light-grid colours of a floor, given per vertex.
#pragma once

#include <cstdint>

#include "data/map_data.h"

struct TVertexValues {
    uint16_t Height = 0;
    uint8_t Shade = 255;
    uint8_t Red = 255, Green = 255, Blue = 255;
};

// Fills the floor's grids from value(vx, vy) for every vertex and marks the map as carrying heights.
template <typename F> void FillVertexGrids(uint32_t floor, F value) {
    const size_t stride = static_cast<size_t>(MapWidth) + 1, count = stride * (MapHeight + 1);
    FloorHeights[floor].assign(count, 0);
    FloorShades[floor].assign(count, 255);
    LightGrid[floor].assign(count, TLightGridVertex{});
    for (uint32_t vy = 0; vy <= MapHeight; ++vy)
        for (uint32_t vx = 0; vx <= MapWidth; ++vx) {
            const TVertexValues v = value(static_cast<int32_t>(vx), static_cast<int32_t>(vy));
            const size_t i = vy * stride + vx;
            FloorHeights[floor][i] = v.Height;
            FloorShades[floor][i] = v.Shade;
            LightGrid[floor][i].Red = v.Red;
            LightGrid[floor][i].Green = v.Green;
            LightGrid[floor][i].Blue = v.Blue;
        }
    MapHasHeights = 1;
}
