/*
 * Makes pairs of trees act as doors and draws them bending toward each other as the door closes.
 * BindForestGates must run first: it fills Doors so that door i belongs to gate i, and writes that
 * index into both tree frames. DrawForestGateTree reads the index back, takes the bend from the
 * door's Closed value and the full angle from ForestGateLean, then draws an upright foot and a
 * curved crown above it. A tree without a matching gate and door goes through the same drawing
 * with no bend.
 */
#include "world/forest_gates.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/err_sites.h"
#include "core/player_view.h"
#include "core/window_layout.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "platform/gl.h"
#include "render/gl_context.h"
#include "world/floors.h"
#include "world/light_sampling.h"
#include "world/world_tables.h"

namespace {

constexpr int32_t SiteBindForestGates = 4720;
constexpr int32_t SiteDrawForestGateTree = 4721;

constexpr uint16_t TreeFrameKind = 500;
constexpr uint16_t GateTreeKind = 502;
constexpr float HalfThickness = 15.0f;
constexpr float Pi = 3.14159265358979323846f;

float Degrees(float y, float x) {
    return std::atan2(y, x) * 180.0f / Pi;
}

struct TVec {
    float X = 0, Y = 0;
};
TVec operator+(TVec a, TVec b) {
    return {a.X + b.X, a.Y + b.Y};
}
TVec operator-(TVec a, TVec b) {
    return {a.X - b.X, a.Y - b.Y};
}
TVec operator*(TVec a, float s) {
    return {a.X * s, a.Y * s};
}

// Looks on floor 0 at the gate's own point. Returns null when no tree is found there, which the
// caller reports.
TPlacedFrame *MarkTree(int16_t x, int16_t y, uint16_t gate) {
    TPlacedFrame *tree = FindCellObject(0, x, y, 0, TreeFrameKind);
    if (tree != nullptr) {
        tree->IsMapObject = 1;
        tree->GateIndex = gate;
        tree->SetPropWord(1, GateTreeKind);
    }
    return tree;
}

// The two tree pictures' box, each unscaled about its own point.
void SetShapeRect(TDoor &door, const TPlacedFrame &t1, const TPlacedFrame &t2) {
    // Starts inverted so that the first frame replaces all four values. If neither tree has a
    // frame, it stays inverted and the door keeps its box.
    int32_t box[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const TPlacedFrame *t : {&t1, &t2}) {
        if (t->FrameRec == nullptr)
            continue;
        const TFrameRec &f = *t->FrameRec;
        // Bounds carry an added 256: a tree at X 300 with Left 200 starts at 244.
        box[0] = std::min(box[0], t->X + f.Left - 256);
        box[1] = std::min(box[1], t->Y + f.Top - 256);
        box[2] = std::max(box[2], t->X + f.Right - 256);
        box[3] = std::max(box[3], t->Y + f.Bottom - 256);
    }
    if (box[0] > box[2])
        return;
    for (int k = 0; k < 4; ++k)
        door.Box[k] = static_cast<int16_t>(box[k]);
}

// The sway of the crown's two top corners (left x, y, right x, y) from the tree's sway record.
void CrownSway(const TPlacedFrame &placed, float s[4]) {
    s[0] = s[1] = s[2] = s[3] = 0;
    // A link outside the sway records leaves all four values at zero, so the crown stands still.
    const uint16_t link = placed.ObjectLink();
    if (link >= SwaySpritesInMap())
        return;
    const TSwaySprite &w = SwaySprites[link];
    const auto ease = [](int16_t timer, int16_t period) {
        // The period test avoids a division by zero. A timer of 50 in a period of 100 reads entry
        // 127.
        return period > 0 ? EaseTable[std::clamp(timer * 255 / period, 0, 255)] : 0.0f;
    };
    const float e1 = ease(w.Timer1, w.Period1), e2 = ease(w.Timer2, w.Period2);
    // The first pair moves the left corner by timer 1, the second the right corner by timer 2, so
    // the corners can sway out of step.
    for (int j = 0; j < 4; ++j)
        s[j] = w.From[j] + (w.To[j] - w.From[j]) * (j < 2 ? e1 : e2);
}

// 0 at both ends of the trunk, 1 in its middle.
float BulgeWeight(float t) {
    float w = 2.0f * t;
    if (w > 1.0f)
        w = 2.0f - w;
    // Follows a quarter wave up and back down, so the curve has no kink in the middle: t = 0.25
    // gives cos 45 degrees, about 0.71.
    return std::cos((90.0f - 90.0f * w) * Pi / 180.0f);
}

void Vertex(float u, float v, TVec at) {
    gl.TexCoord2f(u, v);
    gl.Vertex2f(at.X, at.Y);
}

} // namespace

float ForestGateLean(int32_t AX, int32_t AY, int32_t BX, int32_t BY, float Left, float Top, float Right,
                     float Bottom) {
    // Measures how far the tree's top corner on B's side must turn to reach the line from A to B.
    // With Top -100, Bottom 0, Right 100 and both trees level, the corner stands at -45 degrees
    // and the lean is 45. The other branch mirrors this with Left -100 and gives -45. A higher B
    // needs less lean.
    if (BX > AX)
        return 90.0f - ((Degrees(Top - Bottom, Right) + 90.0f) +
                        Degrees(static_cast<float>(AY - BY), static_cast<float>(BX - AX)));
    return -90.0f - ((Degrees(Top - Bottom, Left) + 90.0f) -
                     Degrees(static_cast<float>(AY - BY), static_cast<float>(AX - BX)));
}

void BindForestGates() {
    SetErrSite(SiteBindForestGates);
    // Gates beyond the door capacity get no door, and their trees are not marked.
    const int32_t gates = std::min<int32_t>(ForestGatesInMap(), DoorCapacity);
    DoorCount = gates;
    for (int32_t i = 0; i < gates; ++i) {
        const TForestGate &g = ForestGates[i];
        TDoor &d = Doors[i];
        // Clears whatever an earlier map left in this slot.
        d = TDoor{};
        d.Floor = 0;
        d.X = (g.X1 + g.X2) / 2;
        d.Y = (g.Y1 + g.Y2) / 2;
        d.PlaceX = g.X1;
        d.PlaceY = g.Y1;
        d.DoorType = 0;
        d.KeyItem = 65535;

        const TPlacedFrame *t1 = MarkTree(g.X1, g.Y1, static_cast<uint16_t>(i));
        const TPlacedFrame *t2 = MarkTree(g.X2, g.Y2, static_cast<uint16_t>(i));

        const float dx = static_cast<float>(g.X2 - g.X1), dy = static_cast<float>(g.Y2 - g.Y1);
        const float len = std::sqrt(dx * dx + dy * dy);
        // Used when both trees share one point, where the gate line has no direction to divide by.
        int32_t a = 0, b = 5;
        if (len > 0.0f) {
            // (a, b) is the gate line turned a quarter and cut to 15 units. A gate from (100, 100)
            // to (200, 100) gives (0, 15), so the band covers y 85 to 115.
            a = static_cast<int32_t>(-dy / len * HalfThickness);
            b = static_cast<int32_t>(dx / len * HalfThickness);
        }
        d.WalkBlock.P[0] = {g.X1 - a, g.Y1 - b};
        d.WalkBlock.P[1] = {g.X2 - a, g.Y2 - b};
        d.WalkBlock.P[2] = {g.X2 + a, g.Y2 + b};
        d.WalkBlock.P[3] = {g.X1 + a, g.Y1 + b};

        // A gate missing a tree still gets its door and blocking band; only the box stays unset.
        if (t1 != nullptr && t2 != nullptr)
            SetShapeRect(d, *t1, *t2);
        else
            ReportError("Forest Gate # " + std::to_string(i) + " has no map-item for tree");
    }
}

void DrawForestGateTree(const TFrameRec *Frame, int32_t X, int32_t Y, int16_t Scale,
                        const TPlacedFrame *Placed) {
    SetErrSite(SiteDrawForestGateTree);
    if (Frame == nullptr || Placed == nullptr || Frame->InAtlas == 0)
        return;
    Y -= Placed->Lift;
    // Scale 256 is full size: a Left of 156 at scale 128 gives -100 * 128 / 256 = -50.
    const float l = static_cast<float>((Frame->Left - 256) * Scale / 256);
    const float t = static_cast<float>((Frame->Top - 256) * Scale / 256);
    const float r = static_cast<float>((Frame->Right - 256) * Scale / 256);
    const float b = static_cast<float>((Frame->Bottom - 256) * Scale / 256);
    TVec tl{l, t}, tr{r, t}, bl{l, b}, br{r, b};
    if (BoundTexture != static_cast<int32_t>(Frame->Texture)) {
        gl.BindTexture(GL_TEXTURE_2D, Frame->Texture);
        BoundTexture = static_cast<int32_t>(Frame->Texture);
    }

    // A gate or door the tree cannot be matched with leaves it upright.
    const uint16_t gate = Placed->GateIndex;
    // The index is used in both ForestGates and Doors below, so it has to be within both.
    const bool bound = gate < ForestGatesInMap() && gate < DoorsInMap();
    float k = 0.0f, phi = 0.0f;
    if (bound) {
        k = EaseTable[std::clamp(static_cast<int32_t>(Doors[gate].Closed * 255.0f), 0, 255)];
        const TForestGate &g = ForestGates[gate];
        // Both trees carry the same gate index, so the position tells which end this one is.
        const bool first = Placed->X == g.X1 && Placed->Y == g.Y1;
        const auto base = [](int16_t x, int16_t y, int32_t &bx, int32_t &by) {
            // Floor height is taken off y so that the lean fits where the two trunks appear on
            // screen when the ground differs in height.
            bx = x;
            by = static_cast<int16_t>(y - GetFloorHeight(CurrentFloor, x, y));
        };
        int32_t ax = 0, ay = 0, bx = 0, by = 0;
        base(first ? g.X1 : g.X2, first ? g.Y1 : g.Y2, ax, ay);
        base(first ? g.X2 : g.X1, first ? g.Y2 : g.Y1, bx, by);
        phi = ForestGateLean(ax, ay, bx, by, l, t, r, b);
    }

    uint8_t red = 255, green = 255, blue = 255;
    GetLightGridColor(CurrentFloor, Placed->X, Placed->Y, red, green, blue);
    gl.Color4ub(red, green, blue, static_cast<GLubyte>(std::min<uint16_t>(FadeLevel, 255)));

    const TVec at{static_cast<float>(X), static_cast<float>(Y)};
    const float u0 = Frame->U0, u1 = Frame->U1, v0 = Frame->V0, v1 = Frame->V1;
    // The trunk's foot, its bottom seventh, stands upright.
    const float f = 6.0f / 7.0f;
    // With t = -140 and b = 0 the cut is at -20. The foot is drawn with unbent corners, then the
    // crown's lower corners move up to this line.
    const float cut = t + (b - t) * f;
    gl.Begin(GL_TRIANGLE_STRIP);
    Vertex(u0, v0 + (v1 - v0) * f, at + TVec{l, cut});
    Vertex(u1, v0 + (v1 - v0) * f, at + TVec{r, cut});
    Vertex(u0, v1, at + TVec{l, b});
    Vertex(u1, v1, at + TVec{r, b});
    gl.End();
    bl.Y = br.Y = cut;

    // The crown bends about the tree's point.
    const float a = -phi * k * Pi / 180.0f, c = std::cos(a), s = std::sin(a);
    const auto rotate = [c, s](TVec p) { return TVec{p.X * c + p.Y * s, p.Y * c - p.X * s}; };
    tl = rotate(tl);
    tr = rotate(tr);
    // The edge away from the lean bows outward. The bulge is at right angles to that edge and
    // reaches half its length when fully closed.
    const bool rightBulges = phi < 0.0f;
    const TVec bulge = rightBulges ? TVec{(br.Y - tr.Y) * 0.5f * k, (tr.X - br.X) * 0.5f * k}
                                   : TVec{(tl.Y - bl.Y) * 0.5f * k, (bl.X - tl.X) * 0.5f * k};
    float sway[4];
    CrownSway(*Placed, sway);
    const TVec swayLeft{sway[0], sway[1]}, swayRight{sway[2], sway[3]};

    for (int i = 0; i < 6; ++i) {
        const float t0 = static_cast<float>(i) / 6.0f, t1 = static_cast<float>(i + 1) / 6.0f;
        TVec p0 = tl + (bl - tl) * t0, p1 = tl + (bl - tl) * t1;
        TVec q0 = tr + (br - tr) * t0, q1 = tr + (br - tr) * t1;
        // References, so the bulge lands in the left or right edge points themselves before the
        // sway is added.
        TVec &top = rightBulges ? q0 : p0, &bottom = rightBulges ? q1 : p1;
        top = top + bulge * BulgeWeight(t0);
        bottom = bottom + bulge * BulgeWeight(t1);
        // Sway shrinks from full at the top to zero at the cut, so the crown meets the fixed foot
        // without a gap. Each row's bottom weight equals the next row's top weight, which keeps
        // the rows joined.
        p0 = p0 + swayLeft * (static_cast<float>(6 - i) / 6.0f);
        q0 = q0 + swayRight * (static_cast<float>(6 - i) / 6.0f);
        p1 = p1 + swayLeft * (static_cast<float>(5 - i) / 6.0f);
        q1 = q1 + swayRight * (static_cast<float>(5 - i) / 6.0f);
        // Six crown rows use six sevenths of the picture, ending where the foot's part begins.
        const float vt = v0 + (v1 - v0) * static_cast<float>(i) / 7.0f;
        const float vb = v0 + (v1 - v0) * static_cast<float>(i + 1) / 7.0f;
        for (int j = 0; j < 4; ++j) {
            // Four narrow strips per row lessen the skew of the picture where a bent row is no
            // longer a rectangle.
            const float w0 = static_cast<float>(j) / 4.0f, w1 = static_cast<float>(j + 1) / 4.0f;
            gl.Begin(GL_TRIANGLE_STRIP);
            Vertex(u0 + (u1 - u0) * w0, vt, at + p0 + (q0 - p0) * w0);
            Vertex(u0 + (u1 - u0) * w1, vt, at + p0 + (q0 - p0) * w1);
            Vertex(u0 + (u1 - u0) * w0, vb, at + p1 + (q1 - p1) * w0);
            Vertex(u0 + (u1 - u0) * w1, vb, at + p1 + (q1 - p1) * w1);
            gl.End();
        }
    }
    TriangleCount += 2;
}
