/*
 * Checks which part of the map a view covers and in what order the map view draws it. The range
 * test compares GetViewRanges with worked figures. The sweep tests replace GL, terrain and node
 * routines with ones that write to Log, call BuildDrawList and then DrawMapView, and compare the
 * collapsed log with the expected order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/players.h"
#include "core/window_layout.h"
#include "platform/gl.h"
#include "render/gl_context.h"
#include "tests/world/terrain_scene.h"
#include "world/draw_list.h"
#include "world/flying_objects.h"
#include "world/map_view.h"
#include "world/pickups.h"
#include "world/terrain_drawing.h"

namespace {

TEST(MapViewRanges, MarginsByWorldClampedToTheMap) {
    struct Case {
        const char *Name;
        uint32_t World, Width, Height;
        uint8_t Heights;
        int32_t ViewX, ViewY;
        TViewRanges Expected;
    };
    // Expected holds pixel bounds, then columns and rows with margins, then those of the bare
    // view, in cells of 64. The third row starts at 1000 - 256 = 744, ends at 1000 + 720 + 256 =
    // 1976, and so spans columns 11 to 30. The small map ends at 10 * 64 - 1 = 639 whatever the
    // margins.
    const Case cases[] = {
        {"at the map's corner the margins clamp to 0",
         0,
         200,
         200,
         0,
         0,
         0,
         {0, 0, 848, 790, 0, 13, 0, 12, 0, 11, 0, 8}},
        {"heights reach 256 further down",
         0,
         200,
         200,
         1,
         0,
         0,
         {0, 0, 848, 1046, 0, 13, 0, 16, 0, 11, 0, 8}},
        {"the rock world's wider margins",
         3,
         200,
         200,
         1,
         1000,
         1000,
         {744, 744, 1976, 2046, 11, 30, 11, 31, 15, 26, 15, 23}},
        {"a small map", 2, 10, 8, 0, 100, 50, {0, 0, 639, 511, 0, 9, 0, 7, 1, 9, 0, 7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        MapFixture map(1, c.Width, c.Height, c.World);
        MapHasHeights = c.Heights;
        SetView(c.ViewX, c.ViewY, 720, 534);
        const TViewRanges r = GetViewRanges(0);
        const TViewRanges &e = c.Expected;
        EXPECT_EQ((std::vector<int32_t>{e.Left, e.Top, e.Right, e.Bottom}),
                  (std::vector<int32_t>{r.Left, r.Top, r.Right, r.Bottom}));
        EXPECT_EQ((std::vector<int32_t>{e.FirstColumn, e.LastColumn, e.FirstRow, e.LastRow}),
                  (std::vector<int32_t>{r.FirstColumn, r.LastColumn, r.FirstRow, r.LastRow}));
        EXPECT_EQ((std::vector<int32_t>{e.ViewFirstColumn, e.ViewLastColumn, e.ViewFirstRow, e.ViewLastRow}),
                  (std::vector<int32_t>{r.ViewFirstColumn, r.ViewLastColumn, r.ViewFirstRow, r.ViewLastRow}));
    }
}

// What the map view did, in order: fans by texture (runs collapsed), depth-function changes, terrain
// ranges, terrain frames and draw-list nodes.
std::vector<std::string> Log;
// The recording lambdas capture nothing, so what they share lives at file level: BindTexture
// stores the name here and Begin reads it.
GLuint CurrentTexture = 0;
TTerrainCalls RealTerrain;

void Note(const std::string &s) {
    Log.push_back(s);
}
std::string Point(int32_t x, int32_t y) {
    return std::to_string(x) + "," + std::to_string(y);
}

// Collapses runs of equal entries into "entry xN".
std::vector<std::string> Collapsed() {
    std::vector<std::string> out;
    for (size_t i = 0; i < Log.size();) {
        size_t j = i;
        while (j < Log.size() && Log[j] == Log[i])
            ++j;
        out.push_back(j - i > 1 ? Log[i] + " x" + std::to_string(j - i) : Log[i]);
        // Jumps to the first entry that differs; j is at least i + 1, so the loop moves on.
        i = j;
    }
    return out;
}

// A world-0 map of 4 x 3 cells: ground tiles everywhere, a decal, an overlay and six standing frames in
// three rows.
class MapViewSweep : public ::testing::Test {
protected:
    MapViewSweep() : scene(4, 3, 0) {
        scene.Frame(0, 224, 224, 287, 287, 2); // ground tile, texture 1
        scene.Frame(1, 250, 240, 262, 258, 8); // standing frame, texture 2
        scene.Frame(2, 240, 240, 271, 271, 3); // decal, texture 3
        scene.Frame(3, 240, 240, 271, 271, 0); // overlay, texture 4
        for (int16_t cy = 0; cy < 3; ++cy)
            for (int16_t cx = 0; cx < 4; ++cx)
                scene.Place(0, static_cast<int16_t>(cx * 64 + 32), static_cast<int16_t>(cy * 64 + 32));
        scene.Place(2, 96, 96);
        scene.Place(3, 160, 32);
        const int16_t standing[][2] = {{40, 20}, {150, 40}, {30, 90}, {200, 100}, {100, 150}, {220, 170}};
        for (const auto &p : standing)
            scene.Place(1, p[0], p[1]);
        scene.Prepare();
        // The view covers the 4 x 3 cells exactly, so the last terrain range of a sweep ends at
        // 255,191.
        SetView(0, 0, 256, 192);
        InMenu = 0;
        NetGame = 0;

        // Has to come before the hooks are set, or it would overwrite them with no-ops.
        FillGlTableWithNoOps(gl);
        BoundTexture = -1;
        Log.clear();
        gl.BindTexture = [](GLenum, GLuint name) { CurrentTexture = name; };
        gl.Begin = [](GLenum) { Note("fan tex " + std::to_string(CurrentTexture)); };
        gl.DepthFunc = [](GLenum f) {
            Note(f == GL_GEQUAL ? "depth GEQUAL" : f == GL_ALWAYS ? "depth ALWAYS" : "depth");
        };
        // Saved before the hooks go in, because the Rect hook forwards to the real routine. That
        // routine then finds the standing frames and reports them through the Frame hook, which
        // logs without drawing.
        RealTerrain = TerrainCalls;
        TerrainCalls.Rect = [](int32_t fx, int32_t fy, int32_t tx, int32_t ty, int32_t l, int32_t r,
                               int16_t v) {
            Note("rect " + Point(fx, fy) + " " + Point(tx, ty));
            RealTerrain.Rect(fx, fy, tx, ty, l, r, v);
        };
        TerrainCalls.Frame = [](const TPlacedFrame &f, int16_t) { Note("frame " + Point(f.X, f.Y)); };
        std::copy(std::begin(DrawNodeRoutines), std::end(DrawNodeRoutines), savedRoutines);
        for (TDrawNodeRoutine &r : DrawNodeRoutines)
            r = [](const TDrawNode &n) { Note("node " + std::to_string(n.Kind) + " at " + Point(n.X, n.Y)); };
    }
    ~MapViewSweep() override {
        TerrainCalls = RealTerrain;
        std::copy(std::begin(savedRoutines), std::end(savedRoutines), DrawNodeRoutines);
        ClearDrawList();
        PickupCount = 0;
        // The pointer may still refer to a local of the test body, which is gone by the time the
        // fixture is destroyed.
        FlyingObjects = nullptr;
    }
    std::vector<std::string> Sweep(std::vector<std::string> lines) {
        // The ground comes before the sorted sweep. Twelve tiles at four fans each give 48, the
        // decal takes four more and the overlay one.
        std::vector<std::string> all = {"fan tex 1 x48", "fan tex 3 x4", "fan tex 4", "depth GEQUAL",
                                        "depth ALWAYS"};
        all.insert(all.end(), lines.begin(), lines.end());
        return all;
    }
    TerrainScene scene;
    TDrawNodeRoutine savedRoutines[DrawKindCount];
};

TEST_F(MapViewSweep, FourMoversInterleavedWithThreeRowsOfTerrain) {
    scene.map.AddTestPlayer(100, 30, 0);
    scene.map.AddTestPlayer(200, 100, 0);
    PickupCount = 1;
    Pickups[0] = TPickup{3, 10, 130, 0, 0}; // boots
    TFlyingObject fly;
    fly.X = 250.5f, fly.Y = 121.9f;
    FlyingObjects = &fly;
    BuildDrawList(0);
    DrawMapView(0);
    // Nodes are ordered by y, and each terrain range runs from the previous node's point to the
    // next. The range from 100,30 to 200,100 holds the frames at 150,40, 30,90 and 200,100. The
    // last of these shares its point with the second player, so the ranges on both sides of that
    // node include it.
    EXPECT_EQ(Sweep({"rect 0,0 100,30", "frame 40,20", "node 0 at 100,30", "rect 100,30 200,100",
                     "frame 150,40", "frame 30,90", "frame 200,100", "node 0 at 200,100",
                     "rect 200,100 250,120", "frame 200,100", "node 10 at 250,120", "rect 250,120 10,130",
                     "node 22 at 10,130", "rect 10,130 255,191", "frame 100,150", "frame 220,170"}),
              Collapsed());
}

TEST_F(MapViewSweep, AnEmptyListDrawsTheWholeRangeInOneCall) {
    BuildDrawList(0);
    DrawMapView(0);
    EXPECT_EQ(Sweep({"rect 0,0 255,191", "frame 40,20", "frame 150,40", "frame 30,90", "frame 200,100",
                     "frame 100,150", "frame 220,170"}),
              Collapsed());
}

TEST_F(MapViewSweep, ANodeAboveTheMapIsDrawnFirst) {
    TPlayerRec &p = scene.map.AddTestPlayer(50, 100, 0);
    // A teleporting player is listed at the point being left, not at 50,100. That point lies above
    // the map, so the first range holds no frames and the second holds all six.
    p.Teleporting = 1;
    p.TeleportFrom[0] = 50, p.TeleportFrom[1] = -20;
    BuildDrawList(0);
    DrawMapView(0);
    EXPECT_EQ(Sweep({"rect 0,0 50,-20", "node 0 at 50,-20", "rect 50,-20 255,191", "frame 40,20",
                     "frame 150,40", "frame 30,90", "frame 200,100", "frame 100,150", "frame 220,170"}),
              Collapsed());
}

} // namespace
