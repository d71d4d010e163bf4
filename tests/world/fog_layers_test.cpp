// The fog and cloud layers: the picture by map name, the cells' start, fades and wobbles, the drift and
// its wrap, and the strips drawn over the view.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/player_view.h"
#include "core/random.h"
#include "core/window_layout.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "render/gl_context.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/game_state_test.h"
#include "tests/support/light_fixture.h"
#include "world/fog_layers.h"
#include "world/light_cycle.h"

namespace {

class FogLayers : public GameStateTest {
protected:
    void SetUp() override {
        InitEaseTable();
        RandSeed = 4242;
        FrameTicks = 1;
        CurrentMapFile = "map02_01.mpk";
        InstallGlRecorder();
        ResetLightsAndView();
        BoundTexture = -1;
    }
    void TearDown() override {
        FrameTable[SetEffects][13].reset();
        FrameTable[SetEffects][15].reset();
        FrameTable[SetEffects][65].reset();
        FrameTicks = 0;
    }
    // The forest's slot and picture: one frame in atlas page 9.
    void AddSlotFrame(int index) { FrameTable[SetEffects][index] = AtlasFrame(200, 200, 311, 311, 9); }
};

TEST_F(FogLayers, ThePictureFollowsTheMapsName) {
    const struct {
        const char *map;
        int rocks, forest;
    } cases[] = {
        {"map04_02.mpk", 69, 13},
        {"MAP04_05.MPK", 69, 13},
        {"map04_03.mpk", 68, 13},
        {"map04_06.mpk", 68, 13},
        {"map04_01.mpk", 15, 13},
        {"map04_04.mpk", 15, 13},
        {"map02_05.mpk", 15, 65},
        {"map02_05", 15, 65},
        {"map02_01.mpk", 15, 13},
        {"map02_0", 15, 13},
        {"", 15, 13},
        {"tutorial", 15, 13},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FogPictureWorld3(c.map), c.rocks) << c.map;
        EXPECT_EQ(FogPictureWorld2(c.map), c.forest) << c.map;
    }
}

// Eight draws per cell in a fixed order, and nothing else drawn from the generator.
TEST_F(FogLayers, TheCellsStartFromEightDrawsEachInOrder) {
    for (int world : {2, 3}) {
        TFogLayer layer;
        RandSeed = 4242;
        if (world == 3)
            InitFogLayerWorld3(layer, 0.5f, 0.25f);
        else
            InitFogLayerWorld2(layer);
        const uint32_t after = RandSeed;
        RandSeed = 4242;
        for (int i = 0; i < FogGridSize; ++i)
            for (int j = 0; j < FogGridSize; ++j) {
                const TFogCell &c = layer.Cells[i][j];
                const int16_t alphaBase = world == 3 ? 200 : 0, alphaRange = world == 3 ? 50 : 200;
                ASSERT_EQ(c.AlphaFrom, alphaBase + Random(alphaRange));
                ASSERT_EQ(c.AlphaTo, alphaBase + Random(alphaRange));
                ASSERT_EQ(c.Alpha, c.AlphaFrom);
                ASSERT_EQ(c.AlphaPeriod, 280 + Random(180));
                ASSERT_EQ(c.DriftFrom[0], -25 + Random(50));
                ASSERT_EQ(c.DriftFrom[1], -25 + Random(50));
                ASSERT_EQ(c.DriftX, c.DriftFrom[0]);
                ASSERT_EQ(c.DriftTo[0], -25 + Random(50));
                ASSERT_EQ(c.DriftTo[1], -25 + Random(50));
                ASSERT_EQ(c.DriftPeriod, 200 + Random(100));
                ASSERT_EQ(c.R, world == 3 ? 250 : 160);
            }
        EXPECT_EQ(RandSeed, after);
        EXPECT_EQ(layer.SpanX, 1600);
        EXPECT_EQ(layer.CellWidth, 100);
        EXPECT_FLOAT_EQ(layer.SpeedX, world == 3 ? 0.03f : 0.07f);
        EXPECT_FLOAT_EQ(layer.SpeedY, world == 3 ? 0.04f : 0.08f);
        EXPECT_FLOAT_EQ(layer.OffsetX, world == 3 ? 800.0f : 0.0f);
        EXPECT_FLOAT_EQ(layer.OffsetY, world == 3 ? 400.0f : 0.0f);
        EXPECT_EQ(layer.HasTexture, 0); // no picture frame loaded
    }
}

TEST_F(FogLayers, WithoutStepsNothingMoves) {
    TFogLayer layer;
    InitFogLayerWorld3(layer, 0.3f, 0.6f);
    layer.HasTexture = 1;
    TFogLayer forest;
    InitFogLayerWorld2(forest);
    forest.HasTexture = 1;
    FrameTicks = 0;
    const TFogLayer before = layer, forestBefore = forest;
    const uint32_t seed = RandSeed;
    TickFogLayerWorld3(layer, 0.8f);
    TickFogLayerWorld2(forest);
    EXPECT_EQ(std::memcmp(&layer, &before, sizeof layer), 0);
    EXPECT_EQ(std::memcmp(&forest, &forestBefore, sizeof forest), 0);
    EXPECT_EQ(RandSeed, seed);
}

TEST_F(FogLayers, TheDriftWrapsOnlyPastItsSpan) {
    TFogLayer layer;
    InitFogLayerWorld3(layer, 0, 0);
    layer.SpeedX = 1.0f;
    layer.SpeedY = -1.0f;
    const struct {
        float x, y;         // before
        float nextX, nextY; // after one step at factor 1
    } cases[] = {
        {1599, 1, 1600, 0},      // exactly the span stays
        {1600, 0, 1, -1 + 1600}, // above the span loses it once, below 0 gains it once
        {10, 20, 11, 19},
    };
    for (const auto &c : cases) {
        layer.OffsetX = c.x;
        layer.OffsetY = c.y;
        TickFogLayerWorld3(layer, 1.0f);
        EXPECT_FLOAT_EQ(layer.OffsetX, c.nextX);
        EXPECT_FLOAT_EQ(layer.OffsetY, c.nextY);
    }
    // The rocks' clouds drift at the factor they are ticked with.
    layer.SpeedX = 0.03f;
    layer.OffsetX = 100;
    FrameTicks = 10;
    TickFogLayerWorld3(layer, 0.8f);
    EXPECT_FLOAT_EQ(layer.OffsetX, 100.0f + 10 * 0.03f * 0.8f);
}

TEST_F(FogLayers, CellsFadeAndWobbleTowardTheirTargets) {
    TFogLayer rocks, forest;
    InitFogLayerWorld3(rocks, 0, 0);
    InitFogLayerWorld2(forest);
    forest.HasTexture = 1;
    for (TFogLayer *layer : {&rocks, &forest}) {
        TFogCell &c = layer->Cells[3][5];
        c.AlphaFrom = 0;
        c.AlphaTo = 100;
        c.AlphaPeriod = 10;
        c.AlphaTimer = 5;
        c.DriftFrom[0] = -20;
        c.DriftTo[0] = 20;
        c.DriftFrom[1] = 0;
        c.DriftTo[1] = 10;
        c.DriftPeriod = 100;
        c.DriftTimer = 25;
    }
    TickFogLayerWorld3(rocks, 0.8f);
    TickFogLayerWorld2(forest);
    const TFogCell &r = rocks.Cells[3][5], &f = forest.Cells[3][5];
    EXPECT_EQ(r.Alpha, 50);
    EXPECT_EQ(r.AlphaTimer, 6);
    // Rocks: whole units on a line; forest: along the ease curve.
    EXPECT_EQ(r.DriftX, -10.0f);
    EXPECT_EQ(r.DriftY, 2.0f);
    EXPECT_FLOAT_EQ(f.DriftX, -20.0f + 40.0f * EaseTable[25 * 255 / 100]);
    EXPECT_FLOAT_EQ(f.DriftY, 10.0f * EaseTable[25 * 255 / 100]);
    EXPECT_EQ(f.DriftTimer, 26);

    // At the end of a period the old target becomes the start and a new one is drawn; the fade keeps its
    // value for that step.
    for (TFogLayer *layer : {&rocks, &forest}) {
        layer->Cells[3][5].AlphaTimer = 9;
        layer->Cells[3][5].DriftTimer = 99;
    }
    TickFogLayerWorld3(rocks, 0.8f);
    TickFogLayerWorld2(forest);
    for (const TFogCell *c : {&rocks.Cells[3][5], &forest.Cells[3][5]}) {
        EXPECT_EQ(c->AlphaTimer, 0);
        EXPECT_EQ(c->AlphaFrom, 100);
        EXPECT_EQ(c->DriftTimer, 0);
        EXPECT_EQ(c->DriftFrom[0], 20);
        EXPECT_EQ(c->DriftFrom[1], 10);
    }
    EXPECT_GE(rocks.Cells[3][5].AlphaPeriod, 180);
    EXPECT_LT(rocks.Cells[3][5].AlphaPeriod, 360);
    EXPECT_GE(rocks.Cells[3][5].AlphaTo, 200);
    EXPECT_GE(rocks.Cells[3][5].DriftPeriod, 300);
    EXPECT_GE(forest.Cells[3][5].AlphaPeriod, 280);
    EXPECT_LT(forest.Cells[3][5].AlphaTo, 200);
    EXPECT_LT(forest.Cells[3][5].DriftPeriod, 300);

    // The forest's mist stands still without its picture.
    forest.HasTexture = 0;
    const TFogLayer still = forest;
    TickFogLayerWorld2(forest);
    EXPECT_EQ(std::memcmp(&forest, &still, sizeof forest), 0);
}

// A layer whose cells sit on their grid points, drawn over a 720 x 534 view at (0, 0).
TEST_F(FogLayers, MistStripsWrapTheirCellsWhileTheTextureRunsOn) {
    AddSlotFrame(13);
    TFogLayer layer;
    InitFogLayerWorld2(layer);
    ASSERT_EQ(layer.HasTexture, 1);
    for (int i = 0; i < FogGridSize; ++i)
        for (int j = 0; j < FogGridSize; ++j) {
            layer.Cells[i][j].DriftX = layer.Cells[i][j].DriftY = 0;
            layer.Cells[i][j].Alpha = static_cast<int16_t>(i * 10 + j);
        }
    SetView(0, 0, 720, 534);
    Recorded.Fans.clear();
    Recorded.Binds.clear();
    TriangleCount = 0;
    DrawFogLayerWorld2(layer, 255);
    // Rows: 534 div 100 + 4 strips of 2 x (720 div 100 + 3 + 1) points.
    ASSERT_EQ(Recorded.Fans.size(), 9u);
    EXPECT_EQ(Recorded.Binds, std::vector<GLuint>{9});
    EXPECT_EQ(TriangleCount, 9 * 2 * 9);
    for (const TRecordedFan &strip : Recorded.Fans) {
        EXPECT_EQ(strip.Mode, static_cast<GLenum>(GL_TRIANGLE_STRIP));
        EXPECT_EQ(strip.Vertices.size(), 22u);
    }
    // The grid starts one cell left of and above the view: cell index 15 (= -1), texture 15 / 8.
    const TRecordedVertex &first = Recorded.Fans[0].Vertices[1]; // grid point (0, 0)
    EXPECT_FLOAT_EQ(first.X, -100.0f);
    EXPECT_FLOAT_EQ(first.Y, -100.0f);
    EXPECT_FLOAT_EQ(first.U, 15.0f / 8.0f);
    EXPECT_EQ(first.A, 15 * 10 + 15);
    // Grid column 1 is cell 0 again, texture 16 / 8: the picture repeats every 8 cells.
    const TRecordedVertex &next = Recorded.Fans[0].Vertices[3];
    EXPECT_FLOAT_EQ(next.X, 0.0f);
    EXPECT_FLOAT_EQ(next.U, 2.0f);
    EXPECT_EQ(next.A, 0 * 10 + 15);
    EXPECT_EQ(next.R, 160);

    // A faded view thins the mist: alpha x (255 - (255 - fade) x 70 / 100) / 255.
    Recorded.Fans.clear();
    DrawFogLayerWorld2(layer, 0);
    EXPECT_EQ(Recorded.Fans[0].Vertices[1].A, (15 * 10 + 15) * 77 / 255);
}

TEST_F(FogLayers, TheViewPositionPicksTheCellsUnderIt) {
    AddSlotFrame(13);
    TFogLayer layer;
    InitFogLayerWorld2(layer);
    for (auto &column : layer.Cells)
        for (TFogCell &c : column)
            c.DriftX = c.DriftY = 0;
    layer.OffsetX = 30.5f;
    SetView(1750, 0, 720, 534);
    DrawFogLayerWorld2(layer, 255);
    // 30.5 - 1750 reduced by the span: -119.5, moved right past -100 by one cell: -19.5, then left again.
    const TRecordedVertex &v = Recorded.Fans[0].Vertices[1];
    EXPECT_FLOAT_EQ(v.X, -119.5f);
    EXPECT_FLOAT_EQ(v.U, 0.0f);
    // Nothing is drawn without a layer (a map of another world) or without the mist's picture.
    Recorded.Fans.clear();
    TFogLayer empty;
    DrawFogLayerWorld3(empty);
    layer.HasTexture = 0;
    DrawFogLayerWorld2(layer, 255);
    EXPECT_TRUE(Recorded.Fans.empty());
}

TEST_F(FogLayers, CloudsFollowTheLightCycleAtOneStrength) {
    AddSlotFrame(15);
    TFogLayer layer;
    InitFogLayerWorld3(layer, 0, 0);
    static std::vector<float> depths;
    depths.clear();
    gl.Vertex3f = [](GLfloat x, GLfloat y, GLfloat z) {
        depths.push_back(z);
        gl.Vertex2f(x, y);
    };
    for (const auto &[level, colour] : {std::pair{255, 250}, std::pair{0, 250 * 55 / 255}}) {
        LightCycleLevel = static_cast<uint8_t>(level);
        Recorded.Fans.clear();
        DrawFogLayerWorld3(layer);
        ASSERT_FALSE(Recorded.Fans.empty());
        for (const TRecordedVertex &v : Recorded.Fans[2].Vertices) {
            EXPECT_EQ(v.R, colour);
            EXPECT_EQ(v.A, 95); // the cells' own fade is not drawn
        }
    }
    EXPECT_EQ(std::count(depths.begin(), depths.end(), -1.0f), static_cast<long>(depths.size()));
    LightCycleLevel = 255;
}

// The picture is rendered into a buffer as large as the picture and at most 256 a side, and the upload
// reads exactly that buffer (the sanitizer build checks the reads).
TEST_F(FogLayers, ThePictureUploadStaysInsideItsBuffer) {
    static std::vector<std::pair<int, int>> uploads;
    uploads.clear();
    gl.TexImage2D = [](GLenum, GLint, GLint, GLsizei w, GLsizei h, GLint, GLenum format, GLenum,
                       const void *p) {
        EXPECT_EQ(format, static_cast<GLenum>(GL_RGB));
        const auto *bytes = static_cast<const uint8_t *>(p);
        volatile unsigned sum = std::accumulate(bytes, bytes + static_cast<size_t>(w) * h * 3, 0u);
        (void)sum;
        uploads.push_back({w, h});
    };
    AddSlotFrame(13);
    FrameTable[SetEffects][65] = AtlasFrame(100, 150, 419, 269, 3); // 320 x 120
    CurrentMapFile = "map02_05.mpk";
    TFogLayer layer;
    InitFogLayerWorld2(layer);
    EXPECT_EQ(layer.HasTexture, 1);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0], (std::pair<int, int>{256, 120}));
    EXPECT_EQ(Recorded.Binds, std::vector<GLuint>{9});
}

} // namespace
