/*
 * Answers which colour of light falls on a map point, by one of two routes. In world 1 the stored
 * light grid of the current floor is interpolated between the corners of a cell. Elsewhere the
 * static lights listed by the cell's ground frame and the dynamic lights in range are weighted by
 * SpotLightFactor, summed as floats and cut to bytes at the end.
 */
#include "world/light_sampling.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "data/map_data.h"
#include "render/light_lists.h"
#include "world/floors.h"

namespace {

// A flat surface facing up, lit from above.
constexpr float UpNormal[3] = {0.0f, 0.0f, 1.0f};
// With this direction and UpNormal the cosine in SpotLightFactor reduces to light height divided
// by distance.
constexpr float UpDir[4] = {0.0f, 1.0f, 0.0f, 1.0f};

struct TLightSum {
    float Red = 0, Green = 0, Blue = 0;

    void Add(const TLightRec &l, int32_t X, int32_t Y) {
        const float f = std::min(SpotLightFactor(X, Y, UpNormal, UpDir, l.X, l.Y, l.Z, l.Radius) *
                                     static_cast<float>(l.Intensity) / 255.0f,
                                 1.0f);
        Red += static_cast<float>(l.Red) * f;
        Green += static_cast<float>(l.Green) * f;
        Blue += static_cast<float>(l.Blue) * f;
    }
};

// The cap must come before the cast, because converting a float too large for a byte is undefined;
// overlapping lights can sum to far more than 255.
uint8_t Channel(float v) {
    return static_cast<uint8_t>(std::nearbyint(std::min(v, 255.0f)));
}

} // namespace

void GetLightGridColor(int32_t Floor, int32_t X, int32_t Y, uint8_t &Red, uint8_t &Green, uint8_t &Blue) {
    SetErrSite(2667);
    // Set first, so that each early return below leaves white.
    Red = Green = Blue = 255;
    // The grid stores cell corners, so a row has one entry more than the map has cells.
    const size_t stride = static_cast<size_t>(MapWidth) + 1;
    if (!MapHasHeights || Floor < 0 || Floor >= MaxMapLayers ||
        static_cast<uint32_t>(Floor) >= MapLayerCount || X < 0 || Y < 0 ||
        static_cast<int64_t>(X) >= static_cast<int64_t>(MapWidth) * CellSize ||
        static_cast<int64_t>(Y) >= static_cast<int64_t>(MapHeight) * CellSize)
        return;
    const std::vector<TLightGridVertex> &grid = LightGrid[Floor];
    // A grid of at least this size also guarantees that the far corner of the last cell, a +
    // stride + 1, exists.
    if (grid.size() < stride * (static_cast<size_t>(MapHeight) + 1))
        return;
    const size_t a = static_cast<size_t>(Y / CellSize) * stride + static_cast<size_t>(X / CellSize);
    if (X % CellSize == 0 && Y % CellSize == 0) {
        Red = grid[a].Red, Green = grid[a].Green, Blue = grid[a].Blue;
        return;
    }
    // The corners run round the cell, not row by row; InterpolateCell gets its values in this
    // order.
    const TLightGridVertex *v[4] = {&grid[a], &grid[a + 1], &grid[a + stride + 1], &grid[a + stride]};
    auto channel = [&](uint8_t TLightGridVertex::*c) {
        const int32_t values[4] = {v[0]->*c, v[1]->*c, v[2]->*c, v[3]->*c};
        return static_cast<uint8_t>(InterpolateCell(X, Y, values));
    };
    Red = channel(&TLightGridVertex::Red);
    Green = channel(&TLightGridVertex::Green);
    Blue = channel(&TLightGridVertex::Blue);
}

void GetLightGridColorOfFloor(int32_t Floor, int32_t X, int32_t Y, uint8_t &Red, uint8_t &Green,
                              uint8_t &Blue) {
    SetErrSite(2668);
    GetLightGridColor(Floor, X, Y, Red, Green, Blue);
}

void GetLightColorAt(int32_t X, int32_t Y, uint8_t &Red, uint8_t &Green, uint8_t &Blue) {
    SetErrSite(2669);
    if (WorldNumber == 1) {
        GetLightGridColorOfFloor(CurrentFloor, X, Y, Red, Green, Blue);
        return;
    }
    Red = Green = Blue = 0;
    // Negative values are rejected before the division, which would otherwise round small ones up
    // to cell 0.
    if (X < 0 || Y < 0 || X / CellSize > MapMaxX || Y / CellSize > MapMaxY || CurMapCells == nullptr)
        return;
    // Cells are stored column by column (X times the stride), unlike the light grid.
    const TMapCell *cell = CurMapCells[(X / CellSize) * MaxMapSize + Y / CellSize];
    // The static lights that reach a cell are those listed by its ground frame.
    if (cell == nullptr || cell->GroundFrame == nullptr)
        return;
    TLightSum sum;
    for (uint16_t index : cell->GroundFrame->LightList)
        if (static_cast<int32_t>(index) < StaticLightCount) // indexes come from the map file
            sum.Add(StaticLights[index], X, Y);
    for (int32_t i = 0; i < CurLightCount; ++i) {
        const TLightRec &l = CurLights[i];
        // A cheap square test; lights in its corners still get factor 0 from the true distance.
        if (std::abs(static_cast<int64_t>(l.X) - X) <= l.Radius &&
            std::abs(static_cast<int64_t>(l.Y) - Y) <= l.Radius)
            sum.Add(l, X, Y);
    }
    Red = Channel(sum.Red);
    Green = Channel(sum.Green);
    Blue = Channel(sum.Blue);
}

float SpotLightFactor(int32_t X, int32_t Y, const float Normal[3], const float Dir[4], int32_t LightX,
                      int32_t LightY, int32_t LightZ, int32_t Radius) {
    SetErrSite(2670);
    const int64_t dz = Normal[2] == 1.0f ? LightZ : 0;
    const int64_t dx = static_cast<int64_t>(LightX) - X, dy = static_cast<int64_t>(LightY) - Y;
    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy + dz * dz));
    const float radius = static_cast<float>(Radius);
    // This also ends a radius of zero or less, so the division below never meets zero.
    if (d >= radius)
        return 0.0f;
    if (d == 0.0f)
        return 1.0f;
    const float t =
        static_cast<float>(static_cast<int64_t>(Y) - LightY) * Dir[0] + static_cast<float>(dz) * Dir[1];
    const float c = (static_cast<float>(dx) * Dir[2] + t * Dir[3]) / d;
    if (c < 0.0f)
        return 0.0f;
    // The share falls linearly with distance. A light 80 aside and 60 up has d = 100 and, for a
    // surface facing up, c = 0.6; radius 200 then gives 100 * 0.6 / 200 = 0.3.
    return std::min((radius - d) * c / radius, 1.0f);
}

float SpotLightFactorMirrored(int32_t X, int32_t Y, const float Normal[3], const float Dir[4], int32_t LightX,
                              int32_t LightY, int32_t LightZ, int32_t Radius) {
    SetErrSite(2671);
    const float mirrored[4] = {Dir[0], Dir[1], -Dir[2], Dir[3]};
    return SpotLightFactor(X, Y, Normal, mirrored, LightX, LightY, LightZ, Radius);
}
