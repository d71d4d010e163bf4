#include <gtest/gtest.h>

#include "data/map_data.h"
#include "data/vertex_lights.h"
#include "tests/support/map_fixture.h"
#include "tests/support/prep_fixture.h"
#include "tools/lib/graphics_writers.h"
#include "world/floors.h"

namespace {

// A 4 x 4 map with a ground tile (layer 2) in every cell but (2, 1), which holds only a standing frame.
// The tiles of (0, 0), (1, 0) and (0, 1) carry the lights 3 and 5, 5, and 7; the standing frame 1.
MapBuilder LitMap(uint32_t world) {
    TTestFrame tile{"tile", 2};
    tile.Mesh = {FlatMeshQuad(-10, -12, 10, 8, 3), FlatMeshQuad(10, -12, 30, 8, 0)};
    SetTestFrames({tile, {"standing", 8}});
    MapBuilder b(world, 4, 4);
    for (uint32_t i = 0; i < 8; ++i)
        b.AddLight(0, 32, 32, 40, 300, 255, 255, 255);
    for (int32_t cy = 0; cy < 4; ++cy)
        for (int32_t cx = 0; cx < 4; ++cx)
            b.PlaceFrame(0, "x.fc3", cx == 2 && cy == 1 ? "standing" : "tile", cx * 64 + 32, cy * 64 + 32);
    b.LinkLight(0, 5, 0, 0, 0);
    b.LinkLight(0, 3, 0, 0, 0);
    b.LinkLight(0, 5, 1, 0, 0);
    b.LinkLight(0, 7, 0, 1, 0);
    b.LinkLight(0, 1, 2, 1, 0);
    b.FlatGrids();
    return b;
}

const TLightGridVertex &Vertex(int32_t vx, int32_t vy) {
    return LightGrid[0][static_cast<size_t>(vy) * (MapWidth + 1) + static_cast<size_t>(vx)];
}

} // namespace

TEST(VertexLights, EachVertexCollectsTheLightsOfItsFourGroundTiles) {
    ASSERT_TRUE(LoadBuiltMap(LitMap(1)));
    struct Case {
        int32_t vx, vy;
        int8_t count;
        std::vector<uint16_t> lights;
    };
    for (const Case &c : {
             Case{1, 1, 3, {3, 5, 7}}, // cells (0,0), (1,0), (0,1), (1,1) in that order, each light once
             Case{2, 1, -1, {}},       // cell (2, 1) has no ground tile
             Case{3, 2, -1, {}},       // nor for this vertex
             Case{1, 2, 1, {7}}, Case{3, 3, 0, {}}, // lit, but no tile around it carries a light
         }) {
        SCOPED_TRACE(testing::Message() << c.vx << "," << c.vy);
        EXPECT_EQ(Vertex(c.vx, c.vy).LightCount, c.count);
        EXPECT_EQ(Vertex(c.vx, c.vy).LightIndexes, c.lights);
    }
    // The border takes no light: one of its cells lies outside the map.
    for (int32_t v = 0; v <= 4; ++v)
        for (auto [x, y] : {std::pair{v, 0}, {v, 4}, {0, v}, {4, v}}) {
            EXPECT_EQ(Vertex(x, y).LightCount, -1) << x << "," << y;
            EXPECT_TRUE(Vertex(x, y).LightIndexes.empty());
        }
}

// Only cave maps rebuild the lists; the others keep the stored counts (a stored positive count, whose
// list the file cannot carry, means no light) and get no meshes.
TEST(VertexLights, OtherWorldsKeepTheStoredCounts) {
    for (uint32_t world : {0u, 2u, 3u}) {
        SCOPED_TRACE(world);
        MapBuilder b = LitMap(world);
        (*b.Def().LightGrid)[0][6].LightCount = -1; // vertex (1, 1)
        (*b.Def().LightGrid)[0][0].LightCount = 4;
        ASSERT_TRUE(LoadBuiltMap(b));
        EXPECT_EQ(Vertex(1, 1).LightCount, -1);
        EXPECT_EQ(Vertex(0, 0).LightCount, 0);
        EXPECT_EQ(Vertex(3, 3).LightCount, 0);
        ASSERT_EQ(MapCellAt(0, 1, 2)->FrameCount(), 1); // not a corner cell of the rocks
        EXPECT_TRUE(MapCellAt(0, 1, 2)->Frames[0].MeshVerts.empty());
    }
}

TEST(VertexLights, AVertexHoldsAtMost101Lights) {
    SetTestFrames({{"tile", 2}});
    MapBuilder b(1, 2, 2);
    for (int32_t c = 0; c < 4; ++c)
        b.PlaceFrame(0, "x.fc3", "tile", (c % 2) * 64 + 32, (c / 2) * 64 + 32);
    for (uint32_t i = 0; i < 110; ++i) {
        b.AddLight(0, 64, 64, 40, 300, 255, 255, 255);
        b.LinkLight(0, i, i % 2, (i / 2) % 2, 0);
    }
    ASSERT_TRUE(LoadBuiltMap(b));
    EXPECT_EQ(Vertex(1, 1).LightCount, MaxVertexLights);
    ASSERT_EQ(Vertex(1, 1).LightIndexes.size(), static_cast<size_t>(MaxVertexLights));
    // Collected cell by cell: the last one kept is the 18th light of cell (1, 1).
    EXPECT_EQ(Vertex(1, 1).LightIndexes[100], 71);
    TakeReport();
    SelectFloor(0);
    BuildVertexLightLists();
    EXPECT_TRUE(TakeReport());
}

// A cave frame's mesh follows the ground: every corner rises by the height under it.
TEST(VertexLights, MeshesCarryTheGroundHeight) {
    for (uint16_t height : {uint16_t{0}, uint16_t{20}}) {
        SCOPED_TRACE(height);
        MapBuilder b = LitMap(1);
        for (uint16_t &h : (*b.Def().Heights)[0])
            h = height;
        ASSERT_TRUE(LoadBuiltMap(b));
        const TPlacedFrame &f = MapCellAt(0, 3, 2)->Frames[0];
        ASSERT_EQ(f.MeshVerts.size(), 2u);
        const TFrameQuad &src = f.FrameRec->Quads[0];
        const TMeshVert &m = f.MeshVerts[0];
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(m.X[c], src.Screen[c].X);
            EXPECT_EQ(m.Y[c], src.Screen[c].Y - height);
            EXPECT_EQ(m.Z[c], 3 + height);
            EXPECT_EQ(m.U[c], src.U[c]);
        }
        EXPECT_EQ(f.MeshVerts[1].Z[2], height);
        // The standing frame has no sub-quads: an empty mesh.
        EXPECT_TRUE(MapCellAt(0, 2, 1)->Frames[0].MeshVerts.empty());
    }
}

// A floor made without a light grid (no map file behind it) gets one instead of a write past its end.
TEST(VertexLights, AFloorWithoutALightGridGetsOne) {
    MapFixture map(1, 3, 2, 1);
    ASSERT_TRUE(LightGrid[0].empty());
    SelectFloor(0);
    BuildVertexLightLists();
    ASSERT_EQ(LightGrid[0].size(), 12u);
    for (const TLightGridVertex &v : LightGrid[0])
        EXPECT_EQ(v.LightCount, -1); // no ground tiles
}
