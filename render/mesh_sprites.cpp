/*
 * Draws map frames as meshes of four-cornered sub-quads, with colour and alpha worked out for each
 * corner. A call culls the frame by its box, or clamps its corners to a clip rectangle, and then
 * binds the texture and emits the sub-quads one by one. The members lit through a placed frame
 * first run a light query, which leaves its results in the shared QuadLightColors and
 * QuadLightCount; these must be read before another query replaces them. The shaded and ground
 * members can instead ask the floor or the light grid at each corner. Several members fall back to
 * a single quad when there is no mesh to light.
 */
#include "render/mesh_sprites.h"

#include <algorithm>
#include <vector>

#include "core/err_sites.h"
#include "core/player_view.h"
#include "render/light_queries.h"
#include "render/lights.h"
#include "render/sprite_rules.h"
#include "world/floors.h"
#include "world/world_tables.h"

namespace {
// One number for each drawing function, passed to SetErrSite as its first step, before a missing
// frame can end the call. A number used twice would make two functions indistinguishable there.
constexpr int32_t SiteDrawSpriteLit = 3220;
constexpr int32_t SiteDrawContainerMeshLit = 3221;
constexpr int32_t SiteDrawContainerObjectMesh = 3222;
constexpr int32_t SiteDrawObjectMeshLit = 3223;
constexpr int32_t SiteDrawObjectMeshUpper = 3224;
constexpr int32_t SiteDrawObjectMeshLower = 3225;
constexpr int32_t SiteDrawMeshScaledLit = 3226;
constexpr int32_t SiteDrawContainerMeshScaled = 3227;
constexpr int32_t SiteDrawMeshClippedLit = 3228;
constexpr int32_t SiteDrawMeshLitCropped = 3229;
constexpr int32_t SiteDrawMeshShaded = 3230;
constexpr int32_t SiteDrawGroundMeshLit = 3231;
constexpr int32_t SiteDrawGroundMesh = 3232;
constexpr int32_t SiteDrawGroundQuad = 3233;

// A frame without a sub-quad array counts as having none, whatever QuadCount holds, so loops
// bounded by this result do not index a null array.
int32_t QuadsOf(const TFrameRec &f) {
    return f.Quads != nullptr ? f.QuadCount : 0;
}

// Corner k of sub-quad i from the last corner-lighting call; black where that call lit nothing.
void CornerLight(int32_t i, int k, TSpriteVertex &v) {
    // A query may have lit fewer sub-quads than the mesh has: with QuadLightCount 5, sub-quads 0
    // to 4 take their colours and sub-quad 5 turns black.
    if (i < QuadLightCount) {
        const TQuadLightColor &c = QuadLightColors[static_cast<size_t>(i)];
        v.R = c.Red[k], v.G = c.Green[k], v.B = c.Blue[k];
    } else {
        v.R = v.G = v.B = 0;
    }
}

// Reads the corner's position, so X and Y must be set before this is called. The clamp keeps the
// index within 0 to 255 for AlphaTable.
uint8_t SeeThroughVertexAlpha(const TSpriteVertex &v) {
    return AlphaTable[std::clamp<int16_t>(
        SeeThroughAlpha(static_cast<int16_t>(v.X), static_cast<int16_t>(v.Y)), 0, 255)];
}

// The frame and its natural box at (x, y) when the box touches the view; nullptr otherwise.
const TFrameRec *FrameInView(const TFrameRec *frame, int32_t x, int32_t y, TSpriteBox &box,
                             bool checkTop = true) {
    // Callers get one answer, nullptr, for both an undrawable frame and one out of view. The box
    // is filled in only once the frame is known to be drawable.
    const TFrameRec *f = DrawableFrame(frame);
    if (f == nullptr)
        return nullptr;
    box = NaturalBox(*f, x, y);
    return BoxOutsideView(box, checkTop) ? nullptr : f;
}

// One white quad over the box, at the view's fade.
void DrawWhiteQuad(const TFrameRec &f, TSpriteBox box, bool mirror) {
    // The box is a copy, so mirroring it here leaves the caller's box unchanged.
    if (mirror)
        MirrorInPlace(box);
    BindFrameTexture(f);
    TSpriteVertex corners[4];
    BoxCorners(f, box, 255, 255, 255, FadeAlpha(), corners);
    EmitCornersA(corners);
}

// Emits sub-quad i of a mesh: corner(i, k, vertex) fills each vertex's position, colour and alpha; the
// texture coordinates come from the sub-quad.
template <typename F> void EmitMesh(const TFrameQuad *quads, int32_t count, F corner) {
    for (int32_t i = 0; i < count; ++i) {
        TSpriteVertex v[4];
        for (int k = 0; k < 4; ++k) {
            // Texture coordinates are filled before the callback runs, so a callback that moves a
            // corner can overwrite them. The texture must already be bound.
            v[k].U = quads[i].U[k];
            v[k].V = quads[i].V[k];
            corner(i, k, v[k]);
        }
        EmitFan(v, 4);
    }
}

// The lit mesh of the model member on the given sub-quads, unmirrored or reflected inside the box.
void EmitLitMesh(const TFrameRec &f, const TFrameQuad *quads, int32_t count, int32_t x, int32_t y,
                 bool mirror, bool seeThrough) {
    // Screen points are relative to the anchor, and the box spans x + Left - 256 to x + Right -
    // 256; this is the sum of those edges less x. With x = 100, Left = 246 and Right = 286 the box
    // is 90 to 130 and mirrorX is 120: point -10 lands on 130 and point 30 on 90.
    const int32_t mirrorX = x + f.Left + f.Right - 512;
    EmitMesh(quads, count, [&](int32_t i, int k, TSpriteVertex &v) {
        const TMeshPoint2 &s = quads[i].Screen[k];
        v.X = static_cast<float>(mirror ? mirrorX - s.X : x + s.X);
        v.Y = static_cast<float>(y + s.Y);
        CornerLight(i, k, v);
        // A mirrored mesh ignores seeThrough and takes the view's fade. The position is set above
        // because the see-through alpha depends on it.
        v.A = !mirror && seeThrough ? SeeThroughVertexAlpha(v) : FadeAlpha();
    });
}

// Selects what DrawObjectMesh does beyond lighting: Container blends in the marking, Upper and
// Lower clamp the mesh to the cut line, and only Lit and Container may become see-through.
enum class TObjectMesh { Lit, Container, Upper, Lower };

// The members that draw the placed frame's own mesh (MeshVerts) with the frame's texture coordinates.
void DrawObjectMesh(int16_t set, int16_t index, int32_t x, int32_t y, const TPlacedFrame *entry,
                    TObjectMesh kind, int32_t cut, int16_t marked, int16_t viewer) {
    // Without a placed frame there are no positions to draw, so nothing is emitted, not even a
    // plain quad.
    const TFrameRec *f = DrawableFrame(set, index);
    if (f == nullptr || entry == nullptr)
        return;
    if (BoxOutsideView(NaturalBox(*f, x, y), false))
        return;
    // Texture coordinates come from the frame and positions from MeshVerts, paired by index; the
    // shorter list limits the count so that neither is read past its end.
    const int32_t count = std::min<int32_t>(QuadsOf(*f), static_cast<int32_t>(entry->MeshVerts.size()));
    if (count == 0)
        return;
    LightMeshCorners(entry, 0, 0, 0);
    // Whether the object is see-through is decided once, at its point raised by Lift; how far each
    // corner fades is worked out later from that corner's own position.
    const bool seeThrough =
        (kind == TObjectMesh::Lit || kind == TObjectMesh::Container) && entry->SeeThrough &&
        PointBelowHero(static_cast<int16_t>(x), static_cast<int16_t>(y - entry->Lift), entry);
    TContainerMarking marking;
    if (kind == TObjectMesh::Container)
        marking = ContainerMarkingFor(*entry, marked, viewer);
    // A corner moved onto the cut line takes the texture row of the line.
    const TFrameRec &r = entry->FrameRec != nullptr ? *entry->FrameRec : *f;
    // The cut is given without the lift, while the mesh heights are compared with the lift taken
    // off: cut 0 with Lift 10 puts the line at -10. Upper and Lower use the same line, so two
    // calls with the same Cut meet along it.
    const int32_t line = cut - entry->Lift;
    const bool cutting = kind == TObjectMesh::Upper || kind == TObjectMesh::Lower;
    BindFrameTexture(*f);
    EmitMesh(f->Quads.get(), count, [&](int32_t i, int k, TSpriteVertex &v) {
        const TMeshVert &m = entry->MeshVerts[static_cast<size_t>(i)];
        int32_t my = m.Y[k];
        // Smaller Y is higher on screen, so Upper pulls up the corners below the line and Lower
        // pulls down those above it. A sub-quad wholly on the discarded side collapses to no
        // height.
        if (cutting && (kind == TObjectMesh::Upper ? my > line : my < line)) {
            my = line;
            // The row is the cut's distance from the frame's top as a share of its height. Top
            // 156, Bottom 356 and cut 0 give 100/200, halfway from V0 to V1. A frame of no height
            // would divide by zero, so it keeps its original V.
            if (r.Bottom != r.Top)
                v.V = r.V0 + (r.V1 - r.V0) * static_cast<float>(256 - r.Top + cut) /
                                 static_cast<float>(r.Bottom - r.Top);
        }
        v.X = static_cast<float>(x + m.X[k]);
        v.Y = static_cast<float>(y + my);
        CornerLight(i, k, v);
        // The marking changes the corner's colour in place, so it has to follow CornerLight, which
        // overwrites it.
        if (kind == TObjectMesh::Container)
            MarkMeshCorner(marking, v.R, v.G, v.B);
        v.A = seeThrough ? SeeThroughVertexAlpha(v) : FadeAlpha();
    });
}

// The scaled members: the mesh lit at the corners' points in space and brightened through the light
// ramp, or one quad when there is no mesh to light.
void DrawMeshScaled(const TFrameRec *frame, int32_t x, int32_t y, bool mirror, const TPlacedFrame *entry,
                    bool useMesh, int32_t scale, bool floorAlphaOption, const TContainerMarking *marking) {
    const TFrameRec *f = DrawableFrame(frame);
    if (f == nullptr)
        return;
    const int16_t layer = FrameLayer(*f);
    // Used by the mirrored mesh alone, which ignores the floor alpha: layer 1 is fully opaque and
    // other layers follow the view's fade.
    const uint8_t baseAlpha = layer == 1 ? 255 : FadeAlpha();
    const bool floorAlpha = floorAlphaOption && layer == 2;
    TSpriteBox box = ScaledBox(*f, x, y, scale);
    // Mirrors about the anchor to match x - sx in the mesh below, unlike the reflection inside the
    // box that EmitLitMesh makes.
    if (mirror)
        MirrorAboutAnchorX(box, x);
    if (QuadsOf(*f) > 0 && useMesh && entry != nullptr) {
        // The mirrored mesh is not tested against the top of the view.
        if (BoxOutsideView(box, true, !mirror))
            return;
        LightFrameCornersPoint(entry, 0, 0);
        BindFrameTexture(*f);
        EmitMesh(f->Quads.get(), QuadsOf(*f), [&](int32_t i, int k, TSpriteVertex &v) {
            const TMeshPoint2 &s = f->Quads[i].Screen[k];
            // The product is taken in 64 bits so that a large scale cannot overflow it. Division
            // truncates towards zero: 10 at scale 384 gives 15, and -3 at scale 128 gives -1.
            const int64_t sx = static_cast<int64_t>(s.X) * scale / 256,
                          sy = static_cast<int64_t>(s.Y) * scale / 256;
            v.X = static_cast<float>(mirror ? x - sx : x + sx);
            v.Y = static_cast<float>(y + sy);
            CornerLight(i, k, v);
            // The ramp is applied to the light alone; a marking is blended in afterwards and is
            // not brightened by it.
            v.R = LightRamp[v.R], v.G = LightRamp[v.G], v.B = LightRamp[v.B];
            if (marking != nullptr)
                MarkMeshCorner(*marking, v.R, v.G, v.B);
            if (mirror)
                v.A = baseAlpha;
            else if (layer == 1)
                v.A = 255;
            else if (floorAlpha)
                v.A =
                    AlphaTable[GridAlpha(GridVertexAt(static_cast<int32_t>(v.X), static_cast<int32_t>(v.Y)))];
            else
                v.A = FadeAlpha();
        });
        return;
    }
    // Reached without a mesh, a placed frame or the caller's wish for a mesh. No light is queried:
    // the quad starts white and opaque, and only a marking or the floor alpha changes that.
    if (BoxOutsideView(box))
        return;
    BindFrameTexture(*f);
    uint8_t r = 255, g = 255, b = 255;
    if (marking != nullptr)
        MarkMeshCorner(*marking, r, g, b);
    TSpriteVertex corners[4];
    BoxCorners(*f, box, r, g, b, 255, corners);
    // Runs after BoxCorners because the floor alpha is looked up at each corner's final position,
    // replacing the 255 set there.
    if (floorAlpha)
        for (TSpriteVertex &v : corners)
            v.A = AlphaTable[GridAlpha(GridVertexAt(static_cast<int32_t>(v.X), static_cast<int32_t>(v.Y)))];
    EmitCornersA(corners);
}

// The working copy of a cropped mesh; it grows to the largest mesh cropped so far.
std::vector<TFrameQuad> CropBuffer;

// Copies the frame's mesh with every screen corner clamped to the crop rectangle; a clamped corner's
// texture follows it texel for texel.
const TFrameQuad *CroppedMesh(const TFrameRec &f, const TRect32 &crop) {
    const int32_t count = QuadsOf(f);
    // The buffer never shrinks. The returned pointer holds only until the next call, which
    // overwrites the contents and may move the storage.
    if (CropBuffer.size() < static_cast<size_t>(count))
        CropBuffer.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        TFrameQuad &q = CropBuffer[static_cast<size_t>(i)];
        // Clamping works on this copy, so the frame's own mesh stays whole for other draws.
        q = f.Quads[i];
        for (int k = 0; k < 4; ++k) {
            TMeshPoint2 &s = q.Screen[k];
            // The crop rectangle is measured from the frame's anchor, as the Screen points are,
            // not in view coordinates.
            if (s.X < crop.Left || s.X > crop.Right) {
                s.X = s.X < crop.Left ? crop.Left : crop.Right;
                // The distance from the frame's left edge, in texels, is divided by the page
                // width. With Left 206 the edge is at -50; a corner clamped to -30 lies 20 texels
                // in, so on a page 1024 wide U becomes AtlasU + 20/1024. A page width of 0 leaves
                // U alone.
                if (f.PageWidth != 0)
                    q.U[k] =
                        f.AtlasU + static_cast<float>(s.X - (f.Left - 256)) / static_cast<float>(f.PageWidth);
            }
            if (s.Y < crop.Top || s.Y > crop.Bottom) {
                s.Y = s.Y < crop.Top ? crop.Top : crop.Bottom;
                if (f.PageHeight != 0)
                    q.V[k] =
                        f.AtlasV + static_cast<float>(s.Y - (f.Top - 256)) / static_cast<float>(f.PageHeight);
            }
        }
    }
    return CropBuffer.data();
}
} // namespace

void DrawSpriteLit(const TFrameRec *Frame, int32_t X, int32_t Y, bool Mirror, const TPlacedFrame *Entry,
                   bool UseMesh) {
    SetErrSite(SiteDrawSpriteLit);
    TSpriteBox box;
    const TFrameRec *f = FrameInView(Frame, X, Y, box);
    if (f == nullptr)
        return;
    // Tested before the light query, so the plain quad leaves the shared light results untouched.
    if (QuadsOf(*f) == 0 || !UseMesh || Entry == nullptr) {
        DrawWhiteQuad(*f, box, Mirror);
        return;
    }
    // The overlap is judged once from the box's top-left corner and applies to the whole sprite;
    // the alpha still varies from corner to corner.
    const bool seeThrough = Entry->SeeThrough && SpriteOverlapsHero(static_cast<int16_t>(box.Left),
                                                                    static_cast<int16_t>(box.Top), Entry);
    LightFrameCorners(Entry, 0, 0, 0);
    BindFrameTexture(*f);
    EmitLitMesh(*f, f->Quads.get(), QuadsOf(*f), X, Y, Mirror, seeThrough);
}

void DrawContainerMeshLit(const TFrameRec *Frame, int32_t X, int32_t Y, bool Mirror,
                          const TPlacedFrame *Entry, int16_t Scale, int16_t MarkedPlayer, int16_t Viewer) {
    SetErrSite(SiteDrawContainerMeshLit);
    const TFrameRec *f = DrawableFrame(Frame);
    if (f == nullptr)
        return;
    const TSpriteBox box = ScaledBox(*f, X, Y, Scale);
    if (BoxOutsideView(box))
        return;
    if (QuadsOf(*f) == 0 || Entry == nullptr) {
        DrawWhiteQuad(*f, box, Mirror);
        return;
    }
    // The mesh keeps its natural size; the scaled box only places and culls it.
    const int32_t ox = static_cast<int32_t>(box.Left) - (f->Left - 256);
    // Together with ox this is the anchor that puts the unscaled mesh's top-left corner on that of
    // the scaled box. If box.Left is 75 and the frame's Left is 206, ox is 75 + 50 = 125, and the
    // mesh's left edge at 125 - 50 falls on 75.
    const int32_t oy = static_cast<int32_t>(box.Top) - (f->Top - 256);
    LightFrameCorners(Entry, 0, 0, 0);
    const TContainerMarking marking = ContainerMarkingFor(*Entry, MarkedPlayer, Viewer);
    BindFrameTexture(*f);
    // The same reflection as in EmitLitMesh, taken about the shifted anchor ox.
    const int32_t mirrorX = ox + f->Left + f->Right - 512;
    EmitMesh(f->Quads.get(), QuadsOf(*f), [&](int32_t i, int k, TSpriteVertex &v) {
        const TMeshPoint2 &s = f->Quads[i].Screen[k];
        v.X = static_cast<float>(Mirror ? mirrorX - s.X : ox + s.X);
        v.Y = static_cast<float>(oy + s.Y);
        CornerLight(i, k, v);
        MarkMeshCorner(marking, v.R, v.G, v.B);
        v.A = FadeAlpha();
    });
}

void DrawContainerObjectMesh(int16_t Set, int16_t FrameIndex, int32_t X, int32_t Y, const TPlacedFrame *Entry,
                             int16_t MarkedPlayer, int16_t Viewer) {
    SetErrSite(SiteDrawContainerObjectMesh);
    DrawObjectMesh(Set, FrameIndex, X, Y, Entry, TObjectMesh::Container, 0, MarkedPlayer, Viewer);
}

void DrawObjectMeshLit(int16_t Set, int16_t FrameIndex, int32_t X, int32_t Y, const TPlacedFrame *Entry) {
    SetErrSite(SiteDrawObjectMeshLit);
    // The cut and both player numbers are placeholders: DrawObjectMesh reads the cut only for
    // Upper and Lower, and the players only for Container.
    DrawObjectMesh(Set, FrameIndex, X, Y, Entry, TObjectMesh::Lit, 0, -1, -1);
}

void DrawObjectMeshUpper(int16_t Set, int16_t FrameIndex, int32_t X, int32_t Y, int32_t Cut,
                         const TPlacedFrame *Entry) {
    SetErrSite(SiteDrawObjectMeshUpper);
    DrawObjectMesh(Set, FrameIndex, X, Y, Entry, TObjectMesh::Upper, Cut, -1, -1);
}

void DrawObjectMeshLower(int16_t Set, int16_t FrameIndex, int32_t X, int32_t Y, int32_t Cut,
                         const TPlacedFrame *Entry) {
    SetErrSite(SiteDrawObjectMeshLower);
    DrawObjectMesh(Set, FrameIndex, X, Y, Entry, TObjectMesh::Lower, Cut, -1, -1);
}

void DrawMeshScaledLit(const TFrameRec *Frame, int32_t X, int32_t Y, bool Mirror, const TPlacedFrame *Entry,
                       bool UseMesh, int32_t Scale, bool FloorAlphaOption) {
    SetErrSite(SiteDrawMeshScaledLit);
    // A null marking leaves the corner colours as lit.
    DrawMeshScaled(Frame, X, Y, Mirror, Entry, UseMesh, Scale, FloorAlphaOption, nullptr);
}

void DrawContainerMeshScaled(const TFrameRec *Frame, int32_t X, int32_t Y, bool Mirror,
                             const TPlacedFrame *Entry, bool UseMesh, int32_t Scale, bool FloorAlphaOption,
                             int16_t MarkedPlayer, int16_t Viewer) {
    SetErrSite(SiteDrawContainerMeshScaled);
    TContainerMarking marking;
    // Without a placed frame the marking keeps its default state but is still passed on, and is
    // applied to the plain quad.
    if (Entry != nullptr)
        marking = ContainerMarkingFor(*Entry, MarkedPlayer, Viewer);
    DrawMeshScaled(Frame, X, Y, Mirror, Entry, UseMesh, Scale, FloorAlphaOption, &marking);
}

void DrawMeshClippedLit(const TFrameRec *Frame, int16_t X, int16_t Y, int16_t OffsetX, int16_t OffsetY,
                        int16_t ClipLeft, int16_t ClipTop, int16_t ClipRight, int16_t ClipBottom,
                        const TPlacedFrame *Entry) {
    SetErrSite(SiteDrawMeshClippedLit);
    const TFrameRec *f = DrawableFrame(Frame);
    // Without a mesh or a placed frame nothing is drawn; there is no plain quad to fall back on
    // here.
    if (f == nullptr || Entry == nullptr || QuadsOf(*f) == 0)
        return;
    const int16_t px = static_cast<int16_t>(X + OffsetX), py = static_cast<int16_t>(Y + OffsetY);
    // The frame's top-left corner in view coordinates, from which the texture position of a
    // clamped corner is measured.
    const int16_t boxLeft = static_cast<int16_t>(px + f->Left - 256),
                  boxTop = static_cast<int16_t>(py + f->Top - 256);
    LightFrameCornersPoint(Entry, OffsetX, OffsetY);
    BindFrameTexture(*f);
    EmitMesh(f->Quads.get(), QuadsOf(*f), [&](int32_t i, int k, TSpriteVertex &v) {
        const TMeshPoint2 &s = f->Quads[i].Screen[k];
        int32_t vx = px + s.X, vy = py + s.Y;
        // There is no cull against the view: a mesh wholly beyond one side has all its corners
        // clamped to that side and collapses to nothing. For a clamped corner U follows the
        // distance into the frame: boxLeft 50, Width 100 and ClipLeft 80 give 30/100 of the way
        // from U0 to U1.
        if (vx < ClipLeft || vx > ClipRight) {
            vx = vx < ClipLeft ? ClipLeft : ClipRight;
            if (f->Width != 0)
                v.U =
                    f->U0 + (f->U1 - f->U0) * static_cast<float>(vx - boxLeft) / static_cast<float>(f->Width);
        }
        if (vy < ClipTop || vy > ClipBottom) {
            vy = vy < ClipTop ? ClipTop : ClipBottom;
            if (f->Height != 0)
                v.V =
                    f->V0 + (f->V1 - f->V0) * static_cast<float>(vy - boxTop) / static_cast<float>(f->Height);
        }
        v.X = static_cast<float>(vx);
        v.Y = static_cast<float>(vy);
        CornerLight(i, k, v);
        v.R = LightRamp[v.R], v.G = LightRamp[v.G], v.B = LightRamp[v.B];
        v.A = FadeAlpha();
    });
}

void DrawMeshLitCropped(const TFrameRec *Frame, int32_t X, int32_t Y, int32_t OffsetX, int32_t OffsetY,
                        const TPlacedFrame *Entry, bool UseMesh, const TRect32 &Crop) {
    SetErrSite(SiteDrawMeshLitCropped);
    TSpriteBox box;
    const TFrameRec *f = FrameInView(Frame, X, Y, box);
    if (f == nullptr)
        return;
    // See-through is judged where the placed frame itself stands.
    const bool seeThrough = Entry != nullptr && Entry->SeeThrough &&
                            SpriteOverlapsHero(static_cast<int16_t>(box.Left - OffsetX),
                                               static_cast<int16_t>(box.Top - OffsetY), Entry);
    if (QuadsOf(*f) == 0 || !UseMesh || Entry == nullptr) {
        DrawWhiteQuad(*f, box, false);
        return;
    }
    // Compares addresses, not values: passing ViewRect itself means no cropping, whereas a copy
    // with equal bounds would be applied as a crop around the anchor.
    const TFrameQuad *quads = &Crop == &ViewRect ? f->Quads.get() : CroppedMesh(*f, Crop);
    // The query gets the same array that is emitted, so its results match the sub-quads index for
    // index.
    LightFrameCornersOf(Entry, quads, QuadsOf(*f), OffsetX, OffsetY, 0);
    BindFrameTexture(*f);
    EmitLitMesh(*f, quads, QuadsOf(*f), X, Y, false, seeThrough);
}

void DrawMeshShaded(const TFrameRec *Frame, int32_t X, int32_t Y) {
    SetErrSite(SiteDrawMeshShaded);
    TSpriteBox box;
    const TFrameRec *f = FrameInView(Frame, X, Y, box);
    if (f == nullptr)
        return;
    if (QuadsOf(*f) == 0) {
        DrawWhiteQuad(*f, box, false);
        return;
    }
    BindFrameTexture(*f);
    EmitMesh(f->Quads.get(), QuadsOf(*f), [&](int32_t i, int k, TSpriteVertex &v) {
        const TFrameQuad &q = f->Quads[i];
        // Space gives the corner's place on the map and Screen its place in the picture. Adding
        // ViewX and ViewY back turns view coordinates into map ones: ViewX 1000, X 50 and Space.X
        // 10 give 1060.
        const int32_t mapX = ViewX + X + q.Space[k].X, mapY = ViewY + Y + q.Space[k].Y;
        const uint8_t shade = GetVertexShade(CurrentFloor, mapX, mapY);
        v.X = static_cast<float>(X + q.Screen[k].X);
        // The floor's height at the corner's map point lifts it on screen, so the mesh follows the
        // ground.
        v.Y = static_cast<float>(Y + q.Screen[k].Y - GetFloorHeight(CurrentFloor, mapX, mapY));
        v.R = v.G = v.B = shade;
        v.A = FadeAlpha();
    });
}

void DrawGroundMeshLit(const TFrameRec *Frame, int32_t X, int32_t Y, const TPlacedFrame *Entry,
                       bool UseFloorAlpha) {
    SetErrSite(SiteDrawGroundMeshLit);
    TSpriteBox box;
    const TFrameRec *f = FrameInView(Frame, X, Y, box);
    // Frames of layer 0 are not drawn as ground.
    if (f == nullptr || FrameLayer(*f) == 0)
        return;
    if (QuadsOf(*f) == 0 || Entry == nullptr) {
        DrawWhiteQuad(*f, box, false);
        return;
    }
    LightFrameCorners(Entry, 0, 0, 0);
    BindFrameTexture(*f);
    EmitMesh(f->Quads.get(), QuadsOf(*f), [&](int32_t i, int k, TSpriteVertex &v) {
        const TMeshPoint2 &s = f->Quads[i].Screen[k];
        v.X = static_cast<float>(X + s.X);
        v.Y = static_cast<float>(Y + s.Y);
        CornerLight(i, k, v);
        // The floor alpha is looked up at each corner, so one mesh can fade unevenly; otherwise
        // all its corners share the view's fade.
        v.A = UseFloorAlpha ? AlphaTable[GridAlpha(GridVertexAt(X + s.X, Y + s.Y))] : FadeAlpha();
    });
}

void DrawGroundMesh(const TFrameRec *Frame, int32_t X, int32_t Y, bool UseFloorAlpha, bool Rotate) {
    SetErrSite(SiteDrawGroundMesh);
    TSpriteBox box;
    const TFrameRec *f = FrameInView(Frame, X, Y, box, false);
    if (f == nullptr || FrameLayer(*f) == 0)
        return;
    if (QuadsOf(*f) == 0) {
        DrawWhiteQuad(*f, box, false);
        return;
    }
    BindFrameTexture(*f);
    for (int32_t i = 0; i < QuadsOf(*f); ++i) {
        const TFrameQuad &q = f->Quads[i];
        TSpriteVertex v[4];
        for (int k = 0; k < 4; ++k) {
            // Position, texture, height and light all come from corner j, so the picture stays in
            // place; only the fan's first corner changes. The order 1, 2, 3, 0 splits the sub-quad
            // along corners 1 and 3 instead of 0 and 2, which matters where heights or light
            // differ between corners.
            const int j = Rotate ? (k + 1) % 4 : k;
            const int32_t vx = X + q.Screen[j].X, vy = Y + q.Screen[j].Y;
            const TGridVertexRef g = GridVertexAt(vx, vy);
            v[k].X = static_cast<float>(vx);
            v[k].Y = static_cast<float>(vy - GridHeight(g));
            v[k].U = q.U[j];
            v[k].V = q.V[j];
            GridLight(g, v[k].R, v[k].G, v[k].B);
            // Without the floor alpha this takes the table's entry for 255, not the view's fade.
            v[k].A = AlphaTable[UseFloorAlpha ? GridAlpha(g) : 255];
        }
        EmitFan(v, 4);
    }
}

void DrawGroundQuad(const TFrameRec *Frame, int32_t X, int32_t Y, bool UseFloorAlpha) {
    SetErrSite(SiteDrawGroundQuad);
    const TFrameRec *f = DrawableFrame(Frame);
    if (f == nullptr || FrameLayer(*f) == 0)
        return;
    // The frame's bounds serve only the cull; the tile is the cell whose top-left corner is the anchor.
    if (BoxOutsideView(NaturalBox(*f, X, Y), false))
        return;
    const TGridVertexRef g0 = GridVertexAt(X, Y);
    // Clockwise from the top-left corner; the position and texture arrays below keep the same
    // order and must change with it.
    const TGridVertexRef g[4] = {g0, GridVertexNext(g0, 1, 0), GridVertexNext(g0, 1, 1),
                                 GridVertexNext(g0, 0, 1)};
    const int32_t xs[4] = {X, X + CellSize, X + CellSize, X}, ys[4] = {Y, Y, Y + CellSize, Y + CellSize};
    const float us[4] = {f->U0, f->U1, f->U1, f->U0}, vs[4] = {f->V0, f->V0, f->V1, f->V1};
    TSpriteVertex v[4];
    bool below = true;
    for (int k = 0; k < 4; ++k) {
        const uint16_t h = GridHeight(g[k]);
        // Stays true only if all four raised corners lie below the view. With ClipHeight 600 and Y
        // 610, a single corner raised by 20 reaches 590 and keeps the tile. Using Y for the lower
        // corners too can only keep a tile, not drop one.
        below = below && Y - h > ClipHeight;
        v[k].X = static_cast<float>(xs[k]);
        v[k].Y = static_cast<float>(ys[k] - h);
        v[k].U = us[k];
        v[k].V = vs[k];
        GridLight(g[k], v[k].R, v[k].G, v[k].B);
        v[k].A = AlphaTable[UseFloorAlpha ? GridAlpha(g[k]) : 255];
    }
    if (below)
        return;
    // Binding waits until the last test has passed, so a dropped tile leaves the current texture
    // bound.
    BindFrameTexture(*f);
    EmitFan(v, 4);
}
