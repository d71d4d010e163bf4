// Quads with wide transparent borders drawn without their borders. A sprite's quad covers its frame's
// whole box, but only the pixels that sample the frame's ink (texels with alpha above 0) change the
// picture: the alpha test discards the rest after texturing them. The window pixels that can show ink
// are found from the ink boxes the atlas keeps for bands of the frame's rows, as a few boxes that do not
// overlap, and the fan is drawn once in each box, limited to it by the scissor test, so that a software
// rasterizer neither rasterizes nor textures the others. The fan's vertices stay as they are and no pixel
// lies in two boxes: every pixel drawn is drawn exactly as before, once.
#pragma once

#include <cstdint>
#include <vector>

struct TFrameRec;

// Drawing units to GL window pixels (rows from the bottom): x * Sx + Ox, y * Sy + Oy.
struct TUnitsToWindow {
    float Sx = 1, Ox = 0, Sy = -1, Oy = 0;
};

// The menu drawing space (800 x 600 units, rows from the top) on the viewport GL has now.
TUnitsToWindow MenuSpaceToWindow();

// Window pixels, Left <= x < Right, Bottom <= y < Top.
struct TWindowBox {
    int Left = 0, Bottom = 0, Right = 0, Top = 0;
};

// The window box that holds every pixel whose centre a fan of four corners (GL_TRIANGLE_FAN: triangles
// 0-1-2 and 0-2-3, with their texture coordinates) maps into the texture box [U0, U1] x [V0, V1]; false
// when a triangle of the fan is flat in texture space.
bool FanWindowBox(const float X[4], const float Y[4], const float U[4], const float V[4], float U0, float V0,
                  float U1, float V1, const TUnitsToWindow &Window, TWindowBox &Box);

// Boxes that do not overlap and together hold every box given, bottom up: the rows are cut where a box
// starts or ends, each run of rows spans the boxes that reach it from the leftmost to the rightmost, and
// a run is joined to the box below it when that adds no more than JoinBelowPixels pixels.
std::vector<TWindowBox> DisjointRows(const std::vector<TWindowBox> &Boxes, int64_t JoinBelowPixels);

// The boxes of window pixels where a fan of Frame can show ink; false when the frame's ink is not known.
bool InkWindowBoxes(const TFrameRec &Frame, const float X[4], const float Y[4], const float U[4],
                    const float V[4], const TUnitsToWindow &Window, std::vector<TWindowBox> &Boxes);

// Calls Draw (which draws the fan) once in each ink box, limited to it by the scissor test, or once
// unlimited when the frame's ink is not known.
template <typename Draw>
void DrawInkOnly(const TFrameRec &Frame, const float X[4], const float Y[4], const float U[4],
                 const float V[4], const TUnitsToWindow &Window, Draw draw);

void ScissorTo(const TWindowBox &Box);
void ScissorOff();

template <typename Draw>
void DrawInkOnly(const TFrameRec &Frame, const float X[4], const float Y[4], const float U[4],
                 const float V[4], const TUnitsToWindow &Window, Draw draw) {
    std::vector<TWindowBox> boxes;
    if (!InkWindowBoxes(Frame, X, Y, U, V, Window, boxes)) {
        draw();
        return;
    }
    for (const TWindowBox &box : boxes) {
        ScissorTo(box);
        draw();
    }
    if (!boxes.empty())
        ScissorOff();
}
