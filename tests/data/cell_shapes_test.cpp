/*
 * Checks how map preparation turns the shapes of a placed frame into the sight, block, walk,
 * height and area lists of the map cells. The main test is a table: each row installs one test
 * frame, places it on a small map, loads the map and then looks at all cells, so an entry in a
 * wrong cell fails as surely as a missing one. EntriesOf brings the five lists into one form for
 * comparison. The remaining tests cover the order within the lists and the menu scenes, which have
 * none.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "creatures/walk_graph.h"
#include "data/map_data.h"
#include "tests/support/prep_fixture.h"
#include "tools/lib/graphics_writers.h"

// Found by argument-dependent look-up from the comparisons of the standard library.
static bool operator==(const TMapPoint32 &a, const TMapPoint32 &b) {
    return a.X == b.X && a.Y == b.Y;
}

namespace {

// Picks the cell list that EntriesOf reads and a table row checks.
enum class List { Sight, Block, Height, Walk, Area };

// The common form of the five lists: the corners in stored order, plus one number. Lists that
// carry no number keep -1, which the table expects for them.
struct Entry {
    std::vector<TMapPoint32> corners;
    int extra = -1; // the height of a height quad, the code of an area
};

// The lists of cell (x, y) of floor 0 after map preparation. The block quads are read as this pass left
// them: the walk graph sets them aside (BaseBlockQuadsAt) before it enters its grown quads.
std::vector<Entry> EntriesOf(int32_t x, int32_t y, List list) {
    // The map has to be loaded before this call, since the cell pointer is used unchecked.
    const TMapCell &cell = *MapCellAt(0, x, y);
    std::vector<Entry> out;
    auto quad = [&](const TQuad32 &q, int extra) {
        out.push_back(Entry{{q.P[0], q.P[1], q.P[2], q.P[3]}, extra});
    };
    switch (list) {
    case List::Sight:
        for (const TQuad32 &q : cell.SightQuads)
            quad(q, -1);
        break;
    case List::Block:
        for (const TQuad32 &q : *BaseBlockQuadsAt(0, x, y))
            quad(q, -1);
        break;
    case List::Walk:
        for (const TQuad32 &q : cell.WalkQuads)
            quad(q, -1);
        break;
    case List::Area:
        for (const TAreaCode &a : cell.AreaCodes)
            quad(a.Quad, a.Code);
        break;
    case List::Height:
        // Height quads have a corner type of their own, so the coordinates are copied out one by
        // one.
        for (const THeightQuad &h : cell.HeightQuads) {
            Entry e;
            for (const THeightCorner &p : h.P)
                e.corners.push_back({p.X, p.Y});
            e.extra = h.Height;
            out.push_back(e);
        }
        break;
    }
    return out;
}

// The corners run left top, right top, right bottom, left bottom. They are compared in this order,
// so a mirrored quad doesn't equal a Box over the same area and is written out in the table.
std::vector<TMapPoint32> Box(int32_t l, int32_t t, int32_t r, int32_t b) {
    return {{l, t}, {r, t}, {r, b}, {l, b}};
}

struct Case {
    const char *name;
    uint32_t world;
    TTestFrame frame;
    int32_t x, y;
    // In 1/256 of the natural size: at 512, offsets of -20 and 20 from x 100 become 60 and 140.
    // Blocks, heights and stored areas follow it; walk quads keep their natural size.
    int16_t scale;
    // World 3 mirrors a shape about the frame's position: x offsets 5 and 20 from 100 give 95 and
    // 80. In world 0 a block ignores the flag, and an area stays at 105..120 with its left and
    // right corners exchanged.
    bool mirrored;
    List list;
    // Cells are 64 units wide. A shape ending just left of the map still falls into column 0: from
    // x 10, a right edge of -73 lands at -63, and -63 / 64 is 0, whereas -75 lands at -65 and
    // gives -1. Past the right or bottom edge, shapes go into the last column or row.
    std::vector<std::pair<int32_t, int32_t>> cells; // the cells holding one entry, all others none
    std::vector<TMapPoint32> corners;               // of that entry; empty: not checked
    // The expected height or area code. It shows that the scale leaves heights alone and that
    // world 1 raises heights of 50 and 60 to 80.
    int extra;
};

// Builds a frame on layer 8 under the name "f", which the table test uses to place it.
TTestFrame Frame(uint16_t kind, std::vector<TShapeQuad> walk, std::vector<TShapeQuad> block,
                 std::vector<TShapeQuad> sight = {}, std::vector<THeightQuad> heights = {}) {
    TTestFrame f{"f", 8, kind};
    f.Walk = std::move(walk);
    f.Block = std::move(block);
    f.Sight = std::move(sight);
    f.Heights = std::move(heights);
    return f;
}

} // namespace

TEST(CellShapes, ShapesArePlacedIntoTheCellsTheyTouch) {
    // Symmetric about the frame's position, so a change of scale moves its four sides by the same
    // amount.
    const TShapeQuad centred = ShapeRect(-20, -20, 20, 20);
    // Lies wholly to one side of the frame's position, so that mirroring shows in the coordinates.
    const TShapeQuad rightOf = ShapeRect(5, -5, 20, 5);
    using P = std::pair<int32_t, int32_t>;
    // The cells under 60..140 in both directions: 60 / 64 = 0 and 140 / 64 = 2. The height row
    // spans 56..136 and reaches the same nine.
    const std::vector<P> nine = {P{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}};
    // clang-format off
    const Case cases[] = {
        // name, world, frame, x, y, scale, mirrored, list, cells holding it, corners, height or code
        {"block at natural size", 0, Frame(0, {}, {centred}), 100, 100, 256, false, List::Block, {{1, 1}}, Box(80, 80, 120, 120), -1},
        {"block at scale 512", 0, Frame(0, {}, {centred}), 100, 100, 512, false, List::Block, nine, Box(60, 60, 140, 140), -1},
        {"block at scale 128", 0, Frame(0, {}, {centred}), 100, 100, 128, false, List::Block, {{1, 1}}, Box(90, 90, 110, 110), -1},
        {"walk quad keeps its size at scale 128", 0, Frame(0, {centred}, {}), 100, 100, 128, false, List::Walk, {{1, 1}}, Box(80, 80, 120, 120), -1},
        {"walk quad keeps its size at scale 512", 0, Frame(0, {centred}, {}), 100, 100, 512, false, List::Walk, {{1, 1}}, Box(80, 80, 120, 120), -1},
        {"sight quad", 0, Frame(0, {}, {}, {centred}), 100, 100, 256, false, List::Sight, {{1, 1}}, Box(80, 80, 120, 120), -1},
        // (The rocks drop frames in the corner cells: these stand in cell (1, 2).)
        {"rocks mirror a block", 3, Frame(0, {}, {rightOf}), 100, 164, 256, true, List::Block, {{1, 2}}, {{95, 159}, {80, 159}, {80, 169}, {95, 169}}, -1},
        {"rocks mirror a walk quad", 3, Frame(0, {rightOf}, {}), 100, 164, 256, true, List::Walk, {{1, 2}}, {{95, 159}, {80, 159}, {80, 169}, {95, 169}}, -1},
        {"prisons leave a mirrored block", 0, Frame(0, {}, {rightOf}), 100, 100, 256, true, List::Block, {{1, 1}}, Box(105, 95, 120, 105), -1},
        {"door frame: no heights", 0, Frame(22, {}, {}, {}, {HeightRect(-20, -20, 20, 20, 30)}), 100, 100, 256, false, List::Height, {}, {}, -1},
        {"door frame keeps its walk quads", 0, Frame(22, {centred}, {}), 100, 100, 256, false, List::Walk, {{1, 1}}, {}, -1},
        {"door frame keeps its blocks", 0, Frame(725, {}, {centred}), 100, 100, 256, false, List::Block, {{1, 1}}, {}, -1},
        {"door part 723 has heights", 3, Frame(723, {}, {}, {}, {HeightRect(-20, -20, 20, 20, 30)}), 100, 164, 256, false, List::Height, {{1, 2}}, Box(80, 144, 120, 184), 30},
        {"caves raise 60 to 80", 1, Frame(0, {}, {}, {}, {HeightRect(-20, -20, 20, 20, 60)}), 100, 100, 256, false, List::Height, {{1, 1}}, {}, 80},
        {"caves raise 50 to 80", 1, Frame(0, {}, {}, {}, {HeightRect(-20, -20, 20, 20, 50)}), 100, 100, 256, false, List::Height, {{1, 1}}, {}, 80},
        {"caves keep 49", 1, Frame(0, {}, {}, {}, {HeightRect(-20, -20, 20, 20, 49)}), 100, 100, 256, false, List::Height, {{1, 1}}, {}, 49},
        {"prisons keep 60", 0, Frame(0, {}, {}, {}, {HeightRect(-20, -20, 20, 20, 60)}), 100, 100, 256, false, List::Height, {{1, 1}}, {}, 60},
        {"heights scale their corners, not their height", 0, Frame(0, {}, {}, {}, {HeightRect(-20, -20, 20, 20, 60)}), 96, 96, 512, false, List::Height, nine, Box(56, 56, 136, 136), 60},
        {"ending 1 left of the map: column 0", 0, Frame(0, {}, {ShapeRect(-100, -5, -11, 5)}), 10, 100, 256, false, List::Block, {{0, 1}}, {}, -1},
        {"ending 63 left of the map: column 0", 0, Frame(0, {}, {ShapeRect(-100, -5, -73, 5)}), 10, 100, 256, false, List::Block, {{0, 1}}, {}, -1},
        {"ending 65 left of the map: nowhere", 0, Frame(0, {}, {ShapeRect(-100, -5, -75, 5)}), 10, 100, 256, false, List::Block, {}, {}, -1},
        {"wholly right of the map: last column", 0, Frame(0, {}, {ShapeRect(100, -5, 150, 5)}), 250, 100, 256, false, List::Block, {{3, 1}}, Box(350, 95, 400, 105), -1},
        {"wholly below the map: last row", 0, Frame(0, {}, {ShapeRect(-5, 100, 5, 150)}), 100, 250, 256, false, List::Block, {{1, 3}}, {}, -1},
        {"wholly above the map: nowhere", 0, Frame(0, {}, {ShapeRect(-5, -150, 5, -100)}), 100, 10, 256, false, List::Block, {}, {}, -1},
        {"area kind 70", 0, Frame(70, {centred}, {}), 100, 100, 256, false, List::Area, {{1, 1}}, Box(80, 80, 120, 120), 0},
        {"area kind 611", 0, Frame(611, {centred}, {}), 100, 100, 256, false, List::Area, {{1, 1}}, {}, 0},
        {"area kind 570", 2, Frame(570, {centred}, {}), 100, 100, 256, false, List::Area, {{1, 1}}, {}, 1},
        {"area kind 71", 0, Frame(71, {centred}, {}), 100, 100, 256, false, List::Area, {{1, 1}}, {}, 2},
        {"an area is not walkable ground", 0, Frame(71, {centred}, {}), 100, 100, 256, false, List::Walk, {}, {}, -1},
        {"prisons mirror an area by its corner pairs", 0, Frame(70, {rightOf}, {}), 100, 100, 256, true, List::Area, {{1, 1}}, {{120, 95}, {105, 95}, {105, 105}, {120, 105}}, 0},
        {"rocks mirror an area", 3, Frame(70, {rightOf}, {}), 100, 164, 256, true, List::Area, {{1, 2}}, {{95, 159}, {80, 159}, {80, 169}, {95, 169}}, 0},
        {"an area is stored scaled in the cells of its natural size", 0, Frame(70, {centred}, {}), 96, 96, 512, false, List::Area, {{1, 1}}, Box(56, 56, 136, 136), 0},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Installs this row's frame as the test set; it has to be there before the map that names
        // it is loaded.
        SetTestFrames({c.frame});
        // 4 x 4 cells make the map 256 units wide and high, which is what the edge rows are
        // measured against.
        MapBuilder b(c.world, 4, 4);
        b.PlaceFrame(0, "x.fc3", "f", c.x, c.y, 0, c.scale, c.mirrored);
        ASSERT_TRUE(LoadBuiltMap(b));
        for (int32_t x = 0; x < 4; ++x)
            for (int32_t y = 0; y < 4; ++y) {
                // Cells are looked up by (column, row), the order used in the table.
                const bool listed =
                    std::find(c.cells.begin(), c.cells.end(), std::pair{x, y}) != c.cells.end();
                const std::vector<Entry> entries = EntriesOf(x, y, c.list);
                // An assertion, not an expectation, because entries[0] is read below. It ends the
                // whole test, so the rows after a failing one don't run.
                ASSERT_EQ(entries.size(), listed ? 1u : 0u) << x << "," << y;
                if (!listed)
                    continue;
                // Rows that are only about the cells or the number leave the corners empty.
                if (!c.corners.empty()) {
                    EXPECT_EQ(entries[0].corners, c.corners);
                }
                EXPECT_EQ(entries[0].extra, c.extra);
            }
    }
}

// The lists follow the file order of the frames, which are sorted only afterwards; a shape spanning
// cells is copied into each, columns first.
TEST(CellShapes, ListsFollowTheFileOrderOfTheFrames) {
    TTestFrame standing{"standing", 8};
    standing.Sight = {ShapeRect(0, 0, 1, 1)};
    standing.Block = {ShapeRect(0, 0, 1, 1), ShapeRect(2, 2, 3, 3)};
    TTestFrame ground{"ground", 2};
    ground.Sight = {ShapeRect(5, 5, 6, 6)};
    ground.Block = {ShapeRect(-80, 4, 4, 5)}; // reaches the cell to the left
    SetTestFrames({standing, ground});
    MapBuilder b(0, 4, 4);
    // Both frames stand on the same point, so sorting goes by layer alone and puts the second one
    // first. That makes file order and sorted order differ.
    b.PlaceFrame(0, "x.fc3", "standing", 100, 100);
    b.PlaceFrame(0, "x.fc3", "ground", 100, 100);
    ASSERT_TRUE(LoadBuiltMap(b));
    const TMapCell *cell = MapCellAt(0, 1, 1);
    ASSERT_EQ(cell->Frames[0].Layer, 2); // sorted
    ASSERT_EQ(cell->SightQuads.size(), 2u);
    EXPECT_EQ(cell->SightQuads[0].P[0].X, 100);
    // 100 + 5, from the ground frame: second in the list although it is now first in the cell.
    EXPECT_EQ(cell->SightQuads[1].P[0].X, 105);
    const std::vector<TWalkBlockQuad> &blocks = *BaseBlockQuadsAt(0, 1, 1);
    ASSERT_EQ(blocks.size(), 3u);
    // The second block of the standing frame, 100 + 2. Its blocks stay together ahead of the
    // ground frame's, which starts at 100 - 80 = 20.
    EXPECT_EQ(blocks[1].P[0].X, 102);
    EXPECT_EQ(blocks[2].P[0].X, 20);
    ASSERT_EQ(BaseBlockQuadsAt(0, 0, 1)->size(), 1u);
    // The copy in the left cell isn't cut at the cell border at 64: its right edge is still 100 +
    // 4.
    EXPECT_EQ((*BaseBlockQuadsAt(0, 0, 1))[0].P[1].X, 104);
}

// A menu scene builds no shape lists.
TEST(CellShapes, MenuScenesHaveNone) {
    TTestFrame f{"f", 8};
    // A shape of every kind, so the empty lists below can't come from a frame that has none.
    f.Walk = f.Block = f.Sight = {ShapeRect(-5, -5, 5, 5)};
    f.Heights = {HeightRect(-5, -5, 5, 5, 9)};
    SetTestFrames({f});
    MapBuilder b(0, 4, 4);
    b.PlaceFrame(0, "x.fc3", "f", 100, 100);
    // The second argument loads the map as a menu scene.
    ASSERT_TRUE(LoadBuiltMap(b, true));
    const TMapCell *cell = MapCellAt(0, 1, 1);
    // The frame itself is still placed; just its shapes are left out.
    EXPECT_EQ(cell->FrameCount(), 1);
    EXPECT_TRUE(cell->WalkQuads.empty() && cell->BlockQuads.empty() && cell->SightQuads.empty() &&
                cell->HeightQuads.empty());
}
