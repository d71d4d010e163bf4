/*
 * Keeps one list of dynamic lights per floor, animates the static lights, and sums both into the
 * colours of the light grid. A view is prepared in order: GatherLights empties and refills the
 * lists and, except on a network client, culls the current floor's list; UpdateLightFlicker then
 * turns timers and scales into final positions and intensities; the grid functions and
 * GetDynamicLightAt read those results. CurLights and CurLightCount mirror the list of
 * CurrentFloor, so they are refreshed after each change to that list here.
 */
#include "render/lights.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/random.h"
#include "data/map_data.h"
#include "world/emitters.h"
#include "world/floors.h"
#include "world/flying_objects.h"
#include "world/magic_rings.h"
#include "world/map_objects.h"
#include "world/world_tables.h"

std::vector<TLightRec> LightLists[LightListFloors];
int32_t LightCounts[LightListFloors] = {};
// Borrowed from LightLists[CurrentFloor], which owns the records; null while that list is empty.
// Growing the vector can move its records, so a pointer kept across AddLight may dangle.
TLightRec *CurLights = nullptr;
int32_t CurLightCount = 0;
TLightRec *StaticLights = nullptr;
int32_t StaticLightCount = 0;

uint8_t AmbientLight = 180;
uint8_t LightRamp[256];

namespace {
constexpr int32_t SiteAddLight = 3100;
constexpr int32_t SiteClearLights = 3101;
constexpr int32_t SiteGatherLights = 3102;
constexpr int32_t SiteGatherLightsClient = 3103;
constexpr int32_t SiteCullLights = 3104;
constexpr int32_t SiteTickLightFlicker = 3105;
constexpr int32_t SiteUpdateLightFlicker = 3106;
constexpr int32_t SiteLightGridCells = 3107;
constexpr int32_t SiteLightGridCellsShade = 3108;
constexpr int32_t SiteBuildLightRamp = 3109;
constexpr int32_t SiteGetDynamicLightAt = 3110;

// Shared by WrapFlickerTimer and Interpolate: a timer wraps into 0..19 and is then read as a
// fraction of 20, so both must use the same period.
constexpr int32_t FlickerPeriod = 20;
constexpr int16_t MagicianClass = 2;

// Maps 0..255 linearly onto AmbientLight..255. With the ambient at 180, entry 0 is 180, entry 128
// is 180 + 75 * 128 / 255 = 217, and entry 255 is 255.
void FillLightRamp() {
    for (int i = 0; i < 256; ++i)
        LightRamp[i] = static_cast<uint8_t>(AmbientLight + (255 - AmbientLight) * i / 255);
}

// The ramp of the initial ambient light, before start-up builds it.
const bool LightRampReady = [] {
    FillLightRamp();
    return true;
}();

int32_t SaturateI32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Round to the nearest integer, ties to even; what no int32 can hold saturates (NaN gives 0).
int32_t RoundScaled(int32_t value, float scale) {
    const double v = std::nearbyint(static_cast<double>(value) * static_cast<double>(scale));
    // Only NaN differs from itself. It has to be caught before the clamp, which would pass it on
    // to an integer cast with no defined result.
    if (!(v == v))
        return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Points CurLights at the current floor's records again. It must follow whatever adds to, erases
// from or clears that list, because the vector may have moved its storage or changed its length.
void RefreshCurLights() {
    if (CurrentFloor >= 0 && CurrentFloor < LightListFloors) {
        std::vector<TLightRec> &list = LightLists[CurrentFloor];
        CurLights = list.empty() ? nullptr : list.data();
        CurLightCount = LightCounts[CurrentFloor];
    } else {
        CurLights = nullptr;
        CurLightCount = 0;
    }
}

// The Magician's spell light shines while its bolts fly and their flicker phase is on.
bool SpellShines(const TPlayerRec &p) {
    // Asked in two places that must agree: AddViewerLight leaves out the viewer's own light when
    // this holds, and Gather adds the spell light of each player for whom it holds.
    return p.HeroClass == MagicianClass && p.LightningActive && p.LightningLightOn;
}

// A timer run below 0 wraps once into 0..19, however far it fell.
bool WrapFlickerTimer(int32_t &timer, int32_t steps) {
    // Timer 3 less 5 steps gives -2, which wraps to 18 and returns true; 3 less 3 gives 0 and
    // returns false, so 0 still belongs to the old period. A fall of several periods reports one
    // wrap, hence one new target.
    const int64_t t = static_cast<int64_t>(timer) - steps;
    if (t >= 0) {
        timer = SaturateI32(t);
        return false;
    }
    timer = static_cast<int32_t>(((t % FlickerPeriod) + FlickerPeriod) % FlickerPeriod);
    return true;
}

int32_t JitterTarget(int32_t base, int32_t jitter) {
    // Counts the whole positions from base - jitter to base + jitter: jitter 8 gives a span of 17.
    // The 64-bit sum and the clamp keep a huge jitter from overflowing.
    const int64_t span = std::clamp<int64_t>(2 * static_cast<int64_t>(jitter) + 1, 0, INT32_MAX);
    return SaturateI32(static_cast<int64_t>(base) - jitter + Random(static_cast<int32_t>(span)));
}

// From the previous target (timer 20) to the current one (timer 0).
int32_t Interpolate(int32_t from, int32_t to, int32_t timer) {
    // From 100 to 60 with timer 5 gives 40 * 5 / 20 + 60 = 70. The difference is taken in 64 bits
    // because two int32 values can lie farther apart than an int32 holds.
    return SaturateI32((static_cast<int64_t>(from) - to) * timer / FlickerPeriod + to);
}

// The viewing player's own light, or nothing when his spell light takes its place.
void AddViewerLight(int32_t player, int32_t intensity, float scale) {
    const TPlayerRec *p = GamePlayerAt(player);
    if (p == nullptr || SpellShines(*p))
        return;
    AddLight(p->Floor, p->X, p->Y, p->GroundHeight + 50, intensity, 150, 255, 255, 255, scale);
}

// Every dynamic light of the view, in list order. A client sees its own light in every world, bombs and
// fire traps in red with other strengths, and culls nothing (its caller decides).
void Gather(int32_t player, bool client) {
    // The lists are rebuilt from nothing for each view. Without this, the lights of the previous
    // view would stay and add to the new ones.
    ClearLights();
    if (client || WorldNumber != 2)
        AddViewerLight(player, client ? 155 : 255, client ? 1.6f : 0.8f);
    for (int32_t i = 0; i < PlayersInGame(); ++i) {
        const TPlayerRec &p = PlayerRecords[i];
        if (SpellShines(p))
            AddLight(p.Floor, p.LightningSource[0], p.LightningSource[1], p.LightningHeight + p.GroundHeight,
                     p.Lightning1852, p.Lightning1844, p.LightningColour[0], p.LightningColour[1],
                     p.LightningColour[2], p.Lightning1912);
    }
    for (const TBomb &b : Bombs) {
        if (client)
            AddLight(b.Floor, b.X, b.Y, 50, 255, b.LightRadius, 255, 0, 0, b.LightIntensity);
        else
            AddLight(b.Floor, b.X, b.Y, b.Height + 50, 255, b.LightRadius, 255, 160, 130,
                     b.LightIntensity * 0.5f);
    }
    for (const TParticleBurst &b : ParticleBursts) {
        if (b.Delay > 0 || b.Gather > 0 || b.Life <= 0)
            continue;
        // The unsigned cast comes before the remainder so that a negative direction still indexes
        // the table: -1 becomes entry 15.
        const TBurstPoint &hand = BurstOffsets[static_cast<uint32_t>(b.Direction) % 16].Hand;
        // While the last 40 units of life run out, the light widens and dims: at 40 the radius is
        // 0 and the scale 5, at 20 they are 250 and 2.5. A radius of 0 lights nothing, since
        // LightFactorOf returns 0 for it.
        const int32_t t = std::min<int32_t>(b.Life, 40);
        AddLight(b.Floor, hand.X - 256 + b.X, hand.Y - 256 + b.Y, b.Z + 50, 255, (40 - t) * 500 / 40, 0, 0,
                 255, 5.0f * static_cast<float>(t) / 40.0f);
    }
    const size_t traps = FireTrapsInMap();
    for (size_t i = 0; i < traps; ++i) {
        const TFireTrap &t = FireTraps[i];
        if (!t.Sprung)
            continue;
        // Rises with BurnTime up to 25 and falls again towards 50: 10 and 40 both give 10. Off the
        // client the peak scale is 25 * 0.05 = 1.25.
        const float strength = static_cast<float>(t.BurnTime > 25 ? 50 - t.BurnTime : t.BurnTime);
        if (client)
            AddLight(t.Floor, t.X, t.Y, t.Height + 50, 255, 150, 255, 0, 0, strength);
        else
            AddLight(t.Floor, t.X, t.Y, t.Height + 50, 255, 150, 255, 160, 130, strength * 0.05f);
    }
    if (WorldNumber == 3)
        for (const TFlyingObject *o = FlyingObjects; o != nullptr; o = o->Next) {
            // An exploded object fades out over 25 units of age: at age 10 the scale is 0.6, and
            // from 25 on it stays 0 instead of turning negative.
            const float scale =
                o->Exploded ? std::max(0.0f, 1.0f - static_cast<float>(o->Age) / 25.0f) : 1.0f;
            AddLight(0, static_cast<int32_t>(o->X), static_cast<int32_t>(o->Y), 50, 255, 150, 255, 150, 100,
                     scale);
        }
}

// One vertex of the light grid: the listed static lights and, unless the vertex takes no light, every
// dynamic light whose square reach holds it; each channel summed, clamped and truncated.
void LightGridVertex(TLightGridVertex &v, float px, float py, float pz, uint8_t &red, uint8_t &green,
                     uint8_t &blue) {
    float r = 0.0f, g = 0.0f, b = 0.0f;
    const auto add = [&](const TLightRec &l) {
        const float f = LightFactorOf(px, py, pz, v.Orientation[0], v.Orientation[1], v.Orientation[2],
                                      v.Orientation[3], static_cast<float>(l.X), static_cast<float>(l.Y),
                                      static_cast<float>(l.Z), static_cast<float>(l.Radius));
        if (f <= 0.0f)
            return;
        // Intensity 255 counts as full strength, and higher values make up for distance or angle:
        // intensity 510 at a factor of 0.5 gives a weight of 1, so the light's whole colour is
        // added.
        const float w = static_cast<float>(l.Intensity) * f / 255.0f;
        r += static_cast<float>(l.Red) * w;
        g += static_cast<float>(l.Green) * w;
        b += static_cast<float>(l.Blue) * w;
    };
    if (v.LightCount > 0) {
        // LightCount and the index list are separate fields, so the loop stops at the shorter one,
        // and an index beyond the loaded static lights is passed over.
        const size_t n = std::min<size_t>(static_cast<size_t>(v.LightCount), v.LightIndexes.size());
        for (size_t k = 0; k < n; ++k)
            if (v.LightIndexes[k] < StaticLightCount)
                add(StaticLights[v.LightIndexes[k]]);
    }
    // A count of 0 only means that no static light is listed; the vertex still takes dynamic
    // lights. Just -1 shuts out both kinds.
    if (v.LightCount != -1) {
        const int64_t x = static_cast<int64_t>(px), y = static_cast<int64_t>(py);
        for (int32_t i = 0; i < CurLightCount; ++i) {
            const TLightRec &l = CurLights[i];
            // A cheap test on the square around the light, done before the square root in
            // LightFactorOf. It loses nothing, because the round reach lies inside the square.
            if (std::abs(l.X - x) <= l.Radius && std::abs(l.Y - y) <= l.Radius)
                add(l);
        }
    }
    // Clamping comes after the summing, so overlapping lights saturate at 255 instead of wrapping
    // round in the byte.
    const auto channel = [](float c) { return static_cast<uint8_t>(std::clamp(c, 0.0f, 255.0f)); };
    red = channel(r);
    green = channel(g);
    blue = channel(b);
}

// Runs `shade` on every vertex of the rectangle (clamped to the grid) of the current floor's light grid,
// row by row, with its index and its computed colour.
template <typename F>
void ForGridRect(int32_t firstColumn, int32_t firstRow, int32_t lastColumn, int32_t lastRow, F shade) {
    if (CurrentFloor < 0 || static_cast<uint32_t>(CurrentFloor) >= MapLayerCount)
        return;
    std::vector<TLightGridVertex> &grid = LightGrid[CurrentFloor];
    // Vertices are the corners of cells, so a row holds one more than the map has columns: at a
    // width of 64 the stride is 65, and column 3 of row 2 is vertex 133.
    const int64_t stride = static_cast<int64_t>(MapWidth) + 1;
    // A grid that does not fit the map size is left untouched; indexing it with this stride could
    // run past its end.
    if (grid.size() != static_cast<size_t>(stride * (static_cast<int64_t>(MapHeight) + 1)))
        return;
    const std::vector<uint16_t> &heights = FloorHeights[CurrentFloor];
    const bool haveHeights = heights.size() == grid.size();
    firstColumn = std::max(firstColumn, 0);
    firstRow = std::max(firstRow, 0);
    // MapWidth itself is a valid column, the far edge of the last cell. An inverted or wholly
    // outside rectangle leaves the loops empty.
    lastColumn = std::min<int64_t>(lastColumn, MapWidth);
    lastRow = std::min<int64_t>(lastRow, MapHeight);
    for (int32_t row = firstRow; row <= lastRow; ++row)
        for (int32_t col = firstColumn; col <= lastColumn; ++col) {
            const size_t v = static_cast<size_t>(row * stride + col);
            uint8_t r, g, b;
            LightGridVertex(grid[v], static_cast<float>(col * CellSize), static_cast<float>(row * CellSize),
                            haveHeights ? static_cast<float>(heights[v]) : 0.0f, r, g, b);
            shade(grid[v], v, r, g, b);
        }
}
} // namespace

void AddLight(int32_t Floor, int32_t X, int32_t Y, int32_t Z, int32_t Intensity, int32_t Radius, uint8_t Red,
              uint8_t Green, uint8_t Blue, float IntensityScale) {
    SetErrSite(SiteAddLight);
    // The floor must pass both limits: the fixed number of lists and the layers of the loaded map.
    // The negative test comes first, before the value is used as unsigned.
    if (Floor < 0 || Floor >= LightListFloors || static_cast<uint32_t>(Floor) >= MapLayerCount)
        return;
    TLightRec l;
    l.X = X;
    l.Y = Y;
    l.Z = Z;
    l.Intensity = Intensity;
    l.Radius = Radius;
    l.Red = Red;
    l.Green = Green;
    l.Blue = Blue;
    l.IntensityScale = IntensityScale;
    // Intensity is stored unscaled next to its scale. UpdateLightFlicker multiplies the two later,
    // so until then the stored value is not the final one.
    LightLists[Floor].push_back(l);
    LightCounts[Floor] = static_cast<int32_t>(LightLists[Floor].size());
    if (Floor == CurrentFloor)
        RefreshCurLights();
}

void ClearLights() {
    SetErrSite(SiteClearLights);
    const uint32_t floors = std::min<uint32_t>(MapLayerCount, LightListFloors);
    for (uint32_t f = 0; f < floors; ++f) {
        LightLists[f].clear();
        LightCounts[f] = 0;
    }
    RefreshCurLights();
}

void GatherLights(int32_t Player) {
    SetErrSite(SiteGatherLights);
    if (NetGame && !IsServer) {
        GatherLightsClient(Player);
        return;
    }
    Gather(Player, false);
    // Only the current floor's list is culled; those of the other floors stay complete.
    CullLights(100);
}

void GatherLightsClient(int32_t Player) {
    SetErrSite(SiteGatherLightsClient);
    Gather(Player, true);
}

void CullLights(int32_t Margin) {
    SetErrSite(SiteCullLights);
    if (CurrentFloor < 0 || CurrentFloor >= LightListFloors)
        return;
    std::vector<TLightRec> &list = LightLists[CurrentFloor];
    const int64_t left = ViewX, top = ViewY, right = left + ViewWidth, bottom = top + ViewHeight;
    // Runs from the end so that an erase shifts only records already examined, and no light is
    // skipped.
    for (size_t i = list.size(); i-- > 0;) {
        const TLightRec &l = list[i];
        const int64_t reach = static_cast<int64_t>(l.Radius) + Margin;
        // With radius 150 and margin 100 the reach is 250: a light 250 left of the view is kept
        // and one at 251 is dropped. On the right and bottom the comparison is strict, so exactly
        // 250 past the edge is already out.
        const bool kept =
            l.X + reach >= left && right > l.X - reach && l.Y + reach >= top && bottom > l.Y - reach;
        if (!kept)
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
    LightCounts[CurrentFloor] = static_cast<int32_t>(list.size());
    RefreshCurLights();
}

void TickLightFlicker(int32_t Steps) {
    SetErrSite(SiteTickLightFlicker);
    Steps = std::max(Steps, 0);
    for (int32_t i = 0; i < StaticLightCount; ++i) {
        TLightRec &l = StaticLights[i];
        if (WrapFlickerTimer(l.MoveTimer, Steps)) {
            // The old target becomes the new start before a new one is drawn, so the light drifts
            // on from where it was heading. Drawing first would lose that point and make it jump.
            l.FromX = l.ToX;
            l.FromY = l.ToY;
            l.FromZ = l.ToZ;
            l.ToX = JitterTarget(l.BaseX, l.JitterX);
            l.ToY = JitterTarget(l.BaseY, l.JitterY);
            l.ToZ = JitterTarget(l.BaseZ, l.JitterZ);
        }
        // Brightness runs on its own timer, so a light may change its intensity target in the
        // middle of a movement.
        if (WrapFlickerTimer(l.IntensityTimer, Steps)) {
            l.IntensityFrom = l.IntensityTo;
            l.IntensityTo =
                static_cast<uint8_t>(l.IntensityMin + Random(l.IntensityMax - l.IntensityMin + 1));
        }
    }
}

void UpdateLightFlicker() {
    SetErrSite(SiteUpdateLightFlicker);
    for (int32_t i = 0; i < StaticLightCount; ++i) {
        TLightRec &l = StaticLights[i];
        l.X = Interpolate(l.FromX, l.ToX, l.MoveTimer);
        l.Y = Interpolate(l.FromY, l.ToY, l.MoveTimer);
        l.Z = Interpolate(l.FromZ, l.ToZ, l.MoveTimer);
        // The ground height is added after Z has been computed afresh from the targets, so it does
        // not build up over repeated calls. It is taken at the rest position, not at the drifted
        // one.
        if (WorldNumber == 1)
            l.Z = SaturateI32(static_cast<int64_t>(l.Z) + GetFloorHeight(CurrentFloor, l.BaseX, l.BaseY));
        l.Intensity = Interpolate(l.IntensityFrom, l.IntensityTo, l.IntensityTimer);
        // The scale of a static light is not used up, unlike that of a gathered one, because the
        // line above recomputes the intensity from its targets on each call.
        l.Intensity = RoundScaled(l.Intensity, l.IntensityScale);
    }
    // Has to follow the loop, which overwrites the position and intensity of each static light and
    // would undo a change made to one earlier.
    ApplyEmitterLights();
    // A gathered light is scaled once: its scale is used up, so a second call before the lights are
    // gathered again changes nothing.
    for (int32_t i = 0; i < CurLightCount; ++i) {
        CurLights[i].Intensity = RoundScaled(CurLights[i].Intensity, CurLights[i].IntensityScale);
        CurLights[i].IntensityScale = 1.0f;
    }
}

void LightGridCells(int32_t FirstColumn, int32_t FirstRow, int32_t LastColumn, int32_t LastRow) {
    SetErrSite(SiteLightGridCells);
    // The clamp only makes the index legal for this reference; with a floor out of range,
    // ForGridRect returns before anything is shaded.
    const std::vector<uint8_t> &blocked = FloorBlocked[std::clamp(CurrentFloor, 0, MaxMapLayers - 1)];
    ForGridRect(FirstColumn, FirstRow, LastColumn, LastRow,
                [&](TLightGridVertex &v, size_t index, uint8_t r, uint8_t g, uint8_t b) {
                    // A blocked vertex turns black whatever light reaches it. A vertex past the
                    // end of the table counts as unblocked.
                    if (index < blocked.size() && blocked[index] != 0)
                        r = g = b = 0;
                    v.Red = r;
                    v.Green = g;
                    v.Blue = b;
                });
}

void LightGridCellsShade(int32_t FirstColumn, int32_t FirstRow, int32_t LastColumn, int32_t LastRow) {
    SetErrSite(SiteLightGridCellsShade);
    const std::vector<uint8_t> &shades = FloorShades[std::clamp(CurrentFloor, 0, MaxMapLayers - 1)];
    ForGridRect(FirstColumn, FirstRow, LastColumn, LastRow,
                [&](TLightGridVertex &v, size_t index, uint8_t r, uint8_t g, uint8_t b) {
                    const int64_t s = index < shades.size() ? shades[index] : 255;
                    const auto lift = [s](uint8_t c) {
                        // The shade is the lower bound and the light fills part of the gap up to
                        // 255: shade 100 with colour 0 stays 100, and with colour 255 gives 100 +
                        // 155 * 255 / 256 = 254. A missing shade counts as 255 and gives full
                        // white.
                        return static_cast<uint8_t>(s + (255 - s) * c / 256);
                    };
                    v.Red = lift(r);
                    v.Green = lift(g);
                    v.Blue = lift(b);
                });
}

void BuildLightRamp() {
    SetErrSite(SiteBuildLightRamp);
    FillLightRamp();
}

float PointLightFactor(int32_t X, int32_t Y, int32_t Z, const TMeshOrientation &Orientation, float LX,
                       float LY, float LZ, float Radius) {
    return LightFactorOf(static_cast<float>(X), static_cast<float>(Y), static_cast<float>(Z), Orientation.A,
                         Orientation.B, Orientation.C, Orientation.D, LX, LY, LZ, Radius);
}

float VertexLightFactor(const TLightGridVertex &Vertex, float X, float Y, float Z, float LX, float LY,
                        float LZ, float Radius) {
    return LightFactorOf(X, Y, Z, Vertex.Orientation[0], Vertex.Orientation[1], Vertex.Orientation[2],
                         Vertex.Orientation[3], LX, LY, LZ, Radius);
}

void GetDynamicLightAt(int16_t X, int16_t Y, int16_t Z, uint8_t &Red, uint8_t &Green, uint8_t &Blue) {
    SetErrSite(SiteGetDynamicLightAt);
    float r = 0.0f, g = 0.0f, b = 0.0f;
    for (int32_t i = 0; i < CurLightCount; ++i) {
        const TLightRec &l = CurLights[i];
        // The constants describe flat ground, which reduces the cosine to the light's height over
        // its distance. A light 30 above and 40 aside with radius 100 gives 0.6 * 0.5 = 0.3; one
        // level with the point or below it gives 0.
        const float f =
            LightFactorOf(X, Y, Z, 0.0f, 1.0f, 0.0f, 1.0f, static_cast<float>(l.X), static_cast<float>(l.Y),
                          static_cast<float>(l.Z), static_cast<float>(l.Radius));
        const float w = static_cast<float>(l.Intensity) * f / 255.0f;
        r += static_cast<float>(l.Red) * w;
        g += static_cast<float>(l.Green) * w;
        b += static_cast<float>(l.Blue) * w;
    }
    Red = static_cast<uint8_t>(std::clamp(r, 0.0f, 255.0f));
    Green = static_cast<uint8_t>(std::clamp(g, 0.0f, 255.0f));
    Blue = static_cast<uint8_t>(std::clamp(b, 0.0f, 255.0f));
}
