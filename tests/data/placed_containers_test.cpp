#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/err_sites.h"
#include "data/map_data.h"
#include "data/placed_containers.h"
#include "tests/support/prep_fixture.h"
#include "tools/lib/graphics_writers.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

// Frame slot 0 is ground that makes its whole cell walkable; the others are the frames under test.
constexpr const char *Ground = "ground";

TTestFrame GroundFrame() {
    TTestFrame g{Ground, 2};
    g.Walk.push_back(ShapeRect(-32, -32, 32, 32));
    return g;
}

// A map of w x h cells with ground on every cell the predicate accepts.
MapBuilder GroundMap(uint32_t world, int w, int h, const std::function<bool(int, int)> &ground = nullptr) {
    MapBuilder b(world, static_cast<uint32_t>(w), static_cast<uint32_t>(h));
    for (int cy = 0; cy < h; ++cy)
        for (int cx = 0; cx < w; ++cx)
            if (!ground || ground(cx, cy))
                b.PlaceFrame(0, "x.fc3", Ground, cx * 64 + 32, cy * 64 + 32);
    return b;
}

Points ApproachOf(const TContainer &c) {
    Points out;
    for (int i = 0; i < c.ApproachPointCount; ++i)
        out.emplace_back(c.ApproachPoints[i].X - c.X, c.ApproachPoints[i].Y - c.Y);
    return out;
}

std::pair<int, int> UseOf(const TContainer &c) {
    return {c.UsePoint.X - c.X, c.UsePoint.Y - c.Y};
}

// The placed frame of the container made at (x, y), and the container.
const TPlacedFrame *FrameAt(int16_t x, int16_t y, uint16_t wantKind = 0) {
    const TMapCell *cell = MapCellAt(0, x / 64, y / 64);
    for (const TPlacedFrame &f : cell->Frames)
        if (f.X == x && f.Y == y && f.Layer != 2 &&
            (wantKind == 0 || FrameObjectKind(*f.FrameRec) == wantKind))
            return &f;
    return nullptr;
}

const TContainer *ContainerAt(int16_t x, int16_t y) {
    for (int16_t i = 0; i < ContainerCount; ++i)
        if (Containers[i].X == x && Containers[i].Y == y)
            return &Containers[i];
    return nullptr;
}

struct KindCase {
    std::string name;
    uint16_t kind;
    int16_t scale = 256;
    bool mirrored = false;
    uint16_t lid = 0; // a lid frame at the container's point (or next to it: lidShift)
    int lidShift = 0; // the lid frame's x offset from the container
    Points approach;  // relative to the container's point
    std::pair<int, int> use;
};

// Every kind of the natural-size containers: the box-shaped ones (up to 216) used at the centre of
// their frame's block quad, the others at a fixed point.
std::vector<KindCase> NaturalSizeCases() {
    const Points around202 = {{-22, 11}, {22, -22}, {66, 11}, {22, 44}};
    const Points around203 = {{-22, 19}, {17, -22}, {56, 19}, {17, 60}};
    const Points around200 = {{-22, 15},  {16, -22}, {54, 15},  {16, 52},
                              {-22, -22}, {54, -22}, {-22, 52}, {54, 52}};
    return {
        {"200", 200, 256, false, 0, 0, around200, {16, 15}},
        {"202", 202, 256, false, 0, 0, around202, {22, 11}},
        {"202 with lid 205", 202, 256, false, 205, 0, {{22, 43}}, {22, 11}},
        {"202 with lid 206", 202, 256, false, 206, 0, {{22, 43}}, {22, 11}},
        {"202 with lid 205 one unit off", 202, 256, false, 205, 1, around202, {22, 11}},
        {"202 with lid 207", 202, 256, false, 207, 0, around202, {22, 11}},
        {"203", 203, 256, false, 0, 0, around203, {17, 19}},
        {"203 with lid 207", 203, 256, false, 207, 0, {{-22, 19}}, {17, 19}},
        {"204", 204, 256, false, 0, 0, around203, {17, 19}},
        {"204 with lid 208", 204, 256, false, 208, 0, {{55, 19}}, {17, 19}},
        // kind 210: m = (Left + Right) / 2 - 256 = (200 + 281) / 2 - 256 = -16 with the test frame's box
        {"210", 210, 256, false, 0, 0, {{-16, 46}}, {-16, 0}},
        {"215",
         215,
         256,
         false,
         0,
         0,
         {{21, 48}, {21, -22}, {63, 48}, {63, -22}, {-22, 13}, {106, 13}},
         {42, 13}},
        {"216",
         216,
         256,
         false,
         0,
         0,
         {{50, 16}, {-22, 16}, {50, 46}, {-22, 46}, {14, 84}, {14, -22}},
         {14, 31}},
        {"347", 347, 256, false, 0, 0, {{-20, -14}, {22, 17}, {22, -18}, {-26, 27}}, {0, 0}},
        {"348", 348, 256, false, 0, 0, {{-20, -14}, {22, 17}, {35, -40}, {-3, 3}}, {0, 0}},
        {"349", 349, 256, false, 0, 0, {{-20, -14}, {22, 17}, {35, -40}, {-37, 33}}, {0, 0}},
        {"350", 350, 256, false, 0, 0, {{0, -23}, {25, 0}, {0, 23}, {-25, 0}}, {0, 0}},
        {"351",
         351,
         256,
         false,
         0,
         0,
         {{18, -18}, {55, 14}, {18, 46}, {-19, 14}, {55, -18}, {55, 46}, {-19, 46}, {-19, -18}},
         {18, 14}},
        {"352", 352, 256, false, 0, 0, {{0, 40}, {-15, 40}, {15, 40}}, {0, 0}},
        {"353", 353, 256, false, 0, 0, {{61, 0}, {-33, 0}, {14, -44}, {14, 40}}, {14, 0}},
        {"354", 354, 256, false, 0, 0, {{10, 37}, {75, 37}, {47, 8}, {47, 64}}, {47, 37}},
        {"355", 355, 256, false, 0, 0, {{0, -22}, {0, 27}, {-33, 0}, {38, 0}}, {0, 0}},
        {"356", 356, 256, false, 0, 0, {{0, -36}, {0, 27}, {-38, 0}, {38, 0}}, {0, 0}},
        {"357", 357, 256, false, 0, 0, {{0, -28}, {0, 28}, {-42, 0}, {38, 0}}, {0, 0}},
        {"358", 358, 256, false, 0, 0, {{0, -28}, {0, 28}, {-32, 0}, {38, 0}}, {0, 0}},
        {"359", 359, 256, false, 0, 0, {{0, -26}, {0, 25}, {-28, 0}, {30, 0}}, {0, 0}},
        {"360", 360, 256, false, 0, 0, {{0, 18}, {-32, 0}, {38, 5}}, {0, 0}},
        {"361", 361, 256, false, 0, 0, {{0, 22}, {-32, 4}, {38, 9}}, {0, 0}},
        {"600", 600, 256, false, 0, 0, {{0, 21}, {0, -39}}, {0, 0}},
        {"601", 601, 256, false, 0, 0, {{-6, 22}, {0, -37}}, {0, 0}},
        {"602", 602, 256, false, 0, 0, {{-6, 22}, {0, -37}}, {0, 0}},
        {"603", 603, 256, false, 0, 0, {{-29, 0}, {30, 10}}, {0, 2}},
        {"604", 604, 256, false, 0, 0, {{-26, 14}, {37, 14}}, {0, 6}},
        {"605", 605, 256, false, 0, 0, {{-6, 24}, {-26, 24}}, {-6, 0}},
        {"606", 606, 256, false, 0, 0, {{20, 25}}, {0, 0}},
        {"607", 607, 256, false, 0, 0, {{0, 35}}, {0, 0}},
        {"610", 610, 256, false, 0, 0, {{0, -23}, {50, 0}, {0, 23}, {-25, 0}}, {0, 0}},
        {"611", 611, 256, false, 0, 0, {{0, -14}, {28, 0}, {0, 14}, {-14, 0}}, {0, 0}},
        // A mirrored or scaled frame of these kinds keeps its points.
        {"200 mirrored", 200, 256, true, 0, 0, around200, {16, 15}},
        {"350 mirrored at scale 512", 350, 512, true, 0, 0, {{0, -23}, {25, 0}, {0, 23}, {-25, 0}}, {0, 0}},
    };
}

// The rocks' kinds at natural size, their points and use point as drawn unmirrored.
struct ScaledKind {
    uint16_t kind;
    Points approach;
    std::pair<int, int> use;
};
const std::vector<ScaledKind> RockKinds = {
    {740, {{-5, -38}, {-15, -38}, {12, -38}}, {-4, -17}},
    {741, {{15, 17}, {-27, 17}, {40, -3}}, {11, -12}},
    {742, {{37, 0}, {0, 17}, {20, 17}}, {12, -10}},
    {743, {{-42, 0}, {-42, 14}, {-15, 22}, {0, 22}, {15, 22}}, {-5, -5}},
    {744, {{45, 0}, {45, 16}, {20, 25}, {0, 25}, {-20, 25}}, {7, -3}},
    {745, {{-45, -20}, {-45, 0}, {-25, 18}, {0, 25}}, {-6, 0}},
    {746, {{35, -33}, {20, -33}, {7, -22}}, {7, -16}},
    {747, {{-41, -33}, {-41, -20}, {-20, -33}}, {-8, -12}},
    {748, {{15, 18}, {0, 18}, {-15, 18}}, {0, -14}},
    {749, {{-30, 18}, {-20, 18}, {-35, 4}}, {-3, -19}},
    {750, {{0, 21}, {-20, 21}, {20, 21}}, {0, -25}},
    {751, {{0, -23}, {0, 19}, {-27, 0}, {27, 0}, {-27, -23}, {27, -23}, {-27, 19}, {27, 19}}, {0, 0}},
    {752, {{-37, -2}, {-37, 15}, {-15, 20}}, {0, -13}},
    {753, {{-45, -15}, {-45, 0}, {-20, 29}, {0, 29}}, {-4, -4}},
    {754, {{0, -20}, {0, 20}, {-30, 0}, {30, 0}}, {0, 0}},
};

std::vector<KindCase> RockCases() {
    std::vector<KindCase> cases;
    for (const ScaledKind &k : RockKinds) {
        cases.push_back({std::to_string(k.kind), k.kind, 256, false, 0, 0, k.approach, k.use});
        if (k.kind == 750)
            continue; // a mirrored 750 makes no container (below)
        // Mirrored, every x offset turns round, but kind 745 keeps its use point left of the frame.
        KindCase m{std::to_string(k.kind) + " mirrored", k.kind, 256, true, 0, 0, {}, k.use};
        for (auto [dx, dy] : k.approach)
            m.approach.emplace_back(-dx, dy);
        if (k.kind != 745)
            m.use.first = -m.use.first;
        cases.push_back(m);
    }
    cases.push_back({"743 mirrored at scale 512",
                     743,
                     512,
                     true,
                     0,
                     0,
                     {{84, 0}, {84, 28}, {30, 44}, {0, 44}, {-30, 44}},
                     {10, -10}});
    cases.push_back(
        {"745 at scale 512", 745, 512, false, 0, 0, {{-90, -40}, {-90, 0}, {-50, 36}, {0, 50}}, {-12, 0}});
    cases.push_back({"745 mirrored at scale 512",
                     745,
                     512,
                     true,
                     0,
                     0,
                     {{90, -40}, {90, 0}, {50, 36}, {0, 50}},
                     {-12, 0}});
    cases.push_back({"751 at scale 320",
                     751,
                     320,
                     false,
                     0,
                     0,
                     {{0, -28}, {0, 23}, {-33, 0}, {33, 0}, {-33, -28}, {33, -28}, {-33, 23}, {33, 23}},
                     {0, 0}});
    return cases;
}

// The block quad of each box-shaped kind: the box its approach points lie 22 units around.
const std::map<uint16_t, TShapeQuad> KindBoxes = {
    {200, ShapeRect(0, 0, 32, 30)}, {202, ShapeRect(0, 0, 44, 22)}, {203, ShapeRect(0, 0, 34, 38)},
    {204, ShapeRect(0, 0, 34, 38)}, {215, ShapeRect(0, 0, 84, 26)}, {216, ShapeRect(0, 0, 28, 62)}};

// Frame slots: 0 ground, then one frame per kind named "k<kind>" (lids included), all with the box
// 200..281 x 210..290 on their canvas.
std::vector<TTestFrame> KindFrames(const std::vector<KindCase> &cases) {
    std::vector<TTestFrame> frames = {GroundFrame()};
    std::map<uint16_t, bool> have;
    auto add = [&](uint16_t kind) {
        if (have[kind])
            return;
        have[kind] = true;
        TTestFrame f{"k" + std::to_string(kind), 8, kind, 200, 210, 281, 290};
        if (const auto box = KindBoxes.find(kind); box != KindBoxes.end())
            f.Block.push_back(box->second);
        frames.push_back(f);
    };
    for (const KindCase &c : cases) {
        add(c.kind);
        if (c.lid != 0)
            add(c.lid);
    }
    return frames;
}

// Every case stands alone in a 256 x 256 area of a map with ground everywhere.
void ExpectKindCases(uint32_t world, const std::vector<KindCase> &cases) {
    SetTestFrames(KindFrames(cases));
    constexpr int perRow = 8;
    const int rows = static_cast<int>(cases.size() + perRow - 1) / perRow;
    MapBuilder b = GroundMap(world, perRow * 4 + 4, rows * 4 + 4);
    auto pointOf = [](size_t i) {
        return std::pair<int16_t, int16_t>{static_cast<int16_t>(300 + (i % perRow) * 256),
                                           static_cast<int16_t>(300 + (i / perRow) * 256)};
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const KindCase &c = cases[i];
        const auto [x, y] = pointOf(i);
        b.PlaceFrame(0, "x.fc3", "k" + std::to_string(c.kind), x, y, 0, c.scale, c.mirrored);
        if (c.lid != 0)
            b.PlaceFrame(0, "x.fc3", "k" + std::to_string(c.lid), x + c.lidShift, y);
    }
    ASSERT_TRUE(LoadBuiltMap(b));
    ASSERT_EQ(ContainerCount, static_cast<int16_t>(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        const KindCase &c = cases[i];
        SCOPED_TRACE(c.name);
        const auto [x, y] = pointOf(i);
        const TContainer *container = ContainerAt(x, y);
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->Kind, c.kind);
        EXPECT_EQ(ApproachOf(*container), c.approach);
        EXPECT_EQ(UseOf(*container), c.use);
        EXPECT_EQ(container->Floor, 0);
        EXPECT_EQ(container->Height, 0);
        // Any lid marks the container at its point, whether or not it changes the approach.
        EXPECT_EQ(container->HasLid, c.lid != 0 && c.lidShift == 0 ? 1 : 0);
        EXPECT_EQ(container->OpenProgress, 0);
        EXPECT_EQ(container->KeyCount, 0);
        const TPlacedFrame *frame = FrameAt(x, y, c.kind);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->IsMapObject, 1);
        EXPECT_EQ(&Containers[frame->ObjectLink()], container);
    }
}

} // namespace

TEST(PlacedContainers, ApproachAndUsePointsOfEveryKind) {
    ExpectKindCases(0, NaturalSizeCases());
}

TEST(PlacedContainers, RockKindsScaleAndMirrorTheirPoints) {
    ExpectKindCases(3, RockCases());
}

TEST(PlacedContainers, PointerRectangles) {
    struct RectCase {
        const char *name;
        uint16_t kind;
        int16_t scale;
        bool mirrored;
        int16_t rect[4]; // relative to the container's point
    };
    // The test frame's box is 200..281 x 210..290 on its canvas: -56..25 x -46..34 about the anchor.
    const RectCase cases[] = {
        {"natural size: the frame's box", 200, 256, false, {-56, -46, 25, 34}},
        {"natural size ignores scale and mirror", 350, 512, true, {-56, -46, 25, 34}},
        {"rocks at natural size", 740, 256, false, {-56, -46, 25, 34}},
        {"rocks at scale 512", 740, 512, false, {-112, -92, 50, 68}},
        {"rocks mirrored at scale 512", 740, 512, true, {-50, -92, 112, 68}},
        // Kind 750 reaches as far again to the right: r = 25 + 81.
        {"750", 750, 256, false, {-56, -46, 106, 34}},
    };
    std::vector<TTestFrame> frames = {GroundFrame()};
    for (size_t i = 0; i < std::size(cases); ++i)
        frames.push_back(TTestFrame{"rect" + std::to_string(i), 8, cases[i].kind, 200, 210, 281, 290});
    SetTestFrames(frames);
    MapBuilder b = GroundMap(3, 30, 8);
    for (size_t i = 0; i < std::size(cases); ++i)
        b.PlaceFrame(0, "x.fc3", "rect" + std::to_string(i), static_cast<int32_t>(300 + i * 256), 300, 0,
                     cases[i].scale, cases[i].mirrored);
    ASSERT_TRUE(LoadBuiltMap(b));
    ASSERT_EQ(ContainerCount, static_cast<int16_t>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const TContainer &c = Containers[i];
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(c.PointerRect[k] - (k % 2 == 0 ? c.X : c.Y), cases[i].rect[k]) << k;
    }
}

// A mirrored kind-750 frame is no container and keeps its kind.
TEST(PlacedContainers, MirroredKind750IsNoContainer) {
    SetTestFrames({GroundFrame(), {"k750", 8, 750}});
    MapBuilder b = GroundMap(3, 10, 10);
    b.PlaceFrame(0, "x.fc3", "k750", 300, 300, 0, 256, true);
    ASSERT_TRUE(LoadBuiltMap(b));
    EXPECT_EQ(ContainerCount, 0);
    const TPlacedFrame *f = FrameAt(300, 300);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ObjectKind(), 750);
    EXPECT_EQ(f->IsMapObject, 0);
}

TEST(PlacedContainers, HeightOfTheGroundOnlyForStandingKinds) {
    SetTestFrames({GroundFrame(), {"k355", 8, 355}, {"k200", 8, 200}, {"k600", 8, 600}});
    MapBuilder b = GroundMap(1, 10, 10);
    b.FlatGrids();
    for (uint16_t &h : (*b.Def().Heights)[0])
        h = 40;
    b.PlaceFrame(0, "x.fc3", "k355", 200, 200);
    b.PlaceFrame(0, "x.fc3", "k200", 400, 200);
    b.PlaceFrame(0, "x.fc3", "k600", 200, 400);
    ASSERT_TRUE(LoadBuiltMap(b));
    ASSERT_EQ(ContainerCount, 3);
    EXPECT_EQ(ContainerAt(200, 200)->Height, 40);
    EXPECT_EQ(ContainerAt(400, 200)->Height, 0);
    EXPECT_EQ(ContainerAt(200, 400)->Height, 40);
}

// The use point of a box-shaped kind is the centre of its frame's first block quad; without one it is
// the container's own point. The centre truncates toward zero.
TEST(PlacedContainers, ShapeCentreUsePoint) {
    TTestFrame quad{"quad", 8, 200};
    // Corners summing to x 62 and y -10.
    TShapeQuad q;
    q.P[0] = {0, -10};
    q.P[1] = {31, -10};
    q.P[2] = {31, 5};
    q.P[3] = {0, 5};
    quad.Block.push_back(q);
    quad.Block.push_back(ShapeRect(-40, -40, -30, -30)); // only the first quad counts
    SetTestFrames({GroundFrame(), quad, {"bare", 8, 200}});
    MapBuilder b = GroundMap(0, 10, 10);
    b.PlaceFrame(0, "x.fc3", "quad", 200, 200);
    b.PlaceFrame(0, "x.fc3", "bare", 400, 400);
    ASSERT_TRUE(LoadBuiltMap(b));
    ASSERT_EQ(ContainerCount, 2);
    EXPECT_EQ(UseOf(*ContainerAt(200, 200)), std::make_pair(15, -2));
    EXPECT_EQ(UseOf(*ContainerAt(400, 400)), std::make_pair(0, 0));
}

// Approach points outside the walk space are dropped in order; a container left with none is not
// made and leaves no gap: the next container takes its index.
TEST(PlacedContainers, UnreachablePointsAndRefusedContainers) {
    SetTestFrames({GroundFrame(), {"k350", 8, 350}});
    // No ground in cells (2, 1) and (1, 2), nor anywhere in the block of cells 5..7 x 5..7.
    MapBuilder b = GroundMap(0, 12, 12, [](int cx, int cy) {
        if ((cx == 2 && cy == 1) || (cx == 1 && cy == 2))
            return false;
        return !(cx >= 5 && cx <= 7 && cy >= 5 && cy <= 7);
    });
    b.PlaceFrame(0, "x.fc3", "k350", 120, 120); // its right and bottom points lie on no ground
    b.PlaceFrame(0, "x.fc3", "k350", 416, 416); // every point on no ground
    b.PlaceFrame(0, "x.fc3", "k350", 600, 600);
    EXPECT_EQ(ReportsOfLoad(b), 0u);
    ASSERT_EQ(ContainerCount, 2);
    EXPECT_EQ(ApproachOf(Containers[0]), (Points{{0, -23}, {-25, 0}}));
    EXPECT_EQ(Containers[1].X, 600);
    EXPECT_EQ(ApproachOf(Containers[1]), (Points{{0, -23}, {25, 0}, {0, 23}, {-25, 0}}));
    const TPlacedFrame *refused = FrameAt(416, 416);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->IsMapObject, 0);
    EXPECT_EQ(refused->ObjectKind(), 0);
    EXPECT_EQ(refused->ObjectLink(), 0);
    EXPECT_EQ(FrameAt(600, 600)->ObjectLink(), 1);
    EXPECT_EQ(FrameAt(600, 600)->IsMapObject, 1);
}

TEST(PlacedContainers, HasFrameKindAt) {
    SetTestFrames({GroundFrame(), {"k205", 8, 205}});
    MapBuilder b = GroundMap(0, 4, 4);
    b.PlaceFrame(0, "x.fc3", "k205", 100, 70);
    ASSERT_TRUE(LoadBuiltMap(b));
    EXPECT_TRUE(HasFrameKindAt(100, 70, 205));
    EXPECT_FALSE(HasFrameKindAt(101, 70, 205));
    EXPECT_FALSE(HasFrameKindAt(100, 70, 206));
    EXPECT_FALSE(HasFrameKindAt(-1, 70, 205));
    EXPECT_FALSE(HasFrameKindAt(100, 5000, 205)); // outside the map
}

// More containers than the table holds: the rest of the map's container frames become plain frames,
// with one report.
TEST(PlacedContainers, AFullTableRefusesTheRestOnce) {
    SetTestFrames({GroundFrame(), {"k350", 8, 350}});
    MapBuilder b = GroundMap(0, 20, 12);
    int placed = 0;
    for (int cy = 1; cy < 12 && placed < ContainerCapacity + 2; ++cy)
        for (int cx = 1; cx < 20 && placed < ContainerCapacity + 2; ++cx, ++placed)
            b.PlaceFrame(0, "x.fc3", "k350", cx * 64 + 32, cy * 64 + 32);
    EXPECT_EQ(ReportsOfLoad(b), 1u);
    EXPECT_EQ(ContainerCount, ContainerCapacity);
    int plain = 0;
    for (int cy = 0; cy < 12; ++cy)
        for (int cx = 0; cx < 20; ++cx)
            for (const TPlacedFrame &f : MapCellAt(0, cx, cy)->Frames)
                if (FrameObjectKind(*f.FrameRec) == 350 && f.ObjectKind() == 0 && f.IsMapObject == 0)
                    ++plain;
    EXPECT_EQ(plain, 2);
}
