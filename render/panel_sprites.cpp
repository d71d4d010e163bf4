/*
 * Turns a frame into a screen quad: a drawer derives the rectangle from the frame's bounds and the
 * caller's position, binds the frame's texture, then emits the corners through the quad helpers.
 * Except for sprites that are rotated or scaled about their box's centre, the same corners first
 * go to DrawnTexelForPixel, whose result BindFramePage takes, so the two sets of corners must be
 * kept in step. BoundTexture is shared with the quad helpers, and the gauge resets it after its
 * untextured fan.
 */
#include "render/panel_sprites.h"

#include "core/game_state.h"
#include "core/geometry.h"
#include "data/map_data.h"
#include "platform/gl.h"
#include "render/gl_context.h"
#include "render/nearest_texels.h"
#include "render/quad.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {
// Corners top-left, top-right, bottom-right, bottom-left of (x0, y0)-(x1, y1) with the flips applied as
// swapped texture coordinates.
void FlippedQuadI(const TFrameRec &f, int x0, int y0, int x1, int y1, bool flipX, bool flipY, uint8_t r,
                  uint8_t g, uint8_t b, uint8_t a) {
    // Only local copies are swapped, so the rectangle and its winding stay as they were and just
    // the image turns over.
    float u0 = f.U0, u1 = f.U1, v0 = f.V0, v1 = f.V1;
    if (flipX)
        std::swap(u0, u1);
    if (flipY)
        std::swap(v0, v1);
    EmitQuadI(x0, y0, x1, y1, u0, v0, u1, v1, r, g, b, a);
}

// Box sizes and positions are worked out in 64 bits: a frame's bounds come from a graphics file and
// may lie anywhere in 32 bits. An integer vertex is then held at the ends of the int range.
int64_t BoxWidth(const TFrameRec &f) {
    // Right is inclusive, hence the + 1: Left 256 and Right 265 give 10. The cast comes before the
    // subtraction so that extreme bounds cannot overflow.
    return static_cast<int64_t>(f.Right) - f.Left + 1;
}
int64_t BoxHeight(const TFrameRec &f) {
    return static_cast<int64_t>(f.Bottom) - f.Top + 1;
}
// Saturates rather than wraps: 3000000000 becomes 2147483647, where a wrapped value would put the
// edge on the opposite side of the screen.
int Held(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
// Midpoint of the inclusive bounds, truncated toward zero: 250 and 261 give 255.
int64_t CentreX(const TFrameRec &f) {
    return (static_cast<int64_t>(f.Left) + f.Right) / 2;
}
int64_t CentreY(const TFrameRec &f) {
    return (static_cast<int64_t>(f.Top) + f.Bottom) / 2;
}
} // namespace

// Each case writes the three channels, so callers may pass uninitialised variables. World numbers
// other than 0 to 2 get white.
void WorldPanelTint(uint8_t &Red, uint8_t &Green, uint8_t &Blue) {
    switch (WorldNumber) {
    case 0:
        Red = 210, Green = 225, Blue = 210;
        break;
    case 1:
        Red = 240, Green = 220, Blue = 200;
        break;
    case 2:
        Red = 210, Green = 210, Blue = 230;
        break;
    default:
        Red = 255, Green = 255, Blue = 255;
        break;
    }
}

// (X, Y) is the top-left corner of the drawn box itself: Frame.Left and Frame.Top affect only the
// size here, unlike in DrawSpriteColorFlip.
void DrawPanelSprite(const TFrameRec &Frame, int32_t X, int32_t Y, bool FlipX, bool FlipY, uint8_t Alpha) {
    uint8_t r, g, b;
    WorldPanelTint(r, g, b);
    const int x1 = Held(X + BoxWidth(Frame)), y1 = Held(Y + BoxHeight(Frame));
    BindFramePage(Frame, DrawnTexelForPixel(Frame, X, Y, x1, y1));
    FlippedQuadI(Frame, X, Y, x1, y1, FlipX, FlipY, r, g, b, Alpha);
}

// Scale 1.0 is full size, and the box grows right and down from (X, Y): a 40 wide frame at X 100
// with Scale 0.5 ends at 120.
void DrawPanelSpriteScaled(const TFrameRec &Frame, float X, float Y, bool FlipX, bool FlipY, uint8_t Alpha,
                           float Scale) {
    uint8_t r, g, b;
    WorldPanelTint(r, g, b);
    const float x1 = X + static_cast<float>(BoxWidth(Frame)) * Scale,
                y1 = Y + static_cast<float>(BoxHeight(Frame)) * Scale;
    BindFramePage(Frame, DrawnTexelForPixel(Frame, X, Y, x1, y1));
    float u0 = Frame.U0, u1 = Frame.U1, v0 = Frame.V0, v1 = Frame.V1;
    if (FlipX)
        std::swap(u0, u1);
    if (FlipY)
        std::swap(v0, v1);
    EmitQuadF(X, Y, x1, y1, u0, v0, u1, v1, r, g, b, Alpha);
}

void DrawSpriteColorFlip(const TFrameRec &Frame, int32_t X, int32_t Y, bool FlipX, bool FlipY, uint8_t Red,
                         uint8_t Green, uint8_t Blue, uint8_t Alpha) {
    // The canvas origin lands on (X, Y), so the anchor lands 256 to the right and below.
    // DrawSpriteTinted subtracts that 256.
    const int64_t x = static_cast<int64_t>(X) + Frame.Left, y = static_cast<int64_t>(Y) + Frame.Top;
    const int x0 = Held(x), y0 = Held(y), x1 = Held(x + BoxWidth(Frame)), y1 = Held(y + BoxHeight(Frame));
    BindFramePage(Frame, DrawnTexelForPixel(Frame, x0, y0, x1, y1));
    FlippedQuadI(Frame, x0, y0, x1, y1, FlipX, FlipY, Red, Green, Blue, Alpha);
}

void DrawSpriteFlip(const TFrameRec &Frame, int32_t X, int32_t Y, bool FlipX, bool FlipY, uint8_t Red,
                    uint8_t Green, uint8_t Blue, uint8_t Alpha) {
    const int64_t w = BoxWidth(Frame), h = BoxHeight(Frame);
    int64_t x0 = static_cast<int64_t>(X) + Frame.Left, x1 = x0 + w;
    int64_t y0 = static_cast<int64_t>(Y) + Frame.Top, y1 = y0 + h;
    // The box is laid out leftward from the mirrored edge: with X 100, Left 10 and width 20, the
    // edges 110 and 130 become 90 and 70. U0 stays with x0, now the right-hand edge, which mirrors
    // the image. One flip reverses the winding; two restore it.
    if (FlipX) {
        x0 = static_cast<int64_t>(X) - Frame.Left;
        x1 = x0 - w;
    }
    if (FlipY) {
        y0 = static_cast<int64_t>(Y) - Frame.Top;
        y1 = y0 - h;
    }
    BindFramePage(Frame, DrawnTexelForPixel(Frame, Held(x0), Held(y0), Held(x1), Held(y1)));
    EmitQuadI(Held(x0), Held(y0), Held(x1), Held(y1), Frame.U0, Frame.V0, Frame.U1, Frame.V1, Red, Green,
              Blue, Alpha);
}

// Turns the frame about its box's centre, which is placed on (X, Y), so the box's position on the
// canvas has no effect. Angle is in degrees.
void DrawSpriteRotated(const TFrameRec &Frame, int32_t X, int32_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                       uint8_t Alpha, float Angle) {
    // Rotated pixels do not generally line up with texels, so this goes through the bind that
    // restores linear sampling.
    BindSpriteTexture(Frame.Texture);
    const int64_t cx = CentreX(Frame), cy = CentreY(Frame);
    const float radians = Angle * static_cast<float>(M_PI) / 180.0f;
    const int64_t px[4] = {Frame.Left, Frame.Right, Frame.Right, Frame.Left};
    const int64_t py[4] = {Frame.Top, Frame.Top, Frame.Bottom, Frame.Bottom};
    const float us[4] = {Frame.U0, Frame.U1, Frame.U1, Frame.U0};
    const float vs[4] = {Frame.V0, Frame.V0, Frame.V1, Frame.V1};
    TFanCorner corners[4];
    // Corners are made relative to the centre before the turn and moved to (X, Y) after it; the
    // other order would swing the sprite around the screen origin.
    for (int k = 0; k < 4; ++k) {
        float x = static_cast<float>(px[k] - cx), y = static_cast<float>(py[k] - cy);
        RotateVector2(x, y, radians);
        corners[k] = {X + x, Y + y, us[k], vs[k]};
    }
    EmitFanF(corners, Red, Green, Blue, Alpha);
}

void DrawSpriteScaled(const TFrameRec &Frame, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                      uint8_t Alpha, int16_t Scale) {
    // The distance from the anchor shrinks with the sprite, which keeps the anchor on (X, Y). With
    // X 100, Left 240, Width 32 and Scale 128, the offset is 16 * 128 / 256 = 8, so the quad runs
    // from 92 to 108.
    const int64_t x = X - (256 - static_cast<int64_t>(Frame.Left)) * Scale / 256;
    const int64_t y = Y - (256 - static_cast<int64_t>(Frame.Top)) * Scale / 256;
    const int x0 = Held(x), y0 = Held(y), x1 = Held(x + Frame.Width * Scale / 256),
              y1 = Held(y + Frame.Height * Scale / 256);
    BindFramePage(Frame, DrawnTexelForPixel(Frame, x0, y0, x1, y1));
    EmitQuadI(x0, y0, x1, y1, Frame.U0, Frame.V0, Frame.U1, Frame.V1, Red, Green, Blue, Alpha);
}

void DrawSpriteScaledCentered(const TFrameRec &Frame, float X, float Y, uint8_t Red, uint8_t Green,
                              uint8_t Blue, uint8_t Alpha, int16_t Scale) {
    BindSpriteTexture(Frame.Texture);
    const float f = Scale / 255.0f;
    const int64_t cx = CentreX(Frame), cy = CentreY(Frame);
    // Subtracting in 64 bits before the conversion keeps small offsets exact even for bounds too
    // large for a float. Bounds 250 and 261 have centre 255, so at Scale 255 the edges are X - 5
    // and X + 6.
    const auto off = [f](int64_t bound, int64_t centre) { return static_cast<float>(bound - centre) * f; };
    EmitQuadF(X + off(Frame.Left, cx), Y + off(Frame.Top, cy), X + off(Frame.Right, cx),
              Y + off(Frame.Bottom, cy), Frame.U0, Frame.V0, Frame.U1, Frame.V1, Red, Green, Blue, Alpha);
}

// A null frame draws nothing, so a lookup result can be passed straight in. The size comes from
// Width and Height, not from the bounds.
void DrawSpriteWhite(const TFrameRec *Frame, int16_t X, int16_t Y) {
    if (Frame == nullptr)
        return;
    const int64_t x = static_cast<int64_t>(X) + Frame->Left, y = static_cast<int64_t>(Y) + Frame->Top;
    const int x0 = Held(x), y0 = Held(y), x1 = Held(x + Frame->Width), y1 = Held(y + Frame->Height);
    BindFramePage(*Frame, DrawnTexelForPixel(*Frame, x0, y0, x1, y1));
    EmitQuadI(x0, y0, x1, y1, Frame->U0, Frame->V0, Frame->U1, Frame->V1, 255, 255, 255, 255);
}

// The canvas origin is placed 10 units left of and above (X, Y): X 100 with Left 20 starts at 110.
void DrawSpriteShifted(const TFrameRec &Frame, float X, float Y) {
    const float x = static_cast<float>(Frame.Left) + X - 10, y = static_cast<float>(Frame.Top) + Y - 10;
    const float x1 = x + static_cast<float>(BoxWidth(Frame)), y1 = y + static_cast<float>(BoxHeight(Frame));
    BindFramePage(Frame, DrawnTexelForPixel(Frame, x, y, x1, y1));
    EmitQuadF(x, y, x1, y1, Frame.U0, Frame.V0, Frame.U1, Frame.V1, 255, 255, 255, 255);
}

void DrawSpriteTinted(const TFrameRec &Frame, int32_t X, int32_t Y, uint8_t Red, uint8_t Green,
                      uint8_t Blue) {
    const int64_t x = static_cast<int64_t>(X) + Frame.Left - 256,
                  y = static_cast<int64_t>(Y) + Frame.Top - 256;
    const int x0 = Held(x), y0 = Held(y), x1 = Held(x + BoxWidth(Frame)), y1 = Held(y + BoxHeight(Frame));
    BindFramePage(Frame, DrawnTexelForPixel(Frame, x0, y0, x1, y1));
    EmitQuadI(x0, y0, x1, y1, Frame.U0, Frame.V0, Frame.U1, Frame.V1, Red, Green, Blue, 255);
}

void DrawPanelBar(int32_t X, int32_t Y, int16_t FrameIndex, float Percent) {
    // Written as a negated comparison so that NaN also becomes 0; converting NaN to int would be
    // undefined.
    if (!(Percent >= 0.0f))
        Percent = 0.0f;
    const int bottom = Y + 280;
    // The gauge grows upward from a fixed bottom: 50 percent is 135 units, so with Y 0 it spans
    // 145 to 280.
    const int top = bottom - static_cast<int>(std::trunc(270.0f * Percent / 100.0f));
    // The fan is plain colour, so texturing is off while it is drawn and must be back on before
    // the cap and later sprites.
    gl.Disable(GL_TEXTURE_2D);
    gl.Begin(GL_TRIANGLE_FAN);
    gl.Color4ub(16, 39, 76, 255);
    gl.Vertex2i(X, top);
    gl.Vertex2i(X + 13, top);
    gl.Vertex2i(X + 13, bottom);
    gl.Vertex2i(X, bottom);
    gl.End();
    gl.Enable(GL_TEXTURE_2D);
    // Matches no real texture name, so the next BindTextureOnce binds again instead of relying on
    // the record.
    BoundTexture = -1;
    const int set = (NetGame && SplitScreen) ? SetGameMenuSplit : SetGameMenuSingle;
    // Without a cap frame the bar is still drawn. The cap starts 4 units above the fill's top edge
    // and so follows the level.
    if (const TFrameRec *cap = GetFrame(set, FrameIndex); cap != nullptr)
        DrawPanelSprite(*cap, X, top - 4, false, false, 255);
}
