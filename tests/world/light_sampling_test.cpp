/*
 * Checks the two ways a point gets its light. With a vertex grid, the colour is interpolated
 * across the cell's triangles, just as floor heights are; in the prisons, the static lights listed
 * by the cell's ground frame and the floor's dynamic lights are added up, each weighted by a spot
 * factor. The fixtures write the global light tables directly and then call SelectFloor, since
 * GetLightColorAt takes no floor and reads the current one.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "render/light_lists.h"
#include "tests/support/map_fixture.h"
#include "tests/world/vertex_grids.h"
#include "world/floors.h"
#include "world/light_sampling.h"

namespace {

using Rgb = std::array<int, 3>;

// The odd start values 1, 2, 3 make an output that was never written show up as a wrong colour.
Rgb GridColour(int32_t floor, int32_t x, int32_t y) {
    uint8_t r = 1, g = 2, b = 3;
    GetLightGridColor(floor, x, y, r, g, b);
    return {r, g, b};
}

Rgb LightAt(int32_t x, int32_t y) {
    uint8_t r = 1, g = 2, b = 3;
    GetLightColorAt(x, y, r, g, b);
    return {r, g, b};
}

// Intensity is out of 255, so the default leaves the colour at full strength.
TLightRec Light(int32_t x, int32_t y, int32_t z, int32_t radius, Rgb colour, int32_t intensity = 255) {
    TLightRec l;
    l.X = x, l.Y = y, l.Z = z;
    l.Radius = radius;
    l.Red = static_cast<uint8_t>(colour[0]);
    l.Green = static_cast<uint8_t>(colour[1]);
    l.Blue = static_cast<uint8_t>(colour[2]);
    l.Intensity = intensity;
    return l;
}

// Two floors of 3 x 2 cells whose grid colours are (v, 255 - v, 9) with v from the table below; the
// ground heights are v too, so the colours can be held against the height query.
constexpr uint8_t Values[2][3][4] = {{{0, 64, 44, 10}, {0, 0, 20, 30}, {100, 50, 0, 255}},
                                     {{7, 7, 7, 7}, {7, 232, 7, 7}, {7, 7, 7, 7}}};

class LightGrid : public ::testing::Test {
protected:
    LightGrid() : map(2, 3, 2, 1) {
        for (uint32_t f = 0; f < 2; ++f)
            FillVertexGrids(f, [f](int32_t vx, int32_t vy) {
                // Values holds one row per vertex line, hence [vy][vx]: 3 x 2 cells have 4 x 3
                // vertices.
                const uint8_t v = Values[f][vy][vx];
                return TVertexValues{v, 255, v, static_cast<uint8_t>(255 - v), 9};
            });
    }
    MapFixture map;
};

TEST_F(LightGrid, ColoursOnVerticesInsideCellsAndOffTheMap) {
    SelectFloor(0);
    // Cells are cut from top left to bottom right. The cell at (64, 0) has 64 and 44 above, 0 and
    // 20 below: its centre gives (64 + 20) / 2 = 42, and (80, 48) gives 64 - 48 + 5 = 21.
    const struct {
        int32_t Floor, X, Y;
        Rgb Colour;
        const char *What;
    } cases[] = {
        {0, 64, 0, {64, 191, 9}, "a vertex"},
        {1, 64, 64, {232, 23, 9}, "a vertex of floor 1 while floor 0 is current"},
        {0, 96, 0, {54, 201, 9}, "the top edge of a cell"},
        {0, 96, 32, {42, 213, 9}, "the diagonal: the upper triangle"},
        {0, 80, 48, {21, 234, 9}, "the lower triangle"},
        {1, 64, 32, {120, 135, 9}, "floor 1 near its bright vertex"},
        {0, 192, 0, {255, 255, 255}, "x one past the map"},
        {0, 0, 128, {255, 255, 255}, "y one past the map"},
        {0, -1, 0, {255, 255, 255}, "negative x"},
        {7, 64, 0, {255, 255, 255}, "a floor the map does not have"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        // Points off the map, or on a floor it lacks, come back white.
        EXPECT_EQ(c.Colour, GridColour(c.Floor, c.X, c.Y));
    }
    // The red channel holds the heights: both queries interpolate alike everywhere.
    for (int32_t f = 0; f < 2; ++f)
        for (int32_t y = 0; y < 128; y += 7)
            for (int32_t x = 0; x < 192; x += 5)
                EXPECT_EQ(GetFloorHeight(f, x, y), GridColour(f, x, y)[0]) << f << ": " << x << "," << y;
    // Without heights there is no grid to read, so even a vertex gives white.
    MapHasHeights = 0;
    EXPECT_EQ((Rgb{255, 255, 255}), GridColour(0, 64, 0));
}

// The same call answers for whichever floor was selected last, while GetLightGridColorOfFloor is
// told its floor.
TEST_F(LightGrid, CavesLightSpritesFromTheCurrentFloorsGrid) {
    SelectFloor(1);
    EXPECT_EQ((Rgb{232, 23, 9}), LightAt(64, 64));
    SelectFloor(0);
    EXPECT_EQ((Rgb{42, 213, 9}), LightAt(96, 32));
    uint8_t r = 0, g = 0, b = 0;
    GetLightGridColorOfFloor(0, 96, 32, r, g, b);
    EXPECT_EQ((Rgb{42, 213, 9}), (Rgb{r, g, b}));
}

TEST(SpotLight, FactorTable) {
    // wall and side use the third component for facing. With them the light's height drops out: x
    // 40 against 80 is a distance of 40, so (100 - 40) / 100 = 0.6.
    const float up[3] = {0, 0, 1}, wall[3] = {0, 0, 0.5f};
    // strong would give 0.9 x 5 = 4.5 in its row, which shows the cap at 1.
    const float flat[4] = {0, 1, 0, 1}, side[4] = {0, 1, 1, 1}, strong[4] = {0, 5, 0, 1};
    const struct {
        const float *Normal, *Dir;
        int32_t X, Y, LightX, LightY, LightZ, Radius;
        float Factor;
        const char *What;
    } cases[] = {
        {up, flat, 0, 0, 0, 0, 60, 100, 0.4f, "straight above: (100 - 60) / 100"},
        {up, flat, 40, 0, 0, 0, 30, 100, 0.3f, "slanted: (100 - 50) / 100 x 30 / 50"},
        {up, flat, 10, 0, 0, 0, 0, 100, 0.0f, "a light on the ground lights nothing"},
        {up, flat, 5, 7, 5, 7, 0, 100, 1.0f, "a light at the point itself"},
        {up, flat, 80, 0, 0, 0, 60, 100, 0.0f, "exactly the radius away"},
        {up, flat, 79, 0, 0, 0, 60, 100, (100 - std::sqrt(9841.0f)) / 100 * 60 / std::sqrt(9841.0f),
         "just inside the radius"},
        {up, flat, 0, 0, 0, 0, 0, 0, 0.0f, "radius 0"},
        {wall, side, 40, 0, 0, 0, 500, 100, 0.0f, "a surface facing away (height ignored)"},
        {wall, side, 40, 0, 80, 0, 500, 100, 0.6f, "a surface facing the light"},
        {up, strong, 0, 0, 0, 0, 10, 100, 1.0f, "capped at 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_FLOAT_EQ(c.Factor,
                        SpotLightFactor(c.X, c.Y, c.Normal, c.Dir, c.LightX, c.LightY, c.LightZ, c.Radius));
    }
    // Mirrored: the third direction value turns round, the caller's values stay as they are.
    EXPECT_FLOAT_EQ(0.6f, SpotLightFactorMirrored(40, 0, wall, side, 0, 0, 500, 100));
    // The table's wall results swap places: the light at 0 now gives 0.6 and the one at 80 gives
    // nothing.
    EXPECT_FLOAT_EQ(0.0f, SpotLightFactorMirrored(40, 0, wall, side, 80, 0, 500, 100));
    EXPECT_EQ(1.0f, side[2]);
}

// Prisons: one cell lit by the static lights its ground frame lists, one cell without a ground frame.
class LightSums : public ::testing::Test {
protected:
    LightSums() : map(1, 3, 3, 0) {
        TPlacedFrame &ground = map.PlaceShapeFrame(0, 0, 96, 96, {0, 0, 1, 1});
        // Only this cell gets a ground frame, so the eight around it stay without static or
        // dynamic light.
        map.Cell(0, 1, 1).GroundFrame = &ground;
    }
    // The dynamic light lists are global and outlive the fixture, so they are emptied for the next
    // test.
    ~LightSums() override {
        LightLists[0].clear();
        LightCounts[0] = 0;
    }
    // listed holds indexes into lights. SelectFloor comes last, once the lights, their count and
    // the frame's list are all in place.
    void SetLights(std::vector<TLightRec> lights, std::vector<uint16_t> listed) {
        FloorStaticLights[0] = std::move(lights);
        FloorStaticLightCounts[0] = static_cast<int32_t>(FloorStaticLights[0].size());
        map.Cell(0, 1, 1).Frames[0].LightList = std::move(listed);
        SelectFloor(0);
    }
    // No cell lists these; each one counts by its own reach.
    void SetDynamic(std::vector<TLightRec> lights) {
        LightLists[0] = std::move(lights);
        LightCounts[0] = static_cast<int32_t>(LightLists[0].size());
        SelectFloor(0);
    }
    MapFixture map;
};

TEST_F(LightSums, StaticLightsOfTheCell) {
    SetLights({Light(96, 96, 60, 100, {255, 0, 0}), Light(96, 96, 60, 100, {0, 255, 0}, 128),
               Light(100, 96, 0, 300, {0, 0, 255}), Light(96 + 80, 96, 60, 100, {0, 0, 255})},
              {0, 1, 2, 3});
    // Red at 0.4, green at 0.4 x 128 / 255; a light on the ground and one exactly its radius away add
    // nothing.
    EXPECT_EQ((Rgb{102, 51, 0}), LightAt(96, 96));
    // A light on the ground at the point itself gives its whole colour times its intensity.
    SetLights({Light(100, 100, 0, 50, {200, 100, 50}, 51)}, {0});
    // 51 / 255 is a fifth, so (200, 100, 50) becomes (40, 20, 10).
    EXPECT_EQ((Rgb{40, 20, 10}), LightAt(100, 100));
    // Only the lights the ground frame lists count.
    SetLights({Light(96, 96, 60, 100, {255, 0, 0}), Light(96, 96, 60, 100, {0, 255, 0})}, {1});
    EXPECT_EQ((Rgb{0, 102, 0}), LightAt(96, 96));
}

TEST_F(LightSums, BrightLightsSaturate) {
    SetLights({Light(96, 96, 1, 100, {200, 200, 10}), Light(96, 96, 1, 100, {200, 10, 10}),
               Light(96, 96, 1, 100, {200, 10, 10})},
              {0, 1, 2});
    // Each factor is 0.99. Red adds to 594 and stops at 255; green is 198 + 9.9 + 9.9 = 217.8 and
    // blue 29.7, so the fractions are summed first and rounded once, to 218 and 30.
    EXPECT_EQ((Rgb{255, 218, 30}), LightAt(96, 96));
}

TEST_F(LightSums, DynamicLightsOfTheFloorWithinTheirReach) {
    SetLights({}, {});
    // Black, and not the white that a missing grid gives.
    EXPECT_EQ((Rgb{0, 0, 0}), LightAt(96, 96));
    // Only the first light counts, 255 x 0.4 = 102: the second is 101 away with a reach of 100,
    // and the third hangs exactly its radius above the point.
    SetDynamic({Light(96, 96, 60, 100, {0, 0, 255}), Light(96 + 101, 96, 1, 100, {255, 255, 255}),
                Light(96, 96, 30, 30, {255, 255, 255})});
    EXPECT_EQ((Rgb{0, 0, 102}), LightAt(96, 96));
}

TEST_F(LightSums, PointsWithoutLightsAreDark) {
    // Both radii are large enough to reach every point tried, so the darkness comes from the
    // missing ground frame and not from distance.
    SetLights({Light(96, 96, 60, 1000, {255, 255, 255})}, {0});
    SetDynamic({Light(32, 96, 60, 1000, {255, 255, 255})});
    for (auto [x, y] : {std::pair{32, 96}, {-1, 96}, {96, -1}, {192, 96}, {96, 192}})
        EXPECT_EQ((Rgb{0, 0, 0}), LightAt(x, y)) << x << "," << y; // no ground frame, or off the map
    // The counter-check: the same lights do reach the cell that has a ground frame.
    EXPECT_NE((Rgb{0, 0, 0}), LightAt(96, 96));
}

TEST_F(LightSums, LightIndexesPastTheFloorsLightsAreSkipped) {
    // Only index 0 exists. Index 1 is just past the end and 65535 is the largest a list entry can
    // hold; both are passed over, and the valid light still gives its 102.
    SetLights({Light(96, 96, 60, 100, {255, 0, 0})}, {0, 1, 65535});
    EXPECT_EQ((Rgb{102, 0, 0}), LightAt(96, 96));
}

} // namespace
