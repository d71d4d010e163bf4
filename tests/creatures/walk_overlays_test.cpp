/*
 * Tests the debug overlays that draw walk data, by replacing entries of the GL function table with
 * recorders and checking which vertices, colours and state changes come out. Each test sets up the
 * global walk data, view and floor, calls InstallRecorder, runs an overlay and then reads Rec. The
 * recorder has to be installed again before each overlay whose output is checked on its own, since
 * Rec otherwise keeps accumulating. Expected positions are world coordinates minus ViewX and
 * ViewY.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/player_view.h"
#include "creatures/walk_overlays.h"
#include "platform/gl.h"
#include "tests/creatures/walk_fixture.h"
#include "tests/support/font_fixture.h"
#include "world/ramps.h"
#include "world/world_tables.h"

namespace {

// A vertex keeps the colour that was current when it was issued, so a colour change between two
// vertices shows up in the record.
struct TVertex {
    int32_t X, Y;
    std::array<uint8_t, 4> Colour;
};
struct TPrimitive {
    GLenum Mode;
    std::vector<TVertex> Vertices;
};

// What the overlays drew, through a recording GL table.
struct TRecord {
    std::vector<TPrimitive> Primitives;
    std::array<uint8_t, 4> Colour{};
    // Starts as true, so an overlay that switches texturing off must switch it on again to pass
    // the state checks.
    bool Textured = true;
    std::vector<float> PointSizes;
};
// Global because the recorder lambdas capture nothing and can reach the record no other way.
TRecord Rec;

void InstallRecorder() {
    Rec = TRecord{};
    // The no-ops go in first; filling the table after the assignments below would overwrite the
    // recorders.
    FillGlTableWithNoOps(gl);
    gl.Begin = [](GLenum mode) { Rec.Primitives.push_back({mode, {}}); };
    gl.Color3ub = [](GLubyte r, GLubyte g, GLubyte b) { Rec.Colour = {r, g, b, 255}; };
    gl.Color4ub = [](GLubyte r, GLubyte g, GLubyte b, GLubyte a) { Rec.Colour = {r, g, b, a}; };
    // Needs an earlier Begin: back() on an empty list is undefined.
    gl.Vertex2i = [](GLint x, GLint y) { Rec.Primitives.back().Vertices.push_back({x, y, Rec.Colour}); };
    // Fractions are cut toward zero, so 12.7 is recorded as 12 and compares with the integer
    // vertices.
    gl.Vertex2f = [](GLfloat x, GLfloat y) {
        Rec.Primitives.back().Vertices.push_back(
            {static_cast<int32_t>(x), static_cast<int32_t>(y), Rec.Colour});
    };
    gl.IsEnabled = [](GLenum cap) -> GLboolean { return cap == GL_TEXTURE_2D && Rec.Textured; };
    // Only GL_TEXTURE_2D is tracked; other capabilities leave the flag as it is.
    gl.Enable = [](GLenum cap) { Rec.Textured = Rec.Textured || cap == GL_TEXTURE_2D; };
    gl.Disable = [](GLenum cap) { Rec.Textured = Rec.Textured && cap != GL_TEXTURE_2D; };
    gl.PointSize = [](GLfloat size) { Rec.PointSizes.push_back(size); };
}

// Counts vertices, not primitives, so a Begin without vertices still counts as drawing nothing.
size_t VertexCount() {
    size_t n = 0;
    for (const TPrimitive &p : Rec.Primitives)
        n += p.Vertices.size();
    return n;
}

void (*const Overlays[])() = {
    DrawWalkPoints,        DrawWalkWays,     DrawNWSpaceTriangles, DrawNWalkRects,
    DrawWalkRects,         DrawNSightsPolys, DrawNWalkRects2,      DrawContainerWalkPoints,
    DrawNearestContainers, DrawMT3Lines,     DrawDoorWalkPoints};

TEST(WalkOverlays, NothingLoadedDrawsNothingAndKeepsTheState) {
    FreeMap();
    FreeWalkData();
    for (bool textured : {true, false}) {
        for (auto overlay : Overlays) {
            InstallRecorder();
            // Must follow InstallRecorder, which resets the flag to true.
            Rec.Textured = textured;
            overlay();
            EXPECT_EQ(VertexCount(), 0u);
            EXPECT_EQ(Rec.Textured, textured);
            // An overlay may leave the point size alone, but if it sets one, the last must be 1,
            // GL's default.
            EXPECT_TRUE(Rec.PointSizes.empty() || Rec.PointSizes.back() == 1);
        }
    }
}

TEST(WalkOverlays, WalkPointsAndWays) {
    WalkMap map(2, 4, 4);
    WalkPointCount = 3;
    WalkPoints[0].X = 100, WalkPoints[0].Y = 50;
    WalkPoints[1].X = 200, WalkPoints[1].Y = 60;
    WalkPoints[2].X = 150, WalkPoints[2].Y = 70, WalkPoints[2].Floor = 1;
    WalkPoints[0].Links = {1, 2};
    WalkPoints[0].LinkCosts = {100, 50};
    // Links from index OpenLinkCount on are closed, so here link 0 is open and link 1 closed.
    WalkPoints[0].OpenLinkCount = 1; // the link to point 2 is closed
    ViewX = 40;
    ViewY = 10;
    SelectFloor(0);
    InstallRecorder();
    DrawWalkPoints();
    std::vector<std::array<int32_t, 2>> points;
    for (const TPrimitive &p : Rec.Primitives) {
        EXPECT_EQ(p.Mode, GL_POINTS);
        for (const TVertex &v : p.Vertices) {
            points.push_back({v.X, v.Y});
            EXPECT_EQ(v.Colour, (std::array<uint8_t, 4>{255, 255, 0, 255}));
        }
    }
    // Each point is a cross of five pixels: (100, 50) less the view (40, 10) gives (60, 40) and
    // its four neighbours. Point 2 is on floor 1 and is missing.
    EXPECT_EQ(points, (std::vector<std::array<int32_t, 2>>{{60, 40},
                                                           {59, 40},
                                                           {61, 40},
                                                           {60, 39},
                                                           {60, 41},
                                                           {160, 50},
                                                           {159, 50},
                                                           {161, 50},
                                                           {160, 49},
                                                           {160, 51}}));
    InstallRecorder();
    DrawWalkWays();
    ASSERT_EQ(Rec.Primitives.size(), 2u);
    EXPECT_EQ(Rec.Primitives[0].Mode, GL_LINES);
    // The open link ends at point 1: 200 - 40 = 160.
    EXPECT_EQ(Rec.Primitives[0].Vertices[1].X, 160);
    EXPECT_EQ(Rec.Primitives[0].Vertices[0].Colour, (std::array<uint8_t, 4>{0, 200, 200, 255}));
    // The closed link ends at point 2, 150 - 40 = 110, and is drawn in red.
    EXPECT_EQ(Rec.Primitives[1].Vertices[1].X, 110) << "a link to another floor still starts on this one";
    EXPECT_EQ(Rec.Primitives[1].Vertices[0].Colour, (std::array<uint8_t, 4>{255, 70, 70, 255}));
    // The view is global, so it is put back for later tests.
    ViewX = ViewY = 0;
}

TEST(WalkOverlays, RampsOverTheBaseQuads) {
    WalkMap map(1, 4, 4);
    ViewX = ViewY = 0;
    Ramps[0].Corners[0] = {10, 100};
    Ramps[0].Corners[1] = {60, 100};
    Ramps[0].Corners[2] = {60, 140};
    Ramps[0].Corners[3] = {10, 140};
    Ramps[0].CornerHeights[2] = 30;
    RampCount = 1;
    SelectFloor(0);
    InstallRecorder();
    DrawNWalkRects2();
    ASSERT_EQ(Rec.Primitives.size(), 2u);
    EXPECT_EQ(Rec.Primitives[0].Mode, GL_LINE_LOOP);
    EXPECT_EQ(Rec.Primitives[0].Vertices[2].Y, 140);
    EXPECT_EQ(Rec.Primitives[0].Vertices[2].Colour, (std::array<uint8_t, 4>{0, 255, 0, 255}));
    // Corner 2 lies at y 140 with height 30, so the raised outline has it at 140 - 30 = 110.
    EXPECT_EQ(Rec.Primitives[1].Vertices[2].Y, 110) << "raised by its corner's height";
    EXPECT_EQ(Rec.Primitives[1].Vertices[2].Colour, (std::array<uint8_t, 4>{0, 0, 255, 255}));
    RampCount = 0;
}

TEST(WalkOverlays, DoorWalkPointsWarnAboutEveryFloor) {
    WalkMap map(2, 4, 4);
    // Only floor 0 becomes walkable, so both sides of the door on floor 1 fall outside the walk
    // space.
    map.WalkEverywhere(0);
    BuildFixtureFont(1);
    Doors[0].Floor = 0;
    Doors[0].SideA = {20, 20};
    Doors[0].SideB = {30, 20};
    Doors[1].Floor = 1; // floor 1 has no walk quads
    Doors[1].SideA = {20, 20};
    Doors[1].SideB = {30, 20};
    DoorCount = 2;
    ExitGate.Floor = 0;
    ExitGate.TargetX = 100;
    ExitGate.TargetY = 100;
    SelectFloor(0);
    InstallRecorder();
    DrawDoorWalkPoints();
    std::vector<TVertex> points, text;
    // Whatever is not drawn as GL_POINTS is taken to be the warning's text.
    for (const TPrimitive &p : Rec.Primitives)
        for (const TVertex &v : p.Vertices)
            (p.Mode == GL_POINTS ? points : text).push_back(v);
    ASSERT_EQ(points.size(), 3u) << "the two door points of this floor and the gate's";
    for (const TVertex &v : points)
        EXPECT_EQ(v.Colour, (std::array<uint8_t, 4>{0, 255, 0, 255}));
    // Enlarged to 3 for the points, then set back to 1.
    EXPECT_EQ(Rec.PointSizes, (std::vector<float>{3, 1}));
    ASSERT_FALSE(text.empty()) << "two points of a door upstairs lie outside the walk space";
    EXPECT_EQ(text[0].Colour, (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_TRUE(Rec.Textured);
}

} // namespace
