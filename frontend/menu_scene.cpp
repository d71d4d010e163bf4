/*
 * Draws the moving map behind the menus and owns everything that map needs. LoadMenuScene loads
 * the map once, and TakeOverMenuScene moves its floor, grids, rivers, sway records and fog out of
 * the map loader's globals, so that the loader can be used again for a game. DrawMenuScene then
 * advances the animation by FrameTicks and draws ground, rivers, sprites, ground-row objects and
 * fog, in that order. With FrameSavings, the parts that stand still are drawn once into a kept
 * picture, and SceneSignature decides when it must be drawn anew. UnloadMenuScene drops the scene,
 * after which LoadMenuScene may load it again.
 */
#include "frontend/menu_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/random.h"
#include "core/window_layout.h"
#include "data/graphics_sets.h"
#include "data/map_loader.h"
#include "platform/gl.h"
#include "render/draw_pass.h"
#include "render/enlarged_picture.h"
#include "render/gl_context.h"
#include "render/ink_scissor.h"
#include "render/kept_picture.h"
#include "render/quad.h"
#include "world/rivers.h"
#include "world/terrain_drawing.h"
#include "world/thrown_stones.h"
#include "world/world_tables.h"

// Set as soon as a load is tried, even when it fails; whether there is a scene to draw is told by
// MenuSceneCells not being null.
uint8_t MenuSceneLoaded = 0;
uint16_t MenuSceneWidth = 0;
uint16_t MenuSceneHeight = 0;
// Points into SceneFloor, which owns the storage. Cells are stored column by column with a fixed
// stride: cell (x, y) is at x * MaxMapSize + y, whatever the scene's size.
TMapCell **MenuSceneCells = nullptr;
TGroundFrameRow *MenuSceneGround = nullptr;
// The vertex grids are stored row by row, unlike the cells, and hold one more vertex than there
// are cells in both directions.
std::vector<uint16_t> MenuSceneHeights;
std::vector<uint8_t> MenuSceneShades;
std::vector<uint8_t> MenuSceneAlphas;
std::vector<TLightGridVertex> MenuSceneLightGrid;
TRiver MenuSceneRivers[MenuSceneRiverCapacity];
uint16_t MenuSceneRiverCount = 0;
std::vector<TSwaySprite> MenuSceneSway;
uint16_t MenuSceneSwayCount = 0;
TFogLayer MenuSceneFog;

namespace {

constexpr int32_t SiteLoadMenuScene = 7120;
constexpr int32_t SiteDrawMenuScene = 7121;
constexpr int32_t SiteUpdateMenuScene = 7122;
constexpr int SetMenuEffects = 18;
constexpr int RiverPictureFrame = 0;
constexpr int FogPictureFrame = 1;

// The storage of the scene's floor, taken from the map loader.
TTakenFloor SceneFloor;

// The scene's drawing space on the window, taken at the start of each drawing.
TUnitsToWindow SceneWindow;

// A row of tiles has one more vertex than it has cells: a scene 20 cells wide has 21 vertices in a
// row, so vertex (1, 2) is at 2 * 21 + 1 = 43.
int32_t VertexRow() {
    return MenuSceneWidth + 1;
}

size_t VertexCount() {
    return static_cast<size_t>(MenuSceneWidth + 1) * (MenuSceneHeight + 1);
}

// The scene's frames are looked up by set and frame each time: the frame records may be loaded again.
const TFrameRec *SceneFrame(const TPlacedFrame &f) {
    return GetFrame(f.Set, f.Frame);
}

// A frame without a record or without a place in an atlas has nothing to bind, so the drawing
// functions skip it.
bool Textured(const TFrameRec *r) {
    return r != nullptr && r->InAtlas != 0;
}

// Visits the frames row by row from the top, which fixes the drawing order. The visitor gets a
// reference into the cell's own storage, and AddSceneItem keeps its address, so a visitor must not
// take the frame by value when it passes it on.
template <typename F> void ForEachSceneFrame(F visit) {
    if (MenuSceneCells == nullptr)
        return;
    for (int32_t y = 0; y < MenuSceneHeight; ++y)
        for (int32_t x = 0; x < MenuSceneWidth; ++x) {
            const TMapCell *cell = MenuSceneCells[x * MaxMapSize + y];
            if (cell == nullptr)
                continue;
            // The frames below the ground rows; those come through the terrain walk.
            const int32_t last =
                std::min<int32_t>(cell->LowerLast, static_cast<int32_t>(cell->Frames.size()) - 1);
            for (int32_t i = 0; i <= last; ++i)
                visit(cell->Frames[static_cast<size_t>(i)]);
        }
}

// Scene sprite corners: x0, y0, x1, y1 of a frame placed at (x, y) in view units.
struct TSceneBox {
    int32_t X0, Y0, X1, Y1;
};

// The placed point matches position 256 of the frame's own coordinates, and a Scale of 256 is full
// size. With x = 300, Left = 200, Width = 100 and Scale = 128, X0 is 300 - 56 * 128 / 256 = 272
// and X1 is 272 + 50 = 322. Lift is taken from Y0, and so from Y1 as well, which moves the whole
// sprite up.
TSceneBox SpriteBox(const TFrameRec &r, const TPlacedFrame &f) {
    const int32_t s = f.Scale;
    const int32_t x = f.X - MenuSceneViewX, y = f.Y - MenuSceneViewY;
    TSceneBox b;
    b.X0 = x - (256 - r.Left) * s / 256;
    b.Y0 = y - (256 - r.Top) * s / 256 - f.Lift;
    b.X1 = b.X0 + r.Width * s / 256;
    b.Y1 = b.Y0 + r.Height * s / 256;
    return b;
}

void Corner(float x, float y, float u, float v) {
    gl.TexCoord2f(u, v);
    gl.Vertex2f(x, y);
}

void DrawSceneSprite(const TPlacedFrame &f) {
    const TFrameRec *r = SceneFrame(f);
    if (!Textured(r))
        return;
    const TSceneBox b = SpriteBox(*r, f);
    // Mirroring swaps the texture's left and right edges only; the box on the screen stays where
    // it is.
    const float left = f.Mirrored ? r->U1 : r->U0, right = f.Mirrored ? r->U0 : r->U1;
    DrawPass = TDrawPass::Sprites;
    BindTextureOnce(r->Texture);
    gl.Begin(GL_TRIANGLE_FAN);
    // State serves as the brightness, the same value on all three channels.
    gl.Color4ub(f.State, f.State, f.State, 255);
    Corner(static_cast<float>(b.X0), static_cast<float>(b.Y0), left, r->V0);
    Corner(static_cast<float>(b.X0), static_cast<float>(b.Y1), left, r->V1);
    Corner(static_cast<float>(b.X1), static_cast<float>(b.Y1), right, r->V1);
    Corner(static_cast<float>(b.X1), static_cast<float>(b.Y0), right, r->V0);
    gl.End();
    TriangleCount += 2;
}

// Draws at full brightness and takes no account of State or Mirrored, unlike DrawSceneSprite.
void DrawScenePlainSprite(const TPlacedFrame &f) {
    const TFrameRec *r = SceneFrame(f);
    if (!Textured(r))
        return;
    const TSceneBox b = SpriteBox(*r, f);
    DrawPass = TDrawPass::Sprites;
    BindTextureOnce(r->Texture);
    gl.Begin(GL_TRIANGLE_FAN);
    gl.Color4ub(255, 255, 255, 255);
    Corner(static_cast<float>(b.X0), static_cast<float>(b.Y0), r->U0, r->V0);
    Corner(static_cast<float>(b.X0), static_cast<float>(b.Y1), r->U0, r->V1);
    Corner(static_cast<float>(b.X1), static_cast<float>(b.Y1), r->U1, r->V1);
    Corner(static_cast<float>(b.X1), static_cast<float>(b.Y0), r->U1, r->V0);
    gl.End();
    TriangleCount += 2;
}

// Turns a timer into an index of 0..255 into the ease table: timer 30 of period 120 gives 30 * 255
// / 120 = 63. A period of zero or less gives 0, which leaves a movement at its starting point and
// avoids the division.
float Ease(int32_t timer, int32_t period) {
    return period > 0 ? EaseTable[std::clamp(timer * 255 / period, 0, 255)] : 0.0f;
}

// The top corners move with the two parts of the sway record; a frame whose record does not exist is
// drawn as a plain sprite.
void DrawSceneSwaySprite(const TPlacedFrame &f, uint8_t brightness) {
    const TSwaySprite *w = SceneSwayOf(f);
    if (w == nullptr) {
        DrawScenePlainSprite(f);
        return;
    }
    const TFrameRec *r = SceneFrame(f);
    if (!Textured(r))
        return;
    const TSceneBox b = SpriteBox(*r, f);
    // The two top corners move on their own timers: elements 0 and 1 are the x and y of the left
    // corner, 2 and 3 those of the right one. The bottom corners get no offset, so the sprite
    // bends from a fixed foot.
    const float e1 = Ease(w->Timer1, w->Period1), e2 = Ease(w->Timer2, w->Period2);
    const float lx = w->From[0] + (w->To[0] - w->From[0]) * e1,
                ly = w->From[1] + (w->To[1] - w->From[1]) * e1;
    const float rx = w->From[2] + (w->To[2] - w->From[2]) * e2,
                ry = w->From[3] + (w->To[3] - w->From[3]) * e2;
    const float x[4] = {static_cast<float>(b.X0) + lx, static_cast<float>(b.X1) + rx,
                        static_cast<float>(b.X1), static_cast<float>(b.X0)};
    const float y[4] = {static_cast<float>(b.Y0) + ly, static_cast<float>(b.Y0) + ry,
                        static_cast<float>(b.Y1), static_cast<float>(b.Y1)};
    const float u[4] = {r->U0, r->U1, r->U1, r->U0}, v[4] = {r->V0, r->V0, r->V1, r->V1};
    DrawPass = TDrawPass::SwaySprites;
    BindTextureOnce(r->Texture);
    // Kept as a callable so that the same drawing can be handed to DrawInkOnly or run directly.
    const auto fan = [&] {
        gl.Begin(GL_TRIANGLE_FAN);
        gl.Color4ub(brightness, brightness, brightness, 255);
        for (int k = 0; k < 4; ++k)
            Corner(x[k], y[k], u[k], v[k]);
        gl.End();
    };
    // With the savings, only the pixels that can show the frame's ink.
    if (FrameSavings)
        DrawInkOnly(*r, x, y, u, v, SceneWindow, fan);
    else
        fan();
    TriangleCount += 2;
}

void DrawSceneGroundTile(const TPlacedFrame &f, bool blend) {
    const TFrameRec *r = SceneFrame(f);
    if (!Textured(r) || r->PixelSize == 0)
        return;
    // The tile's place in the vertex grids comes from its map position, before the view is
    // subtracted. A tile that lies outside the grids is not drawn.
    const int32_t v = SceneTileVertex(f.X, f.Y);
    if (v < 0)
        return;
    const int32_t x = f.X - MenuSceneViewX, y = f.Y - MenuSceneViewY;
    const int32_t row = VertexRow();
    // Clockwise from the top left, in the same order as the offsets and texture corners below.
    // With 21 vertices in a row and v = 43, the corners are 43, 44, 65 and 64.
    const int32_t corners[4] = {v, v + 1, v + row + 1, v + row};
    const float cx[4] = {0, 64, 64, 0}, cy[4] = {0, 0, 64, 64};
    const float u[4] = {r->U0, r->U1, r->U1, r->U0}, tv[4] = {r->V0, r->V0, r->V1, r->V1};
    DrawPass = blend ? TDrawPass::GroundBlended : TDrawPass::GroundOpaque;
    BindTextureOnce(r->Texture);
    gl.Begin(GL_TRIANGLE_FAN);
    for (int k = 0; k < 4; ++k) {
        const size_t i = static_cast<size_t>(corners[k]);
        const TLightGridVertex &light = MenuSceneLightGrid[i];
        // The first tile of a cell is opaque; one laid over it takes its alpha from the vertices,
        // so that it can fade out towards some of its corners.
        gl.Color4ub(light.Red, light.Green, light.Blue, blend ? MenuSceneAlphas[i] : 255);
        gl.TexCoord2f(u[k], tv[k]);
        // The height is subtracted because y grows downwards. Neighbouring tiles read the same
        // vertex and so bend together along their common edge.
        gl.Vertex2f(static_cast<float>(x) + cx[k], static_cast<float>(y) + cy[k] - MenuSceneHeights[i]);
    }
    gl.End();
    TriangleCount += 2;
}

// Turns the shades into grey light for the ground. It must run before SceneSignature, which reads
// the red channel as part of what the kept picture was drawn from.
void ResetSceneVertexLight() {
    for (int32_t vy = 0; vy < MenuSceneHeight; ++vy)
        for (int32_t vx = 0; vx < MenuSceneWidth; ++vx) {
            const size_t i = static_cast<size_t>(vy) * VertexRow() + vx;
            TLightGridVertex &light = MenuSceneLightGrid[i];
            light.Red = light.Green = light.Blue = MenuSceneShades[i];
        }
}

// Boxes that only touch the edge of the 800 x 600 view count as visible.
bool BandMeetsView(const TRiverSegmentBox &b) {
    return b.MaxX >= MenuSceneViewX && b.MaxY >= MenuSceneViewY && b.MinX <= MenuSceneViewX + 800 &&
           b.MinY <= MenuSceneViewY + 600;
}

void DrawSceneRivers() {
    const TFrameRec *picture = GetFrame(SetMenuEffects, RiverPictureFrame);
    if (!Textured(picture))
        return;
    DrawPass = TDrawPass::Rivers;
    BindTextureOnce(picture->Texture);
    // TexOffset pushes the texture coordinates past the picture's edge, so the picture has to
    // repeat in order to flow.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    for (int32_t k = 0; k < MenuSceneRiversKept(); ++k) {
        const TRiver &river = MenuSceneRivers[k];
        const size_t n = static_cast<size_t>(std::max(river.PointsPerRow, 0));
        for (size_t band = 0; band < river.SegmentBoxes.size(); ++band) {
            // A band joins two neighbouring rows of points, so band 3 of a river with 5 points in
            // a row needs (3 + 2) * 5 = 25 points. A band whose lower row is not complete is
            // skipped instead of being read past the end.
            if (!BandMeetsView(river.SegmentBoxes[band]) || (band + 2) * n > river.Points.size())
                continue;
            gl.Begin(GL_TRIANGLE_STRIP);
            for (size_t i = 0; i < n; ++i) {
                const TRiverVertex &a = river.Points[band * n + i], &b = river.Points[(band + 1) * n + i];
                // Rivers are drawn at three quarters of their alpha, 200 becoming 150. The upper
                // point's value is used for both ends, so alpha does not change across a band.
                const uint8_t alpha = static_cast<uint8_t>(a.Alpha * 3 / 4);
                gl.TexCoord2f(a.U, a.V + river.TexOffset);
                gl.Color4ub(a.Red, a.Green, a.Blue, alpha);
                gl.Vertex2f(static_cast<float>(a.X - MenuSceneViewX),
                            static_cast<float>(a.Y - MenuSceneViewY));
                // A point has two texture rows: V when it is the upper edge of a band, VLower when
                // it is the lower edge of the band above it.
                gl.TexCoord2f(b.U, b.VLower + river.TexOffset);
                gl.Color4ub(b.Red, b.Green, b.Blue, alpha);
                gl.Vertex2f(static_cast<float>(b.X - MenuSceneViewX),
                            static_cast<float>(b.Y - MenuSceneViewY));
            }
            gl.End();
            // A strip of 2 * n vertices makes 2 * n - 2 triangles.
            TriangleCount += static_cast<int32_t>(2 * n) - 2;
        }
    }
}

// The fog's picture at twice its size, sampled nearest.
TEnlargedPicture SceneFogPicture;

void FogVertex(const TFogLayer &fog, int32_t i, int32_t j, int32_t c, int32_t r, float ox, float oy) {
    const int32_t s = fog.CellWidth;
    // The cell index wraps around the grid, so a limited number of fog cells can cover a view that
    // has scrolled by any distance.
    const TFogCell &v = fog.Cells[(i + c) % FogGridSize][(j + r) % FogGridSize];
    // The picture spans 8 cells. The texture place follows the lattice index including its start,
    // so the picture stays with its cells when the start moves on by one.
    gl.TexCoord2f(static_cast<float>(i + c) / 8.0f, static_cast<float>(j + r) / 8.0f);
    gl.Color4ub(static_cast<uint8_t>(v.R), static_cast<uint8_t>(v.G), static_cast<uint8_t>(v.B),
                static_cast<uint8_t>(v.Alpha));
    gl.Vertex2f(static_cast<float>(i * s) + ox + v.DriftX, static_cast<float>(j * s) + oy + v.DriftY);
}

void DrawSceneFog(const TFogLayer &fog) {
    const int32_t s = fog.CellWidth;
    const TFrameRec *picture = GetFrame(SetMenuEffects, FogPictureFrame);
    if (s <= 0 || !Textured(picture))
        return;
    float ox = 0, oy = 0;
    int32_t c = 0, r = 0;
    // Each axis is worked out by itself: where the lattice starts on the screen, and which cell
    // stands there.
    FogLatticeStart(fog.OffsetX, MenuSceneViewX, fog.SpanX, s, ox, c);
    FogLatticeStart(fog.OffsetY, MenuSceneViewY, fog.SpanY, s, oy, r);
    // With cells 64 wide this gives 12 + 3 = 15 columns and 9 + 3 = 12 rows. The extra ones leave
    // room for cells cut by the edges and for the drift of the vertices.
    const int32_t columns = 800 / s + 3, rows = 600 / s + 3;
    DrawPass = TDrawPass::Fog;
    BindTextureOnce(SceneFogPicture.TextureOf(*picture));
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // A fog pixel of alpha 0 blends to what lies under it, so the alpha test that would drop it changes
    // nothing; with the savings it is left off, a test less for each pixel of a screen of fog.
    if (FrameSavings)
        gl.Disable(GL_ALPHA_TEST);
    // Each strip joins lattice row j with the row above it, which is why the loop starts at 1.
    for (int32_t j = 1; j <= rows; ++j) {
        gl.Begin(GL_TRIANGLE_STRIP);
        for (int32_t i = 0; i <= columns; ++i) {
            FogVertex(fog, i, j, c, r, ox, oy);
            FogVertex(fog, i, j - 1, c, r, ox, oy);
        }
        gl.End();
        TriangleCount += 2 * columns;
    }
    if (FrameSavings)
        gl.Enable(GL_ALPHA_TEST);
}

// Moves every fog cell between a from-value and a to-value, with separate timers for alpha and
// drift, then scrolls the whole layer. Alpha changes evenly, while drift goes through the ease
// table.
void UpdateSceneFog(TFogLayer &fog) {
    for (auto &column : fog.Cells)
        for (TFogCell &v : column) {
            // The end of the period is tested before the timer advances. On that frame only the
            // next target is chosen, and the value shown stays as it was. With a timer that is not
            // negative, the other branch is reached only with a period above zero, so its division
            // is sound.
            if (v.AlphaTimer + FrameTicks >= v.AlphaPeriod) {
                v.AlphaTimer = 0;
                v.AlphaPeriod = static_cast<int16_t>(280 + Random(180));
                // The old target becomes the new start, so the fog goes on from where it was
                // heading without a jump.
                v.AlphaFrom = v.AlphaTo;
                v.AlphaTo = static_cast<int16_t>(Random(150));
            } else {
                // From 40 to 100 with timer 70 of period 280, alpha is 40 + 60 * 70 / 280 = 55.
                v.Alpha = static_cast<int16_t>(v.AlphaFrom +
                                               (v.AlphaTo - v.AlphaFrom) * v.AlphaTimer / v.AlphaPeriod);
                v.AlphaTimer = static_cast<int16_t>(v.AlphaTimer + FrameTicks);
            }
            if (v.DriftTimer + FrameTicks >= v.DriftPeriod) {
                v.DriftTimer = 0;
                v.DriftPeriod = static_cast<int16_t>(200 + Random(100));
                v.DriftFrom[0] = v.DriftTo[0];
                v.DriftFrom[1] = v.DriftTo[1];
                v.DriftTo[0] = static_cast<int16_t>(Random(50) - 25);
                v.DriftTo[1] = static_cast<int16_t>(Random(50) - 25);
            } else {
                const float e = Ease(v.DriftTimer, v.DriftPeriod);
                v.DriftX = v.DriftFrom[0] + static_cast<float>(v.DriftTo[0] - v.DriftFrom[0]) * e;
                v.DriftY = v.DriftFrom[1] + static_cast<float>(v.DriftTo[1] - v.DriftFrom[1]) * e;
                v.DriftTimer = static_cast<int16_t>(v.DriftTimer + FrameTicks);
            }
        }
    fog.OffsetX += static_cast<float>(FrameTicks) * fog.SpeedX;
    fog.OffsetY += static_cast<float>(FrameTicks) * fog.SpeedY;
    // Keeps the scroll within one span. A single span is added or taken away in a frame, which is
    // enough while a frame's step is shorter than the span.
    for (auto [offset, wrap] : {std::pair{&fog.OffsetX, fog.SpanX}, std::pair{&fog.OffsetY, fog.SpanY}}) {
        if (*offset > static_cast<float>(wrap))
            *offset -= static_cast<float>(wrap);
        else if (*offset < 0.0f)
            *offset += static_cast<float>(wrap);
    }
}

// Ground tiles cell by cell: a blended tile blends only over a tile of its own cell.
void DrawSceneGround() {
    for (int32_t y = 0; y < MenuSceneHeight; ++y)
        for (int32_t x = 0; x < MenuSceneWidth; ++x) {
            const TMapCell *cell = MenuSceneCells[x * MaxMapSize + y];
            if (cell == nullptr)
                continue;
            // Starts anew for each cell, so the lowest tile of every cell is drawn opaque.
            bool blend = false;
            const int32_t last =
                std::min<int32_t>(cell->LowerLast, static_cast<int32_t>(cell->Frames.size()) - 1);
            for (int32_t i = 0; i <= last; ++i) {
                const TPlacedFrame &f = cell->Frames[static_cast<size_t>(i)];
                // Frames of other layers are sprites or standing objects and are drawn later from
                // the item list.
                if (f.Layer != 1 && f.Layer != 2)
                    continue;
                DrawSceneGroundTile(f, blend);
                // Only a tile of layer 2 makes the tiles after it blend; one of layer 1 leaves the
                // setting as it is.
                if (f.Layer == 2)
                    blend = true;
            }
        }
}

void ClearWindow() {
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
}

// What the scene draws after its ground, in its order: the rivers, the sprites, the standing sprites,
// then the ground-row objects. Still items look the same in every frame; the rest move. Box is where an
// item can draw, in the menu space, widened by how far it may sway.
struct TSceneItem {
    enum TKind : uint8_t { Rivers, Sprite, Standing, RowObject } Kind;
    // Null for the rivers; otherwise the address of a frame in the scene's own storage, valid only
    // until the scene is unloaded.
    const TPlacedFrame *Frame;
    int32_t Left, Top, Right, Bottom;
    bool Moves;
    bool Still; // drawn into the kept picture
};

// Kept between frames: while the kept picture holds, its moving items are drawn from this list
// without collecting them again.
std::vector<TSceneItem> SceneItems;
TKeptPicture SceneStill;
// The list CollectRowObject adds to, since the terrain walk's callback has no parameter for it. It
// is set only during the walk in CollectSceneItems.
std::vector<TSceneItem> *Collecting = nullptr;

// How far a sway record can move a top corner: its own points, or the widest new point (7 units).
int32_t SwayReach(const TSwaySprite &w) {
    float reach = 7;
    for (float v : w.From)
        reach = std::max(reach, std::fabs(v));
    for (float v : w.To)
        reach = std::max(reach, std::fabs(v));
    // A largest movement of 12.4 units gives 13 + 2 = 15. Rounding up and the margin keep the box
    // from being too small, which could let a still item into the picture wrongly.
    return static_cast<int32_t>(std::ceil(reach)) + 2;
}

void AddSceneItem(std::vector<TSceneItem> &items, TSceneItem::TKind kind, const TPlacedFrame &f, bool moves) {
    const TFrameRec *r = SceneFrame(f);
    if (!Textured(r))
        return;
    const TSceneBox b = SpriteBox(*r, f);
    // Still items get a small margin too, so that neighbours that nearly touch count as
    // overlapping.
    int32_t reach = 2;
    if (moves)
        if (const TSwaySprite *w = SceneSwayOf(f))
            reach = SwayReach(*w);
    // The smaller and larger values are sorted out here because Overlap expects ordered boxes.
    // Still begins as false and is decided by MarkStillItems.
    items.push_back({kind, &f, std::min(b.X0, b.X1) - reach, std::min(b.Y0, b.Y1) - reach,
                     std::max(b.X0, b.X1) + reach, std::max(b.Y0, b.Y1) + reach, moves, false});
}

// Stands in for DrawMenuSceneObject during the walk and records the frame instead of drawing it.
// The test for kinds 500 and 501 must agree with that function: an object that sways there but
// counts as still here would be frozen in the kept picture.
void CollectRowObject(const TPlacedFrame &Frame, int16_t) {
    const uint16_t kind = Frame.ObjectKind();
    const bool sways = Frame.IsMapObject && (kind == 500 || kind == 501) && SceneSwayOf(Frame) != nullptr;
    AddSceneItem(*Collecting, TSceneItem::RowObject, Frame, sways);
}

// Lists everything drawn after the ground, in drawing order. Both ways of drawing in DrawMenuScene
// rely on this order.
std::vector<TSceneItem> CollectSceneItems() {
    std::vector<TSceneItem> items;
    // The rivers are one item with an empty box; MarkStillItems puts the boxes of their bands in
    // its place.
    items.push_back({TSceneItem::Rivers, nullptr, 0, 0, 0, 0, true, false});
    ForEachSceneFrame([&](const TPlacedFrame &f) {
        if (f.Layer >= 3)
            AddSceneItem(items, TSceneItem::Sprite, f, false);
    });
    // A second pass over the cells, so that the standing sprites come after all sprites of layer 3
    // and above, and not just after those of their own cell.
    ForEachSceneFrame([&](const TPlacedFrame &f) {
        if (f.Layer == 0)
            AddSceneItem(items, TSceneItem::Standing, f, f.IsMapObject && SceneSwayOf(f) != nullptr);
    });
    // The ground-row objects in the order of the terrain walk.
    Collecting = &items;
    // The walk's callback is exchanged for the collector and put back afterwards. If it stayed, a
    // later walk would add to a list that is no longer there.
    const auto draw = TerrainCalls.MenuFrame;
    TerrainCalls.MenuFrame = CollectRowObject;
    TerrainCalls.Rect(0, 0, MenuSceneWidth * CellSize, MenuSceneHeight * CellSize, 0, MenuSceneWidth, 0);
    TerrainCalls.MenuFrame = draw;
    Collecting = nullptr;
    return items;
}

// Touching edges count as an overlap. A needless overlap only costs some drawing, while a missed
// one would change which item lies on top.
bool Overlap(const TSceneItem &a, const TSceneItem &b) {
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// The river bands as items, for the overlap test.
std::vector<TSceneItem> RiverBoxes() {
    // Bands are stored in scene coordinates and moved into view coordinates here, to match the
    // boxes of the sprites.
    std::vector<TSceneItem> boxes;
    for (int32_t k = 0; k < MenuSceneRiversKept(); ++k)
        for (const TRiverSegmentBox &b : MenuSceneRivers[k].SegmentBoxes)
            boxes.push_back({TSceneItem::Rivers, nullptr, b.MinX - MenuSceneViewX - 2,
                             b.MinY - MenuSceneViewY - 2, b.MaxX - MenuSceneViewX + 2,
                             b.MaxY - MenuSceneViewY + 2, true, false});
    return boxes;
}

// An item that does not move goes into the kept picture when nothing drawn before it and left out of
// the picture overlaps it: in every pixel, what the picture holds was drawn before everything drawn
// over it, as in a frame drawn in full.
void MarkStillItems(std::vector<TSceneItem> &items) {
    // The boxes of what has so far been left out of the picture, in drawing order.
    std::vector<TSceneItem> left;
    for (TSceneItem &item : items) {
        if (item.Kind == TSceneItem::Rivers) {
            const std::vector<TSceneItem> rivers = RiverBoxes();
            left.insert(left.end(), rivers.begin(), rivers.end());
            continue;
        }
        // Being left out passes on: a still tree over a river band is left out, and a later still
        // sprite that overlaps the tree is left out as well, even if it does not touch the river.
        // Otherwise the tree, drawn after the picture, would cover it.
        item.Still = !item.Moves && std::none_of(left.begin(), left.end(),
                                                 [&](const TSceneItem &l) { return Overlap(item, l); });
        if (!item.Still)
            left.push_back(item);
    }
}

void DrawSceneItem(const TSceneItem &item) {
    switch (item.Kind) {
    case TSceneItem::Rivers:
        DrawSceneRivers();
        break;
    case TSceneItem::Sprite:
        DrawSceneSprite(*item.Frame);
        break;
    case TSceneItem::Standing:
        // Standing map objects are drawn at full brightness, while ground-row objects take theirs
        // from State.
        if (item.Frame->IsMapObject)
            DrawSceneSwaySprite(*item.Frame, 255);
        else
            DrawScenePlainSprite(*item.Frame);
        break;
    case TSceneItem::RowObject:
        DrawMenuSceneObject(*item.Frame, 0);
        break;
    }
}

// What the kept picture is drawn from: the window, the scene's frames with their pictures' places, and
// the ground's vertices.
uint64_t SceneSignature() {
    uint64_t s = SignatureStart;
    // A scene in other storage counts as another scene. River offsets, sway timers and fog are
    // left out of the signature on purpose: they change all the time and are not in the picture.
    s = AddToSignature(s, reinterpret_cast<uintptr_t>(MenuSceneCells));
    s = AddToSignature(s, (uint64_t{MenuSceneWidth} << 16) | MenuSceneHeight);
    const auto frame = [&](const TPlacedFrame &f) {
        // The coordinates are cut to 16 bits before they are widened. A negative X such as -1
        // would otherwise fill all the higher bits and blot out the set and frame numbers.
        s = AddToSignature(s, (uint64_t{f.Set} << 48) ^ (uint64_t{f.Frame} << 32) ^
                                  (static_cast<uint64_t>(static_cast<uint16_t>(f.X)) << 16) ^
                                  static_cast<uint16_t>(f.Y));
        s = AddToSignature(s, (uint64_t{f.Layer} << 32) ^ (uint64_t{f.State} << 16) ^ uint64_t{f.Mirrored} ^
                                  (static_cast<uint64_t>(static_cast<uint16_t>(f.Scale)) << 40) ^
                                  (static_cast<uint64_t>(f.Lift) << 48));
        // Texture and atlas place count too, so a picture drawn from frames that have since been
        // loaded to other places is not used again.
        const TFrameRec *r = SceneFrame(f);
        if (r == nullptr)
            return;
        // The bits of the floats are copied, so even the smallest change of a coordinate shows in
        // the signature.
        uint32_t uv[4];
        std::memcpy(uv, &r->U0, 4);
        std::memcpy(uv + 1, &r->V0, 4);
        std::memcpy(uv + 2, &r->U1, 4);
        std::memcpy(uv + 3, &r->V1, 4);
        s = AddToSignature(s, (uint64_t{r->Texture} << 32) ^ r->InAtlas ^ (uint64_t(r->Width) << 8));
        s = AddToSignature(s, (uint64_t{uv[0]} << 32) ^ uv[1]);
        s = AddToSignature(s, (uint64_t{uv[2]} << 32) ^ uv[3]);
    };
    for (int32_t y = 0; y < MenuSceneHeight; ++y)
        for (int32_t x = 0; x < MenuSceneWidth; ++x)
            if (const TMapCell *cell = MenuSceneCells[x * MaxMapSize + y])
                for (const TPlacedFrame &f : cell->Frames)
                    frame(f);
    // Ground rows hold frames of their own, and a pair may have none.
    for (int32_t r = 0; r < MenuSceneHeight && MenuSceneGround != nullptr; ++r)
        for (const TGroundFramePair &pair : MenuSceneGround[r].Pairs)
            if (pair.Frame != nullptr)
                frame(*pair.Frame);
    // Light and alpha grids shorter than the heights count as 0 here instead of being read past
    // their end.
    for (size_t i = 0; i < MenuSceneHeights.size(); ++i) {
        const uint64_t light = i < MenuSceneLightGrid.size() ? MenuSceneLightGrid[i].Red : 0;
        s = AddToSignature(
            s, (uint64_t{MenuSceneHeights[i]} << 24) ^
                   (uint64_t{i < MenuSceneAlphas.size() ? MenuSceneAlphas[i] : uint8_t{0}} << 8) ^ light);
    }
    return s;
}

} // namespace

// Gives the top left vertex of the tile at a scene position, or -1 when the tile does not fit. In
// a scene 20 cells wide, the tile in column 3 of row 2 gives 2 * 21 + 3 = 45.
int32_t SceneTileVertex(int32_t X, int32_t Y) {
    if (X < 0 || Y < 0)
        return -1;
    const int32_t vx = X / CellSize, vy = Y / CellSize;
    if (vx + 1 > MenuSceneWidth || vy + 1 > MenuSceneHeight)
        return -1;
    const size_t v = static_cast<size_t>(vy) * VertexRow() + vx;
    // The bottom right corner has the highest index of the four, so testing it against each grid
    // covers the other three. For vertex 45 above it is 45 + 21 + 1 = 67.
    const size_t far = v + static_cast<size_t>(VertexRow()) + 1;
    if (far >= MenuSceneHeights.size() || far >= MenuSceneShades.size() || far >= MenuSceneAlphas.size() ||
        far >= MenuSceneLightGrid.size())
        return -1;
    return static_cast<int32_t>(v);
}

// The link is checked against both the count and the list. Null means that the frame has no sway
// record, and callers then treat it as a sprite that does not move.
const TSwaySprite *SceneSwayOf(const TPlacedFrame &Frame) {
    const uint16_t index = Frame.ObjectLink();
    if (index >= MenuSceneSwayCount || index >= MenuSceneSway.size())
        return nullptr;
    return &MenuSceneSway[index];
}

// Must run after the map is loaded and before FreeMap, while the globals of floor 0 still hold the
// map.
void TakeOverMenuScene() {
    SceneFloor = TakeFloorStorage(0);
    MenuSceneCells = SceneFloor.Slots.get();
    MenuSceneGround = SceneFloor.Rows.get();
    // The size is limited to the stride of the cell array; a larger value would make x *
    // MaxMapSize + y run into the next column.
    MenuSceneWidth = static_cast<uint16_t>(std::min<uint32_t>(MapWidth, MaxMapSize));
    MenuSceneHeight = static_cast<uint16_t>(std::min<uint32_t>(MapHeight, MaxMapSize));
    MenuSceneHeights = std::move(FloorHeights[0]);
    MenuSceneShades = std::move(FloorShades[0]);
    MenuSceneAlphas = std::move(FloorAlphas[0]);
    MenuSceneLightGrid = std::move(LightGrid[0]);
    FloorHeights[0] = {};
    FloorShades[0] = {};
    FloorAlphas[0] = {};
    LightGrid[0] = {};
    // Grids shorter than the vertex grid are filled out: the drawing reads every vertex of a tile.
    MenuSceneHeights.resize(VertexCount(), 0);
    MenuSceneShades.resize(VertexCount(), 255);
    MenuSceneAlphas.resize(VertexCount(), 255);
    MenuSceneLightGrid.resize(VertexCount());
    // Counted before the records are moved away and SwaySpriteCount is cleared.
    const size_t sways = static_cast<size_t>(SwaySpritesInMap());
    MenuSceneSway = std::move(SwaySprites);
    // The count is kept in 16 bits. Without the limit, 65536 records would be counted as 0.
    MenuSceneSway.resize(std::min<size_t>(sways, UINT16_MAX));
    MenuSceneSwayCount = static_cast<uint16_t>(MenuSceneSway.size());
    SwaySprites = {};
    SwaySpriteCount = 0;
    // The scene keeps at most 6 rivers; a map with more loses the rest.
    MenuSceneRiverCount = static_cast<uint16_t>(std::min<uint32_t>(RiverCount, MenuSceneRiverCapacity));
    for (uint16_t i = 0; i < MenuSceneRiverCount; ++i)
        MenuSceneRivers[i] = std::move(Rivers[i]);
    // Reported before RiverCount is cleared, as the message depends on it.
    if (RiverCount > MenuSceneRiverCapacity)
        ReportError("Menu scene rivers beyond 6 dropped");
    RiverCount = 0;
    MenuSceneFog = FogLayerWorld2;
    // The fog starts dense and thins out.
    for (auto &column : MenuSceneFog.Cells)
        for (TFogCell &v : column) {
            v.Alpha = 255;
            v.AlphaFrom = 255;
            v.AlphaTo = static_cast<int16_t>(Random(150));
            v.AlphaTimer = 0;
            v.AlphaPeriod = static_cast<int16_t>(150 + Random(250));
        }
}

void LoadMenuScene() {
    SetErrSite(SiteLoadMenuScene);
    if (MenuSceneLoaded)
        return;
    // Set before the load, so a map that fails is not tried again on the next call; the menus then
    // have a black background.
    MenuSceneLoaded = 1;
    if (LoadMap(DataPath + "Menu03.Mpk", false, false, true))
        TakeOverMenuScene();
    // Runs after a failed load too. After a good one the scene's parts have already been moved
    // out, so this clears only what is left, and fresh cells are then made ready for the next map.
    FreeMap();
    AllocMapCells();
}

void UnloadMenuScene() {
    // The items go first because they hold addresses of frames in the storage released further
    // down.
    SceneItems.clear();
    SceneStill.Forget();
    SceneFogPicture.Forget();
    MenuSceneLoaded = 0;
    MenuSceneCells = nullptr;
    MenuSceneGround = nullptr;
    MenuSceneWidth = MenuSceneHeight = 0;
    // Releases the cells and ground rows; the two plain pointers into them were cleared just
    // before.
    SceneFloor = TTakenFloor{};
    MenuSceneHeights.clear();
    MenuSceneShades.clear();
    MenuSceneAlphas.clear();
    MenuSceneLightGrid.clear();
    for (TRiver &river : MenuSceneRivers)
        river = TRiver{};
    MenuSceneRiverCount = 0;
    MenuSceneSway.clear();
    MenuSceneSwayCount = 0;
    MenuSceneFog = TFogLayer{};
}

void UpdateMenuScene() {
    SetErrSite(SiteUpdateMenuScene);
    for (int32_t k = 0; k < MenuSceneRiversKept(); ++k) {
        TRiver &river = MenuSceneRivers[k];
        const float step = static_cast<float>(FrameTicks) * river.Speed;
        const float offset = river.Forward ? river.TexOffset + step : river.TexOffset - step;
        // Only the fraction is kept, 0.95 + 0.1 becoming 0.05, so the offset does not grow and
        // lose precision. A river running backwards gets a negative fraction, which the repeating
        // texture takes as well.
        river.TexOffset = offset - std::trunc(offset);
    }
    for (size_t i = 0; i < MenuSceneSwayKept(); ++i) {
        TSwaySprite &w = MenuSceneSway[i];
        // The halves of a record advance separately: elements 0 and 1 for the left top corner, 2
        // and 3 for the right one.
        AdvanceSwayPart(w.Timer1, w.Period1, &w.From[0], &w.To[0], w.Small != 0);
        AdvanceSwayPart(w.Timer2, w.Period2, &w.From[2], &w.To[2], w.Small != 0);
    }
    UpdateSceneFog(MenuSceneFog);
}

void DrawMenuScene() {
    SetErrSite(SiteDrawMenuScene);
    if (MenuSceneCells == nullptr) {
        ClearWindow();
        return;
    }
    // The animation advances with each drawing, so drawing the scene twice in one menu frame would
    // make it run at double speed.
    UpdateMenuScene();
    ResetSceneVertexLight();
    if (FrameSavings)
        SceneWindow = MenuSpaceToWindow();
    if (!FrameSavings) {
        ClearWindow();
        DrawSceneGround();
        // Without the savings the list is built again for each frame, and Still is not looked at.
        for (const TSceneItem &item : CollectSceneItems())
            DrawSceneItem(item);
    } else {
        // Taken after the vertex light is reset, as that light is part of it.
        const uint64_t signature = SceneSignature();
        if (SceneStill.Holds(signature)) {
            // The kept picture covers every pixel of the window: no clear before it.
            DrawPass = TDrawPass::Cached;
            SceneStill.Draw(800, 600);
        } else {
            ClearWindow();
            // The still part drawn over the cleared frame and kept; the rest of this frame follows.
            SceneItems = CollectSceneItems();
            MarkStillItems(SceneItems);
            DrawSceneGround();
            for (const TSceneItem &item : SceneItems)
                if (item.Still)
                    DrawSceneItem(item);
            // Kept before any moving item is drawn; otherwise each would leave a frozen copy of
            // itself in the picture.
            SceneStill.Keep(signature);
        }
        // Reached with a fresh picture or a kept one. What was left out follows in list order,
        // which MarkStillItems has made sure gives the same result as drawing everything in full.
        for (const TSceneItem &item : SceneItems)
            if (!item.Still)
                DrawSceneItem(item);
    }
    // The fog lies over everything and moves all the time, so it is drawn last and stays out of
    // the kept picture.
    DrawSceneFog(MenuSceneFog);
    DrawPass = TDrawPass::Other;
}

// Kinds 500 and 501 sway, with State as their brightness; without a sway record,
// DrawSceneSwaySprite falls back to a plain sprite at full brightness. The unnamed parameter is
// not used.
void DrawMenuSceneObject(const TPlacedFrame &Frame, int16_t) {
    const uint16_t kind = Frame.ObjectKind();
    if (Frame.IsMapObject && (kind == 500 || kind == 501))
        DrawSceneSwaySprite(Frame, Frame.State);
    else
        DrawSceneSprite(Frame);
}
