#include <gtest/gtest.h>

#include <array>

#include "core/players.h"
#include "data/map_data.h"
#include "data/screenshots.h"
#include "render/light_queries.h"
#include "render/lights.h"
#include "tests/support/game_state_test.h"
#include "tests/support/light_fixture.h"
#include "tests/support/map_fixture.h"
#include "world/floors.h"

namespace {

using Rgb = std::array<int, 3>;

Rgb CornerOf(int32_t quad, int k) {
    const TQuadLightColor &c = QuadLightColors.at(static_cast<size_t>(quad));
    return {c.Red[k], c.Green[k], c.Blue[k]};
}

class LightQueries : public GameStateTest {
protected:
    void SetUp() override {
        FlatFloorGrids();
        ResetLightsAndView();
        frame_ = AtlasFrame(246, 246, 275, 275); // 30 x 30, the anchor 10 in from the left and top
        GridMesh(*frame_, 3, 1);
        entry_.FrameRec = frame_.get();
        entry_.X = 100;
        entry_.Y = 100;
    }
    // Runs one corner-lighting member on the entry.
    void Light(int member, int32_t z = 0) {
        switch (member) {
        case 0:
            LightMeshCorners(&entry_, 0, 0, z);
            break;
        case 1:
            LightMeshCornersSpatial(&entry_, 0, 0, z);
            break;
        case 2:
            LightFrameCorners(&entry_, 0, 0, z);
            break;
        default:
            LightFrameCornersPoint(&entry_, 0, 0);
            break;
        }
    }
    MapFixture map_{1, 4, 4, 1};
    std::unique_ptr<TFrameRec> frame_;
    TPlacedFrame entry_;
};

TEST_F(LightQueries, GridLightInterpolatesAlongTheCellDiagonal) {
    const auto setRed = [](int col, int row, uint8_t red) { LightGrid[0][row * 5 + col].Red = red; };
    setRed(0, 0, 10);
    setRed(1, 0, 200);
    setRed(0, 1, 100);
    setRed(1, 1, 250);
    setRed(4, 0, 33);
    struct Case {
        int32_t x, y;
        int red;
    };
    const Case cases[] = {
        {0, 0, 10},    {64, 0, 200}, {63, 0, 200},
        {63, 63, 250}, {0, 63, 100}, {32, 0, 106}, // 10 + 190 * 32 / 63, truncated
        {5000, 0, 33},                             // beyond the last column: the edge of the map
        {-1, 5, 77},   {5, -1, 77},                // negative: unchanged
    };
    for (const Case &c : cases) {
        uint8_t r = 77, g = 77, b = 77;
        GetGridLightAt(0, c.x, c.y, r, g, b);
        EXPECT_EQ(r, c.red) << c.x << "," << c.y;
    }
}

TEST_F(LightQueries, StaticLightOfACell) {
    const uint16_t light = AddStaticLight(0, RestingLight(32, 32, 50, 100, 200, 100, 0));
    entry_.LightList = {light, 9}; // an index past the floor's lights is ignored
    MapCellAt(0, 0, 0)->GroundFrame = &entry_;
    uint8_t r = 7, g = 7, b = 7;
    GetStaticLightAt(32, 32, 0, r, g, b);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{100, 50, 0})); // half strength 50 under a light of radius 100
    r = g = b = 7;
    GetStaticLightAt(96, 32, 0, r, g, b); // a cell without a light-carrying floor piece
    GetStaticLightAt(-1, 32, 0, r, g, b);
    GetStaticLightAt(32, 4 * 64, 0, r, g, b); // beyond the last row
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{7, 7, 7}));
}

TEST_F(LightQueries, EveryMemberLightsEverySubQuadBlackWithoutLights) {
    for (int member = 0; member < 4; ++member) {
        QuadLightColors[1].Red[2] = 99;
        Light(member);
        EXPECT_EQ(QuadLightCount, 3) << member;
        for (int q = 0; q < 3; ++q)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(CornerOf(q, k), (Rgb{0, 0, 0})) << member;
    }
    LightFrameCorners(nullptr, 0, 0, 0);
    EXPECT_EQ(QuadLightCount, 0);
}

TEST_F(LightQueries, DownFacingCornersShowTheGrid) {
    AddLight(0, 90, 90, 10, 255, 500, 255, 255, 255, 1.0f);
    for (TLightGridVertex &v : LightGrid[0])
        v.Red = 40, v.Green = 50, v.Blue = 60;
    frame_->Quads[0].Normal[2].Z = -1.0f;
    for (int member = 0; member < 2; ++member) {
        Light(member);
        EXPECT_EQ(CornerOf(0, 2), (Rgb{40, 50, 60})) << member;
        EXPECT_NE(CornerOf(0, 1), (Rgb{40, 50, 60})) << member;
    }
    SetFramePropertyWord(*frame_, 1, 101); // such frames are lit in three dimensions
    LightMeshCorners(&entry_, 0, 0, 0);
    const Rgb spatial = CornerOf(0, 0);
    LightMeshCornersSpatial(&entry_, 0, 0, 0);
    EXPECT_EQ(CornerOf(0, 0), spatial);
}

TEST_F(LightQueries, ContributionsAreWholeStepsOfAQuarterOfAChannel) {
    // Corner 0 of sub-quad 0 lies at (90, 90): a light right over it lights it fully, channel * 255 div 256.
    entry_.LightList = {AddStaticLight(0, RestingLight(90, 90, 0, 5, 200, 100, 255))};
    for (int member : {0, 2}) {
        Light(member);
        EXPECT_EQ(CornerOf(0, 0), (Rgb{199, 99, 254})) << member;
        EXPECT_EQ(CornerOf(0, 1), (Rgb{0, 0, 0})) << member;
    }
}

TEST_F(LightQueries, SpatialStaticLightsStandAtTheirHeightLessZ) {
    entry_.LightList = {AddStaticLight(0, RestingLight(90, 90, 100, 200, 200, 200, 200))};
    LightMeshCornersSpatial(&entry_, 0, 0, 0); // 100 away: half strength, w = 127
    EXPECT_EQ(CornerOf(0, 0)[0], 200 * 127 / 256);
    LightMeshCornersSpatial(&entry_, 0, 0, 50); // 50 away: w = 191
    EXPECT_EQ(CornerOf(0, 0)[0], 200 * 191 / 256);
    entry_.Lift = 50; // the frame's base height raises its corners instead
    LightMeshCornersSpatial(&entry_, 0, 0, 0);
    EXPECT_EQ(CornerOf(0, 0)[0], 200 * 191 / 256);
}

TEST_F(LightQueries, MirroredFramesAreLitAtTheirReflectedCorners) {
    // Corner 0 of sub-quad 0 is 10 left of the anchor; mirrored inside the box (-10 .. 19) it lies at 19.
    entry_.LightList = {AddStaticLight(0, RestingLight(119, 90, 0, 5, 200, 200, 200))};
    LightFrameCorners(&entry_, 0, 0, 0);
    EXPECT_EQ(CornerOf(0, 0)[0], 0);
    entry_.Mirrored = 1;
    LightFrameCorners(&entry_, 0, 0, 0);
    EXPECT_EQ(CornerOf(0, 0)[0], 199);
    // The point member reflects about the anchor itself: x = 100 - (-10).
    FloorStaticLights[0][0] = RestingLight(110, 90, 10, 20, 201, 0, 0);
    SelectFloor(0);
    LightFrameCornersPoint(&entry_, 0, 0);
    EXPECT_EQ(CornerOf(0, 0)[0], 100); // 201 * 0.5 = 100.5, rounded to even
    EXPECT_FLOAT_EQ(QuadLightColors[0].Sums[0], 0.5f);
}

TEST_F(LightQueries, PointMemberSumsSaturate) {
    AddLight(0, 90, 90, 2, 255, 100, 255, 255, 255, 1.0f);
    AddLight(0, 90, 90, 3, 255, 100, 255, 255, 255, 1.0f);
    AddLight(0, 500, 90, 3, 255, 100, 255, 255, 255, 1.0f); // beyond its square reach
    LightFrameCornersPoint(&entry_, 0, 0);
    EXPECT_EQ(CornerOf(0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(QuadLightColors[0].Sums[0], 1.0f);
}

TEST_F(LightQueries, LargeMeshesAreLitWhole) {
    GridMesh(*frame_, 15, 10);
    entry_.LightList = {AddStaticLight(0, RestingLight(110, 110, 500, 1000, 255, 255, 255))};
    LightFrameCornersPoint(&entry_, 0, 0);
    ASSERT_EQ(QuadLightCount, 150);
    EXPECT_GE(QuadLightColors.size(), 150u);
    EXPECT_GT(CornerOf(149, 2)[0], 0);
}

class SeeThrough : public LightQueries {
protected:
    void SetUp() override {
        LightQueries::SetUp();
        SeeThroughMask = std::make_unique<uint8_t[]>(SeeThroughMaskSize * SeeThroughMaskSize);
        std::fill_n(SeeThroughMask.get(), SeeThroughMaskSize * SeeThroughMaskSize, 255);
        SeeThroughMask[64 * SeeThroughMaskSize + 64] = 0;
        SeeThroughMask[64 * SeeThroughMaskSize + 65] = 100;
        SetView(1000, 2000, 720, 534);
    }
    void TearDown() override { SeeThroughMask.reset(); }
};

TEST_F(SeeThrough, MaskOfEveryHeroOverThePoint) {
    // A hero at (1100, 2200) standing 6 high has its box at view (36, 100).
    TPlayerRec &a = map_.AddTestPlayer(1100, 2200, 0);
    a.GroundHeight = 6;
    EXPECT_EQ(SeeThroughAlpha(36 + 65, 100 + 64), 100);
    EXPECT_EQ(SeeThroughAlpha(0, 0), 255);
    EXPECT_EQ(SeeThroughAlpha(36 + 128, 100), 255);
    map_.AddTestPlayer(1100, 2200, 0).GroundHeight = 6;
    EXPECT_EQ(SeeThroughAlpha(36 + 64, 100 + 64), 0); // two heroes over the darkest point
    EXPECT_EQ(SeeThroughAlpha(36 + 65, 100 + 64), 0); // 255 - 155 - 155, not below 0
}

TEST_F(SeeThrough, SpriteInFrontOfAHero) {
    // The sprite's box starts at view (0, 0); its anchor line is 10 below its top (Top 246).
    EXPECT_FALSE(SpriteOverlapsHero(0, 0, &entry_));
    TPlayerRec &p = map_.AddTestPlayer(1010, 2000 + 10, 0); // feet on the anchor line: behind it
    EXPECT_TRUE(SpriteOverlapsHero(0, 0, &entry_));
    p.Y += 1; // in front
    EXPECT_FALSE(SpriteOverlapsHero(0, 0, &entry_));
    p.Y -= 1;
    p.X += 85; // the hero's box starts one unit right of the sprite's (view x 31)
    EXPECT_FALSE(SpriteOverlapsHero(0, 0, &entry_));
    p.X -= 1;
    EXPECT_TRUE(SpriteOverlapsHero(0, 0, &entry_));
    p.Floor = 1; // only heroes on the floor being drawn count
    EXPECT_FALSE(SpriteOverlapsHero(0, 0, &entry_));
}

TEST_F(SeeThrough, PointBelowAHero) {
    EXPECT_FALSE(PointBelowHero(0, 0, &entry_));
    TPlayerRec &p = map_.AddTestPlayer(1200, 2050, 0);
    p.GroundHeight = 10; // feet line 2040
    EXPECT_FALSE(PointBelowHero(0, 40, &entry_));
    EXPECT_TRUE(PointBelowHero(0, 41, &entry_));
    p.Floor = 1;
    EXPECT_FALSE(PointBelowHero(0, 41, &entry_));
}

} // namespace
