/*
 * Holds the steps a sprite draw is put together from: pick a drawable frame, compute its box,
 * mirror or cull it, bind the texture, expand the box into four coloured corners and emit them as
 * a fan. Corner colours can be changed between the last two steps, which is where the light, fade
 * and container marking helpers fit. The grid helpers turn view positions into map vertices and
 * read height, alpha and light on CurrentFloor, with neutral values when there is no data.
 */
#include "render/sprite_rules.h"

#include <algorithm>

#include "core/player_view.h"
#include "core/players.h"
#include "data/map_data.h"
#include "platform/gl.h"
#include "render/opaque_draws.h"
#include "render/quad.h"
#include "world/light_sampling.h"
#include "world/world_tables.h"

namespace {
// The product is taken in 64 bits and the division truncates toward zero, so the result is a whole
// number: 101 at scale 128 gives 50, and -101 gives -50.
float Scaled(int32_t value, int32_t scale) {
    return static_cast<float>(static_cast<int64_t>(value) * scale / 256);
}

// A row has one more vertex than the map has cells: with MapWidth 10, row 2 and column 3 give 2 *
// 11 + 3 = 25. Row and Column must not be negative.
size_t GridIndex(TGridVertexRef g) {
    return static_cast<size_t>(g.Row) * (MapWidth + 1) + static_cast<size_t>(g.Column);
}

// Must hold before CurrentFloor indexes the per-floor arrays.
bool CurrentFloorLoaded() {
    return CurrentFloor >= 0 && static_cast<uint32_t>(CurrentFloor) < MapLayerCount;
}
} // namespace

// Null passes through, so callers need just one null check for both a missing frame and one
// outside the atlas.
const TFrameRec *DrawableFrame(const TFrameRec *Frame) {
    return Frame != nullptr && Frame->InAtlas ? Frame : nullptr;
}

const TFrameRec *DrawableFrame(int16_t Set, int16_t FrameIndex) {
    return DrawableFrame(GetFrame(Set, FrameIndex));
}

// Puts the anchor on (X, Y) at full size: X 100, Left 240 and Width 32 give 84 to 116.
TSpriteBox NaturalBox(const TFrameRec &Frame, int32_t X, int32_t Y) {
    TSpriteBox b;
    b.Left = static_cast<float>(static_cast<int64_t>(X) + Frame.Left - 256);
    b.Top = static_cast<float>(static_cast<int64_t>(Y) + Frame.Top - 256);
    b.Right = b.Left + Frame.Width;
    b.Bottom = b.Top + Frame.Height;
    return b;
}

// Offset and size are truncated separately, so the edges stay whole. X 100, Left 240, Width 32 and
// Scale 128 give 92 to 108.
TSpriteBox ScaledBox(const TFrameRec &Frame, int32_t X, int32_t Y, int32_t Scale) {
    TSpriteBox b;
    b.Left = static_cast<float>(X) - Scaled(256 - Frame.Left, Scale);
    b.Top = static_cast<float>(Y) - Scaled(256 - Frame.Top, Scale);
    b.Right = b.Left + Scaled(Frame.Width, Scale);
    b.Bottom = b.Top + Scaled(Frame.Height, Scale);
    return b;
}

TSpriteBox ScaledBoxF(const TFrameRec &Frame, float X, float Y, float Scale) {
    TSpriteBox b;
    // These edges can be fractional; the flag makes EmitFan send float vertices instead of cutting
    // them to int.
    b.Integer = false;
    b.Left = X - static_cast<float>(256 - Frame.Left) * Scale;
    b.Top = Y - static_cast<float>(256 - Frame.Top) * Scale;
    b.Right = b.Left + static_cast<float>(Frame.Width) * Scale;
    b.Bottom = b.Top + static_cast<float>(Frame.Height) * Scale;
    return b;
}

void MirrorAboutAnchorX(TSpriteBox &Box, int32_t X) {
    // The new left edge is kept aside because Box.Right is overwritten before it is stored. About
    // X 100, a box from 90 to 120 becomes 80 to 110. Left stays below Right, so the image is
    // mirrored by toggling FlipU, and a second call restores the box.
    const float left = 2.0f * static_cast<float>(X) - Box.Right;
    Box.Right = 2.0f * static_cast<float>(X) - Box.Left;
    Box.Left = left;
    Box.FlipU = !Box.FlipU;
}

void MirrorAboutAnchorY(TSpriteBox &Box, int32_t Y) {
    const float top = 2.0f * static_cast<float>(Y) - Box.Bottom;
    Box.Bottom = 2.0f * static_cast<float>(Y) - Box.Top;
    Box.Top = top;
    Box.FlipV = !Box.FlipV;
}

void MirrorInPlace(TSpriteBox &Box) {
    Box.FlipU = !Box.FlipU;
}

// The comparisons are strict, so a box that just touches an edge counts as inside. The sides are
// tested in any case, top and bottom only on request.
bool BoxOutsideView(const TSpriteBox &Box, bool CheckTop, bool CheckBottomEdge) {
    return Box.Left > ClipWidth || (CheckTop && Box.Top > ClipHeight) ||
           (CheckBottomEdge && Box.Bottom < 0) || Box.Right < 0;
}

void BindFrameTexture(const TFrameRec &Frame) {
    NoteBoundFrame(Frame);
    BindSpriteTexture(Frame.Texture);
}

// Flips are resolved here into texture coordinates; the corner order stays top-left, top-right,
// bottom-right, bottom-left, as EmitCornersA and EmitCornersB expect.
void BoxCorners(const TFrameRec &Frame, const TSpriteBox &Box, uint8_t Red, uint8_t Green, uint8_t Blue,
                uint8_t Alpha, TSpriteVertex (&Corners)[4]) {
    const float uL = Box.FlipU ? Frame.U1 : Frame.U0, uR = Box.FlipU ? Frame.U0 : Frame.U1;
    const float vT = Box.FlipV ? Frame.V1 : Frame.V0, vB = Box.FlipV ? Frame.V0 : Frame.V1;
    Corners[0] = {Box.Left, Box.Top, uL, vT, Red, Green, Blue, Alpha, Box.Integer};
    Corners[1] = {Box.Right, Box.Top, uR, vT, Red, Green, Blue, Alpha, Box.Integer};
    Corners[2] = {Box.Right, Box.Bottom, uR, vB, Red, Green, Blue, Alpha, Box.Integer};
    Corners[3] = {Box.Left, Box.Bottom, uL, vB, Red, Green, Blue, Alpha, Box.Integer};
}

void EmitFan(const TSpriteVertex *Vertices, int Count) {
    // Has to run before Begin, since GL accepts few calls inside a Begin/End pair.
    BeforeFan(Vertices, Count);
    gl.Begin(GL_TRIANGLE_FAN);
    for (int i = 0; i < Count; ++i) {
        const TSpriteVertex &v = Vertices[i];
        // GL keeps the current colour, so it is sent again only on a change. The first vertex
        // sends it regardless, as the colour left by an earlier draw is unknown.
        if (i == 0 || v.R != Vertices[i - 1].R || v.G != Vertices[i - 1].G || v.B != Vertices[i - 1].B ||
            v.A != Vertices[i - 1].A)
            gl.Color4ub(v.R, v.G, v.B, v.A);
        gl.TexCoord2f(v.U, v.V);
        if (v.Integer)
            gl.Vertex2i(static_cast<GLint>(v.X), static_cast<GLint>(v.Y));
        else
            gl.Vertex2f(v.X, v.Y);
    }
    gl.End();
}

// Winds the opposite way to EmitCornersB but starts at the same corner, so both split the quad
// along the same diagonal and blend differing corner colours alike.
void EmitCornersA(const TSpriteVertex (&Corners)[4]) {
    const TSpriteVertex fan[4] = {Corners[0], Corners[3], Corners[2], Corners[1]};
    EmitFan(fan, 4);
}

void EmitCornersB(const TSpriteVertex (&Corners)[4]) {
    EmitFan(Corners, 4);
}

uint8_t FadeAlpha() {
    // Limited before the narrowing: a level of 300 gives 255, where a bare cast would give 44.
    return static_cast<uint8_t>(std::min<uint16_t>(FadeLevel, 255));
}

void PlacedFrameLight(const TPlacedFrame &Entry, uint8_t &Red, uint8_t &Green, uint8_t &Blue) {
    GetLightGridColor(CurrentFloor, Entry.X, Entry.Y, Red, Green, Blue);
}

TContainerMarking ContainerMarkingFor(const TPlacedFrame &Entry, int16_t MarkedPlayer, int16_t Viewer) {
    TContainerMarking m;
    m.Fraction = ContainerTintSteps;
    // Viewer is checked before it indexes PlayerRecords; outside the range, the marking keeps its
    // full Fraction.
    if (Viewer >= 0 && Viewer < PlayersInGame()) {
        const TPlayerRec &v = PlayerRecords[Viewer];
        m.LookUp = std::min<int32_t>(v.LookUpLevel, 15);
        // Only a viewer other than the marked player, with vision time left, sees the mark pulse:
        // VisionPulse 0 gives no tint and 255 the full ContainerTintSteps.
        if (MarkedPlayer != Viewer && v.VisionTime > 0)
            m.Fraction = std::clamp<int32_t>(v.VisionPulse, 0, 255) * ContainerTintSteps / 255;
    }
    const uint16_t link = Entry.ObjectLink();
    // The range test comes first because the link may not name a container of this map.
    m.HasUsePoints = link < ContainersInMap() && Containers[link].ApproachPointCount > 0;
    return m;
}

uint8_t BlendChannel(int32_t C, int32_t Target, int32_t Steps) {
    // Multiplying before dividing keeps the small steps. Steps 0 returns C and ContainerTintSteps
    // returns Target; the clamp stops larger counts from wrapping the byte.
    return static_cast<uint8_t>(std::clamp(C + (Target - C) * Steps / ContainerTintSteps, 0, 255));
}

void MarkMeshCorner(const TContainerMarking &Marking, uint8_t &Red, uint8_t &Green, uint8_t &Blue) {
    // A positive LookUp takes over both colour and strength, so the two tints are not added
    // together.
    const uint8_t *target = Marking.LookUp > 0 ? ContainerHighlight : ContainerMarkColour;
    const int32_t steps = Marking.LookUp > 0 ? Marking.LookUp : Marking.Fraction;
    Red = BlendChannel(Red, target[0], steps);
    Green = BlendChannel(Green, target[1], steps);
    Blue = BlendChannel(Blue, target[2], steps);
}

TGridVertexRef GridVertexAt(int32_t X, int32_t Y) {
    TGridVertexRef g;
    // The upper limit is MapWidth itself, not one less, because vertices include the far border.
    // If CellSize were 64, ViewX 100 and X 50 would give column 2.
    g.Column = static_cast<int32_t>(
        std::clamp<int64_t>((static_cast<int64_t>(ViewX) + X) / CellSize, 0, static_cast<int64_t>(MapWidth)));
    g.Row = static_cast<int32_t>(std::clamp<int64_t>((static_cast<int64_t>(ViewY) + Y) / CellSize, 0,
                                                     static_cast<int64_t>(MapHeight)));
    return g;
}

// At the map's border a step outward returns the same vertex, so the result remains a valid grid
// position.
TGridVertexRef GridVertexNext(TGridVertexRef G, int32_t DC, int32_t DR) {
    G.Column = std::clamp<int32_t>(G.Column + DC, 0, static_cast<int32_t>(MapWidth));
    G.Row = std::clamp<int32_t>(G.Row + DR, 0, static_cast<int32_t>(MapHeight));
    return G;
}

uint16_t GridHeight(TGridVertexRef G) {
    if (!CurrentFloorLoaded())
        return 0;
    const std::vector<uint16_t> &heights = FloorHeights[CurrentFloor];
    const size_t i = GridIndex(G);
    // The size check covers a floor whose height grid is empty or short, which then reads as flat.
    return i < heights.size() ? heights[i] : 0;
}

uint8_t GridAlpha(TGridVertexRef G) {
    if (!CurrentFloorLoaded())
        return 255;
    const std::vector<uint8_t> &alphas = FloorAlphas[CurrentFloor];
    const size_t i = GridIndex(G);
    // A missing value reads as fully opaque.
    return i < alphas.size() ? alphas[i] : 255;
}

void GridLight(TGridVertexRef G, uint8_t &Red, uint8_t &Green, uint8_t &Blue) {
    // White is written first so that the early return and a short grid both leave the colours
    // defined.
    Red = Green = Blue = 255;
    if (!CurrentFloorLoaded())
        return;
    const std::vector<TLightGridVertex> &grid = LightGrid[CurrentFloor];
    const size_t i = GridIndex(G);
    if (i < grid.size()) {
        Red = grid[i].Red;
        Green = grid[i].Green;
        Blue = grid[i].Blue;
    }
}
