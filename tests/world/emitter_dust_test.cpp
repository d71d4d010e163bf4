/*
 * Checks the dust puff of an emitter in three stages: the meshes that give its shape, the alpha of
 * each mesh point over the burn, and the strips finally drawn from both. BuildDustMeshes has to
 * run before the meshes are read or drawn. The drawing goes to a recorder in place of the real GL
 * calls, and the tests read back its strips and texture binds.
 */
#include <gtest/gtest.h>

#include "core/player_view.h"
#include "data/graphics_sets.h"
#include "render/gl_context.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/light_fixture.h"
#include "world/emitter_dust.h"

namespace {

// Rows 0 and 4 are the edges, and the right mesh is the left one mirrored in a width of 512. Row 2
// lies halfway: 170 + 58 * 0.5 = 199. U follows the row and V the column, each in quarters.
TEST(EmitterDust, MeshesFollowTheirEdgesAndAreSpreadBetweenThem) {
    BuildDustMeshes();
    EXPECT_EQ(DustMeshLeft[0][2].X, 190);
    EXPECT_EQ(DustMeshLeft[0][2].Y, 215);
    EXPECT_EQ(DustMeshLeft[4][4].Y, 270);
    EXPECT_EQ(DustMeshRight[0][3].X, 512 - 174);
    EXPECT_EQ(DustMeshRight[4][0].X, 512 - 228);
    EXPECT_EQ(DustMeshDown[4][1].X, 270);
    // Rows 1..3 lie between the edges, truncated toward zero.
    EXPECT_EQ(DustMeshLeft[1][1].X, 210 + static_cast<int>((228 - 210) * 0.25f));
    EXPECT_EQ(DustMeshLeft[2][4].X, 170 + static_cast<int>((228 - 170) * 0.5f));
    EXPECT_EQ(DustMeshRight[3][2].X, 322 + static_cast<int>((284 - 322) * 0.75f)); // -28.5 -> -28
    EXPECT_EQ(DustMeshDown[2][3].Y, 293);
    EXPECT_FLOAT_EQ(DustMeshDown[3][1].U, 0.75f);
    EXPECT_FLOAT_EQ(DustMeshDown[3][1].V, 0.25f);
}

TEST(EmitterDust, AlphaFrontGrowsThenDissolves) {
    struct Row {
        int16_t BurnTime;
        int Column, Row;
        int Alpha;
    };
    const Row rows[] = {
        {100, 0, 2, 0},  {120, 0, 2, 0},                                  // not started
        {75, 0, 2, 128}, {75, 2, 2, 64},  {75, 3, 2, 0},                  // age 25: s 2.5
        {50, 0, 2, 128}, {50, 3, 2, 128}, {50, 3, 1, 64},                 // age 50: the whole puff
        {25, 1, 2, 0},   {25, 2, 2, 64},  {25, 3, 2, 128},                // dissolving from the nozzle
        {0, 3, 2, 0},    {50, 4, 2, 0},   {50, 2, 0, 0},   {50, 2, 4, 0}, // gone; tip and edges always clear
    };
    for (const Row &r : rows)
        EXPECT_EQ(DustAlpha(r.Column, r.Row, r.BurnTime), r.Alpha)
            << r.BurnTime << " " << r.Column << "," << r.Row;
}

TEST(EmitterDust, PuffIsFourStripsOfTenWithItsTextureScrolling) {
    BuildDustMeshes();
    ResetLightsAndView();
    SetView(100, 50, 720, 534);
    InstallGlRecorder();
    // Starts with no texture taken as bound, so the single bind of 17 shows that the four strips
    // share it.
    BoundTexture = -1;
    DrawEmitterDust(400, 300, 63, 40);
    DrawEmitterDust(400, 300, 60, 40); // no dust frame loaded: nothing bound
    EXPECT_TRUE(Recorded.Fans.empty());
    EXPECT_TRUE(Recorded.Binds.empty());
    FrameTable[20][67] = std::make_unique<TFrameRec>();
    FrameTable[20][67]->Texture = 17;
    DrawEmitterDust(400, 300, 61, 40);
    ASSERT_EQ(Recorded.Fans.size(), 4u);
    for (const TRecordedFan &f : Recorded.Fans) {
        EXPECT_EQ(f.Mode, static_cast<GLenum>(GL_TRIANGLE_STRIP));
        EXPECT_EQ(f.Vertices.size(), 10u);
    }
    EXPECT_EQ(Recorded.Binds, std::vector<GLuint>{17});
    const TRecordedVertex &v = Recorded.Fans[0].Vertices[3]; // row 1, column 1
    // The view's corner at (100, 50) and the mesh's centre at 256 are both taken off the emitter's
    // position.
    EXPECT_FLOAT_EQ(v.X, DustMeshRight[1][1].X + 400 - 100 - 256);
    EXPECT_FLOAT_EQ(v.Y, DustMeshRight[1][1].Y + 300 - 50 - 256);
    EXPECT_FLOAT_EQ(v.V, 0.25f + 0.8f);
    EXPECT_EQ(v.A, DustAlpha(1, 1, 40));
    FrameTable[20][67].reset();
}

} // namespace
