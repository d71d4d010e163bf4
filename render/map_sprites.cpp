/*
 * Draws map sprites as textured quads in several variants: natural size or scaled, raised by a
 * placed frame's height, tinted, lit, swaying or rotated. Most calls take the same path: look up a
 * drawable frame, work out its box, mirror it, drop it if it misses the view, then bind the
 * texture, fill four corners and emit them. The order matters, since the view test needs the final
 * box and the emitted corners need their texture bound. The box, corner, light and view state come
 * from shared helpers and globals; nothing is kept here between calls.
 */
#include "render/map_sprites.h"

#include <algorithm>

#include "core/err_sites.h"
#include "core/geometry.h"
#include "core/player_view.h"
#include "core/window_layout.h"
#include "creatures/beasts.h"
#include "render/sprite_rules.h"
#include "world/floors.h"
#include "world/world_tables.h"

namespace {
constexpr int32_t SiteDrawSpriteAlpha = 3200;
constexpr int32_t SiteDrawSetFrame = 3201;
constexpr int32_t SiteDrawSpriteColorAlpha = 3202;
constexpr int32_t SiteDrawSpriteColorAlphaNoClip = 3203;
constexpr int32_t SiteDrawSpriteScaledColorAlpha = 3204;
constexpr int32_t SiteDrawSpriteScaledColorAlphaF = 3205;
constexpr int32_t SiteDrawSpriteScaledWhite = 3206;
constexpr int32_t SiteDrawSpriteScaledRaised = 3207;
constexpr int32_t SiteDrawContainerScaled = 3208;
constexpr int32_t SiteDrawContainerRaised = 3209;
constexpr int32_t SiteDrawSwayingSpriteLit = 3210;
constexpr int32_t SiteDrawSwayingSprite = 3211;
constexpr int32_t SiteDrawBeastSpriteSway = 3212;
constexpr int32_t SiteDrawSpriteRotatedLit = 3213;

// The eased progress of a timer through its period (a period of 0 counts as no progress).
float EaseOf(int32_t timer, int32_t period) {
    // Guards the division below and makes a motion without a period rest at its starting pose.
    if (period <= 0)
        return 0.0f;
    // Scales the timer to a table index: 5 of 20 gives 5 * 255 / 20 = 63. A timer outside its
    // period is held at the first or last entry.
    return EaseTable[std::clamp(timer * 255 / period, 0, 255)];
}

// A natural-size sprite mirrored about its anchor, with or without the view test.
void DrawNaturalSprite(const TFrameRec *frame, int32_t x, int32_t y, bool mirror, uint8_t r, uint8_t g,
                       uint8_t b, uint8_t a, bool cull) {
    const TFrameRec *f = DrawableFrame(frame);
    if (f == nullptr)
        return;
    TSpriteBox box = NaturalBox(*f, x, y);
    // Mirroring about the anchor can move the box sideways, so it comes before the view test;
    // otherwise the test would judge the wrong place.
    if (mirror)
        MirrorAboutAnchorX(box, x);
    if (cull && BoxOutsideView(box))
        return;
    BindFrameTexture(*f);
    TSpriteVertex corners[4];
    BoxCorners(*f, box, r, g, b, a, corners);
    EmitCornersA(corners);
}

// An integer-scaled box raised by the placed frame's base height.
TSpriteBox RaisedBox(const TFrameRec &f, int32_t x, int32_t y, const TPlacedFrame &entry, int32_t scale) {
    TSpriteBox box = ScaledBox(f, x, y, scale);
    // Screen Y grows downwards, so raising means subtracting. Both edges move by the same amount
    // and the size stays: a lift of 32 takes a bottom edge of 400 to 368.
    box.Top -= entry.Lift;
    box.Bottom -= entry.Lift;
    return box;
}

// The container members: the box, mirrored in place, in the colour of the marking.
void DrawMarkedContainer(const TFrameRec *frame, int32_t x, int32_t y, bool mirror, const TPlacedFrame *entry,
                         int32_t scale, int16_t marked, int16_t viewer, bool raised) {
    const TFrameRec *f = DrawableFrame(frame);
    if (f == nullptr || entry == nullptr)
        return;
    TSpriteBox box = raised ? RaisedBox(*f, x, y, *entry, scale) : ScaledBox(*f, x, y, scale);
    if (mirror)
        MirrorInPlace(box);
    if (BoxOutsideView(box))
        return;
    BindFrameTexture(*f);
    const TContainerMarking m = ContainerMarkingFor(*entry, marked, viewer);
    uint8_t c[3];
    // The colour starts out unset and is filled only for the branches below that read it. The
    // remaining branch, not raised and without a look-up, writes each channel without reading it,
    // so the two conditions must be changed together.
    if (m.LookUp > 0 || raised)
        PlacedFrameLight(*entry, c[0], c[1], c[2]);
    for (int k = 0; k < 3; ++k) {
        // The look-up highlight takes precedence over the marking, and without use points it
        // leaves the placed frame's plain light. In the last branch the marking colour is scaled
        // by Fraction, from black at 0 to the full colour at ContainerTintSteps.
        if (m.LookUp > 0)
            c[k] = m.HasUsePoints ? BlendChannel(c[k], ContainerHighlight[k], m.LookUp) : c[k];
        else if (raised)
            c[k] = BlendChannel(c[k], ContainerRaisedMarkColour[k], m.Fraction);
        else
            c[k] = static_cast<uint8_t>(ContainerMarkColour[k] * m.Fraction / ContainerTintSteps);
    }
    TSpriteVertex corners[4];
    BoxCorners(*f, box, c[0], c[1], c[2], FadeAlpha(), corners);
    EmitCornersA(corners);
}

// A plant whose top corners sway between the two poses of its record; the foot stays put.
void DrawSwaying(const TFrameRec *frame, int32_t x, int32_t y, const TPlacedFrame *entry, int32_t scale,
                 bool lit) {
    const TFrameRec *f = DrawableFrame(frame);
    if (f == nullptr || entry == nullptr)
        return;
    const TSpriteBox box = RaisedBox(*f, x, y, *entry, scale);
    // Tests the box at rest; the sway offsets are added later and play no part in the decision.
    if (BoxOutsideView(box))
        return;
    BindFrameTexture(*f);
    uint8_t r = 255, g = 255, b = 255;
    if (lit)
        PlacedFrameLight(*entry, r, g, b);
    TSpriteVertex corners[4];
    // Only the lit form follows the current fade; the unlit one takes the table's entry for 255.
    BoxCorners(*f, box, r, g, b, lit ? FadeAlpha() : AlphaTable[255], corners);
    const uint16_t link = entry->ObjectLink();
    // A link outside the table is not an error: the plant is drawn unmoved.
    if (link < SwaySprites.size()) {
        const TSwaySprite &w = SwaySprites[link];
        // Each top corner has its own timer and period, so the two can swing out of step and the
        // crown can stretch or lean.
        const float e1 = EaseOf(w.Timer1, w.Period1), e2 = EaseOf(w.Timer2, w.Period2);
        for (int k = 0; k < 2; ++k) {
            const float e = k == 0 ? e1 : e2;
            // From and To hold X, Y pairs: elements 0 and 1 for the first corner, 2 and 3 for the
            // second. They are offsets from the box corner: from 4 to 12 at a progress of 0.25
            // adds 6.
            corners[k].X += w.From[2 * k] + (w.To[2 * k] - w.From[2 * k]) * e;
            corners[k].Y += w.From[2 * k + 1] + (w.To[2 * k + 1] - w.From[2 * k + 1]) * e;
            // The eased offset can leave the corner between whole pixels, so it must no longer be
            // marked as integer. The two foot corners keep what BoxCorners gave them.
            corners[k].Integer = false;
        }
    }
    EmitCornersB(corners);
}
} // namespace

void DrawSpriteAlpha(const TFrameRec *Frame, int32_t X, int32_t Y, bool Mirror, uint8_t AlphaIndex) {
    SetErrSite(SiteDrawSpriteAlpha);
    // The caller passes an index into AlphaTable, not the alpha itself.
    DrawNaturalSprite(Frame, X, Y, Mirror, 255, 255, 255, AlphaTable[AlphaIndex], true);
}

void DrawSetFrame(int16_t Set, int16_t FrameIndex, int32_t X, int32_t Y, bool MirrorX, bool MirrorY) {
    SetErrSite(SiteDrawSetFrame);
    const TFrameRec *f = DrawableFrame(Set, FrameIndex);
    if (f == nullptr)
        return;
    TSpriteBox box = NaturalBox(*f, X, Y);
    if (MirrorX)
        MirrorAboutAnchorX(box, X);
    // The two mirrorings are independent, and both must be done before the view test because each
    // may move the box.
    if (MirrorY)
        MirrorAboutAnchorY(box, Y);
    if (BoxOutsideView(box))
        return;
    BindFrameTexture(*f);
    TSpriteVertex corners[4];
    // Alpha 255 goes in directly here, without the AlphaTable look-up that the functions with an
    // AlphaIndex use.
    BoxCorners(*f, box, 255, 255, 255, 255, corners);
    EmitCornersA(corners);
}

void DrawSpriteColorAlpha(const TFrameRec *Frame, int32_t X, int32_t Y, bool Mirror, uint8_t Red,
                          uint8_t Green, uint8_t Blue, uint8_t AlphaIndex) {
    SetErrSite(SiteDrawSpriteColorAlpha);
    DrawNaturalSprite(Frame, X, Y, Mirror, Red, Green, Blue, AlphaTable[AlphaIndex], true);
}

void DrawSpriteColorAlphaNoClip(const TFrameRec *Frame, int32_t X, int32_t Y, bool Mirror, uint8_t Red,
                                uint8_t Green, uint8_t Blue, uint8_t AlphaIndex) {
    SetErrSite(SiteDrawSpriteColorAlphaNoClip);
    // Skips the view test, so the quad is emitted wherever it lies.
    DrawNaturalSprite(Frame, X, Y, Mirror, Red, Green, Blue, AlphaTable[AlphaIndex], false);
}

void DrawSpriteScaledColorAlpha(const TFrameRec *Frame, int16_t X, int16_t Y, int16_t Scale, uint8_t Red,
                                uint8_t Green, uint8_t Blue, uint8_t AlphaIndex) {
    SetErrSite(SiteDrawSpriteScaledColorAlpha);
    const TFrameRec *f = DrawableFrame(Frame);
    if (f == nullptr)
        return;
    // Scale is in 256ths: 256 is natural size and 128 is half.
    const TSpriteBox box = ScaledBoxF(*f, X, Y, static_cast<float>(Scale) / 256.0f);
    if (BoxOutsideView(box))
        return;
    BindFrameTexture(*f);
    TSpriteVertex corners[4];
    BoxCorners(*f, box, Red, Green, Blue, AlphaTable[AlphaIndex], corners);
    EmitCornersB(corners);
}

void DrawSpriteScaledColorAlphaF(const TFrameRec *Frame, int32_t X, int32_t Y, bool Mirror, float Scale,
                                 uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t AlphaIndex) {
    SetErrSite(SiteDrawSpriteScaledColorAlphaF);
    const TFrameRec *f = DrawableFrame(Frame);
    if (f == nullptr)
        return;
    TSpriteBox box = ScaledBoxF(*f, static_cast<float>(X), static_cast<float>(Y), Scale);
    if (Mirror) {
        // Frame edges are measured with 256 at the anchor, so the mirrored left edge comes from
        // the old right one. For X 100, Right 296, Width 60 and Scale 0.5 the box runs from 100 -
        // 20 = 80 to 110. FlipU then reverses the picture inside it.
        box.Left = static_cast<float>(X) + static_cast<float>(256 - f->Right) * Scale;
        box.Right = box.Left + static_cast<float>(f->Width) * Scale;
        box.FlipU = true;
    }
    if (BoxOutsideView(box))
        return;
    BindFrameTexture(*f);
    TSpriteVertex corners[4];
    BoxCorners(*f, box, Red, Green, Blue, AlphaTable[AlphaIndex], corners);
    EmitCornersA(corners);
}

void DrawSpriteScaledWhite(const TFrameRec *Frame, int32_t X, int32_t Y, const TPlacedFrame *Entry,
                           int32_t Scale) {
    SetErrSite(SiteDrawSpriteScaledWhite);
    const TFrameRec *f = DrawableFrame(Frame);
    if (f == nullptr || Entry == nullptr)
        return;
    // The placed frame serves only for its height here; its light and the current fade are not
    // applied.
    const TSpriteBox box = RaisedBox(*f, X, Y, *Entry, Scale);
    if (BoxOutsideView(box))
        return;
    BindFrameTexture(*f);
    TSpriteVertex corners[4];
    BoxCorners(*f, box, 255, 255, 255, AlphaTable[255], corners);
    EmitCornersA(corners);
}

void DrawSpriteScaledRaised(const TFrameRec *Frame, int32_t X, int32_t Y, bool Mirror,
                            const TPlacedFrame *Entry, int32_t Scale) {
    SetErrSite(SiteDrawSpriteScaledRaised);
    const TFrameRec *f = DrawableFrame(Frame);
    if (f == nullptr || Entry == nullptr)
        return;
    TSpriteBox box = RaisedBox(*f, X, Y, *Entry, Scale);
    // Unlike a mirroring about the anchor, this one keeps the box where it is.
    if (Mirror)
        MirrorInPlace(box);
    if (BoxOutsideView(box))
        return;
    BindFrameTexture(*f);
    uint8_t r, g, b;
    // The three channels have no starting value and rely on this call to set them. It comes after
    // the view test, so no light is worked out for a sprite that is not drawn.
    PlacedFrameLight(*Entry, r, g, b);
    TSpriteVertex corners[4];
    BoxCorners(*f, box, r, g, b, FadeAlpha(), corners);
    EmitCornersA(corners);
}

void DrawContainerScaled(const TFrameRec *Frame, int32_t X, int32_t Y, bool Mirror, const TPlacedFrame *Entry,
                         int16_t Scale, int16_t MarkedPlayer, int16_t Viewer) {
    SetErrSite(SiteDrawContainerScaled);
    // Without the raise, the placed frame decides only the marking and its light; its height does
    // not move the box.
    DrawMarkedContainer(Frame, X, Y, Mirror, Entry, Scale, MarkedPlayer, Viewer, false);
}

void DrawContainerRaised(const TFrameRec *Frame, int32_t X, int32_t Y, bool Mirror, const TPlacedFrame *Entry,
                         int32_t Scale, int16_t MarkedPlayer, int16_t Viewer) {
    SetErrSite(SiteDrawContainerRaised);
    DrawMarkedContainer(Frame, X, Y, Mirror, Entry, Scale, MarkedPlayer, Viewer, true);
}

void DrawSwayingSpriteLit(const TFrameRec *Frame, int32_t X, int32_t Y, const TPlacedFrame *Entry,
                          int32_t Scale) {
    SetErrSite(SiteDrawSwayingSpriteLit);
    DrawSwaying(Frame, X, Y, Entry, Scale, true);
}

void DrawSwayingSprite(const TFrameRec *Frame, int32_t X, int32_t Y, const TPlacedFrame *Entry,
                       int32_t Scale) {
    SetErrSite(SiteDrawSwayingSprite);
    DrawSwaying(Frame, X, Y, Entry, Scale, false);
}

void DrawBeastSpriteSway(const TFrameRec *Frame, int32_t Beast, float X, float Y, float Scale, uint8_t Red,
                         uint8_t Green, uint8_t Blue, uint8_t Alpha) {
    SetErrSite(SiteDrawBeastSpriteSway);
    const TFrameRec *f = DrawableFrame(Frame);
    // The index is checked before the record is read, and a beast without ghost data draws
    // nothing, since the corner motion below comes from that data.
    if (f == nullptr || Beast < 0 || static_cast<size_t>(Beast) >= Beasts.size() || !Beasts[Beast].Ghost)
        return;
    const TBeastRec &beast = Beasts[Beast];
    TSpriteBox box = ScaledBoxF(*f, X, Y, Scale);
    if (X > ClipWidth + 10 || box.Bottom < -10 || box.Right < -10)
        return;
    // The ghost floats over the bare ground of its own floor.
    const float h = static_cast<float>(beast.Z + GetGroundHeight(beast.Floor, beast.X, beast.Y));
    box.Top -= h;
    box.Bottom -= h;
    // This edge can be tested only after the lift: with a clip height of 600, a top of 640 looks
    // out of sight, but a height of 60 brings it to 580.
    if (box.Top > ClipHeight + 10 && box.Bottom > ClipHeight + 10)
        return;
    BindFrameTexture(*f);
    TSpriteVertex corners[4];
    // The alpha of 255 is only provisional; the loop below replaces it corner by corner.
    BoxCorners(*f, box, Red, Green, Blue, 255, corners);
    for (int k = 0; k < 4; ++k) {
        const TGhostCorner &c = beast.Ghost->Corners[k];
        // Each corner has its own time and period, so the outline wavers instead of moving as a
        // whole.
        const float e = EaseOf(c.Time, c.Period);
        corners[k].X += c.FromDX + (c.ToDX - c.FromDX) * e;
        corners[k].Y += c.FromDY + (c.ToDY - c.FromDY) * e;
        // Alpha changes linearly, not eased like the position. From 40 to 200 at time 5 of 20
        // gives 80, and an overall Alpha of 128 makes that 80 * 128 / 255 = 40, the index into
        // AlphaTable. A period of 0 keeps the starting value and avoids the division.
        const int32_t a =
            c.Period > 0 ? (c.ToAlpha - c.FromAlpha) * c.Time / c.Period + c.FromAlpha : c.FromAlpha;
        corners[k].A = AlphaTable[std::clamp(a * Alpha / 255, 0, 255)];
    }
    EmitCornersB(corners);
}

void DrawSpriteRotatedLit(int16_t Set, int16_t FrameIndex, int16_t MapX, int16_t MapY, int16_t Scale,
                          const TPlacedFrame *Entry, float Angle) {
    SetErrSite(SiteDrawSpriteRotatedLit);
    const TFrameRec *f = DrawableFrame(Set, FrameIndex);
    if (f == nullptr || Entry == nullptr)
        return;
    // The sprite's place comes in map coordinates, so the view origin is taken off here; the lift
    // raises it on the screen.
    const float cx = static_cast<float>(MapX - ViewX), cy = static_cast<float>(MapY - ViewY - Entry->Lift);
    // Gives the distance of a frame edge from the anchor in whole pixels, cut towards zero: edge
    // 300 at scale 128 gives 44 * 128 / 256 = 22, and edge 253 gives -1.
    const auto off = [Scale](int32_t v) { return static_cast<float>((v - 256) * Scale / 256); };
    const float xs[4] = {off(f->Left), off(f->Right), off(f->Right), off(f->Left)};
    const float ys[4] = {off(f->Top), off(f->Top), off(f->Bottom), off(f->Bottom)};
    TSpriteVertex corners[4];
    int left = 0, above = 0, right = 0, below = 0;
    for (int k = 0; k < 4; ++k) {
        float x = xs[k], y = ys[k];
        // Turns the offset while it is still relative to the anchor. Adding the centre first would
        // swing the sprite around the screen origin.
        RotateVector2(x, y, Angle);
        corners[k].X = cx + x;
        corners[k].Y = cy + y;
        corners[k].Integer = false;
        left += corners[k].X < 0;
        above += corners[k].Y < 0;
        right += corners[k].X > ViewWidth;
        below += corners[k].Y > ViewHeight;
    }
    // Dropped only when all four corners lie beyond the same edge. A large turned sprite may have
    // each corner outside and still cross the view.
    if (left == 4 || above == 4 || right == 4 || below == 4)
        return;
    BindFrameTexture(*f);
    uint8_t r, g, b;
    PlacedFrameLight(*Entry, r, g, b);
    // Listed in the same corner order as xs and ys: top left, top right, bottom right, bottom
    // left. The picture turns with the corners only while these orders match.
    const float us[4] = {f->U0, f->U1, f->U1, f->U0}, vs[4] = {f->V0, f->V0, f->V1, f->V1};
    for (int k = 0; k < 4; ++k) {
        corners[k].U = us[k];
        corners[k].V = vs[k];
        corners[k].R = r, corners[k].G = g, corners[k].B = b;
        corners[k].A = FadeAlpha();
    }
    EmitCornersB(corners);
}
