/*
 * Draws the flat sprites and panels of the menus and tests the pointer against rectangles. A
 * sprite call first looks up its frame and binds the texture, then works out a rectangle and
 * texture range, and finally emits one tinted quad; an empty slot ends the call before anything is
 * emitted. While DrawRecord is active, the calls that report to it store the rectangle as finally
 * placed, after centring, clipping or zooming. Panels combine an untextured fill with four
 * textured bands. The pointer tests draw nothing and only compare MouseState with the given
 * bounds.
 */
#include "render/menu_sprites.h"

#include "core/input.h"
#include "data/graphics_sets.h"
#include "platform/gl.h"
#include "render/draw_record.h"
#include "render/gl_context.h"
#include "render/quad.h"

namespace {
// The panels borrow the texture of this frame so that texturing stays consistent with the menu page.
constexpr int PanelFrame = 16;

// Takes two opposite corners and stores them as a position and a size, so callers pass the same
// corners here as to the quad they emit.
void RecordSprite(int16_t set, int16_t frame, float x0, float y0, float x1, float y1, uint8_t r, uint8_t g,
                  uint8_t b, uint8_t a, float zoom = 1.0f) {
    if (!DrawRecord.Active)
        return;
    TDrawnItem item;
    item.Set = set;
    item.Frame = frame;
    item.X = x0;
    item.Y = y0;
    item.W = x1 - x0;
    item.H = y1 - y0;
    item.R = r, item.G = g, item.B = b, item.A = a;
    item.Zoom = zoom;
    RecordDrawn(item);
}

// The frame to draw, bound; nullptr (nothing bound) when the slot is empty.
const TFrameRec *BindFrame(int16_t set, int16_t frame) {
    const TFrameRec *f = GetFrame(set, frame);
    // An empty slot leaves the previously bound texture in place, so a caller must stop on nullptr
    // or its quad would show another frame's picture.
    if (f != nullptr)
        BindSpriteTexture(f->Texture);
    return f;
}

void DrawPanelWithFill(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t W, uint8_t fillAlpha) {
    if (BindFrame(SetMenu, PanelFrame) == nullptr)
        return;
    // The bands take their texture coordinates from the screen position over 256 pixels: the panel texture
    // tiles the screen. Clamped, it would fade into the border colour past its first 256 pixels.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    // Wrap modes belong to the bound texture object, which is why the frame has to be bound before
    // these two calls.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    if (DrawRecord.Active) {
        TDrawnItem item;
        item.Kind = TDrawnItem::KindPanel;
        item.X = X1, item.Y = Y1, item.W = static_cast<float>(X2 - X1), item.H = static_cast<float>(Y2 - Y1);
        item.R = item.G = item.B = 0;
        item.A = fillAlpha;
        RecordDrawn(item);
    }
    // With texturing off the fill is plain black at fillAlpha; the bands below need texturing on
    // again.
    gl.Disable(GL_TEXTURE_2D);
    gl.Begin(GL_TRIANGLE_FAN);
    gl.Color4ub(0, 0, 0, fillAlpha);
    gl.Vertex2i(X1, Y1);
    gl.Vertex2i(X2, Y1);
    gl.Vertex2i(X2, Y2);
    gl.Vertex2i(X1, Y2);
    gl.End();
    gl.Enable(GL_TEXTURE_2D);

    // Each band: two outer corners (opaque black) then two inner ones (transparent warm tone).
    auto band = [](int ox0, int oy0, int ox1, int oy1, int ix1, int iy1, int ix0, int iy0) {
        gl.Begin(GL_TRIANGLE_FAN);
        auto vertex = [](int x, int y, bool outer) {
            if (outer)
                gl.Color4ub(0, 0, 0, 255);
            else
                gl.Color4ub(229, 180, 128, 0);
            gl.TexCoord2f(x / 256.0f, y / 256.0f);
            gl.Vertex2i(x, y);
        };
        // The corners go round the band's outline, outer pair then inner pair reversed; another
        // order would make the fan cross itself.
        vertex(ox0, oy0, true);
        vertex(ox1, oy1, true);
        vertex(ix1, iy1, false);
        vertex(ix0, iy0, false);
        gl.End();
    };
    // Inner corners lie W in from both sides, so neighbouring bands meet on a diagonal. For X1 =
    // Y1 = 10, X2 = 210 and W = 20 the top band runs (10,10), (210,10), (190,30), (30,30), and the
    // left band shares the edge from (10,10) to (30,30).
    band(X1, Y1, X2, Y1, X2 - W, Y1 + W, X1 + W, Y1 + W); // top
    band(X1, Y2, X2, Y2, X2 - W, Y2 - W, X1 + W, Y2 - W); // bottom
    band(X1, Y1, X1, Y2, X1 + W, Y2 - W, X1 + W, Y1 + W); // left
    band(X2, Y1, X2, Y2, X2 - W, Y2 - W, X2 - W, Y1 + W); // right
}
} // namespace

void DrawSprite(int16_t Set, int16_t Frame, int16_t X, int16_t Y, uint8_t R, uint8_t G, uint8_t B, uint8_t A,
                uint8_t CentreX) {
    DrawSpriteAligned(Set, Frame, X, Y, R, G, B, A, CentreX, 0);
}

void DrawSpriteCentered(int16_t Set, int16_t Frame, int16_t X, int16_t Y, uint8_t R, uint8_t G, uint8_t B,
                        uint8_t A) {
    DrawSpriteAligned(Set, Frame, X, Y, R, G, B, A, 1, 1);
}

void DrawSpriteAligned(int16_t Set, int16_t Frame, int16_t X, int16_t Y, uint8_t R, uint8_t G, uint8_t B,
                       uint8_t A, uint8_t CentreX, uint8_t CentreY) {
    const TFrameRec *f = BindFrame(Set, Frame);
    if (f == nullptr)
        return;
    int x = X, y = Y;
    // Integer halving: a frame 41 wide moves left by 20. The frame's Left and Top play no part in
    // this placement.
    if (CentreX)
        x -= f->Width / 2;
    if (CentreY)
        y -= f->Height / 2;
    RecordSprite(Set, Frame, x, y, x + f->Width, y + f->Height, R, G, B, A);
    EmitQuadI(x, y, x + f->Width, y + f->Height, f->U0, f->V0, f->U1, f->V1, R, G, B, A);
}

void DrawSpriteInRect(int16_t Set, int16_t Frame, int16_t X, int16_t Y, uint8_t R, uint8_t G, uint8_t B,
                      uint8_t A, uint8_t Centre, const TClipRect &Clip) {
    const TFrameRec *f = BindFrame(Set, Frame);
    if (f == nullptr)
        return;
    int x = X, y = Y;
    if (Centre) {
        x -= f->Width / 2;
        y -= f->Height / 2;
    }
    // Centring uses the frame's own size; its Left and Top offsets are added afterwards.
    x += f->Left;
    y += f->Top;
    int x2 = x + f->Width, y2 = y + f->Height;
    if (x2 == x || y2 == y)
        return;
    if (x > Clip.Right || y > Clip.Bottom || x2 < Clip.Left || y2 < Clip.Top)
        return;
    float s0 = f->U0, t0 = f->V0, s1 = f->U1, t1 = f->V1;
    // Each cut moves an edge to the clip rectangle and its texture coordinate by the same share.
    // The later cuts rely on the values already updated: x 10 to 110 with U 0 to 1, clipped to 30
    // to 90, gives s0 = 0.2 at x = 30, then s1 = 0.2 + 60/80 * 0.8 = 0.8.
    if (x < Clip.Left) {
        s0 = s0 + static_cast<float>(Clip.Left - x) / static_cast<float>(x2 - x) * (s1 - s0);
        x = Clip.Left;
    }
    if (y < Clip.Top) {
        t0 = t0 + static_cast<float>(Clip.Top - y) / static_cast<float>(y2 - y) * (t1 - t0);
        y = Clip.Top;
    }
    if (x2 > Clip.Right) {
        s1 = s0 + static_cast<float>(Clip.Right - x) / static_cast<float>(x2 - x) * (s1 - s0);
        x2 = Clip.Right;
    }
    if (y2 > Clip.Bottom) {
        t1 = t0 + static_cast<float>(Clip.Bottom - y) / static_cast<float>(y2 - y) * (t1 - t0);
        y2 = Clip.Bottom;
    }
    RecordSprite(Set, Frame, x, y, x2, y2, R, G, B, A);
    EmitQuadI(x, y, x2, y2, s0, t0, s1, t1, R, G, B, A);
}

void DrawSpriteZoomF(int16_t Set, int16_t Frame, float X, float Y, uint8_t R, uint8_t G, uint8_t B, uint8_t A,
                     uint8_t CentreX, float Zoom) {
    const TFrameRec *f = BindFrame(Set, Frame);
    if (f == nullptr)
        return;
    if (CentreX)
        X -= static_cast<float>(f->Width / 2);
    // Half of the growth goes to each side, so the centre stays put. Width 40 at Zoom 1.5 gives d
    // = 0.25 and dx = 10: the quad runs from X - 10 to X + 50.
    float d = (Zoom - 1.0f) * 0.5f;
    float dx = f->Width * d, dy = f->Height * d;
    RecordSprite(Set, Frame, X - dx, Y - dy, X + f->Width + dx, Y + f->Height + dy, R, G, B, A, Zoom);
    EmitQuadF(X - dx, Y - dy, X + f->Width + dx, Y + f->Height + dy, f->U0, f->V0, f->U1, f->V1, R, G, B, A);
}

void DrawSpriteStretchF(int16_t Set, int16_t Frame, float X, float Y, uint8_t R, uint8_t G, uint8_t B,
                        uint8_t A, uint8_t AboutCentre, float ScaleX, float ScaleY) {
    const TFrameRec *f = BindFrame(Set, Frame);
    if (f == nullptr)
        return;
    // Only X is centred; Y remains the top of the unstretched frame. The stretch then spreads
    // about the middle on both axes: height 20 at ScaleY 2 covers Y - 10 to Y + 30. Without
    // AboutCentre the top-left corner stays fixed.
    if (AboutCentre) {
        X -= static_cast<float>(f->Width / 2);
        float dx = f->Width * (ScaleX - 1.0f) * 0.5f;
        float dy = f->Height * (ScaleY - 1.0f) * 0.5f;
        RecordSprite(Set, Frame, X - dx, Y - dy, X + f->Width + dx, Y + f->Height + dy, R, G, B, A);
        EmitQuadF(X - dx, Y - dy, X + f->Width + dx, Y + f->Height + dy, f->U0, f->V0, f->U1, f->V1, R, G, B,
                  A);
    } else {
        RecordSprite(Set, Frame, X, Y, X + f->Width * ScaleX, Y + f->Height * ScaleY, R, G, B, A);
        EmitQuadF(X, Y, X + f->Width * ScaleX, Y + f->Height * ScaleY, f->U0, f->V0, f->U1, f->V1, R, G, B,
                  A);
    }
}

void DrawSpriteScaledF(int16_t Set, int16_t Frame, float X, float Y, uint8_t R, uint8_t G, uint8_t B,
                       uint8_t A, float Scale) {
    const TFrameRec *f = BindFrame(Set, Frame);
    if (f == nullptr)
        return;
    // Edges are scaled by their distance from the anchor, which therefore stays at (X, Y). Left
    // 235 and Right 275 at Scale 2 give X - 40 to X + 40.
    EmitQuadF(X + (f->Left - 255) * Scale, Y + (f->Top - 255) * Scale, X + (f->Right - 255) * Scale,
              Y + (f->Bottom - 255) * Scale, f->U0, f->V0, f->U1, f->V1, R, G, B, A);
}

void DrawSubFrame(int16_t Set, int16_t Frame, int16_t X, int16_t Y, uint8_t R, uint8_t G, uint8_t B,
                  uint8_t A, uint8_t K) {
    if (BindFrame(Set, Frame) == nullptr)
        return;
    // K counts from 1. Position, size and texture coordinates come from this frame, while the
    // bound texture and the recorded numbers remain those of (Set, Frame).
    const TFrameRec *sub = GetFrame(SetMenuHeroes, K - 1);
    if (sub == nullptr)
        return;
    int x = X + sub->Left, y = Y + sub->Top;
    RecordSprite(Set, Frame, x, y, x + sub->Width, y + sub->Height, R, G, B, A);
    EmitQuadI(x, y, x + sub->Width, y + sub->Height, sub->U0, sub->V0, sub->U1, sub->V1, R, G, B, A);
}

void DrawPanel(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t W) {
    // 128 of 255 makes the fill about half opaque.
    DrawPanelWithFill(X1, Y1, X2, Y2, W, 128);
}

void DrawPanelAlpha(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t W, uint8_t FillAlpha) {
    DrawPanelWithFill(X1, Y1, X2, Y2, W, FillAlpha);
}

bool MouseInRect(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2) {
    return X1 <= MouseState.X && MouseState.X <= X2 && Y1 <= MouseState.Y && MouseState.Y <= Y2;
}

bool MouseEnteredRect(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2) {
    // A previous position inside the rectangle rules out an entry: for bounds 10 to 20, moving
    // from 9 to 10 counts, from 10 to 15 does not.
    if (X1 <= MouseState.PrevX && MouseState.PrevX <= X2 && Y1 <= MouseState.PrevY && MouseState.PrevY <= Y2)
        return false;
    return MouseInRect(X1, Y1, X2, Y2);
}
