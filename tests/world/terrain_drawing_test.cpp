/*
 * Follows placed terrain frames from the choice of which to draw to the vertices that reach GL.
 * The rectangle tests swap the TerrainCalls hooks for loggers, so they see only the walk's
 * selection and order. The object tests call DrawTerrain directly and read the recorded fans and
 * binds, where door records, animation clocks and the world decide the result. In both, a scene is
 * filled with Frame and Place and then prepared before anything is drawn from it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/players.h"
#include "core/window_layout.h"
#include "frontend/menu_scene.h"
#include "render/gl_context.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/game_state_test.h"
#include "tests/world/terrain_scene.h"
#include "world/map_objects.h"
#include "world/terrain_drawing.h"
#include "world/world_tables.h"

namespace {

// Shared by both loggers because the hooks are plain functions and cannot carry state of their
// own; it has to be cleared before each walk.
std::vector<std::string> Drawn;

void LogFrame(const TPlacedFrame &f, int16_t) {
    Drawn.push_back(std::to_string(f.X) + "," + std::to_string(f.Y));
}
// The prefix tells the two hooks apart, so a walk that takes the wrong one in the menu fails the
// comparison.
void LogMenuFrame(const TPlacedFrame &f, int16_t) {
    Drawn.push_back("menu " + std::to_string(f.X) + "," + std::to_string(f.Y));
}

class TerrainRectTest : public ::testing::Test {
protected:
    TerrainRectTest() : scene(6, 4, 0) {
        // Cells are 64 units wide, so a point's cell is its coordinate divided by 64: x 200 lies
        // in cell 3, y 70 in row 1.
        scene.Frame(0, 240, 200, 272, 260, 8);
        // Three rows of standing frames (cells in brackets).
        const int16_t points[][2] = {{10, 10},  {100, 10},  {200, 30},  // row 0: cells 0, 1, 3
                                     {50, 70},  {130, 100}, {300, 100}, // row 1: cells 0, 2, 4
                                     {20, 140}, {200, 150}};            // row 2: cells 0, 3
        for (const auto &p : points)
            scene.Place(0, p[0], p[1]);
        scene.Prepare();
        InMenu = 0;
        // The hooks are global. They are saved before being replaced so that the destructor can
        // give later tests the real drawing back.
        saved = TerrainCalls;
        TerrainCalls.Frame = LogFrame;
        TerrainCalls.MenuFrame = LogMenuFrame;
        Drawn.clear();
    }
    ~TerrainRectTest() override {
        TerrainCalls = saved;
        InMenu = 0;
    }
    TerrainScene scene;
    TTerrainCalls saved;
};

TEST_F(TerrainRectTest, DrawsTheFramesBetweenTwoRasterPointsInTheColumns) {
    struct Case {
        const char *Name;
        int32_t FromX, FromY, ToX, ToY, Left, Right;
        std::vector<std::string> Expected;
    };
    const std::vector<std::string> all = {"10,10",   "100,10",  "200,30", "50,70",
                                          "130,100", "300,100", "20,140", "200,150"};
    // Points are ordered by y, then by x, and both ends are included. From (100,10) to (130,100),
    // the point 10,10 comes too early and 300,100 too late, yet 200,30 and 50,70 count whatever
    // their x, since their y lies strictly between. The column limits then filter by cell: 1 to 3
    // removes cells 0 and 4.
    const Case cases[] = {
        {"the whole map", 0, 0, 383, 255, 0, 5, all},
        {"beyond the map is clamped", -50, -50, 5000, 5000, 0, 5, all},
        {"first and last rows cut by x", 100, 10, 130, 100, 0, 5, {"100,10", "200,30", "50,70", "130,100"}},
        {"the start point is included", 0, 0, 100, 10, 0, 5, {"10,10", "100,10"}},
        {"one row", 0, 100, 200, 100, 0, 5, {"130,100"}},
        {"the end before the start", 200, 150, 10, 10, 0, 5, {}},
        {"columns 1 to 3 only", 0, 0, 383, 255, 1, 3, {"100,10", "200,30", "130,100", "200,150"}},
        {"a negative start clamps to the map",
         -50,
         -50,
         60,
         70,
         0,
         5,
         {"10,10", "100,10", "200,30", "50,70"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Drawn.clear();
        DrawTerrainRect(c.FromX, c.FromY, c.ToX, c.ToY, c.Left, c.Right, 0);
        EXPECT_EQ(c.Expected, Drawn);
    }
}

TEST_F(TerrainRectTest, TheMenuWalksItsOwnScene) {
    TGroundFrameRow rows[2];
    TPlacedFrame a, b;
    a.X = 10, a.Y = 20;
    b.X = 70, b.Y = 100;
    // The first number of a pair is the frame's column: x 10 lies in column 0, x 70 in column 1.
    rows[0].Pairs = {{0, &a}};
    rows[1].Pairs = {{1, &b}};
    MenuSceneGround = rows;
    MenuSceneWidth = 2;
    MenuSceneHeight = 2;
    InMenu = 1;
    // Both the end point and the right column lie far beyond the 2 x 2 scene, so the walk must
    // limit itself to the menu's own size.
    DrawTerrainRect(0, 0, 1000, 1000, 0, 5, 0);
    EXPECT_EQ((std::vector<std::string>{"menu 10,20", "menu 70,100"}), Drawn);
    // The global points at the local rows, so it must be let go before they leave scope.
    MenuSceneGround = nullptr;
    MenuSceneWidth = MenuSceneHeight = 0;
}

TEST(TerrainFrames, AnimatedDecorationsAndContainersPickTheirFrame) {
    struct AnimCase {
        int32_t Placed;
        uint16_t Clock;
        int32_t Frames, Expected;
    };
    // Every expected value is the placed index plus one frame per 5 clock counts, less 41 where
    // the sum runs past the end: 30 + 199 / 5 = 69 gives 28, and 39 + 20 = 59 gives 18.
    const AnimCase anims[] = {
        {30, 199, 40, 28}, {30, 0, 40, 30}, {0, 199, 41, 39}, {5, 199, 41, 3}, {39, 100, 40, 18}};
    for (const AnimCase &c : anims)
        EXPECT_EQ(c.Expected, AnimatedFrameIndex(c.Placed, c.Clock, c.Frames))
            << c.Placed << " at clock " << c.Clock << " of " << c.Frames;
    // A closed container shows its own frame, a fully open one five frames on.
    const int16_t phases[] = {0, 4, 5, 15, 29, 40, -3};
    // The lid moves on one frame per 5 phase steps, held between 0 and 5: phase 15 gives 10 + 3,
    // phase 40 stops at 15 and -3 stays at 10.
    const int32_t expected[] = {10, 10, 11, 13, 15, 15, 10};
    for (size_t i = 0; i < std::size(phases); ++i)
        EXPECT_EQ(expected[i], ContainerFrameIndex(10, phases[i])) << "lid phase " << phases[i];
}

// One placed object drawn through DrawTerrain with the GL calls recorded.
class TerrainObjectTest : public GameStateTest {
protected:
    void SetUp() override {
        InitWindowLayout(); // the ease table and the clip windows
        InstallGlRecorder();
        BoundTexture = -1;
    }
    void TearDown() override { Doors[0] = TDoor{}; }
    // The fans of the last drawing, and the vertex of all of them with the smallest x.
    static float MinX() {
        // With nothing drawn the huge start value is returned, so a comparison with a real edge
        // fails instead of passing by accident.
        float m = 1e9f;
        for (const TRecordedFan &f : Recorded.Fans)
            for (const TRecordedVertex &v : f.Vertices)
                m = std::min(m, v.X);
        return m;
    }
    static float MaxX() {
        float m = -1e9f;
        for (const TRecordedFan &f : Recorded.Fans)
            for (const TRecordedVertex &v : f.Vertices)
                m = std::max(m, v.X);
        return m;
    }
    static float UAt(float x) {
        // Exact comparison works because the edges asked for are whole numbers; -1 means no vertex
        // stands there.
        for (const TRecordedFan &f : Recorded.Fans)
            for (const TRecordedVertex &v : f.Vertices)
                if (v.X == x)
                    return v.U;
        return -1.0f;
    }
};

TEST_F(TerrainObjectTest, APrisonDoorLeafSlidesBehindItsWindow) {
    TerrainScene scene(4, 4, 0);
    // Coordinates in the frame are relative to 256, which falls on the placed point, so 256..406
    // becomes 0..150.
    scene.Frame(0, 256, 180, 406, 270, 8, 22); // the leaf: 0..150 right of its point
    scene.Place(0, 64, 128, true, 0);
    DoorCount = 1;
    Doors[0].Closed = 1.0f;
    scene.Prepare();
    const TPlacedFrame &leaf = scene.map.Cell(0, 1, 2).Frames[0];

    DrawTerrain(leaf, 0);
    // Closed: in place, cut to the window 40..78 right of the door's point.
    EXPECT_EQ(64 + 40, MinX());
    EXPECT_EQ(64 + 78, MaxX());
    const float closedU = UAt(64 + 40);

    Doors[0].Closed = 0.0f;
    Recorded.Fans.clear();
    DrawTerrain(leaf, 0);
    // Open: 25 units to the left; the window stays, the picture in it moves.
    EXPECT_EQ(64 + 40, MinX());
    EXPECT_EQ(64 + 78, MaxX());
    // The leaf has moved 25 left under a fixed window, so the window's left edge shows the picture
    // 25 texels further right, on a page 256 wide.
    EXPECT_FLOAT_EQ(closedU + 25.0f / 256.0f, UAt(64 + 40));
}

TEST_F(TerrainObjectTest, AnAnimatedDecorationShowsTheFrameOfItsClock) {
    TerrainScene scene(4, 4, 0);
    for (int i = 0; i < 40; ++i)
        scene.Frame(i, 240, 240, 270, 270, 8, 30);
    scene.Place(30, 100, 100, true, 0);
    AnimClockCount = 1;
    AnimClocks[0].Clock = 199;
    scene.Prepare();
    DrawTerrain(scene.map.Cell(0, 1, 1).Frames[0], 0);
    // Placed frame 30 at clock 199 shows frame 28, and the scene gives frame i the texture i + 1.
    EXPECT_EQ((std::vector<GLuint>{28 + 1}), Recorded.Binds);
}

// Which placed frames a world draws at all: plain pictures always, objects by their kind, and an object
// whose record is missing as a still picture.
TEST_F(TerrainObjectTest, EachWorldDrawsItsKinds) {
    struct Case {
        uint32_t World;
        uint16_t Kind;
        bool IsObject;
        bool Drawn;
    };
    // The same number can be known in one world and unknown in another: 22 draws in world 0 but
    // not in world 3, 200 in world 0 but not in world 2. An unknown kind draws nothing as an
    // object.
    const Case cases[] = {
        {0, 5, false, true},  {0, 11, true, true},   {0, 99, true, false}, {0, 22, true, true},
        {0, 200, true, true}, {1, 320, true, true},  {1, 347, true, true}, {1, 21, true, false},
        {1, 331, true, true}, {2, 600, true, true},  {2, 520, true, true}, {2, 200, true, false},
        {3, 740, true, true}, {3, 720, false, true}, {3, 722, true, true}, {3, 22, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "world " << c.World << " kind " << c.Kind);
        TerrainScene scene(4, 4, c.World);
        scene.Frame(0, 240, 200, 280, 270, 8, c.Kind);
        scene.Place(0, 100, 100, c.IsObject, 7); // no record 7 of any kind
        scene.Prepare();
        // The recorder lasts for the whole test, so fans left by the previous case would make a
        // kind that draws nothing look drawn.
        Recorded.Fans.clear();
        DrawTerrain(scene.map.Cell(0, 1, 1).Frames[0], 0);
        EXPECT_EQ(c.Drawn, !Recorded.Fans.empty());
    }
}

TEST_F(TerrainObjectTest, CaveAndRockDoorsMoveWithTheirRecord) {
    {
        TerrainScene scene(4, 4, 1);
        scene.Frame(0, 240, 200, 280, 270, 8, 331);
        scene.Place(0, 100, 100, true, 0);
        scene.Prepare();
        DoorCount = 1;
        const TPlacedFrame &f = scene.map.Cell(0, 1, 1).Frames[0];
        Doors[0].Closed = 1.0f;
        DrawTerrain(f, 0);
        // The frame's left side is 240 - 256 = -16 from the point. This door is not clipped, so
        // opening moves its visible edge the full 24.
        EXPECT_EQ(100 - 16, MinX());
        Recorded.Fans.clear();
        Doors[0].Closed = 0.0f; // open: 24 to the left
        DrawTerrain(f, 0);
        EXPECT_EQ(100 - 16 - 24, MinX());
    }
    {
        TerrainScene scene(4, 4, 3);
        scene.Frame(0, 216, 200, 295, 270, 8, 722); // -40..40 around the point
        scene.Place(0, 100, 100, true, 0);
        scene.Prepare();
        DoorCount = 1;
        const TPlacedFrame &f = scene.map.Cell(0, 1, 1).Frames[0];
        Doors[0].Closed = 1.0f; // closed: 20 to the left, cut at the frame's own left edge
        Recorded.Fans.clear();
        DrawTerrain(f, 0);
        EXPECT_EQ(100 - 40, MinX());
        // The right edge is one past the last column, 39 + 1 = 40, and moves 20 left with the leaf
        // to 120. The left edge would reach 40 but is cut at 60.
        EXPECT_EQ(100 + 40 - 20, MaxX());
        Doors[0].Closed = 0.0f; // open: 42 to the right
        Recorded.Fans.clear();
        DrawTerrain(f, 0);
        // The left edge moves freely to 102, while the right one would reach 182 and is cut at
        // 139.
        EXPECT_EQ(100 - 40 + 42, MinX());
        EXPECT_EQ(100 + 39, MaxX()); // the box's last column
    }
}

} // namespace
