/*
 * Takes rivers from preparation through scrolling to drawing, on small grids whose coordinates can
 * be worked out by hand. PrepareRiver has to run first: it scales the speed, drops rows the points
 * do not fill and builds the segment boxes. TickRivers then moves the texture offset that
 * DrawRivers adds to each point's V. Rivers and RiverCount are globals that outlive a test, so the
 * scrolling test and the drawing fixture set the count back to 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/game_state.h"
#include "core/player_view.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "render/gl_context.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/error_trail.h"
#include "tests/support/light_fixture.h"
#include "tests/support/map_fixture.h"
#include "tools/lib/map_builder.h"
#include "world/floors.h"
#include "world/rivers.h"

namespace {

// A river of `rows` rows of n points: point (row r, k) at (r x 64 + k, k x 20 + y0), alpha 200,
// texture (k, r).
TRiver GridRiver(int32_t n, int32_t rows, int32_t y0 = 0) {
    TRiver river;
    river.PointsPerRow = n;
    river.NumRows = rows;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t k = 0; k < n; ++k)
            river.Points.push_back(TRiverVertex{r * 64 + k, k * 20 + y0, 10, 20, 30, 200,
                                                static_cast<float>(k), static_cast<float>(r)});
    return river;
}

TEST(Rivers, PreparationScalesTheSpeedAndBoxesEachSegment) {
    TRiver river = GridRiver(3, 4, -10);
    river.Speed = 25.0f;
    // Index 4 is row 1 x 3 points + 1. Row 1 ends segment 0 and begins segment 1, so this one
    // point has to stretch both boxes, while segment 2 (rows 2 and 3) keeps its minimum of -10.
    river.Points[4].Y = -500; // row 1, middle point
    PrepareRiver(river);
    EXPECT_FLOAT_EQ(0.0025f, river.Speed);
    ASSERT_EQ(3u, river.SegmentBoxes.size());
    const TRiverSegmentBox &b0 = river.SegmentBoxes[0], &b2 = river.SegmentBoxes[2];
    // Rows 0 and 1 run from x 0 to 64 + 2 = 66; the lowest row point is 2 x 20 - 10 = 30.
    EXPECT_EQ((std::vector<int>{0, -500, 66, 30}), (std::vector<int>{b0.MinX, b0.MinY, b0.MaxX, b0.MaxY}));
    EXPECT_EQ((std::vector<int>{128, -10, 194, 30}), (std::vector<int>{b2.MinX, b2.MinY, b2.MaxX, b2.MaxY}));
    EXPECT_EQ(-500, river.SegmentBoxes[1].MinY);

    // One row, or none: no segment at all.
    for (int rows : {0, 1}) {
        TRiver one = GridRiver(3, rows);
        PrepareRiver(one);
        EXPECT_TRUE(one.SegmentBoxes.empty()) << rows;
    }
}

TEST(Rivers, RowsThePointsDoNotFillAreDroppedWithAReport) {
    struct Case {
        int32_t n, rows, points, keptRows;
        bool report;
    };
    // The rows kept are the whole rows the points fill, up to the stated number: 11 points at 3 a
    // row give 3 rows, 2 points give none. Spare points are no error unless the row count or row
    // length is itself unusable, as with 0 or -2 points a row or -1 rows. An empty river is valid
    // and goes unreported.
    const Case cases[] = {
        {3, 4, 12, 4, false}, {3, 5, 12, 4, true},  {3, 4, 11, 3, true},  {3, 4, 2, 0, true},
        {0, 4, 12, 0, true},  {-2, 4, 12, 0, true}, {3, -1, 12, 0, true}, {3, 0, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " x " << c.rows << " with " << c.points);
        TRiver river = GridRiver(3, 4);
        river.PointsPerRow = c.n;
        river.NumRows = c.rows;
        river.Points.resize(static_cast<size_t>(c.points));
        ClearErrorTrail();
        PrepareRiver(river);
        EXPECT_EQ(c.keptRows, river.NumRows);
        // Segments lie between neighbouring rows, hence one fewer than the rows; the max keeps a
        // river of 0 rows from expecting -1.
        EXPECT_EQ(static_cast<size_t>(std::max(c.keptRows - 1, 0)), river.SegmentBoxes.size());
        EXPECT_EQ(c.report ? 1 : 0, ReportsInErrorTrail());
    }
}

TEST(Rivers, AMapRiverWithTooFewPointsLoadsWithTheRowsItFills) {
    MapBuilder b(2, 4, 4);
    b.FlatGrids();
    b.AddStartPoint(10, 10, 0);
    TRiver river = GridRiver(2, 3);
    // Six points at 2 a row fill only 3 of the 9 rows claimed. Finding 3 rows and 2 boxes after
    // loading shows that the loader itself prepares the rivers.
    river.NumRows = 9;
    b.Def().Rivers.emplace(1, river);
    ASSERT_TRUE(LoadMapFromBytes("river.mpk", b.Bytes(), false, true));
    ASSERT_EQ(1u, RiverCount);
    EXPECT_EQ(3, Rivers[0].NumRows);
    EXPECT_EQ(2u, Rivers[0].SegmentBoxes.size());
    FreeMap();
}

TEST(Rivers, TheTextureScrollsByTheStepsOfTheTick) {
    struct Case {
        float offset, speed;
        uint8_t forward;
        int32_t frameTicks;
        float after;
    };
    // The offset moves by speed x ticks and whole turns are dropped towards zero, so the sign
    // survives: 0.95 + 0.1 leaves 0.05, and -0.95 - 0.1 leaves -0.05.
    const Case cases[] = {
        {0.25f, 0.01f, 1, 10, 0.35f},                                 // forward
        {0.25f, 0.01f, 0, 10, 0.15f},                                 // backward
        {0.25f, 0.01f, 1, 0, 0.25f},                                  // no step: unchanged
        {0.25f, 0.01f, 0, 0, 0.25f},    {0.95f, 0.01f, 1, 10, 0.05f}, // past 1: only the fraction stays
        {0.05f, 0.01f, 0, 10, -0.05f},  // below 0: a backward river stays in (-1, 0]
        {-0.95f, 0.01f, 0, 10, -0.05f}, // past -1
        {0.5f, 0.25f, 1, 6, 0.0f},      // a whole number of turns
        {-0.5f, 0.25f, 1, 3, 0.25f},    // a backward offset on a forward river climbs through 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << (c.forward ? " +" : " -") << c.frameTicks);
        RiverCount = 1;
        Rivers[0] = TRiver{};
        Rivers[0].TexOffset = c.offset;
        Rivers[0].Speed = c.speed;
        Rivers[0].Forward = c.forward;
        FrameTicks = c.frameTicks;
        TickRivers();
        EXPECT_NEAR(c.after, Rivers[0].TexOffset, 1e-5f);
        EXPECT_GT(Rivers[0].TexOffset, -1.0f);
        EXPECT_LT(Rivers[0].TexOffset, 1.0f);
        // Leaves out the backward rows starting at 0.25, which rightly end above 0 because they
        // have not yet scrolled through it.
        if (!c.forward && c.offset < 0.1f) {
            EXPECT_LE(Rivers[0].TexOffset, 0.0f);
        }
    }
    // Many small steps keep it in range the whole way.
    Rivers[0] = TRiver{};
    // Each call moves the offset by 0.111, so a thousand calls make about 111 turns and cross the
    // wrap at many different fractions.
    Rivers[0].Speed = 0.037f;
    FrameTicks = 3;
    for (int t = 0; t < 1000; ++t) {
        TickRivers();
        ASSERT_GT(Rivers[0].TexOffset, -1.0f);
        ASSERT_LE(Rivers[0].TexOffset, 0.0f);
    }
    RiverCount = 0;
    Rivers[0] = TRiver{};
}

class RiverDrawing : public ::testing::Test {
protected:
    RiverDrawing() : map(2, 20, 20, 2) {
        InstallGlRecorder();
        ResetLightsAndView();
        FrameTable[SetEffects][RiverFrame] = AtlasFrame(-32, -32, 31, 31, 55);
        // No texture counts as bound, so the first bind of a test reaches the recorder instead of
        // being skipped as redundant.
        BoundTexture = -1;
        TriangleCount = 0;
    }
    ~RiverDrawing() override {
        FrameTable[SetEffects][RiverFrame].reset();
        RiverCount = 0;
    }
    TRiver &Add(TRiver river) {
        // Boxes are built before the river enters the global list, as drawing needs them. The
        // returned reference is to the stored river, so a test can still change its offset.
        PrepareRiver(river);
        Rivers[RiverCount] = std::move(river);
        return Rivers[RiverCount++];
    }
    MapFixture map;
};

TEST_F(RiverDrawing, SegmentsInViewAreDrawnAsStripsWithTheScrolledTexture) {
    TRiver &r = Add(GridRiver(3, 5));
    r.TexOffset = 0.25f;
    SelectFloor(1); // rivers carry no floor
    // Segment 0 spans x 0..66, 1: 64..130, 2: 128..194, 3: 192..258. The view starts at x 130:
    // segment 1 touches it with its right edge, segment 0 lies wholly left of it.
    SetView(130, 5, 100, 100, 255);
    DrawRivers();
    EXPECT_EQ((std::vector<GLuint>{55}), Recorded.Binds);
    // Segments 1, 2 and 3 are drawn: a box that only touches the view's edge, 130 against 130,
    // still counts as in view.
    ASSERT_EQ(3u, Recorded.Fans.size());
    const TRecordedFan &s = Recorded.Fans[0];
    EXPECT_EQ(GL_TRIANGLE_STRIP, s.Mode);
    ASSERT_EQ(6u, s.Vertices.size());
    // Row 1 and row 2 alternate across the river.
    const int xs[6] = {64, 128, 65, 129, 66, 130}, ks[6] = {0, 0, 1, 1, 2, 2};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(xs[i] - 130, s.Vertices[i].X);
        EXPECT_EQ(ks[i] * 20 - 5, s.Vertices[i].Y);
        EXPECT_FLOAT_EQ(static_cast<float>(ks[i]), s.Vertices[i].U);
        // V is the row number plus the scroll offset: 1.25 on row 1 and 2.25 on row 2.
        EXPECT_FLOAT_EQ(1.0f + i % 2 + 0.25f, s.Vertices[i].V);
        EXPECT_EQ(150, s.Vertices[i].A) << "three quarters of the point's alpha";
        EXPECT_EQ(20, s.Vertices[i].G);
    }
    // A strip of 6 vertices makes 6 - 2 = 4 triangles, for each of three segments.
    EXPECT_EQ(3 * 4, TriangleCount);

    // The same through a fading view; a second river shares the texture without binding it again.
    InstallGlRecorder();
    Add(GridRiver(2, 2, 50));
    SetView(0, 0, 720, 534, 128);
    DrawRivers();
    // The wide view takes in all 4 segments of the first river and the single one of the second.
    EXPECT_EQ(4u + 1u, Recorded.Fans.size());
    // The point's alpha is cut to 150 first, and the view's fade is then applied through
    // AlphaTable.
    EXPECT_EQ(AlphaTable[150], Recorded.Fans[0].Vertices[0].A);
    EXPECT_TRUE(Recorded.Binds.empty());
}

TEST_F(RiverDrawing, NothingIsDrawnWithoutThePictureOrOutsideTheView) {
    Add(GridRiver(3, 5));
    SetView(1000, 1000, 100, 100);
    DrawRivers();
    EXPECT_TRUE(Recorded.Fans.empty());
    // The river is now in view, so the missing frame alone must stop the drawing.
    SetView(0, 0, 720, 534);
    FrameTable[SetEffects][RiverFrame].reset();
    DrawRivers();
    EXPECT_TRUE(Recorded.Fans.empty());
    EXPECT_EQ(0, TriangleCount);
}

} // namespace
