#include <gtest/gtest.h>

#include "data/cell_frames.h"
#include "data/map_data.h"
#include "tests/support/prep_fixture.h"
#include "world/floors.h"

namespace {

// The frame indexes of a cell, in its order.
std::vector<uint16_t> FrameOrder(int32_t x, int32_t y) {
    std::vector<uint16_t> out;
    for (const TPlacedFrame &f : MapCellAt(0, x, y)->Frames)
        out.push_back(f.Frame);
    return out;
}

struct Placed {
    uint16_t frame;
    int32_t x, y;
};

} // namespace

// Frames are ordered by layer, then y, then x, ties in file order; the ranges follow the layers.
TEST(CellFrames, CellOrderAndRanges) {
    // Frames: 0 layer 7, 1 layer 2, 2 layer 5, 3 layer 2, 4 layer 4, 5 layer 6, 6 layer 4, 7 layer -1.
    SetTestFrames(
        {{"l7", 7}, {"l2", 2}, {"l5", 5}, {"l2b", 2}, {"l4", 4}, {"l6", 6}, {"l4b", 4}, {"neg", -1}});
    struct Case {
        const char *name;
        std::vector<Placed> frames; // all in cell (1, 1)
        std::vector<uint16_t> order;
        int16_t groundFirst, lowerLast, groundLast;
    };
    const Case cases[] = {
        {"layers 7, 2, 5, 2", {{0, 90, 90}, {1, 90, 90}, {2, 90, 90}, {3, 90, 90}}, {1, 3, 2, 0}, 3, 2, 3},
        {"same layer by x", {{4, 100, 80}, {6, 90, 80}}, {6, 4}, 2, 1, 1},
        {"same layer by y first", {{4, 90, 90}, {6, 100, 80}}, {6, 4}, 2, 1, 1},
        {"only standing frames", {{5, 70, 70}, {0, 70, 70}}, {5, 0}, 0, -1, 1},
        {"a layer below 0 is lower", {{5, 70, 70}, {7, 70, 70}}, {7, 5}, 1, 0, 1},
        {"empty cell", {}, {}, 0, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MapBuilder b(0, 4, 4);
        for (const Placed &p : c.frames)
            b.PlaceFrame(0, "x.fc3", FrameTable[SetMenuMap][p.frame]->Name, p.x, p.y);
        ASSERT_TRUE(LoadBuiltMap(b));
        EXPECT_EQ(FrameOrder(1, 1), c.order);
        const TMapCell *cell = MapCellAt(0, 1, 1);
        EXPECT_EQ(cell->GroundFirst, c.groundFirst);
        EXPECT_EQ(cell->LowerLast, c.lowerLast);
        EXPECT_EQ(cell->GroundLast, c.groundLast);
    }
}

// A row lists the standing frames of its cells by y, then x, then layer.
TEST(CellFrames, GroundRowsHoldTheStandingFramesInDepthOrder) {
    SetTestFrames({{"l9", 9}, {"l6", 6}, {"l2", 2}, {"l7", 7}});
    MapBuilder b(0, 8, 6);
    b.PlaceFrame(0, "x.fc3", "l9", 300, 200); // cell (4, 3)
    b.PlaceFrame(0, "x.fc3", "l6", 300, 200);
    b.PlaceFrame(0, "x.fc3", "l7", 100, 210); // cell (1, 3)
    b.PlaceFrame(0, "x.fc3", "l2", 110, 205); // a lower frame: not in the row
    b.PlaceFrame(0, "x.fc3", "l7", 70, 70);   // row 1
    ASSERT_TRUE(LoadBuiltMap(b));
    const std::vector<TGroundFramePair> &row = GroundFrameRows[0][3].Pairs;
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0].CellX, 4u);
    EXPECT_EQ(row[0].Frame->Layer, 6);
    EXPECT_EQ(row[1].Frame->Layer, 9);
    EXPECT_EQ(row[2].CellX, 1u);
    EXPECT_EQ(row[2].Frame->Y, 210);
    // Each pair points at the frame in its cell.
    EXPECT_EQ(row[2].Frame, &MapCellAt(0, 1, 3)->Frames[1]);
    EXPECT_EQ(GroundFrameRows[0][1].Pairs.size(), 1u);
    for (int y : {0, 2, 4, 5})
        EXPECT_TRUE(GroundFrameRows[0][y].Pairs.empty()) << y;
}

// Prisons: walls and corner pieces turn see-through unless a wall stands two rows up (walls) or in
// their own cell (corner pieces); caves: only kind 320; the other worlds: nothing.
TEST(CellFrames, SeeThroughByWorldAndNeighbours) {
    SetTestFrames({{"k2", 8, 2},
                   {"k3", 8, 3},
                   {"k5", 8, 5},
                   {"k11", 8, 11},
                   {"k22", 8, 22},
                   {"k320", 8, 320},
                   {"k4", 8, 4},
                   {"k1", 8, 1}});
    struct Case {
        const char *name;
        uint32_t world;
        const char *frame;
        int32_t cx, cy;
        const char *other; // a frame in cell (cx, cy + otherDy), or nullptr
        int32_t otherDy;
        uint8_t seeThrough;
    };
    const Case cases[] = {
        {"wall alone", 0, "k2", 4, 7, nullptr, 0, 1},
        {"wall under a wall", 0, "k2", 4, 7, "k2", -2, 0},
        {"wall under a kind 5", 0, "k2", 4, 7, "k5", -2, 0},
        {"wall under a corner piece", 0, "k2", 4, 7, "k3", -2, 1},
        {"wall one row under a wall", 0, "k2", 4, 7, "k2", -1, 1},
        {"wall in row 1", 0, "k2", 4, 1, nullptr, 0, 1},
        {"wall in row 0", 0, "k2", 4, 0, nullptr, 0, 1},
        {"corner piece alone", 0, "k3", 4, 7, nullptr, 0, 1},
        {"corner piece with a wall", 0, "k3", 4, 7, "k5", 0, 0},
        {"kind 1", 0, "k1", 4, 7, nullptr, 0, 1},
        {"kind 11", 0, "k11", 4, 7, nullptr, 0, 1},
        {"kind 22", 0, "k22", 4, 7, nullptr, 0, 1},
        {"kind 4", 0, "k4", 4, 7, nullptr, 0, 0},
        {"kind 320 in prisons", 0, "k320", 4, 7, nullptr, 0, 0},
        {"caves kind 320", 1, "k320", 4, 7, nullptr, 0, 1},
        {"caves wall", 1, "k2", 4, 7, nullptr, 0, 0},
        {"forest wall", 2, "k2", 4, 7, nullptr, 0, 0},
        {"rocks kind 320", 3, "k320", 4, 7, nullptr, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MapBuilder b(c.world, 8, 10);
        b.PlaceFrame(0, "x.fc3", c.frame, c.cx * 64 + 10, c.cy * 64 + 10);
        if (c.other != nullptr)
            b.PlaceFrame(0, "x.fc3", c.other, c.cx * 64 + 20, (c.cy + c.otherDy) * 64 + 20);
        ASSERT_TRUE(LoadBuiltMap(b));
        // The tested frame comes first in its cell (another frame there lies at a larger y).
        EXPECT_EQ(MapCellAt(0, c.cx, c.cy)->Frames[0].SeeThrough, c.seeThrough);
    }
    // Outside the map there is no wall.
    SelectFloor(0);
    EXPECT_FALSE(CellHasWallKind(4, -1));
    EXPECT_FALSE(CellHasWallKind(-1, 4));
    EXPECT_FALSE(CellHasWallKind(8, 4));
}

// The first layer-2 lower frame of a cell covers the cells under its box, cut at the map's edges; a
// cell under several keeps the one whose own cell comes last in row order.
TEST(CellFrames, GroundFramesCoverTheCellsUnderThem) {
    // Boxes: 200 x 130, 64 x 64, and a standing frame of layer 2's size that is not lower.
    SetTestFrames({{"big", 2, 0, 100, 100, 300, 230}, {"tile", 2}, {"l1", 1, 0, 0, 0, 500, 500}});
    struct Case {
        const char *name;
        uint32_t width;
        int32_t ax, ay; // the big frame's cell
        int32_t x1, x2, y1, y2;
    };
    for (const Case &c :
         {Case{"inside", 16, 10, 4, 10, 13, 4, 6}, Case{"at the right edge", 12, 10, 4, 10, 11, 4, 6},
          Case{"at the bottom edge", 16, 2, 8, 2, 5, 8, 9}}) {
        SCOPED_TRACE(c.name);
        MapBuilder b(0, c.width, 10);
        b.PlaceFrame(0, "x.fc3", "l1", c.ax * 64 + 5, c.ay * 64 + 5); // layer 1 covers nothing
        b.PlaceFrame(0, "x.fc3", "big", c.ax * 64 + 10, c.ay * 64 + 10);
        ASSERT_TRUE(LoadBuiltMap(b));
        const TPlacedFrame *big = &MapCellAt(0, c.ax, c.ay)->Frames[1];
        ASSERT_EQ(big->Layer, 2);
        for (int32_t x = 0; x < static_cast<int32_t>(c.width); ++x)
            for (int32_t y = 0; y < 10; ++y) {
                const bool covered = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
                EXPECT_EQ(MapCellAt(0, x, y)->GroundFrame, covered ? big : nullptr) << x << "," << y;
            }
    }
    // Overlaps: a tile in cell (2, 1) under the big frame of cell (1, 1), and the big frame of (3, 0).
    MapBuilder b(0, 8, 8);
    b.PlaceFrame(0, "x.fc3", "big", 3 * 64 + 1, 1);
    b.PlaceFrame(0, "x.fc3", "big", 64 + 1, 64 + 1);
    b.PlaceFrame(0, "x.fc3", "tile", 2 * 64 + 1, 64 + 1);
    ASSERT_TRUE(LoadBuiltMap(b));
    const TPlacedFrame *top = &MapCellAt(0, 3, 0)->Frames[0];
    const TPlacedFrame *left = &MapCellAt(0, 1, 1)->Frames[0];
    const TPlacedFrame *tile = &MapCellAt(0, 2, 1)->Frames[0];
    EXPECT_EQ(MapCellAt(0, 3, 0)->GroundFrame, top);
    EXPECT_EQ(MapCellAt(0, 3, 1)->GroundFrame, left); // row 1 comes after row 0
    EXPECT_EQ(MapCellAt(0, 2, 1)->GroundFrame, tile); // its own cell comes after (1, 1)
    EXPECT_EQ(MapCellAt(0, 4, 3)->GroundFrame, left);
    EXPECT_EQ(MapCellAt(0, 6, 2)->GroundFrame, top);
    EXPECT_EQ(MapCellAt(0, 0, 0)->GroundFrame, nullptr);
}
