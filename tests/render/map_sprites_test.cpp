#include <gtest/gtest.h>

#include <array>

#include "core/players.h"
#include "core/window_layout.h"
#include "creatures/beasts.h"
#include "data/map_data.h"
#include "render/gl_context.h"
#include "render/map_sprites.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/game_state_test.h"
#include "tests/support/light_fixture.h"
#include "tests/support/map_fixture.h"
#include "world/world_tables.h"

namespace {

using Rgba = std::array<int, 4>;

Rgba ColourOf(const TRecordedVertex &v) {
    return {v.R, v.G, v.B, v.A};
}

class MapSprites : public GameStateTest {
protected:
    void SetUp() override {
        FlatFloorGrids(0, 255, 255, 100);
        ResetLightsAndView();
        SetView(0, 0, 100, 100);
        InitEaseTable();
        InstallGlRecorder();
        BoundTexture = -1;
        square_ = AtlasFrame(256, 256, 265, 265); // 10 x 10 with the anchor at its top-left
    }
    void TearDown() override {
        SwaySprites.clear();
        Beasts.clear();
        FrameTable[SetEffects][3].reset();
    }
    size_t Fans() const { return Recorded.Fans.size(); }
    const std::vector<TRecordedVertex> &Last() const { return Recorded.Fans.back().Vertices; }

    MapFixture map_{1, 4, 4, 0};
    std::unique_ptr<TFrameRec> square_;
};

TEST_F(MapSprites, BoxesTouchingTheViewAreDrawn) {
    struct Case {
        int32_t x, y;
        bool drawn;
    };
    const Case cases[] = {{99, 0, true},  {100, 0, false}, {-10, 0, true}, {-11, 0, false},
                          {0, -10, true}, {0, -11, false}, {0, 99, true},  {0, 100, false}};
    for (const Case &c : cases) {
        const size_t before = Fans();
        DrawSpriteAlpha(square_.get(), c.x, c.y, false, 255);
        EXPECT_EQ(Fans() - before, c.drawn ? 1u : 0u) << c.x << "," << c.y;
    }
    const auto &v = Last(); // (0, 99): order A from the top-left, integer corners
    EXPECT_EQ(v.size(), 4u);
    EXPECT_TRUE(v[0].Integer);
    EXPECT_EQ(v[0].Y, 99);
    EXPECT_EQ(v[1].Y, 109); // bottom-left
    EXPECT_EQ(v[2].X, 10);  // bottom-right
    EXPECT_EQ(v[3].Y, 99);  // top-right
    EXPECT_FLOAT_EQ(v[1].V, 0.5f);
}

TEST_F(MapSprites, TexturesBindOncePerPageAndOnlyForDrawnFrames) {
    auto other = AtlasFrame(256, 256, 265, 265, 9);
    auto unplaced = AtlasFrame(256, 256, 265, 265, 11);
    unplaced->InAtlas = 0;
    DrawSpriteAlpha(unplaced.get(), 10, 10, false, 255);
    DrawSpriteAlpha(nullptr, 10, 10, false, 255);
    DrawSpriteAlpha(other.get(), 500, 10, false, 255); // outside the view
    EXPECT_EQ(Fans(), 0u);
    EXPECT_EQ(BoundTexture, -1);
    DrawSpriteAlpha(square_.get(), 10, 10, false, 255);
    DrawSpriteColorAlpha(square_.get(), 20, 10, false, 1, 2, 3, 255);
    DrawSpriteAlpha(other.get(), 10, 10, false, 255);
    EXPECT_EQ(Recorded.Binds, (std::vector<GLuint>{5, 9}));
    EXPECT_EQ(BoundTexture, 9);
}

TEST_F(MapSprites, MirrorModes) {
    auto wide = AtlasFrame(250, 250, 269, 269);     // anchor 6 in from the left and the top, 20 x 20
    DrawSpriteAlpha(wide.get(), 50, 20, true, 255); // about the anchor: 36 .. 56
    auto v = Last();
    EXPECT_EQ(v[0].X, 36);
    EXPECT_EQ(v[3].X, 56);
    EXPECT_FLOAT_EQ(v[0].U, 0.6f); // the near edge keeps U0
    EXPECT_FLOAT_EQ(v[3].U, 0.2f);
    DrawSpriteAlpha(wide.get(), 104, 20, true, 255); // straddles the right edge: 90 .. 110
    DrawSpriteAlpha(wide.get(), 5, 20, true, 255);   // straddles the left edge: -9 .. 11
    EXPECT_EQ(Fans(), 3u);

    SetView(0, 0, 100, 100, 100);
    DrawSetFrame(SetEffects, 3, 50, 95, false, true); // no such frame
    FrameTable[SetEffects][3] = AtlasFrame(250, 250, 269, 269);
    DrawSetFrame(SetEffects, 3, 50, 95, true, true); // straddles the bottom: 81 .. 101
    v = Last();
    EXPECT_EQ(Fans(), 4u);
    EXPECT_EQ(v[0].Y, 81);
    EXPECT_EQ(v[1].Y, 101);
    EXPECT_FLOAT_EQ(v[0].V, 0.5f);
    EXPECT_FLOAT_EQ(v[1].V, 0.1f);
    EXPECT_EQ(v[0].A, 255); // at full opacity while the view fades

    DrawSpriteScaledRaised(wide.get(), 50, 50, true, &map_.Cell(0, 0, 0).Frames.emplace_back(),
                           256); // in place
    v = Last();
    EXPECT_EQ(v[0].X, 44);
    EXPECT_FLOAT_EQ(v[0].U, 0.6f);
    EXPECT_EQ(v[0].A, 100);
    EXPECT_EQ(ColourOf(v[0])[0], 100); // the light grid's colour

    DrawSpriteScaledColorAlphaF(wide.get(), 50, 50, true, 0.5f, 1, 2, 3, 255); // float rule
    v = Last();
    EXPECT_FALSE(v[0].Integer);
    EXPECT_FLOAT_EQ(v[0].X, 50 + (256 - 269) * 0.5f);
    EXPECT_FLOAT_EQ(v[3].X, 50 + (256 - 269) * 0.5f + 10);
    EXPECT_FLOAT_EQ(v[0].U, 0.6f);
}

TEST_F(MapSprites, IntegerScaleTruncatesTowardZero) {
    TPlacedFrame entry;
    entry.Lift = 5;
    auto a = AtlasFrame(253, 256, 262, 265), b = AtlasFrame(259, 256, 268, 265);
    DrawSpriteScaledWhite(a.get(), 50, 50, &entry, 128);
    EXPECT_EQ(Last()[0].X, 49); // (256 - 253) * 128 div 256 = 1
    EXPECT_EQ(Last()[0].Y, 45); // raised by the base height
    EXPECT_EQ(Last()[2].X, 54); // 10 * 128 div 256 = 5 wide
    DrawSpriteScaledWhite(b.get(), 50, 50, &entry, 128);
    EXPECT_EQ(Last()[0].X, 51); // (256 - 259) * 128 div 256 = -1, not -2
}

TEST_F(MapSprites, FadeAndClipping) {
    SetView(0, 0, 100, 100, 100);
    DrawSpriteAlpha(square_.get(), 10, 10, false, 255);
    EXPECT_EQ(Last()[0].A, 100);
    DrawSpriteColorAlphaNoClip(square_.get(), 5000, -3000, false, 9, 8, 7, 128);
    EXPECT_EQ(Fans(), 2u);
    EXPECT_EQ(ColourOf(Last()[0]), (Rgba{9, 8, 7, 50}));

    auto offset = AtlasFrame(252, 256, 271, 265);                        // 4 left of the anchor, 20 wide
    DrawSpriteScaledColorAlpha(offset.get(), 50, 20, 128, 1, 1, 1, 255); // float box, order B
    const auto &v = Last();
    EXPECT_FALSE(v[0].Integer);
    EXPECT_FLOAT_EQ(v[0].X, 48.0f);
    EXPECT_FLOAT_EQ(v[1].X, 58.0f); // top-right second
    EXPECT_FLOAT_EQ(v[1].Y, 20.0f);
    EXPECT_FLOAT_EQ(v[2].Y, 25.0f);
    DrawSpriteScaledColorAlpha(offset.get(), 50, -6, 128, 1, 1, 1, 255); // bottom at -1: skipped
    EXPECT_EQ(Fans(), 3u);
}

TEST_F(MapSprites, ContainerMarkingColours) {
    TPlayerRec &viewer = map_.AddTestPlayer(100, 100, 0);
    map_.AddTestPlayer(200, 100, 0);
    ContainerCount = 2;
    Containers[0].ApproachPointCount = 1;
    Containers[1].ApproachPointCount = 0;
    struct Case {
        bool raised;
        uint16_t link, lookUp, visionTime;
        int16_t pulse, marked;
        Rgba colour;
    };
    const Case cases[] = {
        {false, 0, 15, 0, 0, 0, {162, 225, 158, 255}}, // looking up: toward the highlight
        {false, 1, 15, 0, 0, 0, {100, 100, 100, 255}}, // a container no one can use keeps the light
        {false, 0, 0, 0, 0, 0, {100, 120, 220, 255}},  // marked by the viewer
        {false, 0, 0, 9, 0, 1, {0, 0, 0, 255}},        // by another, seen through the vision boost
        {false, 0, 0, 9, 255, 1, {100, 120, 220, 255}},
        {false, 0, 0, 0, 0, 1, {100, 120, 220, 255}}, // by another without the boost: shown in full
        {true, 0, 0, 0, 0, 0, {50, 50, 250, 255}},    // the raised variant blends the light
        {true, 0, 0, 9, 0, 1, {100, 100, 100, 255}},
        {true, 1, 15, 0, 0, 0, {100, 100, 100, 255}},
    };
    for (const Case &c : cases) {
        TPlacedFrame entry;
        entry.SetPropWord(2, c.link);
        viewer.LookUpLevel = c.lookUp;
        viewer.VisionTime = c.visionTime;
        viewer.VisionPulse = c.pulse;
        if (c.raised)
            DrawContainerRaised(square_.get(), 20, 20, false, &entry, 256, c.marked, 0);
        else
            DrawContainerScaled(square_.get(), 20, 20, false, &entry, 256, c.marked, 0);
        EXPECT_EQ(ColourOf(Last()[0]), c.colour)
            << c.raised << " " << c.link << " " << c.lookUp << " " << c.pulse;
    }
    ContainerCount = 0;
}

TEST_F(MapSprites, SwayingTopCornersFollowTheirPoses) {
    TSwaySprite w;
    w.From[0] = 1, w.From[1] = 2, w.From[2] = 3, w.From[3] = 4;
    w.To[0] = 11, w.To[1] = 12, w.To[2] = 13, w.To[3] = 14;
    w.Period1 = 100, w.Period2 = 120;
    SwaySprites = {w};
    TPlacedFrame entry;
    entry.SetPropWord(2, 0);
    DrawSwayingSprite(square_.get(), 20, 30, &entry, 256); // both timers 0: pose A
    auto v = Last();
    EXPECT_FLOAT_EQ(v[0].X, 21.0f);
    EXPECT_FLOAT_EQ(v[0].Y, 32.0f);
    EXPECT_FLOAT_EQ(v[1].X, 33.0f); // top-right second (order B)
    EXPECT_FLOAT_EQ(v[1].Y, 34.0f);
    EXPECT_TRUE(v[2].Integer); // the foot stays put
    EXPECT_EQ(v[2].X, 30);
    EXPECT_EQ(v[3].Y, 40);
    SwaySprites[0].Timer1 = 100, SwaySprites[0].Timer2 = 120;
    DrawSwayingSpriteLit(square_.get(), 20, 30, &entry, 256); // at the end of their periods: pose B
    v = Last();
    EXPECT_FLOAT_EQ(v[0].X, 31.0f);
    EXPECT_FLOAT_EQ(v[1].Y, 44.0f);
    EXPECT_EQ(ColourOf(v[0]), (Rgba{100, 100, 100, 255}));
}

TEST_F(MapSprites, GhostCornersWobbleAndFadeEachOnTheirOwn) {
    TBeastRec ghost;
    ghost.Z = 30;
    ghost.Ghost = std::make_unique<TGhostFlight>();
    TGhostCorner &tl = ghost.Ghost->Corners[0];
    tl.FromAlpha = 0, tl.ToAlpha = 255, tl.Time = 1, tl.Period = 2;
    tl.FromDX = 4, tl.ToDX = 4;
    Beasts.push_back(std::move(ghost));
    DrawBeastSpriteSway(square_.get(), 0, 20.0f, 50.0f, 1.0f, 7, 8, 9, 128);
    const auto &v = Last();
    EXPECT_EQ(v[0].A, 63); // corner alpha 127, times 128 div 255
    EXPECT_EQ(v[1].A, 128);
    EXPECT_FLOAT_EQ(v[0].X, 24.0f);
    EXPECT_FLOAT_EQ(v[0].Y, 20.0f); // raised by the ghost's height
    EXPECT_EQ(ColourOf(v[2])[2], 9);
    DrawBeastSpriteSway(square_.get(), 1, 20.0f, 50.0f, 1.0f, 7, 8, 9, 128);  // no such beast
    DrawBeastSpriteSway(square_.get(), 0, 20.0f, 180.0f, 1.0f, 7, 8, 9, 128); // 150 .. 160 after the raise
    EXPECT_EQ(Fans(), 1u);
}

TEST_F(MapSprites, RotatedSprites) {
    FrameTable[SetEffects][3] = AtlasFrame(246, 236, 266, 276);
    TPlacedFrame entry;
    entry.Lift = 10;
    DrawSpriteRotatedLit(SetEffects, 3, 50, 50, 256, &entry, 0.0f);
    const auto &v = Last();
    EXPECT_FLOAT_EQ(v[0].X, 40.0f); // centre (50, 40) less (10, 20)
    EXPECT_FLOAT_EQ(v[0].Y, 20.0f);
    EXPECT_FLOAT_EQ(v[2].X, 60.0f); // Right and Bottom, not Width and Height
    EXPECT_FLOAT_EQ(v[2].Y, 60.0f);
    DrawSpriteRotatedLit(SetEffects, 3, 50, 50, 256, &entry, 3.14159265f);
    EXPECT_NEAR(Last()[0].X, 60.0f, 1e-3f);
    // Corners reaching 120 .. 140 right of a centre inside the view lie wholly right of it.
    FrameTable[SetEffects][3] = AtlasFrame(376, 256, 396, 266);
    DrawSpriteRotatedLit(SetEffects, 3, 50, 50, 256, &entry, 0.0f);
    EXPECT_EQ(Fans(), 2u);
}

} // namespace
