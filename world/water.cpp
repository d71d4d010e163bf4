/*
 * Answers where water lies and how deep it is, and keeps, sounds, lights and draws the ripples on
 * it. The point queries all go through FindWaterTriangle, and depth is then interpolated inside
 * the triangle found. Splashes come from the wading timers on the host or from network events on a
 * client, and both end in AddRipple and PlaySplashSound. Ripples live in their area's record, age
 * in TickWaterRipples and are drawn by DrawWaterAreas. That function must light the vertices
 * first, because the water and its ripples share the stored vertex colours.
 */
#include "world/water.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/geometry.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/random.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "net/event_queues.h"
#include "net/packed_position.h"
#include "platform/gl.h"
#include "render/gl_context.h"
#include "render/light_lists.h"
#include "render/quad.h"
#include "world/world_tables.h"

// Not read-only map data: splashes change the ripple lists, and each drawing writes fresh lit
// colours into the vertices.
TWaterArea WaterAreas[WaterAreaTableSize];

namespace {

constexpr int32_t SiteFindWaterTriangle = 4600;
constexpr int32_t SiteWaterDepthInTriangle = 4601;
constexpr int32_t SiteAddWaterSplash = 4602;
constexpr int32_t SiteAddWaterSplashNet = 4603;
constexpr int32_t SiteTickWaterRipples = 4604;
constexpr int32_t SiteTickPlayersInWater = 4605;
constexpr int32_t SiteDrawWaterAreas = 4606;
constexpr int32_t SiteLightWaterVertices = 4607;
constexpr int32_t SiteWaterLightFactor = 4608;
constexpr int32_t SiteDrawWaterRipple = 4609;

constexpr uint8_t HeroSkeletonWarrior = 3, HeroFogWoman = 4;
// Steps between the splashes of a wading player; the running Skeleton Warrior splashes twice as often.
constexpr int32_t SplashPeriod = 40, RunningSplashPeriod = 20;
// A player who starts to move in water splashes on the sixth step.
constexpr int32_t SplashLead = 5;
// The depth a client assumes for a splash at a point in no water.
constexpr int32_t DryClientSplashDepth = 60;
// Ripples fade in over their first 45 steps.
constexpr int32_t RippleFadeIn = 45;

// The three vertices of a triangle, or false when it names a vertex the area does not have.
bool TriangleCorners(const TWaterArea &area, const TWaterTriangle &t, const TWaterVertex *(&v)[3]) {
    // On false, v may be only partly filled, so callers skip the triangle without reading it.
    for (int k = 0; k < 3; ++k) {
        if (t.V[k] < 0 || static_cast<size_t>(t.V[k]) >= area.Vertices.size())
            return false;
        v[k] = &area.Vertices[static_cast<size_t>(t.V[k])];
    }
    return true;
}

// The first triangle of the first area of the floor that holds the point, or nullptr.
const TWaterTriangle *FindWaterTriangle(int32_t Floor, int32_t X, int32_t Y, uint16_t &AreaIndex) {
    SetErrSite(SiteFindWaterTriangle);
    for (int32_t a = 0; a < WaterAreasInMap(); ++a) {
        const TWaterArea &area = WaterAreas[a];
        // The box test spares the triangle walk for far points. Its edges count as inside, so a
        // point on the border still reaches the exact test.
        if (area.Floor != Floor || X < area.MinX || X > area.MaxX || Y < area.MinY || Y > area.MaxY)
            continue;
        for (const TWaterTriangle &t : area.Triangles) {
            const TWaterVertex *v[3];
            if (TriangleCorners(area, t, v) &&
                PointInTriangleI(v[0]->X, v[0]->Y, v[1]->X, v[1]->Y, v[2]->X, v[2]->Y, X, Y)) {
                AreaIndex = static_cast<uint16_t>(a);
                return &t;
            }
        }
    }
    return nullptr;
}

// Sets no limit of its own; the network path checks RippleClientCapacity before it calls this.
void AddRipple(TWaterArea &area, int32_t X, int32_t Y) {
    area.Ripples.push_back(TWaterRipple{X, Y, RippleStartSize, RippleStartLife});
}

// The splash sound at (X, Y) on the area's floor; the random draws of the frequency and the volume come
// before those of the depth band.
void PlaySplashSound(const TWaterArea &area, int32_t X, int32_t Y, int32_t Depth, float MinDistance) {
    const uint32_t frequency = static_cast<uint32_t>(80 + Random(21));
    const int32_t volume = 80 + Random(20);
    // SplashSoundFor sets a start position only in its shallowest band, so the other sounds rely
    // on this 0.
    uint16_t start = 0;
    const int32_t handle = SplashSoundFor(Depth, start);
    PlaySound3D(handle, 2, 0, frequency, volume, MinDistance, 300.0f, static_cast<float>(X),
                static_cast<float>(Y), 0.0f, 0, 0, start, static_cast<uint16_t>(area.Floor));
}

bool AreaMeetsView(const TWaterArea &area) {
    return area.MinX <= ViewX + ViewWidth && area.MinY <= ViewY + ViewHeight && area.MaxX >= ViewX &&
           area.MaxY >= ViewY;
}

// Called between Begin and End. The colour has to come before the vertex, since OpenGL gives a
// vertex the colour current when it is issued.
void WaterVertexAt(const TWaterVertex &v, uint8_t alpha) {
    gl.Color4ub(v.R, v.G, v.B, alpha);
    gl.Vertex2i(v.X - ViewX, v.Y - ViewY);
}

void DrawWaterRipple(const TWaterRipple &Ripple, const TWaterArea &Area) {
    SetErrSite(SiteDrawWaterRipple);
    const TFrameRec *frame = GetFrame(SetEffects, RippleFrame);
    if (frame == nullptr)
        return;
    if (!gl.IsEnabled(GL_TEXTURE_2D))
        gl.Enable(GL_TEXTURE_2D);
    BindSpriteTexture(frame->Texture);
    // Life falls from 300 to 0. Above 255 the strength climbs instead: life 300 gives 0, 278 gives
    // 22 * 255 / 45 = 124, 256 gives 249. From 255 down the strength is the life itself, so the
    // ripple fades out slowly.
    int32_t strength = static_cast<int16_t>(std::trunc(Ripple.Life));
    if (strength > 255)
        strength = (300 - strength) * 255 / RippleFadeIn;
    if (Area.Floor == CurrentFloor) {
        for (const TWaterTriangle &t : Area.Triangles) {
            const TWaterVertex *v[3];
            if (!TriangleCorners(Area, t, v))
                continue;
            float u[3], w[3];
            bool inside = true;
            // Maps each corner into the ripple's square, with its centre at 0.5: for size 120 and
            // a ripple at X 500, a corner at X 530 gets 30 / 120 + 0.5 = 0.75. A triangle is drawn
            // only if all three corners fall within 0..1; the loop stops at the first that does
            // not, leaving u and w unfinished.
            for (int k = 0; k < 3 && inside; ++k) {
                u[k] = static_cast<float>(v[k]->X - Ripple.X) / Ripple.Size + 0.5f;
                w[k] = static_cast<float>(v[k]->Y - Ripple.Y) / Ripple.Size + 0.5f;
                inside = u[k] >= 0.0f && u[k] <= 1.0f && w[k] >= 0.0f && w[k] <= 1.0f;
            }
            if (!inside)
                continue;
            gl.Begin(GL_TRIANGLES);
            for (int k = 0; k < 3; ++k) {
                gl.TexCoord2f(u[k], w[k]);
                // Depth scales the fade, so a ripple is fainter over shallow water: depth 100 at
                // strength 124 looks up entry 48. The cap keeps the index within 255.
                WaterVertexAt(*v[k], AlphaTable[std::min(255, (v[k]->Depth * strength) >> 8)]);
            }
            gl.End();
            ++TriangleCount;
        }
    }
    // DrawWaterAreas draws the next area's water untextured and counts on texturing being off
    // again here.
    gl.Disable(GL_TEXTURE_2D);
}

} // namespace

// Depth and AreaIndex are written only after a hit, which lets AddWaterSplashNet preset a fallback
// depth.
bool IsWaterAt(int32_t Floor, int32_t X, int32_t Y, uint16_t &Depth, uint16_t &AreaIndex) {
    uint16_t area = 0;
    const TWaterTriangle *t = FindWaterTriangle(Floor, X, Y, area);
    if (t == nullptr)
        return false;
    AreaIndex = area;
    Depth = static_cast<uint16_t>(WaterDepthInTriangle(WaterAreas[area], *t, X, Y));
    return true;
}

bool FindWaterArea(int32_t Floor, int32_t X, int32_t Y, uint16_t &AreaIndex) {
    return FindWaterTriangle(Floor, X, Y, AreaIndex) != nullptr;
}

// Cuts the triangle with the horizontal line through Y, finds X and depth where the line meets
// edges a-c and b-c, then interpolates between those two points. For (0,0) depth 0, (100,0) depth
// 100, (0,100) depth 200 and the point (25,50): t is 0.5, the edge points are X 0 with depth 100
// and X 50 with depth 150, and the result is 125.
int32_t WaterDepthInTriangle(const TWaterArea &Area, const TWaterTriangle &Triangle, int32_t X, int32_t Y) {
    SetErrSite(SiteWaterDepthInTriangle);
    const TWaterVertex *v[3];
    if (!TriangleCorners(Area, Triangle, v))
        return 0;
    // A and B share a row where they can; C is the apex the scan lines run towards.
    const TWaterVertex *a = v[1], *b = v[2], *c = v[0];
    if (v[0]->Y == v[1]->Y)
        a = v[0], b = v[1], c = v[2];
    else if (v[0]->Y == v[2]->Y)
        a = v[0], b = v[2], c = v[1];
    // With the apex on the base's row the triangle has no height, and t would divide by zero.
    if (c->Y == a->Y)
        return 0;
    // Whole numbers are held in doubles: a map's vertices may lie anywhere in the 32-bit range, and their
    // differences and the points along the edges must not overflow (for the points of a real map the
    // values are those of 32-bit arithmetic).
    const auto diff = [](int64_t to, int64_t from) { return static_cast<float>(to - from); };
    const float t = diff(Y, a->Y) / diff(c->Y, a->Y);
    auto along = [&](int32_t from, int32_t to) {
        return static_cast<double>(std::trunc(diff(to, from) * t)) + from;
    };
    const double xa = along(a->X, c->X), xb = along(b->X, c->X);
    const double da = along(a->Depth, c->Depth), db = along(b->Depth, c->Depth);
    double depth = da;
    // At the apex both edge points coincide; the depth of the a-c edge then stands, avoiding
    // another division by zero.
    if (xa != xb) {
        const float ratio = static_cast<float>(X - xa) / static_cast<float>(xb - xa);
        depth = static_cast<double>(std::trunc(ratio * static_cast<float>(db - da))) + da;
    }
    return depth > 0 ? static_cast<int32_t>(std::min(depth, 255.0)) : 0;
}

void ClearWaterRipples() {
    // Walks the whole table rather than WaterAreasInMap, so ripples in records beyond the current
    // map's count go too.
    SetErrSite(2600);
    for (TWaterArea &area : WaterAreas)
        area.Ripples.clear();
}

int32_t SplashSoundFor(int32_t Depth, uint16_t &StartPosition) {
    if (Depth < 60) {
        StartPosition = static_cast<uint16_t>(Random(10));
        return EffectSounds.WalkWater02;
    }
    if (Depth < 150)
        return Random(2) == 0 ? EffectSounds.WalkWater02 : EffectSounds.WalkWater03;
    return EffectSounds.WalkWater04;
}

void AddWaterSplash(int16_t X, int16_t Y, int16_t AreaIndex, bool Notify, int32_t Depth) {
    SetErrSite(SiteAddWaterSplash);
    // Callers may pass a player's stored area number unchecked, as this test turns away one the
    // map does not have.
    if (AreaIndex < 0 || AreaIndex >= WaterAreasInMap())
        return;
    TWaterArea &area = WaterAreas[AreaIndex];
    AddRipple(area, X, Y);
    PlaySplashSound(area, X, Y, Depth, 40.0f);
    // The event carries no depth; the client looks it up again from the position.
    if (Notify && NetGame && IsServer)
        QueueWaterSplash(X, Y, static_cast<uint8_t>(AreaIndex));
}

void AddWaterSplashNet(std::span<const uint8_t> Event) {
    SetErrSite(SiteAddWaterSplashNet);
    if (Event.size() < WaterSplashEventSize || Event[0] >= WaterAreasInMap() ||
        WaterAreas[Event[0]].Ripples.size() >= RippleClientCapacity)
        return;
    TWaterArea &area = WaterAreas[Event[0]];
    int16_t x = 0, y = 0;
    UnpackPosition(PackedPosition{Event[1], Event[2], Event[3]}, x, y);
    AddRipple(area, x, y);
    // If the point is in no water on the current floor, the preset 60 stays and selects the middle
    // sound band, which begins at exactly 60.
    uint16_t depth = DryClientSplashDepth, found = 0;
    IsWaterAt(CurrentFloor, x, y, depth, found);
    PlaySplashSound(area, x, y, depth, 20.0f);
}

void TickWaterRipples() {
    SetErrSite(SiteTickWaterRipples);
    for (int32_t a = 0; a < WaterAreasInMap(); ++a) {
        std::vector<TWaterRipple> &ripples = WaterAreas[a].Ripples;
        for (TWaterRipple &r : ripples) {
            // Growth and ageing both scale with FrameTicks, so a ripple reaches a side of 720 as
            // its 300 steps run out, however the steps are grouped into ticks.
            r.Size += 2.0f * static_cast<float>(FrameTicks);
            r.Life -= static_cast<float>(FrameTicks);
        }
        std::erase_if(ripples, [](const TWaterRipple &r) { return r.Life <= 0.0f; });
    }
}

void TickPlayersInWater() {
    SetErrSite(SiteTickPlayersInWater);
    const int32_t players = PlayersInGame();
    for (int32_t i = 0; i < players; ++i) {
        TPlayerRec &p = PlayerRecords[i];
        const int32_t period =
            p.HeroClass == HeroSkeletonWarrior && p.RunningOn ? RunningSplashPeriod : SplashPeriod;
        // Standing still, leaving the water or being out rearms the timer at 35 (15 for the
        // runner). Counting single steps, the sixth brings it to 41, past the period of 40, and
        // the first splash falls.
        if (!p.InWater || !p.Moving || p.IsOut) {
            p.SplashTimer = period - SplashLead;
            continue;
        }
        p.SplashTimer += FrameTicks;
        if (p.SplashTimer <= period)
            continue;
        p.SplashTimer = 0;
        if (p.HeroClass == HeroFogWoman && p.SpecialPowerOn)
            continue; // a vaporized Fog Woman leaves the water still
        // Ground height turns map Y into drawn Y, as the water coordinates require. The depth term
        // shifts the ripple further towards smaller Y, by 10 units at depth 160.
        AddWaterSplash(static_cast<int16_t>(p.X),
                       static_cast<int16_t>(p.Y - p.GroundHeight - p.WaterDepth / 16),
                       static_cast<int16_t>(p.WaterArea), true, p.WaterDepth);
    }
    // Runs after the splashes, so a ripple made in this tick is already aged once before it is
    // drawn.
    TickWaterRipples();
}

float WaterLightFactor(int32_t X, int32_t Y, int32_t LightX, int32_t LightY, int32_t LightHeight,
                       int32_t LightRadius) {
    SetErrSite(SiteWaterLightFactor);
    const int64_t dx = LightX - X, dy = LightY - Y, dz = LightHeight;
    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy + dz * dz));
    // Also covers a radius of 0, which would otherwise reach the division at the end.
    if (d >= static_cast<float>(LightRadius))
        return 0.0f;
    if (d == 0.0f)
        return 1.0f;
    const float c = static_cast<float>(LightHeight) / d;
    if (c < 0.0f)
        return 0.0f;
    // Linear falloff times the cosine of the angle from the vertical. A light 30 above and 40
    // aside is 50 away; with radius 100 that gives 0.5 * 0.6 = 0.3.
    return std::min(1.0f, (static_cast<float>(LightRadius) - d) * c / static_cast<float>(LightRadius));
}

void LightWaterVertices(TWaterArea &Area) {
    SetErrSite(SiteLightWaterVertices);
    const bool floorOk = Area.Floor >= 0 && Area.Floor < StaticLightFloorSlots;
    const std::vector<TLightRec> *statics = floorOk ? &FloorStaticLights[Area.Floor] : nullptr;
    // Stays 0 for a floor outside the light table, so the null statics pointer is never followed.
    const size_t staticCount =
        floorOk ? std::min<size_t>(statics->size(),
                                   static_cast<size_t>(std::max(FloorStaticLightCounts[Area.Floor], 0)))
                : 0;
    for (TWaterVertex &v : Area.Vertices) {
        // Sums start at zero with no base light, so a vertex that no light reaches turns black.
        uint64_t sum[3] = {0, 0, 0};
        auto add = [&](const TLightRec &l) {
            const float f = WaterLightFactor(v.X, v.Y, l.X, l.Y, l.Z, l.Radius);
            const int32_t w = static_cast<int32_t>(f * static_cast<float>(l.Intensity));
            sum[0] += static_cast<uint32_t>(l.Red * w) >> 8;
            sum[1] += static_cast<uint32_t>(l.Green * w) >> 8;
            sum[2] += static_cast<uint32_t>(l.Blue * w) >> 8;
        };
        for (int32_t i = 0; i < CurLightCount && CurLights != nullptr; ++i)
            add(CurLights[i]);
        for (uint16_t index : Area.LightIndexes) {
            if (index >= staticCount)
                continue; // a light the floor does not have
            const TLightRec &l = (*statics)[index];
            // A cheap box test before the square root; a light it rejects lies beyond its radius
            // and would add nothing.
            if (std::abs(int64_t{l.X} - v.X) <= l.Radius && std::abs(int64_t{l.Y} - v.Y) <= l.Radius)
                add(l);
        }
        // Sums are capped before they scale the water's own colour: a sum of 99 on a ColourR of
        // 200 gives 77.
        v.R = static_cast<uint8_t>((Area.ColourR * std::min<uint64_t>(sum[0], 255)) >> 8);
        v.G = static_cast<uint8_t>((Area.ColourG * std::min<uint64_t>(sum[1], 255)) >> 8);
        v.B = static_cast<uint8_t>((Area.ColourB * std::min<uint64_t>(sum[2], 255)) >> 8);
    }
}

void DrawWaterAreas() {
    SetErrSite(SiteDrawWaterAreas);
    gl.Disable(GL_TEXTURE_2D);
    for (int32_t a = 0; a < WaterAreasInMap(); ++a) {
        TWaterArea &area = WaterAreas[a];
        if (area.Floor != CurrentFloor || !AreaMeetsView(area))
            continue;
        LightWaterVertices(area);
        gl.Begin(GL_TRIANGLES);
        for (const TWaterTriangle &t : area.Triangles) {
            const TWaterVertex *v[3];
            if (!TriangleCorners(area, t, v))
                continue;
            for (const TWaterVertex *corner : v)
                WaterVertexAt(*corner, AlphaTable[corner->Depth]);
            ++TriangleCount;
        }
        gl.End();
        // Ripples wait until after End, because they change texture state and open their own
        // Begin, which OpenGL forbids inside a primitive.
        for (const TWaterRipple &r : area.Ripples)
            DrawWaterRipple(r, area);
    }
    gl.Enable(GL_TEXTURE_2D);
    BoundTexture = -1;
}
