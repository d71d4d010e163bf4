// Forest gates: each gate becomes a door bound to its two trees, and the trees lean toward each other as
// the door closes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/err_sites.h"
#include "core/player_view.h"
#include "core/window_layout.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "render/gl_context.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/game_state_test.h"
#include "tests/support/light_fixture.h"
#include "tests/support/map_fixture.h"
#include "world/forest_gates.h"
#include "world/world_tables.h"

namespace {

constexpr int TreeSet = 30;

class ForestGateDoors : public GameStateTest {
protected:
    ForestGateDoors() : map_(1, 12, 8, 2) {}
    void SetUp() override {
        InitEaseTable();
        InstallGlRecorder();
        ResetLightsAndView();
        // A tree 60 wide and 140 high standing on its point.
        FrameTable[TreeSet][0] = AtlasFrame(226, 116, 285, 256, 4);
        SetFramePropertyWord(*FrameTable[TreeSet][0], 1, 500);
        ForestGateCount = 0;
        DoorCount = 0;
        SwaySprites.clear();
        SwaySpriteCount = 0;
    }
    void TearDown() override { FrameTable[TreeSet][0].reset(); }
    TPlacedFrame &PlaceTree(int16_t x, int16_t y) {
        TPlacedFrame &p = map_.Cell(0, x / CellSize, y / CellSize).Frames.emplace_back();
        p.Set = TreeSet;
        p.FrameRec = FrameTable[TreeSet][0].get();
        p.X = x;
        p.Y = y;
        p.Layer = 3;
        p.SetPropWord(1, 501);
        return p;
    }
    void AddGate(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
        ForestGates[ForestGateCount++] = TForestGate{x1, y1, x2, y2, 0};
    }
    MapFixture map_;
};

TEST_F(ForestGateDoors, EachGateBecomesTheDoorOfItsIndex) {
    const struct {
        int16_t x1, y1, x2, y2;
        int32_t doorX, doorY;
        TMapPoint32 block[4];
    } cases[] = {
        // Along x: a band 15 either side of the line.
        {100, 100, 220, 100, 160, 100, {{100, 85}, {220, 85}, {220, 115}, {100, 115}}},
        // A slanted gate: the band is turned with it (half-thickness (-12, 9)).
        {0, 0, 30, 40, 15, 20, {{12, -9}, {42, 31}, {18, 49}, {-12, 9}}},
        // The middle is divided toward zero.
        {-3, 5, 0, 6, -1, 5, {{-3 + 4, 5 - 14}, {0 + 4, 6 - 14}, {0 - 4, 6 + 14}, {-3 - 4, 5 + 14}}},
        // Both points on one spot: a vertical segment 10 long.
        {300, 200, 300, 200, 300, 200, {{300, 195}, {300, 195}, {300, 205}, {300, 205}}},
    };
    for (const auto &c : cases)
        AddGate(c.x1, c.y1, c.x2, c.y2);
    DoorCount = 7;
    Doors[0].Closed = 1.0f;
    BindForestGates();
    ASSERT_EQ(DoorCount, 4);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TDoor &d = Doors[i];
        EXPECT_EQ(d.Floor, 0);
        EXPECT_EQ(d.X, cases[i].doorX) << i;
        EXPECT_EQ(d.Y, cases[i].doorY) << i;
        EXPECT_EQ(d.PlaceX, cases[i].x1);
        EXPECT_EQ(d.PlaceY, cases[i].y1);
        EXPECT_EQ(d.DoorType, 0);
        EXPECT_EQ(d.KeyItem, 65535);
        EXPECT_EQ(d.Locked, 0);
        EXPECT_EQ(d.Closed, 0.0f);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(d.WalkBlock.P[k].X, cases[i].block[k].X) << i << " " << k;
            EXPECT_EQ(d.WalkBlock.P[k].Y, cases[i].block[k].Y) << i << " " << k;
        }
    }
}

TEST_F(ForestGateDoors, TheTreesAreMarkedAndTheDoorCoversThem) {
    TPlacedFrame &left = PlaceTree(200, 300);
    TPlacedFrame &right = PlaceTree(330, 310);
    TPlacedFrame &other = PlaceTree(200, 400);
    AddGate(0, 0, 10, 0); // no trees at all
    AddGate(200, 300, 330, 310);
    const uint32_t reports = ReportedErrorCount;
    BindForestGates();
    for (const TPlacedFrame *t : {&left, &right}) {
        EXPECT_EQ(t->IsMapObject, 1);
        EXPECT_EQ(t->GateIndex, 1);
        EXPECT_EQ(t->ObjectKind(), 502);
    }
    EXPECT_EQ(other.ObjectKind(), 501);
    // The box over both pictures: each tree's box about its own point.
    const int16_t box[4] = {200 - 30, 300 - 140, 330 + 29, 310};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Doors[1].Box[k], box[k]) << k;
    // The gate without trees is reported and keeps working as a door without a box.
    EXPECT_EQ(ReportedErrorCount, reports + 1);
    EXPECT_EQ(Doors[0].Box[2], 0);
    EXPECT_EQ(Doors[0].X, 5);
}

TEST_F(ForestGateDoors, ATreeLeansTowardItsPartner) {
    const float l = -30, t = -140, r = 29, b = 0;
    const float leftTree = ForestGateLean(100, 200, 220, 200, l, t, r, b);
    const float rightTree = ForestGateLean(220, 200, 100, 200, l, t, r, b);
    EXPECT_GT(leftTree, 0.0f);
    EXPECT_LT(rightTree, 0.0f);
    // The outer top corner turned by the lean points along the gate line.
    EXPECT_NEAR(leftTree, std::atan2(140.0f, 29.0f) * 180.0f / 3.14159265f, 0.01f);
    EXPECT_NEAR(rightTree, -std::atan2(140.0f, 30.0f) * 180.0f / 3.14159265f, 0.01f);
    // A partner higher up on the screen asks for less lean.
    EXPECT_LT(ForestGateLean(100, 200, 220, 150, l, t, r, b), leftTree);
}

// The points a tree is drawn through: the trunk's foot, then 6 slices of 4 columns.
std::vector<TRecordedVertex> DrawnTree(const TPlacedFrame &tree) {
    Recorded.Fans.clear();
    DrawForestGateTree(tree.FrameRec, tree.X - ViewX, tree.Y - ViewY, tree.Scale, &tree);
    std::vector<TRecordedVertex> all;
    for (const TRecordedFan &f : Recorded.Fans)
        all.insert(all.end(), f.Vertices.begin(), f.Vertices.end());
    return all;
}

TEST_F(ForestGateDoors, AnOpenGateStandsUprightAndAClosedOneReachesAcross) {
    TPlacedFrame &left = PlaceTree(200, 300);
    PlaceTree(320, 300);
    AddGate(200, 300, 320, 300);
    BindForestGates();
    SetView(0, 0, 720, 534);
    TriangleCount = 0;

    Doors[0].Closed = 0.0f;
    std::vector<TRecordedVertex> v = DrawnTree(left);
    ASSERT_EQ(Recorded.Fans.size(), 25u);
    EXPECT_EQ(TriangleCount, 2);
    for (const TRecordedVertex &p : v) {
        EXPECT_GE(p.X, 200 - 30);
        EXPECT_LE(p.X, 200 + 29);
        EXPECT_GE(p.Y, 300 - 140);
        EXPECT_LE(p.Y, 300);
    }
    // The first slice's top edge is the picture's top.
    EXPECT_FLOAT_EQ(v[4].Y, 160.0f);
    EXPECT_FLOAT_EQ(v[4].X, 170.0f);

    // Closed: the crown's outer top corner lies on the line to the other tree.
    Doors[0].Closed = 1.0f;
    v = DrawnTree(left);
    const TRecordedVertex &corner = v[4 + 3 * 4 + 1]; // first slice, last column, top right
    EXPECT_NEAR(corner.Y, 300.0f, 1.0f);
    EXPECT_GT(corner.X, 300.0f);
    // The foot stays where it was.
    EXPECT_FLOAT_EQ(v[2].X, 170.0f);
    EXPECT_FLOAT_EQ(v[2].Y, 300.0f);

    // A tree whose door is gone is drawn upright.
    DoorCount = 0;
    v = DrawnTree(left);
    EXPECT_FLOAT_EQ(v[4].Y, 160.0f);
}

TEST_F(ForestGateDoors, TheCrownKeepsSwayingOnTopOfTheLean) {
    TPlacedFrame &left = PlaceTree(200, 300);
    AddGate(200, 300, 320, 300);
    BindForestGates();
    TSwaySprite s;
    s.From[0] = s.To[0] = 6;  // left top corner 6 right
    s.From[3] = s.To[3] = -4; // right top corner 4 up
    s.Period1 = s.Period2 = 100;
    SwaySprites.push_back(s);
    SwaySpriteCount = 1;
    left.SetPropWord(2, 0);
    SetView(0, 0, 720, 534);
    Doors[0].Closed = 0.0f;
    const std::vector<TRecordedVertex> v = DrawnTree(left);
    // Full at the top, nothing at the cut.
    EXPECT_FLOAT_EQ(v[4].X, 170.0f + 6.0f);
    EXPECT_FLOAT_EQ(v[4 + 3 * 4 + 1].Y, 160.0f - 4.0f);
    const TRecordedVertex &lastSlice = v[4 + 5 * 16 + 2];
    EXPECT_FLOAT_EQ(lastSlice.X, 170.0f);
}

} // namespace
