// The rules every map sprite primitive shares: where a frame's box lands (natural size, integer or
// float scale, mirrored about the anchor or in place), when it lies outside the view, the texture bind,
// the emitted fan, the light colour at a placed frame and the marking of containers.
#pragma once

#include <cstdint>

#include "data/graphics_sets.h"
#include "data/map_types.h"

// A frame's screen box with its texture corners: FlipU swaps the left and right texture coordinates,
// FlipV the top and bottom ones. Integer boxes are sent as integer vertices.
struct TSpriteBox {
    float Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Integer = true;
    bool FlipU = false, FlipV = false;
};

// One corner of a fan: position, texture coordinate, colour, and whether it goes out as integers.
struct TSpriteVertex {
    float X = 0, Y = 0, U = 0, V = 0;
    uint8_t R = 255, G = 255, B = 255, A = 255;
    bool Integer = true;
};

// The frame to draw: nullptr for a missing frame or one not placed in an atlas page.
const TFrameRec *DrawableFrame(const TFrameRec *Frame);
const TFrameRec *DrawableFrame(int16_t Set, int16_t FrameIndex);

// Natural size: the anchor at (X, Y).
TSpriteBox NaturalBox(const TFrameRec &Frame, int32_t X, int32_t Y);
// Integer scale (256 = natural size), each product divided with truncation toward zero.
TSpriteBox ScaledBox(const TFrameRec &Frame, int32_t X, int32_t Y, int32_t Scale);
// Floating scale (1 = natural size).
TSpriteBox ScaledBoxF(const TFrameRec &Frame, float X, float Y, float Scale);
// Reflects the box about the anchor's x (or y): the near edge keeps the first texture coordinate.
void MirrorAboutAnchorX(TSpriteBox &Box, int32_t X);
void MirrorAboutAnchorY(TSpriteBox &Box, int32_t Y);
// Leaves the box where it is and reverses its image.
void MirrorInPlace(TSpriteBox &Box);

// The box lies wholly outside the view (left beyond ClipWidth, top beyond ClipHeight, bottom or right
// above or left of 0). CheckTop false leaves out the test against the bottom of the view (top beyond
// ClipHeight), CheckBottomEdge false the one against its top (bottom < 0).
bool BoxOutsideView(const TSpriteBox &Box, bool CheckTop = true, bool CheckBottomEdge = true);

// Binds the frame's atlas page unless it is the one bound last.
void BindFrameTexture(const TFrameRec &Frame);

// The four corners of the box, top-left, top-right, bottom-right, bottom-left, in one colour.
void BoxCorners(const TFrameRec &Frame, const TSpriteBox &Box, uint8_t Red, uint8_t Green, uint8_t Blue,
                uint8_t Alpha, TSpriteVertex (&Corners)[4]);
// One triangle fan of the corners given top-left, top-right, bottom-right, bottom-left: order A goes
// top-left, bottom-left, bottom-right, top-right; order B keeps the given order. Both split the quad
// along its top-left to bottom-right diagonal.
void EmitCornersA(const TSpriteVertex (&Corners)[4]);
void EmitCornersB(const TSpriteVertex (&Corners)[4]);
// The vertices in the given order, each with its own colour.
void EmitFan(const TSpriteVertex *Vertices, int Count);

// FadeLevel as a vertex alpha.
uint8_t FadeAlpha();

// The light-grid colour of the current floor at the placed frame's map position.
void PlacedFrameLight(const TPlacedFrame &Entry, uint8_t &Red, uint8_t &Green, uint8_t &Blue);

// What the viewer sees of a container: his look-up level (0..15), whether the container can be used
// from anywhere, and the marking fraction 0..18 of a container shown to him.
struct TContainerMarking {
    int32_t LookUp = 0;
    bool HasUsePoints = false;
    int32_t Fraction = 0;
};
constexpr int32_t ContainerTintSteps = 18;
constexpr uint8_t ContainerHighlight[3] = {175, 250, 170};
constexpr uint8_t ContainerMarkColour[3] = {100, 120, 220};
constexpr uint8_t ContainerRaisedMarkColour[3] = {50, 50, 250};
TContainerMarking ContainerMarkingFor(const TPlacedFrame &Entry, int16_t MarkedPlayer, int16_t Viewer);
// c + (target - c) * steps div 18, integer and truncated toward zero.
uint8_t BlendChannel(int32_t C, int32_t Target, int32_t Steps);
// A corner of a mesh container: toward the highlight while the viewer looks up, toward the marking
// colour otherwise.
void MarkMeshCorner(const TContainerMarking &Marking, uint8_t &Red, uint8_t &Green, uint8_t &Blue);

// Grid vertices of the current floor found from a view point: the vertex at or above-left of the map
// point (ViewX + X, ViewY + Y), clamped to the grid. Without grids: height 0, alpha 255, white light.
struct TGridVertexRef {
    int32_t Column = 0, Row = 0;
};
TGridVertexRef GridVertexAt(int32_t X, int32_t Y);
// The vertex dc columns right and dr rows down of g, clamped to the grid.
TGridVertexRef GridVertexNext(TGridVertexRef G, int32_t DC, int32_t DR);
uint16_t GridHeight(TGridVertexRef G);
uint8_t GridAlpha(TGridVertexRef G);
void GridLight(TGridVertexRef G, uint8_t &Red, uint8_t &Green, uint8_t &Blue);
