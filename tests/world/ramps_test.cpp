#include <gtest/gtest.h>

#include <vector>

#include "core/player_view.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/error_trail.h"
#include "tests/support/map_fixture.h"
#include "tests/world/vertex_grids.h"
#include "world/floors.h"
#include "world/ramps.h"

namespace {

struct Pt {
    int16_t X, Y;
    bool operator==(const Pt &) const = default;
};

std::vector<Pt> Edge(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    TRampSample s[RampSampleCapacity];
    int16_t n = -1;
    SampleRampEdge(x0, y0, x1, y1, s, n);
    std::vector<Pt> out;
    for (int i = 0; i < n; ++i)
        out.push_back({s[i].X, s[i].Y});
    return out;
}

// A triangle as its three corners (x, y) and heights.
struct Tri {
    Pt P[3];
    int16_t H[3];
    bool operator==(const Tri &) const = default;
};

std::vector<Tri> Triangles(const TRamp &r) {
    std::vector<Tri> out;
    for (int i = 0; i < r.NumTriangles; ++i) {
        const TRampTriangle &t = r.Triangles[i];
        out.push_back({{{t.X0, t.Y0}, {t.X1, t.Y1}, {t.X2, t.Y2}}, {t.H0, t.H1, t.H2}});
    }
    return out;
}

// A ramp as the map-object pass leaves it: corners C0..C3 as drawn.
void AddRamp(uint8_t floor, std::initializer_list<TMapPoint32> corners) {
    TRamp &r = Ramps[RampCount++];
    r = TRamp{};
    r.Floor = floor;
    std::copy(corners.begin(), corners.end(), r.Corners);
}

class RampsOnFlatGround : public ::testing::Test {
protected:
    RampsOnFlatGround() : map(1, 20, 6) {
        FillVertexGrids(0, [](int32_t, int32_t) { return TVertexValues{0}; });
    }
    MapFixture map;
};

TEST_F(RampsOnFlatGround, EdgesAreSampledAtTheGridLinesTheyCross) {
    // Inside one cell: both ends only.
    EXPECT_EQ((std::vector<Pt>{{10, 10}, {50, 20}}), Edge(10, 10, 50, 20));
    // A vertical edge is sampled at the horizontal lines only, in y order.
    EXPECT_EQ((std::vector<Pt>{{100, 10}, {100, 64}, {100, 128}, {100, 192}, {100, 200}}),
              Edge(100, 10, 100, 200));
    // A horizontal edge drawn right to left runs right to left.
    EXPECT_EQ((std::vector<Pt>{{200, 30}, {192, 30}, {128, 30}, {64, 30}, {10, 30}}), Edge(200, 30, 10, 30));
    // A slanted edge, rising to the right: the crossings of both kinds in order along it.
    EXPECT_EQ((std::vector<Pt>{{10, 100}, {64, 73}, {82, 64}, {128, 41}, {140, 35}}), Edge(10, 100, 140, 35));
    // An end on grid lines is sampled again for each line through it.
    EXPECT_EQ((std::vector<Pt>{{0, 0}, {64, 32}, {128, 64}, {128, 64}, {128, 64}}), Edge(0, 0, 128, 64));
    EXPECT_EQ((std::vector<Pt>{{128, 10}, {128, 10}, {64, 10}, {10, 10}}), Edge(128, 10, 10, 10));
}

TEST_F(RampsOnFlatGround, TooManySamplesAreCappedWithAReport) {
    ClearErrorTrail();
    const std::vector<Pt> edge = Edge(0, 5, 1400, 5); // 21 lines crossed: 23 samples
    EXPECT_EQ(1, ReportsInErrorTrail());
    ASSERT_EQ(static_cast<size_t>(RampSampleCapacity), edge.size());
    EXPECT_EQ((Pt{0, 5}), edge.front());
    EXPECT_EQ((Pt{1280, 5}), edge.back());
    ClearErrorTrail();
    EXPECT_EQ(21u, Edge(0, 5, 1250, 5).size()); // 19 lines: exactly full
    EXPECT_EQ(0, ReportsInErrorTrail());
}

TEST_F(RampsOnFlatGround, EveryRampBecomesTwoFans) {
    RampCount = 0;
    AddRamp(0, {{10, 10}, {50, 10}, {50, 40}, {10, 40}});     // no grid line crossed
    AddRamp(0, {{10, 80}, {100, 80}, {100, 120}, {10, 120}}); // each edge crosses x = 64
    AddRamp(0, {{130, 10}, {192, 10}, {192, 40}, {130, 40}}); // both edges end on x = 192
    Ramps[0].NumTriangles = 5;                                // left over from before: rebuilt
    BuildRamps();
    using T = Tri;
    EXPECT_EQ((std::vector<T>{{{{10, 40}, {10, 10}, {50, 10}}, {0, 0, 0}},
                              {{{50, 10}, {10, 40}, {50, 40}}, {0, 0, 0}}}),
              Triangles(Ramps[0]));
    EXPECT_EQ((std::vector<T>{{{{10, 120}, {10, 80}, {64, 80}}, {0, 0, 0}},
                              {{{10, 120}, {64, 80}, {100, 80}}, {0, 0, 0}},
                              {{{100, 80}, {10, 120}, {64, 120}}, {0, 0, 0}},
                              {{{100, 80}, {64, 120}, {100, 120}}, {0, 0, 0}}}),
              Triangles(Ramps[1]));
    // The doubled end samples give zero-area triangles, kept like any other.
    const std::vector<T> third = Triangles(Ramps[2]);
    ASSERT_EQ(4u, third.size());
    EXPECT_EQ((T{{{130, 40}, {192, 10}, {192, 10}}, {0, 0, 0}}), third[1]);
    EXPECT_EQ((T{{{192, 10}, {192, 40}, {192, 40}}, {0, 0, 0}}), third[3]);
    // Every point of the quads now stands on a ramp.
    uint16_t h = 0;
    for (auto [x, y] : {std::pair{30, 25}, {90, 100}, {64, 119}, {191, 39}})
        EXPECT_TRUE(GetRampHeight(0, x, y, h)) << x << "," << y;
}

TEST_F(RampsOnFlatGround, TooManyTrianglesAreCappedWithAReport) {
    RampCount = 0;
    AddRamp(0, {{0, 10}, {1000, 10}, {1000, 40}, {0, 40}}); // 17 samples an edge: 32 triangles
    ClearErrorTrail();
    BuildRamps();
    EXPECT_EQ(1, ReportsInErrorTrail());
    EXPECT_EQ(RampTriangleCapacity, Ramps[0].NumTriangles);
    // The first fan is whole; the second is cut after its fifth triangle.
    EXPECT_EQ((Pt{1000, 10}), Triangles(Ramps[0])[16].P[0]);
    EXPECT_EQ((Pt{320, 40}), Triangles(Ramps[0])[20].P[2]);
}

// Floor 0 is about 60 high with a ravine (30) along vertex row 3; ramp 0 bridges it.
class RampsOverARavine : public ::testing::Test {
protected:
    RampsOverARavine() : map(2, 8, 8) {
        FillVertexGrids(
            0, [](int32_t vx, int32_t vy) { return TVertexValues{uint16_t(vy == 3 ? 30 : 60 + vx)}; });
        FillVertexGrids(1, [](int32_t, int32_t) { return TVertexValues{200}; });
        RampCount = 0;
    }
    // A corner as the map-object pass gives it: the map point drawn at its ground height.
    static TMapPoint32 Drawn(int32_t x, int32_t y) { return {x, y - GetGroundHeight(0, x, y)}; }
    // The bridge from the north bank (row 120) to the south bank (row 270).
    static void AddBridge() {
        AddRamp(0, {Drawn(140, 120), Drawn(220, 120), Drawn(220, 270), Drawn(140, 270)});
    }
    MapFixture map;
};

const TRampTriangle *FirstHolding(const TRamp &r, int32_t x, int32_t y) {
    for (int i = 0; i < r.NumTriangles; ++i) {
        const TRampTriangle &t = r.Triangles[i];
        if (PointInTriangleI(t.X0, t.Y0, t.X1, t.Y1, t.X2, t.Y2, x, y))
            return &t;
    }
    return nullptr;
}

TEST_F(RampsOverARavine, CornersBecomeMapRowsAndHeightsComeFromTheEdges) {
    AddBridge();
    const int32_t drawn[4] = {Ramps[0].Corners[0].Y, Ramps[0].Corners[1].Y, Ramps[0].Corners[2].Y,
                              Ramps[0].Corners[3].Y};
    BuildRamps();
    const TRamp &r = Ramps[0];
    // Each corner's y becomes a map row whose ground shows at its drawn row.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(drawn[k], r.Corners[k].Y - GetGroundHeight(0, r.Corners[k].X, r.Corners[k].Y), 1) << k;
    // Both edges cross x = 192: two triangles a fan.
    ASSERT_EQ(4, r.NumTriangles);
    // Every triangle corner carries the ground height of floor 0 at its point.
    for (const Tri &t : Triangles(r))
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(GetGroundHeight(0, t.P[k].X, t.P[k].Y), t.H[k]);
    // Over the ravine the bridge keeps the banks' height.
    EXPECT_EQ(30, GetGroundHeight(0, 180, 192));
    EXPECT_GE(GetFloorHeight(0, 180, 192), 60);
    EXPECT_EQ(GetGroundHeight(1, 180, 192), GetFloorHeight(1, 180, 192)); // not on floor 1
}

TEST_F(RampsOverARavine, LaterRampsSampleTheEarlierOnes) {
    AddBridge();
    // Ramp 1 crosses the bridge's west side; ramp 2 is on floor 1 but samples floor 0 too.
    AddRamp(0, {{100, 150}, {180, 150}, {180, 170}, {100, 170}});
    AddRamp(1, {{150, 150 - 200}, {170, 150 - 200}, {170, 170 - 200}, {150, 170 - 200}});
    BuildRamps();
    int sampledOnBridge = 0;
    for (int r = 1; r < 3; ++r)
        for (const Tri &t : Triangles(Ramps[r]))
            for (int k = 0; k < 3; ++k) {
                const int32_t x = t.P[k].X, y = t.P[k].Y;
                if (const TRampTriangle *under = FirstHolding(Ramps[0], x, y)) {
                    EXPECT_EQ(TrianglePlaneHeight(*under, x, y), t.H[k]);
                    EXPECT_NE(GetGroundHeight(0, x, y), t.H[k]);
                    ++sampledOnBridge;
                } else {
                    EXPECT_EQ(GetGroundHeight(0, x, y), t.H[k]);
                }
            }
    EXPECT_GE(sampledOnBridge, 10);
    // Where two ramps overlap, the lower index gives the height.
    int overlaps = 0;
    for (int32_t y = 100; y < 300; y += 3)
        for (int32_t x = 100; x < 230; x += 3)
            if (FirstHolding(Ramps[0], x, y) && FirstHolding(Ramps[1], x, y)) {
                uint16_t h = 0;
                ASSERT_TRUE(GetRampHeight(0, x, y, h));
                EXPECT_EQ(TrianglePlaneHeight(*FirstHolding(Ramps[0], x, y), x, y), h);
                ++overlaps;
            }
    EXPECT_GT(overlaps, 0);
}

TEST(RampOutlines, DrawnInBlueAtTheirDrawnPositions) {
    InstallGlRecorder();
    static std::vector<std::pair<GLenum, bool>> caps;
    static GLubyte colour[3];
    caps.clear();
    gl.Enable = [](GLenum c) { caps.push_back({c, true}); };
    gl.Disable = [](GLenum c) { caps.push_back({c, false}); };
    gl.Color3ub = [](GLubyte r, GLubyte g, GLubyte b) { colour[0] = r, colour[1] = g, colour[2] = b; };
    RampCount = 2;
    Ramps[0] = TRamp{};
    Ramps[0].Triangles[0] = {100, 164, 100, 200, 200, 264, 10, 20, 30};
    Ramps[0].NumTriangles = 1;
    Ramps[1] = TRamp{};
    Ramps[1].Floor = 3; // every floor is drawn
    Ramps[1].NumTriangles = 2;
    ViewX = 50;
    ViewY = 100;
    DrawRampOutlines();
    RampCount = 0;
    EXPECT_EQ((std::vector<std::pair<GLenum, bool>>{{GL_TEXTURE_2D, false}, {GL_TEXTURE_2D, true}}), caps);
    EXPECT_EQ(0, colour[0]);
    EXPECT_EQ(255, colour[2]);
    ASSERT_EQ(3u, Recorded.Fans.size());
    EXPECT_EQ(GL_LINES, Recorded.Fans[0].Mode);
    std::vector<std::pair<float, float>> lines;
    for (const TRecordedVertex &v : Recorded.Fans[0].Vertices)
        lines.push_back({v.X, v.Y});
    // Corners drawn at (x - ViewX, y - height - ViewY): (50, 90), (114, 80), (50, 134).
    EXPECT_EQ((std::vector<std::pair<float, float>>{
                  {50, 90}, {114, 80}, {114, 80}, {50, 134}, {50, 134}, {50, 90}}),
              lines);
}

} // namespace
