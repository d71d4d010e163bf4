/*
 * Draws small made-up frames through the lit, scaled, clipped, shaded and ground sprite routines
 * and checks where the vertices land, which texture coordinates they take and how they are
 * coloured. The fixture lays out a flat 4 x 4 floor, one 30 x 30 frame and a GL recorder, and a
 * draw then appends its quads to Recorded as triangle fans. The recorder is not emptied within a
 * test, so fan indexes run on from the earlier draws, and an unchanged count shows that a call
 * drew nothing. View, light and floor grids are shared globals, so a test has to set them before
 * the draw that reads them.
 */
#include <gtest/gtest.h>

#include <array>

#include "core/players.h"
#include "core/window_layout.h"
#include "data/map_data.h"
#include "data/screenshots.h"
#include "render/gl_context.h"
#include "render/lights.h"
#include "render/mesh_sprites.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/game_state_test.h"
#include "tests/support/light_fixture.h"
#include "tests/support/map_fixture.h"

namespace {

using Rgba = std::array<int, 4>;

Rgba ColourOf(const TRecordedVertex &v) {
    return {v.R, v.G, v.B, v.A};
}

class MeshSprites : public GameStateTest {
protected:
    void SetUp() override {
        FlatFloorGrids();
        ResetLightsAndView();
        SetView(0, 0, 100, 100);
        AmbientLight = 180;
        BuildLightRamp();
        InstallGlRecorder();
        BoundTexture = -1;
        frame_ = AtlasFrame(246, 246, 275, 275); // 30 x 30, the anchor 10 in from the left and the top
        // Three sub-quads side by side, each 10 x 30, with corners relative to the anchor and
        // running clockwise from the top left. Across the whole frame U goes from 0.2 to 0.6 and V
        // from 0.1 to 0.5.
        GridMesh(*frame_, 3, 1);
        entry_.FrameRec = frame_.get();
        entry_.X = 50;
        entry_.Y = 50;
    }
    void TearDown() override {
        // The frame table and the mask outlive the fixture, so what a test put there is released
        // here.
        FrameTable[SetEffects][3].reset();
        SeeThroughMask.reset();
    }
    size_t Fans() const { return Recorded.Fans.size(); }
    // The reference points into the recorder: a test that compares vertices across a further draw
    // takes a copy.
    const std::vector<TRecordedVertex> &Fan(size_t i) const { return Recorded.Fans.at(i).Vertices; }
    const std::vector<TRecordedVertex> &Last() const { return Recorded.Fans.back().Vertices; }
    // The placed frame's own mesh: its sub-quads' screen corners.
    void CopyMeshToEntry() {
        entry_.MeshVerts.resize(frame_->QuadCount);
        for (int i = 0; i < frame_->QuadCount; ++i)
            for (int k = 0; k < 4; ++k) {
                entry_.MeshVerts[i].X[k] = frame_->Quads[i].Screen[k].X;
                entry_.MeshVerts[i].Y[k] = frame_->Quads[i].Screen[k].Y;
            }
    }

    // Four cells a side give five grid vertices a row, hence the index row * 5 + column in the
    // floor grids.
    MapFixture map_{1, 4, 4, 1};
    std::unique_ptr<TFrameRec> frame_;
    TPlacedFrame entry_;
};

TEST_F(MeshSprites, LitSpriteWithoutTheMeshIsOneWhiteQuad) {
    SetView(0, 0, 100, 100, 200);
    DrawSpriteLit(frame_.get(), 50, 50, false, &entry_, false);
    ASSERT_EQ(Fans(), 1u);
    EXPECT_EQ(Last().size(), 4u);
    // The alpha is the view's 200, the last argument of SetView.
    EXPECT_EQ(ColourOf(Last()[0]), (Rgba{255, 255, 255, 200}));
    EXPECT_EQ(Last()[1].Y, 70); // order A: the bottom-left second
    DrawSpriteLit(frame_.get(), 50, 50, false, &entry_, true);
    EXPECT_EQ(Fans(), 4u); // one fan per sub-quad
    EXPECT_EQ(Fan(1)[0].X, 40);
    EXPECT_EQ(Fan(3)[2].X, 70);
    EXPECT_EQ(ColourOf(Fan(1)[0]), (Rgba{0, 0, 0, 200})); // no light reaches it
}

TEST_F(MeshSprites, MirroredMeshReflectsInItsBoxAndNeverTurnsSeeThrough) {
    SeeThroughMask = std::make_unique<uint8_t[]>(SeeThroughMaskSize * SeeThroughMaskSize); // all see-through
    entry_.SeeThrough = 1;
    map_.AddTestPlayer(100, 50, 0); // behind the sprite, its box over the sprite's
    DrawSpriteLit(frame_.get(), 50, 50, false, &entry_, true);
    EXPECT_EQ(Fan(0)[0].A, 0);
    DrawSpriteLit(frame_.get(), 50, 50, true, &entry_, true);
    // With Left 246 and Right 275 this is 50 + 9 + 10 = 69. Right is the last column inside the
    // frame, so the result is one less than the unmirrored right edge of 70.
    EXPECT_EQ(Fan(3)[0].X, 69); // 50 + Left + Right - 512 - (-10)
    EXPECT_EQ(Fan(3)[1].X, 59);
    EXPECT_EQ(Fan(3)[0].A, 255);
}

TEST_F(MeshSprites, LargeMeshesAreDrawnWhole) {
    GridMesh(*frame_, 15, 10);
    DrawSpriteLit(frame_.get(), 50, 50, false, &entry_, true);
    EXPECT_EQ(Fans(), 150u);
}

TEST_F(MeshSprites, ScaledContainerMeshKeepsItsSizeAndIsMarked) {
    TPlayerRec &viewer = map_.AddTestPlayer(0, 0, 0);
    viewer.LookUpLevel = 15;
    ContainerCount = 2;
    Containers[1].ApproachPointCount = 0;
    entry_.SetPropWord(2, 1);
    // The scale 512 would be twice the size, 256 being one to one, yet the sub-quad stays 10 wide:
    // from 30 to 40.
    DrawContainerMeshLit(frame_.get(), 50, 50, false, &entry_, 512, 0, 0);
    ASSERT_EQ(Fans(), 3u);
    EXPECT_EQ(Fan(0)[0].X, 30); // the origin at (X + Left - 256, Y + Top - 256), corner 0 at (-10, -10)
    EXPECT_EQ(Fan(0)[0].Y, 30);
    EXPECT_EQ(Fan(0)[2].X, 40);
    // Looking up, even a container no one can use moves toward the highlight.
    EXPECT_EQ(ColourOf(Fan(0)[0]), (Rgba{145, 208, 141, 255}));
    ContainerCount = 0;
}

TEST_F(MeshSprites, ObjectMeshesCutAtALine) {
    GridMesh(*frame_, 1, 1); // corners (-10, -10), (20, -10), (20, 20), (-10, 20)
    // The entry takes its copy of the mesh first, because the next line leaves frame_ empty. The
    // table then owns the frame, and the entry's plain pointer to it stays valid until TearDown.
    CopyMeshToEntry();
    FrameTable[SetEffects][3] = std::move(frame_);
    // The line lies 5 below the anchor, 15 rows under the frame's top, so V is 0.1 + 0.4 * 15 /
    // 29, about 0.307.
    const float cutV = 0.1f + 0.4f * (256 - 246 + 5) / (275 - 246);
    DrawObjectMeshUpper(SetEffects, 3, 50, 50, 5, &entry_);
    auto v = Last();
    EXPECT_EQ(v[0].Y, 40);
    EXPECT_EQ(v[2].Y, 55); // moved up onto the line
    EXPECT_FLOAT_EQ(v[2].V, cutV);
    EXPECT_FLOAT_EQ(v[0].V, 0.1f);
    DrawObjectMeshLower(SetEffects, 3, 50, 50, 5, &entry_);
    v = Last();
    EXPECT_EQ(v[0].Y, 55);
    EXPECT_FLOAT_EQ(v[0].V, cutV);
    EXPECT_EQ(v[2].Y, 70);
    DrawObjectMeshLower(SetEffects, 3, 50, 50, 20, &entry_); // the bottom corners lie on the line
    v = Last();
    EXPECT_EQ(v[2].Y, 70);
    // A corner already on the line keeps its own V; working it out from the line would give 0.1 +
    // 0.4 * 30 / 29, a little past 0.5.
    EXPECT_FLOAT_EQ(v[2].V, 0.5f);
    entry_.Lift = 10; // the line is measured from the raised object
    DrawObjectMeshUpper(SetEffects, 3, 50, 50, 5, &entry_);
    // 50 + 5 - 10 = 45.
    EXPECT_EQ(Last()[2].Y, 45);
    // Without an entry nothing is drawn, so the count stays at the four cut draws.
    DrawObjectMeshLit(SetEffects, 3, 50, 50, nullptr);
    EXPECT_EQ(Fans(), 4u);
}

TEST_F(MeshSprites, ClippedMeshSqueezesOntoTheClipEdges) {
    DrawMeshClippedLit(frame_.get(), 40, 40, 10, 10, 0, 0, 99, 99, &entry_);
    ASSERT_EQ(Fans(), 3u);
    EXPECT_EQ(Fan(0)[0].X, 40);
    EXPECT_FLOAT_EQ(Fan(0)[0].U, 0.2f);
    EXPECT_EQ(ColourOf(Fan(0)[0]), (Rgba{180, 180, 180, 255})); // unlit corners show the ambient light
    DrawMeshClippedLit(frame_.get(), 40, 40, 10, 10, 55, 0, 99, 99, &entry_);
    const auto &v = Fan(3); // the left sub-quad, 40 .. 50, squeezed onto x 55
    EXPECT_EQ(v[0].X, 55);
    EXPECT_EQ(v[1].X, 55);
    // The clip edge is 15 of 30 pixels into the frame: 0.2 + 0.4 * 15 / 30 = 0.4. The sub-quad has
    // no width left but is still sent as a fan.
    EXPECT_FLOAT_EQ(v[0].U, 0.4f);
    EXPECT_EQ(Fan(5)[1].X, 70); // the right one keeps its right edge
    DrawMeshClippedLit(frame_.get(), 40, 40, 10, 10, 55, 0, 99, 99, nullptr);
    EXPECT_EQ(Fans(), 6u);
}

TEST_F(MeshSprites, CropOnlyForAnotherRectangleThanTheViews) {
    DrawMeshLitCropped(frame_.get(), 50, 50, 0, 0, &entry_, true, ViewRect);
    EXPECT_EQ(Fan(0)[0].X, 40);
    // Equal values in another object: the crop is skipped for ViewRect itself, not for a rectangle
    // that merely matches it.
    const TRect32 sameValues = ViewRect;
    DrawMeshLitCropped(frame_.get(), 50, 50, 0, 0, &entry_, true, sameValues);
    const auto &v = Fan(3);
    EXPECT_EQ(v[0].X, 50); // corner (-10, -10) clamped to (0, 0)
    EXPECT_EQ(v[0].Y, 50);
    EXPECT_FLOAT_EQ(v[0].U, 0.2f + 10.0f / 256.0f);
    EXPECT_FLOAT_EQ(v[0].V, 0.1f + 10.0f / 256.0f);
    EXPECT_EQ(frame_->Quads[0].Screen[0].X, -10); // the frame's own mesh is untouched
    EXPECT_FLOAT_EQ(frame_->Quads[0].U[0], 0.2f);
}

TEST_F(MeshSprites, ScaledMeshAlphaByLayer) {
    SetView(0, 0, 100, 100, 100);
    for (uint8_t &a : FloorAlphas[0])
        a = 200;
    struct Case {
        uint16_t layer;
        bool option, mirror;
        int alpha;
    };
    // Only layer 2, with the option on and no mirroring, mixes in the floor's alpha: 200 of 255
    // applied to the view's 100 gives 78. Layer 1 ignores the view's alpha altogether.
    const Case cases[] = {{1, false, false, 255}, {1, true, false, 255}, {2, true, false, 78},
                          {2, false, false, 100}, {3, true, false, 100}, {2, true, true, 100}};
    for (const Case &c : cases) {
        SetFramePropertyWord(*frame_, 0, c.layer);
        DrawMeshScaledLit(frame_.get(), 50, 50, c.mirror, &entry_, true, 256, c.option);
        EXPECT_EQ(ColourOf(Last()[0]), (Rgba{180, 180, 180, c.alpha})) << c.layer << c.option << c.mirror;
    }
    DrawMeshScaledLit(frame_.get(), 50, 50, true, &entry_, true, 512, false);
    // Here the mirror turns about the position itself, 50 - 2 * 10 = 30, not within the frame's
    // box as DrawSpriteLit does.
    EXPECT_EQ(Last()[0].X, 30); // the last sub-quad's corner (10, -10) at twice the size, mirrored
}

TEST_F(MeshSprites, ScaledFallbackQuadTakesEachCornersFloorAlpha) {
    auto plain = AtlasFrame(246, 246, 309, 309); // no mesh
    SetFramePropertyWord(*plain, 0, 2);
    // A corner takes the vertex at the top left of the cell it falls in: (74, 74) lies in column
    // 1, row 1, which is index 6.
    FloorAlphas[0][0] = 10, FloorAlphas[0][1] = 20, FloorAlphas[0][5] = 50, FloorAlphas[0][6] = 60;
    DrawContainerMeshScaled(plain.get(), 20, 20, false, &entry_, true, 256, true, 0, 0);
    const auto &v = Last(); // corners at (10, 10), (10, 74), (74, 74), (74, 10) in order A
    EXPECT_EQ(v[0].A, 10);
    EXPECT_EQ(v[1].A, 50);
    EXPECT_EQ(v[2].A, 60);
    EXPECT_EQ(v[3].A, 20);
    EXPECT_FLOAT_EQ(v[2].U, 0.6f);
}

TEST_F(MeshSprites, GroundMeshFollowsTheGridAndRotatesItsFans) {
    SetFramePropertyWord(*frame_, 0, 0);
    DrawGroundMesh(frame_.get(), 50, 50, false, false); // layer 0 is no ground tile
    DrawGroundQuad(frame_.get(), 50, 50, false);
    DrawGroundMeshLit(frame_.get(), 50, 50, &entry_, false);
    EXPECT_EQ(Fans(), 0u);
    SetFramePropertyWord(*frame_, 0, 1);
    FloorHeights[0][1 * 5 + 1] = 20; // vertex (1, 1) at map (64, 64)
    LightGrid[0][1 * 5 + 1].Red = 90;
    FloorAlphas[0][1 * 5 + 1] = 30;
    DrawGroundMesh(frame_.get(), 54, 54, true, false);
    // Copied, as it is compared with the next draw's fan.
    const auto plain = Fan(1); // the middle sub-quad, (54, 44) .. (64, 74)
    EXPECT_EQ(plain[0].X, 54);
    // Corner (64, 74) takes the height of vertex (1, 1) whole, without blending toward the next
    // row. Corner (54, 44) is still in cell (0, 0), so it stays dark and opaque although (1, 1) is
    // nearer.
    EXPECT_EQ(plain[2].Y, 74 - 20);
    EXPECT_EQ(ColourOf(plain[2]), (Rgba{90, 0, 0, 30}));
    EXPECT_EQ(ColourOf(plain[0]), (Rgba{0, 0, 0, 255}));
    DrawGroundMesh(frame_.get(), 54, 54, false, true);
    const auto rotated = Fan(4);
    // Starting a fan one corner later splits the quad along its other diagonal, which matters once
    // the corners differ in height or light.
    EXPECT_EQ(rotated[0].X, plain[1].X); // starts at corner 1
    EXPECT_EQ(rotated[1].Y, plain[2].Y);
    EXPECT_EQ(rotated[3].X, plain[0].X);
    EXPECT_FLOAT_EQ(rotated[0].U, plain[1].U);
    EXPECT_EQ(rotated[1].A, 255);
}

TEST_F(MeshSprites, GroundQuadsAreRaisedIntoTheViewAndClampedToTheGrid) {
    FlatFloorGrids(120, 255, 255, 70);
    auto tile = AtlasFrame(256, 256, 319, 319);
    SetFramePropertyWord(*tile, 0, 2);
    // The test for being in view has to use the raised position: 199 - 120 = 79 is inside, 199 is
    // not.
    DrawGroundQuad(tile.get(), 0, 199, false); // 100 below the view, raised by 120
    ASSERT_EQ(Fans(), 1u);
    EXPECT_EQ(Last()[0].Y, 79);
    EXPECT_EQ(Last()[2].Y, 143);
    EXPECT_EQ(Last()[2].X, 64);
    EXPECT_EQ(ColourOf(Last()[1]), (Rgba{70, 70, 70, 255}));
    FlatFloorGrids(0, 255, 255, 70);
    DrawGroundQuad(tile.get(), 0, 199, false); // the same cell without heights stays below the view
    EXPECT_EQ(Fans(), 1u);
    // Cells hanging over the map's edges read the grid's edge vertices.
    FloorAlphas[0][4] = 40;
    SetView(200, -50, 100, 100);
    // Map x is 200 + 56 = 256, vertex column 4. The right corners would need column 5, which does
    // not exist, so they read column 4 again.
    DrawGroundQuad(tile.get(), 56, 50, true); // on the last column: its right corners are its own
    EXPECT_EQ(Last()[0].A, 40);
    EXPECT_EQ(Last()[1].A, 40);
    // Far outside the map on both axes, the quad is still drawn, from clamped vertices.
    SetView(-100, 2000, 100, 100);
    DrawGroundQuad(tile.get(), 0, 0, true);
    EXPECT_EQ(Fans(), 3u);
}

// On level floor the shading leaves the vertices full white; the ambient 180 does not darken them.
TEST_F(MeshSprites, ShadedMeshOnFlatGround) {
    DrawMeshShaded(frame_.get(), 50, 50);
    ASSERT_EQ(Fans(), 3u);
    EXPECT_EQ(ColourOf(Fan(0)[2]), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(Fan(0)[2].Y, 70);
}

} // namespace
