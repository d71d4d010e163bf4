#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/map_fixture.h"
#include "tests/world/vertex_grids.h"
#include "world/floors.h"
#include "world/object_heights.h"
#include "world/ramps.h"

namespace {

// Two floors of 3 x 2 cells. Floor 0's vertex heights (rows of 4); 300 shows the full 16-bit value at a
// vertex against its low byte (44) inside the cells.
constexpr uint16_t Floor0[3][4] = {{0, 64, 300, 10}, {0, 0, 20, 30}, {100, 50, 0, 255}};
// Floor 1 is flat at 7 but for one vertex of 1000 (low byte 232).
uint16_t Floor1(int32_t vx, int32_t vy) {
    return vx == 1 && vy == 1 ? 1000 : 7;
}

class Floors : public ::testing::Test {
protected:
    Floors() : map(2, 3, 2) {
        // The shades and colours carry the heights' low bytes, so every grid query can be held against
        // the height table.
        FillVertexGrids(0, [](int32_t vx, int32_t vy) {
            const uint16_t h = Floor0[vy][vx];
            const auto b = static_cast<uint8_t>(h & 0xFF);
            return TVertexValues{h, b, b, static_cast<uint8_t>(255 - b), 9};
        });
        FillVertexGrids(1, [](int32_t vx, int32_t vy) {
            const uint16_t h = Floor1(vx, vy);
            const auto b = static_cast<uint8_t>(h & 0xFF);
            return TVertexValues{h, b, b, static_cast<uint8_t>(255 - b), 9};
        });
        RampCount = 0;
    }
    ~Floors() override { RampCount = 0; }
    MapFixture map;
};

struct HeightCase {
    int32_t Floor, X, Y;
    uint16_t Height;
    const char *What;
};

TEST_F(Floors, HeightsOnVerticesInsideCellsAndOffTheMap) {
    const HeightCase cases[] = {
        {0, 128, 0, 300, "a vertex gives its full 16-bit height"},
        {1, 64, 64, 1000, "on floor 1 too"},
        {0, 192, 128, 0, "the far corner vertex lies one past the map"},
        {0, 32, 32, 0, "on the diagonal: the upper triangle A, B, C (hA 0, hB 64, hC 0)"},
        {0, 32, 0, 32, "the top edge of that cell"},
        {0, 96, 0, 54, "between 64 and 300: the low byte 44 is interpolated"},
        {0, 96, 32, 42, "the diagonal of a cell with 64, 44, 20"},
        {0, 80, 48, 21, "the lower triangle A, C, D"},
        {0, 160, 16, 33, "an upper triangle with a fractional slope"},
        {0, 191, 127, 251, "the last point inside the map"},
        {0, 64, 32, 32, "the left edge of a cell lies in its lower triangle"},
        {1, 64, 32, 120, "the same point on floor 1, near the 1000 vertex"},
        {0, 192, 0, 0, "x one past the map"},
        {0, 0, 128, 0, "y one past the map"},
        {0, -1, 10, 0, "negative x"},
        {0, 10, -1, 0, "negative y"},
        {2, 64, 64, 0, "a floor the map does not have"},
        {-1, 64, 64, 0, "a negative floor"},
    };
    for (const HeightCase &c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(c.Height, GetFloorHeight(c.Floor, c.X, c.Y));
        EXPECT_EQ(c.Height, GetGroundHeight(c.Floor, c.X, c.Y));
    }
}

TEST_F(Floors, ShadesInterpolateLikeTheHeights) {
    // Where every height is below 256 the shade grid holds the heights themselves.
    for (int32_t floor = 0; floor < 2; ++floor)
        for (int32_t y = 0; y < 128; y += 5)
            for (int32_t x = 0; x < 192; x += 7) {
                const bool onVertex = x % 64 == 0 && y % 64 == 0;
                const uint16_t h = GetFloorHeight(floor, x, y);
                const uint8_t shade = GetVertexShade(floor, x, y);
                if (onVertex)
                    EXPECT_EQ(h & 0xFF, shade) << x << "," << y;
                else
                    EXPECT_EQ(h, shade) << floor << ": " << x << "," << y;
            }
    EXPECT_EQ(44, GetVertexShade(0, 128, 0));
    EXPECT_EQ(232, GetVertexShade(1, 64, 64));
    EXPECT_EQ(54, GetVertexShade(0, 96, 0));
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {192, 0}, {0, 128}})
        EXPECT_EQ(255, GetVertexShade(0, x, y));
    EXPECT_EQ(255, GetVertexShade(5, 10, 10));
}

TEST_F(Floors, QueriesWithoutHeightsGiveTheirNoMapValues) {
    MapHasHeights = 0;
    EXPECT_EQ(0, GetFloorHeight(0, 128, 0));
    EXPECT_EQ(255, GetVertexShade(0, 96, 0));
    int32_t y = 50;
    ScreenToMapY(0, 10, y);
    EXPECT_EQ(50, y);
}

TEST(FloorsInterpolation, TriangleEdgeCases) {
    // The apex on the edge's row: a degenerate triangle gives 0.
    const TTriangleCorner flat[3] = {{0, 0, 50}, {64, 0, 100}, {32, 0, 70}};
    EXPECT_EQ(0, InterpolateTriangle(flat, 10, 0));
    // The edge may be any pair of corners; beyond the edge's ends the values run on, below 0 held at 0.
    const TTriangleCorner ramp[3] = {{64, 64, 0}, {0, 0, 0}, {64, 0, 10}};
    EXPECT_EQ(5, InterpolateTriangle(ramp, 32, 0));
    EXPECT_EQ(20, InterpolateTriangle(ramp, 128, 0));
    EXPECT_EQ(0, InterpolateTriangle(ramp, -64, 0));
    EXPECT_TRUE(IsUpperTriangle(TPoint{64, 0}, TPoint{96, 32}));
    EXPECT_FALSE(IsUpperTriangle(TPoint{64, 0}, TPoint{96, 33}));
}

TRampTriangle Tri(int16_t x0, int16_t y0, int16_t h0, int16_t x1, int16_t y1, int16_t h1, int16_t x2,
                  int16_t y2, int16_t h2) {
    TRampTriangle t;
    t.X0 = x0, t.Y0 = y0, t.H0 = h0;
    t.X1 = x1, t.Y1 = y1, t.H1 = h1;
    t.X2 = x2, t.Y2 = y2, t.H2 = h2;
    return t;
}

TEST(FloorsInterpolation, RampTrianglePlane) {
    // The plane h = 10 + y.
    const TRampTriangle t = Tri(0, 0, 10, 64, 0, 10, 0, 64, 74);
    EXPECT_EQ(30, TrianglePlaneHeight(t, 10, 20));
    EXPECT_EQ(10, TrianglePlaneHeight(t, 64, 0)); // corners and edges are inside
    EXPECT_EQ(42, TrianglePlaneHeight(t, 32, 32));
    EXPECT_EQ(0, TrianglePlaneHeight(t, 40, 40)); // outside
    // Falling planes truncate toward zero: h = 100 - y / 3.
    EXPECT_EQ(93, TrianglePlaneHeight(Tri(0, 0, 100, 90, 0, 100, 0, 90, 70), 5, 20));
    // Corners in a line: no plane, the first corner's height.
    EXPECT_EQ(17, TrianglePlaneHeight(Tri(0, 0, 17, 32, 0, 50, 64, 0, 90), 40, 0));
}

TEST_F(Floors, RampsComeBeforeTheGroundInIndexOrder) {
    // Ramp 0 and ramp 1 overlap over the triangle (0,0) (64,0) (0,64) of floor 0; ramp 2 is on floor 1.
    Ramps[0].Floor = 0;
    Ramps[0].Triangles[0] = Tri(0, 0, 100, 64, 0, 100, 0, 64, 100);
    Ramps[0].NumTriangles = 1;
    Ramps[1].Floor = 0;
    Ramps[1].Triangles[0] = Tri(100, 100, 1, 101, 100, 1, 100, 101, 1); // not at the test points
    Ramps[1].Triangles[1] = Tri(0, 0, 200, 128, 0, 200, 0, 128, 200);
    Ramps[1].NumTriangles = 2;
    Ramps[2].Floor = 1;
    Ramps[2].Triangles[0] = Tri(128, 0, 90, 191, 0, 90, 128, 63, 90);
    Ramps[2].NumTriangles = 1;
    RampCount = 3;

    uint16_t h = 12345;
    EXPECT_TRUE(GetRampHeight(0, 10, 10, h));
    EXPECT_EQ(100, h); // the lower ramp index wins
    EXPECT_EQ(100, GetFloorHeight(0, 10, 10));
    EXPECT_EQ(200, GetFloorHeight(0, 70, 10)); // only ramp 1 covers it
    EXPECT_EQ(56, GetGroundHeight(0, 70, 10));
    EXPECT_EQ(100, GetFloorHeight(0, 0, 0)); // a ramp corner on a vertex: the ramp
    h = 12345;
    EXPECT_FALSE(GetRampHeight(0, 150, 10, h));
    EXPECT_EQ(12345, h);
    EXPECT_EQ(90, GetFloorHeight(1, 150, 10));
    EXPECT_NE(90, GetFloorHeight(0, 150, 10)); // ramp 2 is on the other floor
    EXPECT_EQ(0, GetFloorHeight(1, 150, 200)); // ramps do not extend the map
    // A ramp counts for IsOnRamp whatever its floor, but only in the forest.
    WorldNumber = 2;
    EXPECT_TRUE(IsOnRamp(150, 10));
    EXPECT_TRUE(IsOnRamp(10, 10));
    EXPECT_FALSE(IsOnRamp(150, 100));
    WorldNumber = 0;
    EXPECT_FALSE(IsOnRamp(150, 10));
}

// A slope rising with y (a quarter unit per unit), gently and unevenly with x, with a ridge: the drawn
// row of a map point converts back to it.
TEST(FloorsScreenRows, DrawnRowsConvertBackToMapRows) {
    MapFixture map(1, 4, 12);
    FillVertexGrids(0, [](int32_t vx, int32_t vy) {
        return TVertexValues{static_cast<uint16_t>(vy * 16 + (vx % 2) * 8 + (vy == 6 ? 20 : 0))};
    });
    RampCount = 0;
    int worst = 0;
    for (int32_t x = 0; x < 256; x += 3)
        for (int32_t y = 64; y < 12 * 64; y += 5) {
            const int32_t drawn = y - GetFloorHeight(0, x, y);
            worst = std::max(worst, std::abs(ScreenToMapYValue(0, x, drawn) - y));
            // The refined row shows exactly at the drawn row (the same row, or one drawn at the same place).
            int32_t refined = drawn;
            ScreenToMapYRefined(0, x, refined);
            EXPECT_EQ(drawn, refined - GetFloorHeight(0, x, refined)) << x << "," << y;
        }
    // The plain conversion inverts the cell triangles exactly, while the height query truncates toward
    // zero (up to 2 units here); on the steepest slope (36 units a cell) that is at most 5 rows.
    EXPECT_LE(worst, 5);
}

TEST(FloorsScreenRows, RowsThatCannotBeConvertedAreLeftAlone) {
    MapFixture map(1, 4, 30);
    // Ground 700 high shows 11 rows above its own: the scan never reaches the row that shows a point.
    FillVertexGrids(0, [](int32_t, int32_t) { return TVertexValues{700}; });
    for (auto [x, y] : {std::pair{-1, 100}, {256, 100}, {10, -5000}, {10, 25 * 64 + 10 - 700}, {10, 500}})
        EXPECT_EQ(y, ScreenToMapYValue(0, x, y)) << x << "," << y;
}

TEST(FloorsCells, FindCellObjectMatchesPointOffsetAndKind) {
    MapFixture map(2, 3, 3);
    map.PlaceShapeFrame(1, 500, 70, 80, {0, 0, 1, 1});
    map.PlaceShapeFrame(1, 502, 70, 80, {0, 0, 1, 1});
    map.Cell(1, 1, 1).Frames[1].Height = 12;
    map.PlaceShapeFrame(1, 502, 71, 80, {0, 0, 1, 1});
    TPlacedFrame *found = FindCellObject(1, 70, 80, 12, 502);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(&map.Cell(1, 1, 1).Frames[1], found);
    EXPECT_EQ(nullptr, FindCellObject(1, 70, 80, 0, 502));
    EXPECT_EQ(&map.Cell(1, 1, 1).Frames[0], FindCellObject(1, 70, 80, 0, 500));
    EXPECT_EQ(nullptr, FindCellObject(0, 70, 80, 0, 500));             // another floor
    EXPECT_EQ(nullptr, FindCellObject(1, 70, 80, 0, 65536 + 500 + 1)); // 16-bit compare, other kind
    EXPECT_EQ(&map.Cell(1, 1, 1).Frames[0], FindCellObject(1, 70, 80, 65536, 65536 + 500));
    EXPECT_EQ(nullptr, FindCellObject(1, -70, 80, 0, 500));
    EXPECT_EQ(nullptr, FindCellObject(1, 700, 80, 0, 500));
    int32_t rect[4] = {1, 2, 3, 4};
    MoveRect(rect, 10, -20);
    EXPECT_EQ((std::vector<int32_t>{11, -18, 13, -16}), std::vector<int32_t>(rect, rect + 4));
}

TEST(FloorsObjects, InitObjectHeightsSetsBaseHeightsAndShades) {
    for (uint32_t world : {0u, 2u}) {
        SCOPED_TRACE(world);
        MapFixture map(2, 3, 2, world);
        FillVertexGrids(0, [](int32_t vx, int32_t vy) {
            return TVertexValues{static_cast<uint16_t>(vx * 10 + vy), static_cast<uint8_t>(200 - vx * 40)};
        });
        FillVertexGrids(1, [](int32_t, int32_t) { return TVertexValues{300, 100}; });
        RampCount = 1;
        Ramps[0].Floor = 1;
        Ramps[0].Triangles[0] = Tri(0, 0, 77, 64, 0, 77, 0, 64, 77);
        Ramps[0].NumTriangles = 1;
        map.PlaceShapeFrame(0, 500, 64, 0, {0, 0, 1, 1}); // a tree on a vertex: shade 160
        map.PlaceShapeFrame(0, 501, 96, 32, {0, 0, 1, 1});
        map.PlaceShapeFrame(0, 520, 64, 0, {0, 0, 1, 1});
        map.PlaceShapeFrame(1, 500, 10, 10, {0, 0, 1, 1}); // on the ramp
        map.PlaceShapeFrame(1, 501, 128, 0, {0, 0, 1, 1}); // beside it, on a vertex
        InitObjectHeights();
        const bool forest = world == 2;
        const TMapCell &c0 = map.Cell(0, 1, 0);
        EXPECT_EQ(10, c0.Frames[0].Lift);
        EXPECT_EQ(forest ? 255 : 160, c0.Frames[0].State);
        EXPECT_EQ(GetFloorHeight(0, 96, 32), c0.Frames[1].Lift);
        EXPECT_EQ(forest ? std::min(255, 2 * GetVertexShade(0, 96, 32)) : GetVertexShade(0, 96, 32),
                  c0.Frames[1].State);
        EXPECT_EQ(160, c0.Frames[2].State); // not a tree
        EXPECT_EQ(77, map.Cell(1, 0, 0).Frames[0].Lift);
        EXPECT_EQ(forest ? 200 : 100, map.Cell(1, 0, 0).Frames[0].State);
        EXPECT_EQ(300, map.Cell(1, 2, 0).Frames[0].Lift);
        EXPECT_EQ(MapCells[1], CurMapCells);
        RampCount = 0;
    }
}

} // namespace
