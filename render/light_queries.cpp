/*
 * Works out how much light falls on ground points and on the corners of a frame's quads, and how
 * sprites stand to the heroes. The corner functions share one path: BeginCorners resets the count
 * and makes room, each corner sums the placed frame's static lights and the floor's dynamic ones,
 * and the colours go to QuadLightColors under the quad's index. Callers read the first
 * QuadLightCount records before the next corner call overwrites them. StaticLights, CurLights and
 * CurrentFloor must already belong to the floor being drawn.
 */
#include "render/light_queries.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/player_view.h"
#include "core/players.h"
#include "data/map_data.h"
#include "data/screenshots.h"
#include "render/lights.h"
#include "world/light_sampling.h"
#include "world/world_tables.h"

// Grows on demand and is not shrunk here, so records past QuadLightCount hold colours of earlier
// calls.
std::vector<TQuadLightColor> QuadLightColors(QuadLightColorsAtStart);
int32_t QuadLightCount = 0;

namespace {
constexpr int32_t SiteGetGridLightAt = 3120;
constexpr int32_t SiteGetStaticLightAt = 3121;
constexpr int32_t SiteLightMeshCorners = 3122;
constexpr int32_t SiteLightMeshCornersSpatial = 3123;
constexpr int32_t SiteLightFrameCorners = 3124;
constexpr int32_t SiteLightFrameCornersPoint = 3125;
constexpr int32_t SiteSeeThroughAlpha = 3126;
constexpr int32_t SiteSpriteOverlapsHero = 3127;
constexpr int32_t SitePointBelowHero = 3128;

constexpr uint16_t SpatialMeshKind = 101;
// GetStaticLightAt has no mesh corner to read, so it hands SpotLightFactor this normal and
// direction.
constexpr float UpNormal[3] = {0.0f, 0.0f, 1.0f};
constexpr float FlatGround[4] = {0.0f, 1.0f, 0.0f, 1.0f};

// The hero's 128 x 128 see-through box in view coordinates (16-bit, as the sprites' positions are).
int16_t HeroBoxLeft(const TPlayerRec &p) {
    // X is the middle of the box: with X 1000 and ViewX 400 it starts at 536 and ends before 664.
    return static_cast<int16_t>(p.X - 64 - ViewX);
}
int16_t HeroBoxTop(const TPlayerRec &p) {
    // 94 rows of the box lie above the hero's ground point and 34 from it downwards; GroundHeight
    // lifts the whole box.
    return static_cast<int16_t>(p.Y - ViewY - 94 - p.GroundHeight);
}

int32_t MeshQuadCount(const TFrameRec *frame) {
    return frame != nullptr && frame->Quads != nullptr ? frame->QuadCount : 0;
}

// Makes room for n records and starts a corner-lighting call; false when there is nothing to light.
const TFrameRec *BeginCorners(const TPlacedFrame *entry, int32_t quadCount) {
    // Reset before the checks, so that a call with nothing to light leaves no quads of the
    // previous call to be read.
    QuadLightCount = 0;
    if (entry == nullptr || entry->FrameRec == nullptr || quadCount <= 0)
        return nullptr;
    if (QuadLightColors.size() < static_cast<size_t>(quadCount))
        QuadLightColors.resize(static_cast<size_t>(quadCount));
    return entry->FrameRec;
}

// Integer sums of the members that add channel * w div 256 per light.
struct TCornerSum {
    int64_t R = 0, G = 0, B = 0;
    void Add(const TLightRec &l, float factor) {
        // Drops zero, NaN and the -1 that PlanarLightFactor gives for a normal pointing down.
        if (!(factor > 0.0f))
            return;
        // Fractions are cut off for each light, not once at the end: factor 0.5 at intensity 200
        // gives w = 100, and a red of 255 then adds 99.
        const int64_t w = static_cast<int64_t>(factor * static_cast<float>(l.Intensity));
        R += l.Red * w / 256;
        G += l.Green * w / 256;
        B += l.Blue * w / 256;
    }
    void Store(TQuadLightColor &rec, int k) const {
        // The sums are limited only here, so overlapping lights saturate at 255 instead of
        // wrapping round.
        rec.Red[k] = static_cast<uint8_t>(std::clamp<int64_t>(R, 0, 255));
        rec.Green[k] = static_cast<uint8_t>(std::clamp<int64_t>(G, 0, 255));
        rec.Blue[k] = static_cast<uint8_t>(std::clamp<int64_t>(B, 0, 255));
    }
};

// Runs light(l, lz) over the placed frame's static lights (with their height less z) and then over the
// current floor's dynamic lights (with their own height).
template <typename F> void ForCornerLights(const TPlacedFrame &entry, int32_t z, F light) {
    // An index past the current static list is passed over, since the lights are read straight
    // from the array.
    for (uint16_t index : entry.LightList)
        if (index < StaticLightCount)
            light(StaticLights[index], StaticLights[index].Z - z);
    for (int32_t i = 0; i < CurLightCount; ++i)
        light(CurLights[i], CurLights[i].Z);
}

bool WithinReach(const TLightRec &l, int64_t x, int64_t y) {
    // Tests a square, not a circle: with radius 100, a light 90 away on both axes passes although
    // it is 127 away. It spares the factor function the lights that are plainly too far.
    return std::abs(l.X - x) <= l.Radius && std::abs(l.Y - y) <= l.Radius;
}

// The planar and spatial members: a corner whose normal points straight down shows the light grid.
template <typename Factor>
void LightMesh(const TPlacedFrame *entry, int32_t x, int32_t y, int32_t z, Factor factor) {
    const TFrameRec *frame = entry != nullptr ? entry->FrameRec : nullptr;
    if (BeginCorners(entry, MeshQuadCount(frame)) == nullptr)
        return;
    const int32_t bx = entry->X + x, by = entry->Y + y;
    for (int32_t q = 0; q < frame->QuadCount; ++q) {
        const TFrameQuad &fq = frame->Quads[q];
        TQuadLightColor &rec = QuadLightColors[q];
        for (int k = 0; k < 4; ++k) {
            // The grid is read at the corner's Screen position, while the lights below are
            // measured from its Space position.
            if (fq.Normal[k].Z == -1.0f) {
                // GetGridLightAt leaves its outputs alone outside the map, so these zeros make
                // such a corner black.
                uint8_t r = 0, g = 0, b = 0;
                GetGridLightAt(CurrentFloor, fq.Screen[k].X + bx, fq.Screen[k].Y + by, r, g, b);
                rec.Red[k] = r, rec.Green[k] = g, rec.Blue[k] = b;
                continue;
            }
            const int32_t px = fq.Space[k].X + bx, py = fq.Space[k].Y + by;
            TCornerSum sum;
            ForCornerLights(*entry, z, [&](const TLightRec &l, int32_t lz) {
                sum.Add(l, factor(px, py, fq.Normal[k], fq.Orientation[k], l, lz));
            });
            sum.Store(rec, k);
        }
        ++QuadLightCount;
    }
}
} // namespace

// Interpolates the floor's light grid between the four vertices of the cell under the point. The
// cell is split along the diagonal from a0 to a3, and the half that holds the point decides which
// three vertices count. Red, Green and Blue keep their old values when the point lies at a
// negative position, the floor does not exist or its grid has the wrong size.
void GetGridLightAt(int32_t Floor, int32_t X, int32_t Y, uint8_t &Red, uint8_t &Green, uint8_t &Blue) {
    SetErrSite(SiteGetGridLightAt);
    if (X < 0 || Y < 0 || Floor < 0 || static_cast<uint32_t>(Floor) >= MapLayerCount || MapWidth == 0 ||
        MapHeight == 0)
        return;
    const std::vector<TLightGridVertex> &grid = LightGrid[Floor];
    // A row has one vertex more than it has cells, so the last cell still finds its right-hand
    // neighbours.
    const size_t stride = MapWidth + 1;
    // The four reads below are not checked one by one; this size, together with the clamped x and
    // y, keeps them inside the grid.
    if (grid.size() != stride * (MapHeight + 1))
        return;
    // Beyond the last column or row the point moves onto the map's edge, where a fraction of 63 already
    // gives the edge vertex's full value.
    const int32_t x = std::min<int64_t>(X, static_cast<int64_t>(MapWidth) * CellSize - 1);
    const int32_t y = std::min<int64_t>(Y, static_cast<int64_t>(MapHeight) * CellSize - 1);
    const int32_t fx = x % CellSize, fy = y % CellSize;
    const size_t v0 = static_cast<size_t>(y / CellSize) * stride + static_cast<size_t>(x / CellSize);
    const TLightGridVertex &a0 = grid[v0], &a1 = grid[v0 + 1], &a2 = grid[v0 + stride],
                           &a3 = grid[v0 + stride + 1];
    const auto mix = [fx, fy](uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3) -> uint8_t {
        // Without this the first branch would divide 0 by 0.
        if (fx == 0 && fy == 0)
            return c0;
        float result;
        if (fy <= fx) {
            const float t = static_cast<float>(fx) / 63.0f,
                        u = static_cast<float>(fy) / static_cast<float>(fx);
            // a lies on the edge from a0 to a1 and b on the diagonal, both at column fx; u then
            // goes from a to b. With c0 = 0, c1 = 100, c3 = 200, fx = 63 and fy = 21, a is 100, b
            // is 200 and the result 133.
            const float a = c0 + (c1 - c0) * t, b = c0 + (c3 - c0) * t;
            result = a + (b - a) * u;
        } else {
            const float t = static_cast<float>(fy) / 63.0f,
                        u = static_cast<float>(fx) / static_cast<float>(fy);
            // The other half, where fy is above 0: a is on the diagonal and b on the edge from a0
            // to a2. Both halves give the same values along the diagonal, so no seam shows.
            const float a = c0 + (c3 - c0) * t, b = c0 + (c2 - c0) * t;
            result = b + (a - b) * u;
        }
        return static_cast<uint8_t>(std::clamp(result, 0.0f, 255.0f));
    };
    Red = mix(a0.Red, a1.Red, a2.Red, a3.Red);
    Green = mix(a0.Green, a1.Green, a2.Green, a3.Green);
    Blue = mix(a0.Blue, a1.Blue, a2.Blue, a3.Blue);
}

// Sums the static lights listed for the ground frame of the cell under the point; dynamic lights
// do not count. The outputs keep their values when the point is off the map or its cell has no
// ground frame. Z has no influence.
void GetStaticLightAt(int32_t X, int32_t Y, int32_t Z, uint8_t &Red, uint8_t &Green, uint8_t &Blue) {
    SetErrSite(SiteGetStaticLightAt);
    (void)Z;
    if (X < 0 || Y < 0 || X / CellSize > MapMaxX || Y / CellSize > MapMaxY || CurMapCells == nullptr)
        return;
    // Cells are stored column by column, X first, unlike the light grid, which runs row by row.
    const TMapCell *cell = CurMapCells[(X / CellSize) * MaxMapSize + Y / CellSize];
    if (cell == nullptr || cell->GroundFrame == nullptr)
        return;
    float r = 0.0f, g = 0.0f, b = 0.0f;
    for (uint16_t index : cell->GroundFrame->LightList) {
        if (index >= StaticLightCount)
            continue;
        const TLightRec &l = StaticLights[index];
        // The cap holds for one light; several together may still exceed 255 and are limited in
        // channel.
        const float w = std::min(1.0f, SpotLightFactor(X, Y, UpNormal, FlatGround, l.X, l.Y, l.Z, l.Radius) *
                                           static_cast<float>(l.Intensity) / 255.0f);
        r += static_cast<float>(l.Red) * w;
        g += static_cast<float>(l.Green) * w;
        b += static_cast<float>(l.Blue) * w;
    }
    const auto channel = [](float c) {
        // Rounds to the nearest value where TCornerSum cuts off: factor 0.5 at intensity 200 with
        // a red of 255 gives 100 here and 99 there.
        return static_cast<uint8_t>(std::nearbyint(std::clamp(c, 0.0f, 255.0f)));
    };
    Red = channel(r);
    Green = channel(g);
    Blue = channel(b);
}

void LightMeshCorners(const TPlacedFrame *Entry, int32_t X, int32_t Y, int32_t Z) {
    SetErrSite(SiteLightMeshCorners);
    // A null entry or frame falls through to LightMesh, which resets QuadLightCount and lights
    // nothing.
    if (Entry != nullptr && Entry->FrameRec != nullptr &&
        FrameObjectKind(*Entry->FrameRec) == SpatialMeshKind) {
        LightMeshCornersSpatial(Entry, X, Y, Z);
        return;
    }
    LightMesh(Entry, X, Y, Z,
              [](int32_t px, int32_t py, const TMeshNormal &n, const TMeshOrientation &o, const TLightRec &l,
                 int32_t) {
                  // The planar factor has no use for the light's height, so the last argument
                  // stays unnamed.
                  return PlanarLightFactor(static_cast<float>(px), static_cast<float>(py), n, o,
                                           static_cast<float>(l.X), static_cast<float>(l.Y),
                                           static_cast<float>(l.Radius));
              });
}

void LightMeshCornersSpatial(const TPlacedFrame *Entry, int32_t X, int32_t Y, int32_t Z) {
    SetErrSite(SiteLightMeshCornersSpatial);
    // Read before LightMesh checks the entry, hence the test for null. Each corner of the mesh is
    // taken at this one height; its own Space height is not used.
    const int32_t base = Entry != nullptr ? Entry->Lift : 0;
    LightMesh(Entry, X, Y, Z,
              [base](int32_t px, int32_t py, const TMeshNormal &, const TMeshOrientation &o,
                     const TLightRec &l,
                     int32_t lz) { return SpatialLightFactor(px, py, base, o, l.X, l.Y, lz, l.Radius); });
}

void LightFrameCorners(const TPlacedFrame *Entry, int32_t X, int32_t Y, int32_t Z) {
    SetErrSite(SiteLightFrameCorners);
    const TFrameRec *frame = Entry != nullptr ? Entry->FrameRec : nullptr;
    LightFrameCornersOf(Entry, frame != nullptr ? frame->Quads.get() : nullptr, MeshQuadCount(frame), X, Y,
                        Z);
}

// Lights any set of quads as if it were the mesh of Entry's frame. The frame record is still
// needed, because its box gives the mirror axis. The quads are only read, and must stay alive for
// the call.
void LightFrameCornersOf(const TPlacedFrame *Entry, const TFrameQuad *Quads, int32_t QuadCount, int32_t X,
                         int32_t Y, int32_t Z) {
    const TFrameRec *frame = BeginCorners(Entry, Quads != nullptr ? QuadCount : 0);
    if (frame == nullptr)
        return;
    const int32_t bx = Entry->X + X, by = Entry->Y + Y;
    const bool mirrored = Entry->Mirrored != 0;
    // Reflects about the middle of the frame's box. With Left 246 and Right 296 the box runs from
    // -10 to 40, the sum is 30, and a corner at -10 moves to 40.
    const int32_t mirrorX = (frame->Left - 256) + (frame->Right - 256) + bx;
    for (int32_t q = 0; q < QuadCount; ++q) {
        const TFrameQuad &fq = Quads[q];
        TQuadLightColor &rec = QuadLightColors[q];
        for (int k = 0; k < 4; ++k) {
            const int32_t x = mirrored ? mirrorX - fq.Screen[k].X : fq.Screen[k].X + bx;
            const int32_t y = fq.Screen[k].Y + by;
            const float normal[3] = {fq.Normal[k].X, fq.Normal[k].Y, fq.Normal[k].Z};
            const TMeshOrientation &o = fq.Orientation[k];
            const float dir[4] = {o.A, o.B, o.C, o.D};
            TCornerSum sum;
            const auto add = [&](const TLightRec &l, int32_t lz) {
                // Only x is reflected here; normal and direction go to the mirrored variant as
                // they are stored.
                sum.Add(l, mirrored ? SpotLightFactorMirrored(x, y, normal, dir, l.X, l.Y, lz, l.Radius)
                                    : SpotLightFactor(x, y, normal, dir, l.X, l.Y, lz, l.Radius));
            };
            for (uint16_t index : Entry->LightList)
                if (index < StaticLightCount)
                    add(StaticLights[index], StaticLights[index].Z - Z);
            // The dynamic list covers the whole floor, so it is narrowed by reach first; the
            // static lights already come from the frame's own list.
            for (int32_t i = 0; i < CurLightCount; ++i)
                if (WithinReach(CurLights[i], x, y))
                    add(CurLights[i], CurLights[i].Z);
            sum.Store(rec, k);
        }
        ++QuadLightCount;
    }
}

// Lights each corner at its own height, with the lights' heights as stored. Besides the colours it
// fills Sums, which the other corner functions leave untouched, so Sums is current only after this
// call.
void LightFrameCornersPoint(const TPlacedFrame *Entry, int16_t X, int16_t Y) {
    SetErrSite(SiteLightFrameCornersPoint);
    const TFrameRec *frame = Entry != nullptr ? Entry->FrameRec : nullptr;
    if (BeginCorners(Entry, MeshQuadCount(frame)) == nullptr)
        return;
    const int32_t bx = Entry->X + X, by = Entry->Y + Y;
    const bool mirrored = Entry->Mirrored != 0;
    for (int32_t q = 0; q < frame->QuadCount; ++q) {
        const TFrameQuad &fq = frame->Quads[q];
        TQuadLightColor &rec = QuadLightColors[q];
        for (int k = 0; k < 4; ++k) {
            // Mirrors about the frame's origin, not about the middle of its box as
            // LightFrameCornersOf does.
            const int32_t x = mirrored ? bx - fq.Space[k].X : fq.Space[k].X + bx;
            const int32_t y = fq.Space[k].Y + by, z = fq.Space[k].Z;
            float r = 0.0f, g = 0.0f, b = 0.0f, sums = 0.0f;
            const auto add = [&](const TLightRec &l) {
                const float w = PointLightFactor(x, y, z, fq.Orientation[k], static_cast<float>(l.X),
                                                 static_cast<float>(l.Y), static_cast<float>(l.Z),
                                                 static_cast<float>(l.Radius)) *
                                static_cast<float>(l.Intensity) / 255.0f;
                r += static_cast<float>(l.Red) * w;
                g += static_cast<float>(l.Green) * w;
                b += static_cast<float>(l.Blue) * w;
                sums += w;
            };
            for (uint16_t index : Entry->LightList)
                if (index < StaticLightCount)
                    add(StaticLights[index]);
            for (int32_t i = 0; i < CurLightCount; ++i)
                if (WithinReach(CurLights[i], x, y))
                    add(CurLights[i]);
            const auto channel = [](float c) {
                return static_cast<uint8_t>(std::nearbyint(std::clamp(c, 0.0f, 255.0f)));
            };
            // The total weight regardless of colour: two lights of 0.7 each store 1.
            rec.Sums[k] = std::min(sums, 1.0f);
            rec.Red[k] = channel(r);
            rec.Green[k] = channel(g);
            rec.Blue[k] = channel(b);
        }
        ++QuadLightCount;
    }
}

float PlanarLightFactor(float X, float Y, const TMeshNormal &Normal, const TMeshOrientation &Orientation,
                        float LX, float LY, float Radius) {
    // A marker, not an amount of light; LightMesh takes such corners from the grid before it gets
    // here.
    if (Normal.Z == -1.0f)
        return -1.0f;
    // For a normal pointing straight up this replacement turns s into dy / d, so only lights at a
    // larger Y than the corner count.
    const TMeshOrientation o = Normal.Z == 1.0f ? TMeshOrientation{-1.0f, 0.0f, 0.0f, 1.0f} : Orientation;
    const float dx = LX - X, dy = LY - Y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Also gives 0 for a radius of 0, which keeps the last division defined.
    if (!(d < Radius))
        return 0.0f;
    // A light exactly on the corner has no direction, and s would be 0 / 0.
    if (d == 0.0f)
        return 1.0f;
    const float s = (dx * o.C - dy * o.A * o.D) / d;
    if (!(s >= 0.0f))
        return 0.0f;
    // Fades in a straight line to 0 at the radius. An upward normal with dx 30, dy 40 and radius
    // 100 has d = 50 and s = 0.8, which gives 0.4.
    return std::min(1.0f, s * (Radius - d) / Radius);
}

float SpatialLightFactor(int32_t X, int32_t Y, int32_t Z, const TMeshOrientation &Orientation, int32_t LX,
                         int32_t LY, int32_t LZ, int32_t Radius) {
    return PointLightFactor(X, Y, Z, Orientation, static_cast<float>(LX), static_cast<float>(LY),
                            static_cast<float>(LZ), static_cast<float>(Radius));
}

// Gives the opacity of a view pixel: 255 away from the heroes, less wherever a hero's mask covers
// it. Without a mask everything stays opaque.
int16_t SeeThroughAlpha(int16_t X, int16_t Y) {
    SetErrSite(SiteSeeThroughAlpha);
    int32_t a = 255;
    if (SeeThroughMask == nullptr)
        return 255;
    for (int32_t i = 0; i < PlayersInGame(); ++i) {
        const TPlayerRec &p = PlayerRecords[i];
        const int32_t dx = X - HeroBoxLeft(p), dy = Y - HeroBoxTop(p);
        // Each covering hero takes away what its mask lacks to 255. Mask values of 155 and 80 take
        // 100 and 175, which leaves -20, raised to 0 at the end.
        if (dx >= 0 && dx < SeeThroughMaskSize && dy >= 0 && dy < SeeThroughMaskSize)
            a -= 255 - SeeThroughMask[static_cast<size_t>(dy * SeeThroughMaskSize + dx)];
    }
    return static_cast<int16_t>(std::max(a, 0));
}

// True when a hero on the current floor stands behind the sprite, or level with it, and the hero's
// see-through box touches the sprite's rectangle.
bool SpriteOverlapsHero(int16_t X, int16_t Y, const TPlacedFrame *Entry) {
    SetErrSite(SiteSpriteOverlapsHero);
    if (Entry == nullptr || Entry->FrameRec == nullptr)
        return false;
    const TFrameRec &f = *Entry->FrameRec;
    // The sprite's ground line in map coordinates, to compare with the hero's Y: Y 100, Top 200
    // and ViewY 500 give 656.
    const int64_t anchorLine = static_cast<int64_t>(Y) - f.Top + 256 + ViewY;
    for (int32_t i = 0; i < PlayersInGame(); ++i) {
        const TPlayerRec &p = PlayerRecords[i];
        if (p.Floor != CurrentFloor)
            continue;
        const int32_t left = HeroBoxLeft(p), top = HeroBoxTop(p);
        const int64_t feet = static_cast<int64_t>(p.Y) - p.GroundHeight;
        // The ground lines are compared on the map, the rectangles in the view; both tests must
        // hold.
        if (feet <= anchorLine && left <= X + f.Width && top <= Y + f.Height &&
            X < left + SeeThroughMaskSize && Y < top + SeeThroughMaskSize)
            return true;
    }
    return false;
}

// Compares ground lines alone, so a hero far to the side counts as well. With ViewY 500 and Y 100,
// a hero at Y 599 with GroundHeight 0 passes and one at 600 does not.
bool PointBelowHero(int16_t X, int16_t Y, const TPlacedFrame *Entry) {
    SetErrSite(SitePointBelowHero);
    (void)X;
    (void)Entry;
    for (int32_t i = 0; i < PlayersInGame(); ++i) {
        const TPlayerRec &p = PlayerRecords[i];
        if (p.Floor == CurrentFloor &&
            static_cast<int64_t>(p.Y) - p.GroundHeight < static_cast<int64_t>(Y) + ViewY)
            return true;
    }
    return false;
}
