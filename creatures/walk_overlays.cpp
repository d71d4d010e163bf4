/*
 * Paints the walk-space debug data straight from the map tables with immediate-mode GL.
 * DrawWalkSpaceOverlays reads the Form2 check boxes and calls the overlay for each one set. An
 * overlay records its error site, holds a TFlatDrawing for its scope, sets a colour and sends map
 * coordinates through Vertex, which moves them into the view. The overlays only read the tables,
 * so they can be switched on in any combination.
 */
#include "creatures/walk_overlays.h"

#include <algorithm>
#include <string>

#include "core/debug_form.h"
#include "core/err_sites.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/walk_tests.h"
#include "creatures/nearest_containers.h"
#include "creatures/walk_graph.h"
#include "data/map_data.h"
#include "platform/gl.h"
#include "render/font_text.h"
#include "world/ramps.h"
#include "world/world_tables.h"

namespace {

// Untextured drawing for the life of the object; texturing and the point size are put back as they
// were found.
class TFlatDrawing {
public:
    // The initialiser list runs before the body, so textured_ holds the state from before the
    // Disable. With the default size of 1, sized_ stays false and neither end touches the point
    // size.
    explicit TFlatDrawing(float pointSize = 1)
        : textured_(gl.IsEnabled(GL_TEXTURE_2D) != 0), sized_(pointSize != 1) {
        gl.Disable(GL_TEXTURE_2D);
        if (sized_)
            gl.PointSize(pointSize);
    }
    // Texturing comes back only if it was on at construction, so an untextured caller stays
    // untextured.
    ~TFlatDrawing() {
        if (sized_)
            gl.PointSize(1);
        if (textured_)
            gl.Enable(GL_TEXTURE_2D);
    }
    // A copy would run the restoring destructor a second time, perhaps while the first object is
    // still drawing.
    TFlatDrawing(const TFlatDrawing &) = delete;
    TFlatDrawing &operator=(const TFlatDrawing &) = delete;

private:
    bool textured_, sized_;
};

// Takes map coordinates: with ViewX at 1000, a map X of 1040 is drawn at 40.
void Vertex(int32_t x, int32_t y) {
    gl.Vertex2i(x - ViewX, y - ViewY);
}

// The line loop joins the last corner to the first, so the corners must follow one another around
// the quad.
void QuadLoop(const TQuad32 &q) {
    gl.Begin(GL_LINE_LOOP);
    for (const TMapPoint32 &p : q.P)
        Vertex(p.X, p.Y);
    gl.End();
}

// Colour and point size must be set before the call, since GL does not accept a size change
// between Begin and End.
void Points(std::initializer_list<TMapPoint32> points) {
    gl.Begin(GL_POINTS);
    for (const TMapPoint32 &p : points)
        Vertex(p.X, p.Y);
    gl.End();
}

// Every cell of the current floor.
template <typename F> void ForFloorCells(F f) {
    for (uint32_t x = 0; x < MapWidth; ++x)
        for (uint32_t y = 0; y < MapHeight; ++y)
            if (const TMapCell *cell =
                    MapCellAt(CurrentFloor, static_cast<int32_t>(x), static_cast<int32_t>(y)))
                f(*cell, static_cast<int32_t>(x), static_cast<int32_t>(y));
}

// The first player's position as a 2 x 2 block (nothing while there is no player).
void FirstPlayerBlock(uint8_t r, uint8_t g, uint8_t b) {
    if (PlayerCount == 0)
        return;
    const TPlayerRec &p = PlayerRecords[0];
    gl.Color3ub(r, g, b);
    Points({{p.X, p.Y}, {p.X + 1, p.Y}, {p.X, p.Y + 1}, {p.X + 1, p.Y + 1}});
}

// The member pointer picks which of the cell's quad lists is drawn. The colour is set once because
// QuadLoop leaves it alone.
void CellQuads(const std::vector<TQuad32> TMapCell::*list, uint8_t r, uint8_t g, uint8_t b) {
    gl.Color3ub(r, g, b);
    ForFloorCells([&](const TMapCell &cell, int32_t, int32_t) {
        for (const TQuad32 &q : cell.*list)
            QuadLoop(q);
    });
}

} // namespace

void DrawWalkPoints() {
    SetErrSite(5150);
    TFlatDrawing flat;
    gl.Color3ub(255, 255, 0);
    for (int32_t i = 0; i < WalkPointsInMap(); ++i) {
        const TWalkPoint &w = WalkPoints[i];
        // A plus of five points: a walk point at (50, 60) covers X 49 to 51 and Y 59 to 61.
        if (w.Floor == CurrentFloor)
            Points({{w.X, w.Y}, {w.X - 1, w.Y}, {w.X + 1, w.Y}, {w.X, w.Y - 1}, {w.X, w.Y + 1}});
    }
}

void DrawWalkWays() {
    SetErrSite(5151);
    TFlatDrawing flat;
    const uint32_t n = WalkPointsInMap();
    for (uint32_t i = 0; i < n; ++i) {
        const TWalkPoint &w = WalkPoints[i];
        const auto links = static_cast<size_t>(UsableLinks(w));
        // Open links stand before closed ones in a point's list, an order CloseWalkLinks and
        // ReopenWalkLinks keep by swapping entries. With 5 usable links and 3 open, k of 0 to 2 is
        // drawn cyan and 3 to 4 red.
        const auto open = static_cast<size_t>(OpenLinks(w));
        for (size_t k = 0; k < links; ++k) {
            // A link may name a point beyond the table, so it is tested before it is used as an
            // index.
            if (w.Links[k] >= n)
                continue;
            const TWalkPoint &t = WalkPoints[w.Links[k]];
            // One end on the current floor is enough, so a link between two floors shows on both.
            if (w.Floor != CurrentFloor && t.Floor != CurrentFloor)
                continue;
            if (k < open)
                gl.Color3ub(0, 200, 200);
            else
                gl.Color3ub(255, 70, 70);
            gl.Begin(GL_LINES);
            Vertex(w.X, w.Y);
            Vertex(t.X, t.Y);
            gl.End();
        }
    }
}

void DrawNWSpaceTriangles() {
    SetErrSite(5152);
    TFlatDrawing flat;
    // The alpha of 64 gives about a quarter of full strength only if blending is already enabled;
    // it is not switched on here.
    gl.Color4ub(0, 0, 255, 64);
    for (const TNWTriangle &t : NWTriangles) {
        gl.Begin(GL_TRIANGLES);
        for (const TMapPoint16 &p : t.P)
            Vertex(p.X, p.Y);
        gl.End();
    }
}

void DrawNWalkRects() {
    SetErrSite(5153);
    TFlatDrawing flat;
    CellQuads(&TMapCell::BlockQuads, 255, 0, 0);
    FirstPlayerBlock(255, 255, 0);
    if (WorldNumber != 1)
        return;
    gl.Color3ub(255, 255, 255);
    const uint32_t n = BeastPointsInMap();
    for (uint32_t i = 0; i < n; ++i)
        if (BeastPoints[i].Floor == CurrentFloor)
            Points({{BeastPoints[i].X, BeastPoints[i].Y}});
}

void DrawWalkRects() {
    SetErrSite(5154);
    TFlatDrawing flat;
    CellQuads(&TMapCell::WalkQuads, 255, 100, 0);
    FirstPlayerBlock(255, 255, 255);
}

void DrawNSightsPolys() {
    SetErrSite(5155);
    TFlatDrawing flat;
    CellQuads(&TMapCell::SightQuads, 255, 100, 0);
}

void DrawNWalkRects2() {
    SetErrSite(5156);
    TFlatDrawing flat;
    gl.Color3ub(0, 255, 0);
    // These are the quads from before GrowBlockQuads ran. A floor that has not been built gives
    // nullptr and draws nothing.
    ForFloorCells([](const TMapCell &, int32_t x, int32_t y) {
        if (const std::vector<TWalkBlockQuad> *base = BaseBlockQuadsAt(CurrentFloor, x, y))
            for (const TWalkBlockQuad &q : *base)
                QuadLoop(q);
    });
    FirstPlayerBlock(255, 255, 0);
    // Every ramp: its corners, then the same corners raised by their heights.
    const int32_t ramps = RampsInMap();
    for (int32_t i = 0; i < ramps; ++i) {
        const TRamp &r = Ramps[i];
        TQuad32 raised;
        for (int k = 0; k < 4; ++k)
            raised.P[k] = {r.Corners[k].X, r.Corners[k].Y - r.CornerHeights[k]};
        gl.Color3ub(0, 255, 0);
        QuadLoop({r.Corners[0], r.Corners[1], r.Corners[2], r.Corners[3]});
        gl.Color3ub(0, 0, 255);
        QuadLoop(raised);
    }
}

void DrawContainerWalkPoints() {
    SetErrSite(5157);
    TFlatDrawing flat(2);
    const int32_t n = ContainersInMap();
    for (int32_t i = 0; i < n; ++i) {
        const TContainer &c = Containers[i];
        if (c.Floor != CurrentFloor)
            continue;
        gl.Color3ub(255, 255, 200);
        Points({{c.UsePoint.X, c.UsePoint.Y}});
        gl.Color3ub(255, 255, 100);
        const int32_t k = ApproachPointsOf(c);
        // All approach points share one Begin and End pair; with none, the empty pair draws
        // nothing.
        gl.Begin(GL_POINTS);
        for (int32_t j = 0; j < k; ++j)
            Vertex(c.ApproachPoints[j].X, c.ApproachPoints[j].Y);
        gl.End();
    }
}

void DrawNearestContainers() {
    SetErrSite(5158);
    TFlatDrawing flat(2);
    ForFloorCells([](const TMapCell &cell, int32_t x, int32_t y) {
        for (int q = 0; q < 4; ++q) {
            if (cell.NearestContainers[q].empty())
                gl.Color3ub(255, 0, 0);
            else
                gl.Color3ub(0, 255, 0);
            // Bit 0 of q picks the column and bit 1 the row, with the dot in the middle of a
            // 32-unit quarter: q of 2 lands at offset (16, 48) in the cell.
            Points({{x * CellSize + 16 + 32 * (q & 1), y * CellSize + 16 + 32 * (q >> 1)}});
        }
    });
}

void DrawMT3Lines() {
    SetErrSite(5159);
    TFlatDrawing flat;
    gl.Color3ub(255, 0, 255);
    // The count is clamped to the table's capacity, so the loop stays inside WalkLineList even if
    // the counter has run past it.
    const int32_t n = WalkLinesInList();
    for (int32_t i = 0; i < n; ++i) {
        gl.Begin(GL_LINES);
        Vertex(WalkLineList[i].X1, WalkLineList[i].Y1);
        Vertex(WalkLineList[i].X2, WalkLineList[i].Y2);
        gl.End();
    }
}

void DrawDoorWalkPoints() {
    SetErrSite(5160);
    // Declared outside the inner block because the count is needed after it. That block ends first
    // so that TFlatDrawing restores texturing before the text is drawn.
    int32_t outside = 0;
    {
        TFlatDrawing flat(3);
        auto mark = [&](int32_t x, int32_t y, int32_t floor) {
            // The test comes before the floor check, so the count covers every floor while dots
            // appear only on the current one. Two bad door sides on another floor give a message
            // of 2 with no red dot in view.
            const bool in = InWalkSpace(x, y, floor);
            if (!in)
                ++outside;
            if (floor != CurrentFloor)
                return;
            if (in)
                gl.Color3ub(0, 255, 0);
            else
                gl.Color3ub(255, 0, 0);
            Points({{x, y}});
        };
        const int32_t doors = DoorsInMap();
        for (int32_t i = 0; i < doors; ++i) {
            mark(Doors[i].SideA.X, Doors[i].SideA.Y, Doors[i].Floor);
            mark(Doors[i].SideB.X, Doors[i].SideB.Y, Doors[i].Floor);
        }
        // Every level map has its gate; with no map loaded there is none to mark.
        if (MapLayerCount > 0)
            mark(ExitGate.TargetX, ExitGate.TargetY, ExitGate.Floor);
    }
    if (outside > 0)
        DrawTextCentered(std::to_string(outside) + " Walk points of DOORS or EXIT are not in walk space!!",
                         400, 300, 255, 0, 0, 255);
}

void DrawWalkSpaceOverlays() {
    SetErrSite(5161);
    if (Form2.CheckBox3)
        DrawWalkPoints();
    if (Form2.CheckBox7)
        DrawWalkWays();
    if (Form2.CheckBox6)
        DrawNWSpaceTriangles();
    if (Form2.CheckBox4)
        DrawNWalkRects();
    if (Form2.CheckBox13)
        DrawWalkRects();
    if (Form2.CheckBox16)
        DrawNSightsPolys();
    if (Form2.CheckBox5)
        DrawNWalkRects2();
    if (Form2.CheckBox12)
        DrawContainerWalkPoints();
    if (Form2.CheckBox25)
        DrawNearestContainers();
    if (Form2.CheckBox15)
        DrawMT3Lines();
    if (Form2.CheckBox21)
        DrawDoorWalkPoints();
}
