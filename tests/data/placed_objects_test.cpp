/*
 * Checks how loading a map turns placed frames into doors, traps, switches, floor zones and other
 * map objects. A test registers its frames with SetTestFrames, places them by name through a
 * MapBuilder and loads the result. It then reads the global object tables, and looks up the placed
 * frames in the map cells to see whether they were marked and which table entry they link to.
 * Registration has to come before the load, and the tables describe only the map loaded last. Many
 * expected coordinates are offsets from one base point.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "data/map_data.h"
#include "tests/support/prep_fixture.h"
#include "tools/lib/graphics_writers.h"
#include "world/floors.h"
#include "world/map_objects.h"
#include "world/ramps.h"
#include "world/traps.h"
#include "world/world_tables.h"

namespace {

using Rect = std::array<int32_t, 4>;

// Test frames are named by their object kind ("k22"); their canvas box is 200..281 x 210..290, that is
// -56..25 x -46..34 about the anchor, unless a case gives another.
TTestFrame KindFrame(uint16_t kind, int16_t layer = 8) {
    return TTestFrame{"k" + std::to_string(kind), layer, kind, 200, 210, 281, 290};
}

std::string Name(uint16_t kind) {
    return "k" + std::to_string(kind);
}

// A frame placed at a point relative to the cases' base point.
struct Placed {
    uint16_t kind;
    int32_t dx = 0, dy = 0;
    uint32_t floor = 0;
    bool mirrored = false;
};

// 640 is 10 * 64, so the base point is the upper left corner of cell 10, 10. Offsets 0 to 63 stay
// in that cell, 64 moves a frame into the next one, and -1 would already fall into cell 9.
constexpr int32_t BaseX = 640, BaseY = 640;

// Frames go in by list order, which the cases about merging and joining depend on. The floor count
// is not derived from the list, so a caller that uses floor 1 must pass 2.
MapBuilder MapWith(uint32_t world, const std::vector<Placed> &frames, uint32_t floors = 1) {
    MapBuilder b(world, 24, 24, floors);
    for (const Placed &p : frames)
        b.PlaceFrame(p.floor, "x.fc3", Name(p.kind), BaseX + p.dx, BaseY + p.dy, 0, 256, p.mirrored);
    return b;
}

// The n-th frame (in cell order) of that kind at the point, as its frame record has the kind.
const TPlacedFrame *FrameAt(int32_t x, int32_t y, uint16_t kind, int n = 0, int32_t floor = 0) {
    // The division truncates toward zero, so x = -10 is looked up in column 0. The trap case with
    // a negative x relies on that.
    const TMapCell *cell = MapCellAt(floor, x / 64, y / 64);
    if (cell == nullptr)
        return nullptr;
    // The kind comes from the shared frame record because a refused object's placed frame reads
    // kind 0 afterwards and could not be found by it. n drops only when the point and kind have
    // matched: with n = 1 the first match lowers it to 0 and the second is returned.
    for (const TPlacedFrame &f : cell->Frames)
        if (f.X == x && f.Y == y && FrameObjectKind(*f.FrameRec) == kind && n-- == 0)
            return &f;
    return nullptr;
}

Rect Relative(const int16_t box[4]) {
    return {box[0] - BaseX, box[1] - BaseY, box[2] - BaseX, box[3] - BaseY};
}

} // namespace

// ---- Doors ----

namespace {

// All coordinates are relative to the base point where the frame stands. The rectangles hold left,
// top, right, bottom.
struct DoorFieldCase {
    uint16_t kind;
    int32_t point[2], place[2];
    Rect closed, box;
    int32_t sideA[2], sideB[2];
};

} // namespace

// One frame of each door kind makes a door with the geometry of its kind, standing on the ground
// height under the frame.
TEST(PlacedObjects, DoorOfEveryKind) {
    // Boxes: the frame box widened by 25 along x (22, 23, 331, 332, 720, 721) or along y.
    const Rect wideX = {-81, -46, 50, 34}, wideY = {-56, -71, 25, 59};
    // Kinds 25 and 335 have their place 128 above their own frame, so that one standing 128 below
    // a 24 or 334 has the same place as that frame. Their closed rectangles are those of 24 and
    // 334 moved up by the same amount: for 25, 39 - 128 = -89 and 112 - 128 = -16.
    const DoorFieldCase cases[] = {
        {22, {78, 12}, {0, 0}, {64, -16, 91, 39}, wideX, {78, 40}, {78, -20}},
        {23, {78, 12}, {0, 0}, {64, -16, 91, 39}, wideX, {78, 40}, {78, -20}},
        {24, {13, 71}, {0, 0}, {-16, 39, 44, 112}, wideY, {-20, 70}, {45, 70}},
        {25, {13, -57}, {0, -128}, {-16, -89, 44, -16}, wideY, {-20, -58}, {45, -58}},
        {331, {64, 10}, {0, 0}, {49, -26, 79, 39}, wideX, {66, 42}, {66, -28}},
        {332, {64, 10}, {0, 0}, {49, -26, 79, 39}, wideX, {66, 42}, {66, -28}},
        {334, {-3, 100}, {0, 0}, {-35, 94, 35, 112}, wideY, {-37, -23}, {39, -23}},
        {335, {-3, -28}, {0, -128}, {-35, -34, 35, -16}, wideY, {-37, -23}, {39, -23}},
        {720, {65, 65}, {0, 0}, {45, 23, 85, 108}, wideX, {65, 21}, {65, 110}},
        {721, {65, 65}, {0, 0}, {21, 50, 110, 92}, wideX, {19, 65}, {113, 65}},
    };
    for (const DoorFieldCase &c : cases) {
        SCOPED_TRACE(c.kind);
        SetTestFrames({KindFrame(c.kind)});
        MapBuilder b = MapWith(0, {{c.kind}});
        b.FlatGrids();
        // With one height at every vertex the expected base height is 30 wherever under the frame
        // the ground is sampled.
        for (uint16_t &h : (*b.Def().Heights)[0])
            h = 30;
        ASSERT_TRUE(LoadBuiltMap(b));
        // An ASSERT rather than an EXPECT, because everything below reads Doors[0] and means
        // nothing without exactly one door.
        ASSERT_EQ(DoorCount, 1);
        const TDoor &d = Doors[0];
        EXPECT_EQ(d.DoorType, c.kind);
        EXPECT_EQ(d.Floor, 0);
        EXPECT_EQ(d.X - BaseX, c.point[0]);
        EXPECT_EQ(d.Y - BaseY, c.point[1]);
        EXPECT_EQ(d.PlaceX - BaseX, c.place[0]);
        EXPECT_EQ(d.PlaceY - BaseY, c.place[1]);
        EXPECT_EQ(d.BaseHeight, 30);
        EXPECT_EQ(d.KeyItem, 65535);
        EXPECT_EQ(d.Locked, 0);
        EXPECT_EQ(d.Closed, 0.0f);
        const auto [l, t, r, bottom] = c.closed;
        // The order of the corners counts: left top, right top, right bottom, left bottom. The
        // same rectangle started at another corner would fail.
        const int32_t corners[4][2] = {{l, t}, {r, t}, {r, bottom}, {l, bottom}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(d.WalkBlock.P[k].X - BaseX, corners[k][0]) << k;
            EXPECT_EQ(d.WalkBlock.P[k].Y - BaseY, corners[k][1]) << k;
        }
        EXPECT_EQ(Relative(d.Box), c.box);
        EXPECT_EQ(d.SideA.X - BaseX, c.sideA[0]);
        EXPECT_EQ(d.SideA.Y - BaseY, c.sideA[1]);
        EXPECT_EQ(d.SideB.X - BaseX, c.sideB[0]);
        EXPECT_EQ(d.SideB.Y - BaseY, c.sideB[1]);
        // The fixed frame of a rocks door is no moving part; every other door frame is.
        const bool fixedPart = c.kind == 720 || c.kind == 721;
        EXPECT_EQ(d.PartCount, fixedPart ? 0 : 1);
        const TPlacedFrame *f = FrameAt(BaseX, BaseY, c.kind);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->IsMapObject, fixedPart ? 0 : 1);
        // For a marked frame this is the index of door 0; an unmarked one reads 0 as well, so the
        // link says something only together with IsMapObject.
        EXPECT_EQ(f->ObjectLink(), 0);
    }
}

namespace {

struct MergeCase {
    const char *name;
    std::vector<Placed> frames; // in the order the pass meets them
    int32_t doors;
    uint16_t kind; // of door 0 at the end
    // Relative to the base point. It is -128 where a 25 or 335 is met first, because door 0 then
    // has its place above that frame.
    int32_t placeY;
    int16_t parts; // of door 0
};

} // namespace

// The frames of one door find each other by position, in the order the pass meets them.
TEST(PlacedObjects, DoorFramesMerge) {
    // Frames share a door when their kinds belong together and their floor and place agree. A 24
    // at 0 has place 0 and a 25 at 128 has place 128 - 128 = 0, so they merge; swapped, the places
    // are -128 and 128 and two doors result. A later door frame gives the door its own kind, while
    // the leaves 722 to 725 leave the kind alone.
    const MergeCase cases[] = {
        {"two 22 at one point", {{22}, {22}}, 1, 22, 0, 2},
        {"22 then 23 at one point", {{22}, {23}}, 1, 23, 0, 2},
        {"22 at two points", {{22}, {22, 1}}, 2, 22, 0, 1},
        {"24, then 25 128 below", {{24}, {25, 0, 128}}, 1, 25, 0, 2},
        {"25, then 24 128 below", {{25}, {24, 0, 128}}, 2, 25, -128, 1},
        {"24 and 25 at one point", {{24}, {25}}, 2, 24, 0, 1},
        {"334, then 335 128 below", {{334}, {335, 0, 128}}, 1, 335, 0, 2},
        {"335, then 334 128 below", {{335}, {334, 0, 128}}, 2, 335, -128, 1},
        {"331 and 332 at one point", {{331}, {332}}, 1, 332, 0, 2},
        {"the same point on two floors", {{22}, {22, 0, 0, 1}}, 2, 22, 0, 1},
        {"720 with leaves 722 and 723", {{720}, {722}, {723}}, 1, 720, 0, 2},
        {"721 with leaves 724 and 725", {{721}, {724}, {725}}, 1, 721, 0, 2},
        {"a later 721 drops the leaves", {{720}, {722}, {721}}, 1, 721, 0, 0},
        {"a leaf before its door joins nothing", {{723}, {720}}, 1, 720, 0, 0},
        {"a leaf at another point joins nothing", {{720}, {722, 1}}, 1, 720, 0, 0},
        {"ten parts at most", std::vector<Placed>(11, Placed{22}), 1, 22, 0, 10},
    };
    std::vector<TTestFrame> frames;
    // Every kind that a case places needs a frame here, since placing goes by name. The set is
    // registered once and serves all the loads below.
    for (uint16_t kind : {22, 23, 24, 25, 331, 332, 334, 335, 720, 721, 722, 723, 724, 725})
        frames.push_back(KindFrame(kind));
    SetTestFrames(frames);
    for (const MergeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Looking at the last frame is enough only while no earlier frame of a case stands on a
        // higher floor. A new case has to keep to that.
        const uint32_t floors = c.frames.back().floor + 1;
        ASSERT_TRUE(LoadBuiltMap(MapWith(0, c.frames, floors)));
        ASSERT_EQ(DoorCount, c.doors);
        const TDoor &d = Doors[0];
        EXPECT_EQ(d.DoorType, c.kind);
        EXPECT_EQ(d.PlaceX, BaseX);
        EXPECT_EQ(d.PlaceY - BaseY, c.placeY);
        ASSERT_EQ(d.PartCount, c.parts);
        // The parts are the door's moving frames in the order met, each linked to its door.
        std::vector<const TPlacedFrame *> moving;
        std::map<std::tuple<uint16_t, int32_t, int32_t, uint32_t>, int> seen; // frames met per place
        for (const Placed &p : c.frames) {
            // Counts the earlier frames of this kind at this place, which is the n that FrameAt
            // needs. Two 22s at one point get 0 and 1 and so resolve to two different frames
            // instead of the first one twice.
            const int n = seen[{p.kind, p.dx, p.dy, p.floor}]++;
            const TPlacedFrame *f =
                FrameAt(BaseX + p.dx, BaseY + p.dy, p.kind, n, static_cast<int32_t>(p.floor));
            ASSERT_NE(f, nullptr);
            // A link of 0 alone would not pick out the parts of door 0, because a plain frame
            // reads 0 too. Frames 720 and 721 are left out since they make the door without being
            // a moving part of it.
            if (f->IsMapObject && f->ObjectLink() == 0 && p.floor == 0 && p.kind != 720 && p.kind != 721)
                moving.push_back(f);
        }
        // The loop is bounded by the door's own part count, so in the case with eleven frames only
        // the first ten are compared.
        for (int16_t i = 0; i < d.PartCount; ++i)
            EXPECT_EQ(d.Parts[i], moving[static_cast<size_t>(i)]) << i;
    }
    // The two widened frame boxes of one door make its box.
    TTestFrame tall = KindFrame(22);
    tall.Name = "tall";
    tall.Left = 240;
    tall.Top = 150;
    tall.Right = 300;
    tall.Bottom = 260;
    SetTestFrames({KindFrame(22), tall});
    MapBuilder b = MapWith(0, {{22}});
    b.PlaceFrame(0, "x.fc3", "tall", BaseX, BaseY);
    ASSERT_TRUE(LoadBuiltMap(b));
    ASSERT_EQ(DoorCount, 1);
    // The second frame's box is -16, -106, 44, 4 about the anchor and becomes -41, -106, 69, 4
    // once widened by 25 along x. Joined with -81, -46, 50, 34 of the plain frame, the outermost
    // edges are -81, -106, 69, 34.
    EXPECT_EQ(Relative(Doors[0].Box), (Rect{-81, -106, 69, 34}));
}

// Loads a leaf frame with no door frame on the map: the leaf must not make a door by itself, and
// its frame stays unmarked.
TEST(PlacedObjects, DoorPartWithoutDoorIsPlain) {
    SetTestFrames({KindFrame(722)});
    ASSERT_TRUE(LoadBuiltMap(MapWith(3, {{722}})));
    EXPECT_EQ(DoorCount, 0);
    EXPECT_EQ(FrameAt(BaseX, BaseY, 722)->IsMapObject, 0);
}

// ---- Traps ----

namespace {

// Positions are absolute here, not relative to the base point, because the expected phase depends
// on where the trap stands.
struct TrapCase {
    uint32_t world;
    uint16_t kind;
    int32_t x, y;
    int16_t phase, cycle; // cycle 0: 80..99
    Rect kill;
    bool marked;
};

} // namespace

TEST(PlacedObjects, TrapsOfEveryKind) {
    // For the first four cases the phase is x + y modulo 70: 130 + 200 = 330 leaves 50, and 100 +
    // 95 = 195 leaves 55. With -10 + 5 the C++ remainder keeps the sign and gives -5, not 65. The
    // kill boxes are fixed offsets from the trap's point, so both cases of kind 11 have -15 and -2
    // in y.
    const TrapCase cases[] = {
        {0, 11, 130, 200, 50, 70, {130, 185, 230, 198}, false},
        {0, 11, -10, 5, -5, 70, {-10, -10, 90, 3}, false}, // the phase is a signed remainder
        {1, 333, 150, 150, 20, 70, {165, 160, 265, 174}, false},
        {2, 550, 100, 95, 55, 70, {100, 85, 180, 105}, true},
        {3, 730, 200, 230, 70, 0, {176, 209, 227, 249}, false},
    };
    for (const TrapCase &c : cases) {
        SCOPED_TRACE(c.kind);
        SetTestFrames({KindFrame(c.kind)});
        MapBuilder b(c.world, 8, 8);
        b.PlaceFrame(0, "x.fc3", Name(c.kind), c.x, c.y);
        ASSERT_TRUE(LoadBuiltMap(b));
        ASSERT_EQ(TrapCount, 1);
        const TTrap &t = Traps[0];
        EXPECT_EQ(t.Kind, c.kind);
        EXPECT_EQ(t.Active, 1);
        EXPECT_EQ(t.Floor, 0);
        EXPECT_EQ(t.X, c.x);
        EXPECT_EQ(t.Y, c.y);
        EXPECT_EQ(t.Phase, c.phase);
        // The cycle of kind 730 is not one fixed number, so only its bounds can be checked.
        if (c.cycle != 0) {
            EXPECT_EQ(t.Cycle, c.cycle);
        } else {
            EXPECT_GE(t.Cycle, 80);
            EXPECT_LE(t.Cycle, 99);
        }
        EXPECT_EQ(t.Progress, 0.0f);
        EXPECT_EQ(t.BlamedPlayer, -1);
        EXPECT_EQ(t.BlameTime, 0);
        EXPECT_EQ((Rect{t.KillBox[0], t.KillBox[1], t.KillBox[2], t.KillBox[3]}), c.kill);
        EXPECT_EQ((Rect{t.FrameRect[0], t.FrameRect[1], t.FrameRect[2], t.FrameRect[3]}),
                  (Rect{c.x - 56, c.y - 46, c.x + 25, c.y + 34}));
        const TPlacedFrame *f = FrameAt(c.x, c.y, c.kind);
        ASSERT_NE(f, nullptr);
        // Of these kinds only 550 has its own frame marked and linked to its trap. The others fill
        // the trap table but leave the frame unmarked.
        EXPECT_EQ(f->IsMapObject, c.marked ? 1 : 0);
        if (c.marked) {
            EXPECT_EQ(f->ObjectLink(), 0);
        }
    }
}

namespace {

struct PartCase {
    const char *name;
    uint32_t world;
    std::vector<Placed> frames; // in scan order
    uint32_t floors;
    // per frame: the trap it is linked to, -1 for a trap-making frame or a part that joins nothing
    std::vector<int> links;
};

} // namespace

TEST(PlacedObjects, TrapPartsJoinTheirTraps) {
    // In the forest cases a 550 frame carries the index of the trap it makes, so its entry is 0 or
    // more rather than -1. After three traps, 0 to 2, a 551 or 553 links to 2, while a 552 links
    // to 3, the index the following 550 then takes. That numbering runs on across floors, as the
    // last case shows.
    const PartCase cases[] = {
        {"prisons: parts at the trap's point", 0, {{11}, {12}, {13}, {12, 1}}, 1, {-1, 0, 0, -1}},
        {"caves: parts 17 below the trap's point",
         1,
         {{333}, {336, 0, 17}, {337, 0, 17}, {338}, {339, 0, 17}},
         1,
         {-1, 0, 0, -1, 0}},
        {"prisons: a part 17 below joins nothing", 0, {{11}, {12, 0, 17}}, 1, {-1, -1}},
        // Forest: 551 and 553 join the last trap made, 552 the one the next trap frame makes.
        {"forest: 551 before any trap", 2, {{551}, {550, 0, 64}}, 1, {-1, 0}},
        {"forest: after three traps",
         2,
         {{550}, {550, 0, 64}, {550, 0, 128}, {552, 0, 192}, {551, 0, 192}, {553, 0, 192}, {550, 0, 256}},
         1,
         {0, 1, 2, 3, 2, 2, 3}},
        {"forest: 552 with no trap after it", 2, {{550}, {552, 0, 64}}, 1, {0, -1}},
        {"forest: 552 whose trap is on the next floor", 2, {{552}, {550, 0, 0, 1}}, 2, {0, 0}},
    };
    std::vector<TTestFrame> frames;
    for (uint16_t kind : {11, 12, 13, 333, 336, 337, 338, 339, 550, 551, 552, 553})
        frames.push_back(KindFrame(kind));
    SetTestFrames(frames);
    for (const PartCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LoadBuiltMap(MapWith(c.world, c.frames, c.floors)));
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const Placed &p = c.frames[i];
            SCOPED_TRACE(i);
            const TPlacedFrame *f =
                FrameAt(BaseX + p.dx, BaseY + p.dy, p.kind, 0, static_cast<int32_t>(p.floor));
            ASSERT_NE(f, nullptr);
            // The mark and the link are checked separately because link 0 is ambiguous: it means
            // trap 0 on a marked frame and nothing on an unmarked one.
            EXPECT_EQ(f->IsMapObject, c.links[i] >= 0 ? 1 : 0);
            if (c.links[i] >= 0) {
                EXPECT_EQ(f->ObjectLink(), c.links[i]);
            } else if (p.kind == 552) {
                EXPECT_EQ(f->ObjectLink(), 0); // a link past the trap table is cleared
            }
        }
    }
}

// ---- Switches ----

namespace {

// All values are relative to the switch's point. They depend on the world as well as the kind, so
// the same kind appears once per world.
struct SwitchCase {
    uint32_t world;
    uint16_t kind;
    Rect useArea;
    int32_t use[2], approach[2];
};

} // namespace

// A switch frame completes the map file's switch record at its floor, point and kind: the ground
// height, a pointer rectangle 3 around the frame box, and where it is used from, by world.
TEST(PlacedObjects, SwitchGeometryByWorld) {
    // Within a world, kinds 50 and 53, 51 and 54, and 52 and 55 share their geometry. A change to
    // one of a pair has to be made to its partner too.
    const SwitchCase cases[] = {
        {0, 50, {0, 24, 28, 54}, {14, 24}, {14, 44}},
        {0, 53, {0, 24, 28, 54}, {14, 24}, {14, 44}},
        {0, 51, {28, 0, 58, 24}, {28, 12}, {48, 12}},
        {0, 54, {28, 0, 58, 24}, {28, 12}, {48, 12}},
        {0, 52, {-30, 0, 0, 24}, {0, 12}, {-20, 12}},
        {0, 55, {-30, 0, 0, 24}, {0, 12}, {-20, 12}},
        {1, 50, {-14, 24, 14, 54}, {0, 0}, {0, 27}},
        {1, 53, {-14, 24, 14, 54}, {0, 0}, {0, 27}},
        {1, 51, {-28, -12, 0, 12}, {0, 0}, {34, 0}},
        {1, 54, {-28, -12, 0, 12}, {0, 0}, {34, 0}},
        {1, 52, {0, -12, 28, 12}, {0, 0}, {-34, 0}},
        {1, 55, {0, -12, 28, 12}, {0, 0}, {-34, 0}},
        {2, 50, {0, 24, 28, 54}, {-12, 0}, {-12, 27}},
        {2, 53, {0, 24, 28, 54}, {-12, 0}, {-12, 27}},
        {3, 50, {0, 24, 28, 54}, {0, 0}, {0, 24}},
        {3, 53, {0, 24, 28, 54}, {0, 0}, {0, 24}},
        {3, 51, {28, 0, 58, 24}, {0, 0}, {70, 0}},
        {3, 54, {28, 0, 58, 24}, {0, 0}, {70, 0}},
        {3, 52, {-30, 0, 0, 24}, {0, 0}, {-12, 0}},
        {3, 55, {-30, 0, 0, 24}, {0, 0}, {-12, 0}},
        // The forest has geometry for 50 and 53 only: the others keep what the map file stored.
        {2, 51, {1, 2, 3, 4}, {5, 6}, {7, 8}},
        {2, 52, {1, 2, 3, 4}, {5, 6}, {7, 8}},
        {2, 55, {1, 2, 3, 4}, {5, 6}, {7, 8}},
    };
    for (const SwitchCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "world " << c.world << " kind " << c.kind);
        SetTestFrames({KindFrame(c.kind)});
        MapBuilder b = MapWith(c.world, {{c.kind}});
        b.FlatGrids();
        for (uint16_t &h : (*b.Def().Heights)[0])
            h = 25;
        TSwitch s;
        s.X = BaseX;
        s.Y = BaseY;
        s.Kind = c.kind;
        // The stored values are the offsets 1 to 8, which differ from all geometry filled in by
        // the load. A field that was not overwritten therefore shows up at once, and the last
        // forest cases can tell that theirs were kept.
        s.UseArea[0] = BaseX + 1;
        s.UseArea[1] = BaseY + 2;
        s.UseArea[2] = BaseX + 3;
        s.UseArea[3] = BaseY + 4;
        s.UsePoint = {BaseX + 5, BaseY + 6};
        s.ApproachPoint = {BaseX + 7, BaseY + 8};
        b.AddSwitch(TSwitch{}); // another switch first, elsewhere
        b.AddSwitch(s);
        ASSERT_TRUE(LoadBuiltMap(b));
        // The record under test is the second one, so a link of 1 proves that the frame found it
        // by matching and did not simply take the first record.
        const TSwitch &got = Switches[1];
        EXPECT_EQ(got.GroundHeight, 25);
        // The frame box -56, -46, 25, 34 grown by 3 on each side. This, the ground height and the
        // link are expected in the forest cases without geometry as well.
        EXPECT_EQ(Relative(got.PointerRect), (Rect{-59, -49, 28, 37}));
        EXPECT_EQ(Relative(got.UseArea), c.useArea);
        EXPECT_EQ(got.UsePoint.X - BaseX, c.use[0]);
        EXPECT_EQ(got.UsePoint.Y - BaseY, c.use[1]);
        EXPECT_EQ(got.ApproachPoint.X - BaseX, c.approach[0]);
        EXPECT_EQ(got.ApproachPoint.Y - BaseY, c.approach[1]);
        // The empty record matches no frame, so its rectangle must still be zero after the load.
        EXPECT_EQ(Switches[0].PointerRect[2], 0);
        const TPlacedFrame *f = FrameAt(BaseX, BaseY, c.kind);
        EXPECT_EQ(f->IsMapObject, 1);
        EXPECT_EQ(f->ObjectLink(), 1);
    }
}

// A switch frame with no record of its floor, point and kind joins nothing.
TEST(PlacedObjects, SwitchFrameWithoutRecord) {
    SetTestFrames({KindFrame(50)});
    MapBuilder b = MapWith(0, {{50}});
    TSwitch other;
    other.X = BaseX;
    other.Y = BaseY;
    // Floor and point agree with the frame and only the kind differs, so a match that ignored the
    // kind would fail this test.
    other.Kind = 51;
    b.AddSwitch(other);
    ASSERT_TRUE(LoadBuiltMap(b));
    EXPECT_EQ(FrameAt(BaseX, BaseY, 50)->IsMapObject, 0);
    EXPECT_EQ(Switches[0].PointerRect[0], 0);
}

// ---- Zones, exit gate, Mana Pools, clocks, lids, marked frames ----

TEST(PlacedObjects, FloorZones) {
    struct ZoneCase {
        uint16_t kind;
        uint8_t up;
        Rect area, crossing;
    };
    // The crossing lies inside the area in each case. For 40 and 300 it is the lowest 15 units,
    // for 301 the top 20, and for 41 a band 9 high in the middle.
    const ZoneCase cases[] = {{40, 1, {50, 45, 110, 115}, {50, 100, 110, 115}},
                              {41, 0, {50, -20, 110, 133}, {50, 26, 110, 35}},
                              {300, 1, {20, -112, 96, -32}, {20, -47, 96, -32}},
                              {301, 0, {84, -10, 160, 118}, {84, -10, 160, 10}}};
    for (const ZoneCase &c : cases) {
        SCOPED_TRACE(c.kind);
        SetTestFrames({KindFrame(c.kind)});
        // The frame stands on floor 1 of two, so a zone that was given floor 0 by default would be
        // noticed.
        ASSERT_TRUE(LoadBuiltMap(MapWith(0, {{c.kind, 0, 0, 1}}, 2)));
        ASSERT_EQ(ZoneCount, 1);
        const TFloorZone &z = FloorZones[0];
        EXPECT_EQ(z.Up, c.up);
        EXPECT_EQ(z.Floor, 1);
        EXPECT_EQ((Rect{z.Area[0] - BaseX, z.Area[1] - BaseY, z.Area[2] - BaseX, z.Area[3] - BaseY}), c.area);
        EXPECT_EQ((Rect{z.Crossing[0] - BaseX, z.Crossing[1] - BaseY, z.Crossing[2] - BaseX,
                        z.Crossing[3] - BaseY}),
                  c.crossing);
        EXPECT_EQ(FrameAt(BaseX, BaseY, c.kind, 0, 1)->IsMapObject, 0);
    }
}

// Checks which gate frames set the one global ExitGate, with which width flag, and that a later
// gate replaces an earlier one. Kind 700 counts only when it is not mirrored, whereas 701 makes a
// wide gate either way.
TEST(PlacedObjects, ExitGate) {
    struct GateCase {
        uint32_t world;
        uint16_t kind;
        bool mirrored;
        bool placed;
        uint8_t wide;
    };
    // The mirrored 700 directly follows a case that placed a gate. Its expected zeros therefore
    // also show that a load clears the gate of the map before.
    const GateCase cases[] = {{0, 100, false, true, 0}, {1, 330, false, true, 0}, {3, 700, false, true, 0},
                              {3, 700, true, false, 0}, {3, 701, false, true, 1}, {3, 701, true, true, 1}};
    for (const GateCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << (c.mirrored ? " mirrored" : ""));
        SetTestFrames({KindFrame(c.kind)});
        ASSERT_TRUE(LoadBuiltMap(MapWith(c.world, {{c.kind, 0, 0, 1, c.mirrored}}, 2)));
        EXPECT_EQ(ExitGate.X, c.placed ? BaseX : 0);
        EXPECT_EQ(ExitGate.Y, c.placed ? BaseY : 0);
        EXPECT_EQ(ExitGate.Floor, c.placed ? 1 : 0);
        EXPECT_EQ(ExitGate.Wide, c.wide);
        EXPECT_EQ(FrameAt(BaseX, BaseY, c.kind, 0, 1)->IsMapObject, c.placed ? 1 : 0);
    }
    // Of two gates the later one stands.
    SetTestFrames({KindFrame(100)});
    ASSERT_TRUE(LoadBuiltMap(MapWith(0, {{100}, {100, 64, 64}})));
    EXPECT_EQ(ExitGate.X, BaseX + 64);
}

// Checks where pools are recorded for prisons and for another world, and that the list and its
// separate count stay in step and are emptied by the next load.
TEST(PlacedObjects, ManaPools) {
    SetTestFrames({KindFrame(101)});
    // On a prisons map the pool lies 66 right of and below its frame's point.
    MapBuilder prisons(0, 12, 12);
    // The pools are expected in the order of their rows: y 300 is row 4 and y 600 is row 9,
    // although the second frame lies further left. The offset gives 500 + 66 = 566 and 300 + 66 =
    // 366.
    prisons.PlaceFrame(0, "x.fc3", Name(101), 500, 300);
    prisons.PlaceFrame(0, "x.fc3", Name(101), 100, 600);
    ASSERT_TRUE(LoadBuiltMap(prisons));
    ASSERT_EQ(PointOfInterestCount, 2);
    ASSERT_EQ(PointsOfInterest.size(), 2u);
    EXPECT_EQ(PointsOfInterest[0].X, 566);
    EXPECT_EQ(PointsOfInterest[0].Y, 366);
    EXPECT_EQ(PointsOfInterest[1].X, 166);
    EXPECT_EQ(PointsOfInterest[0].Floor, 0);
    EXPECT_EQ(FrameAt(500, 300, 101)->IsMapObject, 0);
    // On a map of world 1 the same frame kind gives a pool exactly at the frame's point, without
    // the offset of 66.
    ASSERT_TRUE(LoadBuiltMap(MapWith(1, {{101, 0, 0, 1}}, 2)));
    ASSERT_EQ(PointOfInterestCount, 1);
    EXPECT_EQ(PointsOfInterest[0].X, BaseX);
    EXPECT_EQ(PointsOfInterest[0].Y, BaseY);
    EXPECT_EQ(PointsOfInterest[0].Floor, 1);
    // The next map starts without them.
    ASSERT_TRUE(LoadBuiltMap(MapBuilder(0, 2, 2)));
    EXPECT_EQ(PointOfInterestCount, 0);
    EXPECT_TRUE(PointsOfInterest.empty());
}

// Nine frame kinds each get an entry in the clock table and a link to it, while 320 and 520 are
// only marked. The count of clocks must stay at nine although eleven frames are placed.
TEST(PlacedObjects, AnimationClocksAndMarkedFrames) {
    std::vector<TTestFrame> frames;
    const uint16_t clockKinds[] = {30, 31, 32, 33, 34, 35, 310, 311, 312};
    for (uint16_t kind : clockKinds)
        frames.push_back(KindFrame(kind));
    frames.push_back(KindFrame(320));
    frames.push_back(KindFrame(520));
    SetTestFrames(frames);
    std::vector<Placed> placed;
    // A step of 64 puts each frame in a cell of its own, columns 10 to 18 of one row, so the
    // clocks are expected in the order of the list.
    for (size_t i = 0; i < std::size(clockKinds); ++i)
        placed.push_back({clockKinds[i], static_cast<int32_t>(i) * 64, 0, 1});
    placed.push_back({320, 0, 64, 1});
    placed.push_back({520, 64, 64, 1});
    ASSERT_TRUE(LoadBuiltMap(MapWith(1, placed, 2)));
    ASSERT_EQ(AnimClockCount, std::size(clockKinds));
    for (size_t i = 0; i < std::size(clockKinds); ++i) {
        const TAnimClock &c = AnimClocks[i];
        // Only an upper bound is checked, as the starting value of a clock is not fixed.
        EXPECT_LT(c.Clock, 200);
        EXPECT_EQ(c.Floor, 1);
        EXPECT_EQ(c.X, BaseX + static_cast<int32_t>(i) * 64);
        EXPECT_EQ(c.Y, BaseY);
        const TPlacedFrame *f = FrameAt(c.X, c.Y, clockKinds[i], 0, 1);
        EXPECT_EQ(f->IsMapObject, 1);
        EXPECT_EQ(f->ObjectLink(), i);
    }
    EXPECT_EQ(FrameAt(BaseX, BaseY + 64, 320, 0, 1)->IsMapObject, 1);
    EXPECT_EQ(FrameAt(BaseX + 64, BaseY + 64, 520, 0, 1)->IsMapObject, 1);
}

// A lid marks the container at exactly its point; a lid without one stays a plain frame.
TEST(PlacedObjects, Lids) {
    TTestFrame ground{"ground", 2};
    // The quad is as large as a cell and is placed at each cell's centre below. The one at 32, 32
    // covers 0 to 64, so the walk quads cover the whole map without gaps.
    ground.Walk.push_back(ShapeRect(-32, -32, 32, 32));
    std::vector<TTestFrame> frames = {ground, KindFrame(350)};
    for (uint16_t kind : {205, 206, 207, 208})
        frames.push_back(KindFrame(kind));
    SetTestFrames(frames);
    MapBuilder b(0, 24, 24);
    for (int cy = 0; cy < 24; ++cy)
        for (int cx = 0; cx < 24; ++cx)
            b.PlaceFrame(0, "x.fc3", "ground", cx * 64 + 32, cy * 64 + 32);
    b.PlaceFrame(0, "x.fc3", Name(350), 200, 200);
    b.PlaceFrame(0, "x.fc3", Name(350), 400, 200);
    b.PlaceFrame(0, "x.fc3", Name(206), 400, 200);
    b.PlaceFrame(0, "x.fc3", Name(205), 201, 200); // one unit off
    b.PlaceFrame(0, "x.fc3", Name(208), 600, 600); // no container anywhere near
    ASSERT_TRUE(LoadBuiltMap(b));
    ASSERT_EQ(ContainerCount, 2);
    // The lid at 201, 200 is one unit from this container, which shows that the match is exact and
    // has no tolerance.
    EXPECT_EQ(Containers[0].HasLid, 0);
    EXPECT_EQ(Containers[1].HasLid, 1);
    const TPlacedFrame *lid = FrameAt(400, 200, 206);
    EXPECT_EQ(lid->IsMapObject, 1);
    EXPECT_EQ(lid->ObjectLink(), 1);
    for (const TPlacedFrame *plain : {FrameAt(201, 200, 205), FrameAt(600, 600, 208)}) {
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->IsMapObject, 0);
        EXPECT_EQ(plain->ObjectLink(), 0);
    }
}

// ---- Swaying sprites and ramps ----

TEST(PlacedObjects, SwayingSprites) {
    TTestFrame shadow{"shadow", 0, 0};
    TTestFrame partner = KindFrame(502);
    SetTestFrames({KindFrame(500), KindFrame(501), shadow, partner});
    // The partner's own property block links it to record 7, which this map does not have.
    SetFramePropertyWord(*FrameTable[SetMenuMap][3], 2, 7);
    // The shadow at 129 is in the same cell as the two partners at 128, since 768 / 64 and 769 /
    // 64 are both 12. It is left out by its point alone, not by its cell.
    const std::vector<Placed> frames = {{500},         {501, 64},     {shadow.Kind, 0, 0},
                                        {500, 128, 0}, {501, 128, 0}, {0, 128, 0},
                                        {0, 129, 0},   {502, 256, 0}, {0, 256, 0}};
    // The same frames are loaded as a forest and as a prisons map. Both give four sway records, so
    // the second load starts the table afresh, and only the treatment of the shadows differs.
    for (uint32_t world : {2u, 0u}) {
        SCOPED_TRACE(world);
        MapBuilder b(world, 24, 24);
        for (const Placed &p : frames)
            b.PlaceFrame(0, "x.fc3", p.kind == 0 ? "shadow" : Name(p.kind), BaseX + p.dx, BaseY + p.dy);
        ASSERT_TRUE(LoadBuiltMap(b));
        ASSERT_EQ(SwaySpriteCount, 4);
        ASSERT_EQ(SwaySprites.size(), 4u);
        const uint16_t kinds[4] = {500, 501, 500, 501};
        const int32_t xs[4] = {0, 64, 128, 128};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const TSwaySprite &w = SwaySprites[static_cast<size_t>(i)];
            const bool small = kinds[i] == 501;
            EXPECT_EQ(w.Small, small ? 1 : 0);
            EXPECT_EQ(w.X, BaseX + xs[i]);
            EXPECT_EQ(w.Y, BaseY);
            EXPECT_EQ(w.Timer1, 0);
            EXPECT_EQ(w.Timer2, 0);
            EXPECT_GE(w.Period1, 160);
            EXPECT_LT(w.Period1, 240);
            EXPECT_GE(w.Period2, 160);
            EXPECT_LT(w.Period2, 240);
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(w.From[k], 0.0f);
                EXPECT_LE(std::abs(w.To[k]), small ? 3.0f : 7.0f);
                // The conversion to int and back leaves only whole numbers unchanged, so this
                // requires a whole-numbered target within the bound above.
                EXPECT_EQ(w.To[k], static_cast<float>(static_cast<int>(w.To[k])));
            }
            const TPlacedFrame *f = FrameAt(BaseX + xs[i], BaseY, kinds[i]);
            EXPECT_EQ(f->IsMapObject, 1);
            EXPECT_EQ(f->ObjectLink(), i);
        }
        // Forest shadows sway with the frame at their point, the last one of the cell when there are
        // two; one unit off, or under a partner without a sway record, they do not.
        const bool forest = world == 2;
        const TPlacedFrame *under500 = FrameAt(BaseX, BaseY, 0);
        const TPlacedFrame *underTwo = FrameAt(BaseX + 128, BaseY, 0);
        EXPECT_EQ(under500->IsMapObject, forest ? 1 : 0);
        EXPECT_EQ(under500->ObjectLink(), 0);
        EXPECT_EQ(underTwo->IsMapObject, forest ? 1 : 0);
        // The point holds sprite 2 of kind 500 and sprite 3 of kind 501; the shadow takes the
        // later one. On the prisons map it stays plain and reads 0.
        EXPECT_EQ(underTwo->ObjectLink(), forest ? 3 : 0);
        EXPECT_EQ(FrameAt(BaseX + 129, BaseY, 0)->IsMapObject, 0);
        // The partner here links to record 7 while only records 0 to 3 exist, so the shadow must
        // not take that link over.
        EXPECT_EQ(FrameAt(BaseX + 256, BaseY, 0)->IsMapObject, 0);
    }
}

// Checks that a ramp takes its corners from the frame's first walk quad, lifted by the ground
// height under the frame, and that a frame of the same kind without a walk quad makes none.
TEST(PlacedObjects, Ramps) {
    TTestFrame bridge = KindFrame(530);
    TShapeQuad q;
    q.P[0] = {-30, -100};
    q.P[1] = {34, -96};
    q.P[2] = {30, 100};
    q.P[3] = {-32, 90};
    bridge.Walk.push_back(q);
    bridge.Walk.push_back(ShapeRect(-5, -5, 5, 5)); // only the first quad counts
    SetTestFrames({bridge, TTestFrame{"bare", 8, 530}});
    MapBuilder b(0, 16, 16, 2);
    b.FlatGrids();
    // Heights rise by 2 per vertex column on floor 1.
    for (uint32_t vy = 0; vy <= 16; ++vy)
        for (uint32_t vx = 0; vx <= 16; ++vx)
            (*b.Def().Heights)[1][vy * 17 + vx] = static_cast<uint16_t>(vx * 2);
    // Size 512 is twice the 256 that MapWith uses, and the frame is mirrored. The expected corners
    // are still the plain sums, such as 512 - 30 = 482 and 512 + 34 = 546.
    b.PlaceFrame(1, "x.fc3", "k530", 512, 512, 0, 512, true); // neither scaled nor mirrored
    b.PlaceFrame(1, "x.fc3", "bare", 300, 300);               // no walk quad: no ramp
    // A menu scene: the level set-up, which turns the corners into map rows, does not run.
    ASSERT_TRUE(LoadBuiltMap(b, true));
    ASSERT_EQ(RampCount, 1);
    const TRamp &r = Ramps[0];
    EXPECT_EQ(r.Floor, 1);
    // 512 / 64 is vertex column 8, and the heights rise by 2 per column, so the ground there is
    // 16.
    const int32_t lift = 16; // the ground under the frame: vertex column 8
    const int32_t cx[4] = {482, 546, 542, 480}, cy[4] = {412, 416, 612, 602};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.Corners[i].X, cx[i]);
        EXPECT_EQ(r.Corners[i].Y, cy[i] - lift);
        // The height is sampled at the corner before the lift is taken off its y. Only the stored
        // y is shifted.
        EXPECT_EQ(r.CornerHeights[i], GetFloorHeight(1, cx[i], cy[i]));
    }
    // The box spans the smallest and largest lifted corners: x from 480 to 546, and y from 412 -
    // 16 = 396 to 612 - 16 = 596.
    EXPECT_EQ((Rect{r.Box[0], r.Box[1], r.Box[2], r.Box[3]}), (Rect{480, 412 - lift, 546, 612 - lift}));
    EXPECT_EQ(FrameAt(512, 512, 530, 0, 1)->IsMapObject, 0);
}

// ---- Full tables ----

// A map with more objects of a kind than the table holds loads: the table fills, the rest of that
// kind is refused with one report per kind, their frames becoming plain frames.
TEST(PlacedObjects, FullTablesRefuseTheRestOnce) {
    TTestFrame ramp = KindFrame(530);
    ramp.Walk.push_back(ShapeRect(-10, -10, 10, 10));
    SetTestFrames({KindFrame(22), KindFrame(11), KindFrame(30), KindFrame(40), ramp});
    // Maps a frame kind to the count of its table. Kind 530 falls to the default, so a kind added
    // to the list below needs a case of its own or it would be checked against the ramps.
    auto countOf = [](uint16_t kind) -> int32_t {
        switch (kind) {
        case 22:
            return DoorCount;
        case 11:
            return TrapCount;
        case 30:
            return AnimClockCount;
        case 40:
            return ZoneCount;
        default:
            return RampCount;
        }
    };
    const std::pair<uint16_t, int32_t> tables[] = {{22, DoorCapacity},
                                                   {11, TrapCapacity},
                                                   {30, AnimClockCapacity},
                                                   {40, FloorZoneCapacity},
                                                   {530, RampCapacity}};
    // Each kind alone, then doors and traps together (one report each).
    std::vector<std::vector<std::pair<uint16_t, int32_t>>> maps;
    for (const auto &t : tables)
        maps.push_back({t});
    maps.push_back({tables[0], tables[1]});
    for (const auto &kinds : maps) {
        SCOPED_TRACE(kinds.front().first);
        MapBuilder b(0, 24, 24);
        // The slot runs on across the kinds of one map, so each frame gets its own point: 50 to a
        // row, 20 apart, rows 40 apart. This matters for doors, since 22 frames at one point would
        // merge into one door and never fill the table.
        int32_t slot = 0;
        for (const auto &[kind, capacity] : kinds)
            for (int32_t i = 0; i < capacity + 2; ++i, ++slot)
                b.PlaceFrame(0, "x.fc3", Name(kind), 100 + (slot % 50) * 20, 100 + (slot / 50) * 40);
        // This call also loads the map, so it has to come before the counts are read. Two frames
        // too many of a kind must give one report, not two.
        EXPECT_EQ(ReportsOfLoad(b), kinds.size());
        for (const auto &[kind, capacity] : kinds) {
            EXPECT_EQ(countOf(kind), capacity) << kind;
            int32_t plain = 0, objects = 0;
            for (int32_t cy = 0; cy < 24; ++cy)
                for (int32_t cx = 0; cx < 24; ++cx)
                    for (const TPlacedFrame &f : MapCellAt(0, cx, cy)->Frames) {
                        // The record keeps its kind when the object is refused, so the refused
                        // frames are still found here and can be counted as plain below.
                        if (FrameObjectKind(*f.FrameRec) != kind)
                            continue;
                        plain += f.ObjectKind() == 0 ? 1 : 0;
                        objects += f.IsMapObject;
                    }
            // Doors and clocks mark their frames; zones and ramps never do; refused trap frames and
            // door frames become plain.
            if (kind == 22 || kind == 30) {
                EXPECT_EQ(objects, capacity) << kind;
            }
            // Two frames more than the capacity were placed, so exactly two must have lost their
            // kind.
            if (kind == 22 || kind == 11 || kind == 30) {
                EXPECT_EQ(plain, 2) << kind;
            }
        }
    }
}
