#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/random.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "media/sound_catalogue.h"
#include "net/packed_position.h"
#include "render/gl_context.h"
#include "render/light_lists.h"
#include "render/lights.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/light_fixture.h"
#include "tests/support/map_fixture.h"
#include "world/floors.h"
#include "world/water.h"

namespace {

struct WPt {
    int32_t X, Y;
    uint8_t Depth;
};

// Appends an area of the given triangles (corners shared by position), its box taken from them.
TWaterArea &AddArea(int32_t floor, const std::vector<std::array<WPt, 3>> &triangles, uint8_t r = 100,
                    uint8_t g = 100, uint8_t b = 100) {
    TWaterArea &a = WaterAreas[WaterAreaCount++];
    a = TWaterArea{};
    a.Floor = floor;
    a.ColourR = r, a.ColourG = g, a.ColourB = b;
    a.MinX = a.MinY = INT32_MAX;
    a.MaxX = a.MaxY = INT32_MIN;
    for (const auto &t : triangles) {
        TWaterTriangle tri;
        for (int k = 0; k < 3; ++k) {
            const WPt &p = t[k];
            int32_t slot = -1;
            for (size_t i = 0; i < a.Vertices.size(); ++i)
                if (a.Vertices[i].X == p.X && a.Vertices[i].Y == p.Y)
                    slot = static_cast<int32_t>(i);
            if (slot < 0) {
                slot = static_cast<int32_t>(a.Vertices.size());
                a.Vertices.push_back(TWaterVertex{p.X, p.Y, p.Depth});
            }
            tri.V[k] = slot;
            a.MinX = std::min(a.MinX, p.X), a.MinY = std::min(a.MinY, p.Y);
            a.MaxX = std::max(a.MaxX, p.X), a.MaxY = std::max(a.MaxY, p.Y);
        }
        a.Triangles.push_back(tri);
    }
    return a;
}

// A square of water split along its diagonal, depths at the corners top-left, top-right, bottom-left,
// bottom-right.
TWaterArea &AddSquare(int32_t floor, int32_t x, int32_t y, int32_t side, uint8_t tl, uint8_t tr, uint8_t bl,
                      uint8_t br) {
    const WPt a{x, y, tl}, b{x + side, y, tr}, c{x, y + side, bl}, d{x + side, y + side, br};
    return AddArea(floor, {{a, b, c}, {c, d, b}});
}

// How many numbers the generator has drawn since `seed`.
int DrawsSince(uint32_t seed) {
    for (int n = 0; n < 100; ++n) {
        if (seed == RandSeed)
            return n;
        seed = seed * 134775813u + 1u;
    }
    return -1;
}

class Water : public ::testing::Test {
protected:
    Water() : map(2, 20, 20) {
        FlatFloorGrids();
        ResetLightsAndView();
        FrameTicks = 1;
        NetGame = 0;
        IsServer = 0;
    }
    ~Water() override {
        FrameTable[SetEffects][RippleFrame].reset();
        PlayerCount = 0;
    }
    MapFixture map;
};

TEST_F(Water, PointsAreInWaterOnEdgesAndCornersButNotJustOutside) {
    // Two areas on floor 0, one on floor 1; the first area of the floor holding the point decides.
    AddSquare(0, 100, 100, 64, 0, 64, 128, 192);                   // area 0
    AddSquare(0, 150, 100, 64, 255, 255, 255, 255);                // area 1, overlapping area 0
    AddSquare(1, 100, 100, 64, 30, 30, 30, 30);                    // area 2, floor 1
    AddArea(0, {{{{300, 300, 9}, {340, 300, 9}, {300, 340, 9}}}}); // area 3: a lone triangle
    struct Case {
        int32_t floor, x, y;
        bool wet;
        uint16_t area, depth;
    };
    const Case cases[] = {
        {0, 100, 100, true, 0, 0},   // top-left corner
        {0, 164, 100, true, 0, 64},  // top-right corner
        {0, 100, 164, true, 0, 128}, // bottom-left corner
        {0, 164, 164, true, 0, 192}, // bottom-right corner
        {0, 132, 100, true, 0, 32},  // on the top edge
        {0, 132, 132, true, 0, 96},  // on the diagonal
        {0, 99, 132, false, 0, 0},   // just left of the box
        {0, 132, 165, false, 0, 0},  // just below the box
        {0, 160, 120, true, 0, 100}, // both areas hold it: the first one wins
        {0, 200, 120, true, 1, 255}, // only the second
        {1, 132, 132, true, 2, 30},  // floor 1
        {2, 132, 132, false, 0, 0},  // a floor without water
        {0, 335, 335, false, 0, 0},  // inside the lone triangle's box, beyond its long edge
        {0, 320, 320, true, 3, 9},   // on the long edge
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.floor << ": " << c.x << ", " << c.y);
        uint16_t depth = 777, area = 777;
        EXPECT_EQ(c.wet, IsWaterAt(c.floor, c.x, c.y, depth, area));
        EXPECT_EQ(c.wet ? c.area : 777, area);
        EXPECT_EQ(c.wet ? c.depth : 777, depth);
        uint16_t found = 555;
        EXPECT_EQ(c.wet, FindWaterArea(c.floor, c.x, c.y, found));
        EXPECT_EQ(c.wet ? c.area : 555, found);
    }
}

TEST_F(Water, AnAreaWithoutTrianglesIsPassedOver) {
    TWaterArea &empty = AddSquare(0, 0, 0, 100, 50, 50, 50, 50);
    empty.Triangles.clear();
    AddSquare(0, 0, 0, 100, 70, 70, 70, 70);
    uint16_t depth = 0, area = 0;
    ASSERT_TRUE(IsWaterAt(0, 50, 50, depth, area));
    EXPECT_EQ(1, area);
    EXPECT_EQ(70, depth);
}

TEST_F(Water, DepthIsReadAlongScanLines) {
    struct Case {
        const char *name;
        std::array<WPt, 3> tri;
        int32_t x, y, depth;
    };
    const Case cases[] = {
        // Base V0-V1 on one row, apex V2 below.
        {"base first, at the apex", {{{0, 0, 0}, {100, 0, 100}, {0, 100, 200}}}, 0, 100, 200},
        {"base first, half way down", {{{0, 0, 0}, {100, 0, 100}, {0, 100, 200}}}, 25, 50, 125},
        // Base V0-V2, apex V1.
        {"base V0-V2", {{{0, 0, 40}, {0, 80, 240}, {80, 0, 120}}}, 20, 40, 160},
        // No base among V0's edges: the base is V1-V2, the apex V0.
        {"base V1-V2", {{{0, 100, 255}, {0, 0, 0}, {100, 0, 100}}}, 0, 0, 0},
        {"base V1-V2 inside", {{{0, 100, 255}, {0, 0, 0}, {100, 0, 100}}}, 10, 50, 137},
        // Scan-line ends meet: the depth of the end.
        {"ends meet", {{{0, 0, 10}, {0, 0, 90}, {50, 60, 200}}}, 50, 60, 200},
        {"all on one row", {{{0, 10, 50}, {40, 10, 90}, {80, 10, 200}}}, 40, 10, 0},
        // Beyond the scan line's ends the interpolation runs on and is clamped.
        {"clamped high", {{{0, 0, 200}, {10, 0, 255}, {0, 10, 255}}}, 30, 0, 255},
        {"clamped low", {{{0, 0, 50}, {10, 0, 0}, {0, 10, 0}}}, 30, 0, 0},
        // A map's points may lie anywhere: the edges' ends and their differences leave the 32-bit range.
        {"an end beyond the range", {{{-50, 0, 0}, {0, 0, 100}, {INT32_MIN, 10, 255}}}, 0, 10, 255},
        {"rows a whole range apart",
         {{{INT32_MAX, INT32_MIN, 0}, {INT32_MIN, INT32_MIN, 100}, {0, INT32_MAX, 200}}},
         0,
         0,
         125},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WaterAreaCount = 0;
        const TWaterArea &a = AddArea(0, {c.tri});
        EXPECT_EQ(c.depth, WaterDepthInTriangle(a, a.Triangles[0], c.x, c.y));
    }
}

// One wading player, moving every tick; the splashes counted per tick.
struct Wader {
    uint8_t heroClass = 1;
    bool running = false;
    bool vaporized = false;
};

std::vector<int> SplashTicks(const Wader &w, int ticks, int frameTicks = 1) {
    PlayerCount = 1;
    TPlayerRec &p = PlayerRecords[0];
    p = TPlayerRec{};
    p.HeroClass = w.heroClass;
    p.RunningOn = w.running;
    p.SpecialPowerOn = w.vaporized;
    p.X = 130, p.Y = 170, p.GroundHeight = 10;
    p.InWater = 0;
    FrameTicks = frameTicks;
    WaterAreas[0].Ripples.clear();
    TickPlayersInWater(); // standing on dry land: the timer waits five steps short
    p.InWater = 1, p.Moving = 1, p.WaterArea = 0, p.WaterDepth = 40;
    std::vector<int> out;
    for (int t = 1; t <= ticks; ++t) {
        const size_t before = WaterAreas[0].Ripples.size();
        TickPlayersInWater();
        if (WaterAreas[0].Ripples.size() > before)
            out.push_back(t);
    }
    return out;
}

TEST_F(Water, WadingPlayersSplashOnTheSixthStepThenEveryPeriod) {
    AddSquare(0, 0, 0, 640, 40, 40, 40, 40);
    EXPECT_EQ((std::vector<int>{6, 47, 88}), SplashTicks({}, 100));
    EXPECT_EQ((std::vector<int>{6, 27, 48, 69, 90}), SplashTicks({3, true}, 100));
    EXPECT_EQ((std::vector<int>{6, 47, 88}), SplashTicks({3, false}, 100)) << "walking skeleton";
    EXPECT_EQ((std::vector<int>{6, 47, 88}), SplashTicks({4, true}, 100))
        << "running matters to skeletons only";
    EXPECT_TRUE(SplashTicks({4, false, true}, 100).empty()) << "vaporized fog woman";
    // Her timer restarts all the same: it holds the steps since her last silent splash.
    EXPECT_EQ(100 - 88, PlayerRecords[0].SplashTimer);
    // Ten steps a tick: 35 + 10 is over 40 at once, then every fifth tick (0 + 50).
    EXPECT_EQ((std::vector<int>{1, 6, 11}), SplashTicks({}, 12, 10));
}

TEST_F(Water, TheSplashLandsAboveTheFeetByTheDepthAndTheTimerWaitsOutOfWater) {
    AddSquare(0, 0, 0, 640, 40, 40, 40, 40);
    SplashTicks({}, 6);
    ASSERT_EQ(1u, WaterAreas[0].Ripples.size());
    EXPECT_EQ(130, WaterAreas[0].Ripples[0].X);
    EXPECT_EQ(170 - 10 - 40 / 16, WaterAreas[0].Ripples[0].Y);

    TPlayerRec &p = PlayerRecords[0];
    for (auto stop : {+[](TPlayerRec &q) { q.Moving = 0; }, +[](TPlayerRec &q) { q.InWater = 0; },
                      +[](TPlayerRec &q) { q.IsOut = 1; }}) {
        p.InWater = 1, p.Moving = 1, p.IsOut = 0, p.SplashTimer = 12;
        stop(p);
        TickPlayersInWater();
        EXPECT_EQ(35, p.SplashTimer);
    }
    p.InWater = 1, p.Moving = 1, p.IsOut = 0, p.HeroClass = 3, p.RunningOn = 1, p.SplashTimer = 0;
    p.Moving = 0;
    TickPlayersInWater();
    EXPECT_EQ(15, p.SplashTimer);
}

TEST_F(Water, RipplesGrowAndFadeAndGoWhenTheirLifeRunsOut) {
    TWaterArea &a = AddSquare(0, 0, 0, 640, 40, 40, 40, 40);
    AddWaterSplash(10, 20, 0, false, 40);
    ASSERT_EQ(1u, a.Ripples.size());
    EXPECT_EQ(10, a.Ripples[0].X);
    EXPECT_EQ(20, a.Ripples[0].Y);
    EXPECT_EQ(120.0f, a.Ripples[0].Size);
    EXPECT_EQ(300.0f, a.Ripples[0].Life);

    struct Case {
        int frameTicks, lastTick;
    };
    for (const Case &c : {Case{1, 300}, Case{7, 43}, Case{300, 1}, Case{299, 2}}) {
        SCOPED_TRACE(c.frameTicks);
        a.Ripples.assign(1, TWaterRipple{0, 0, 120.0f, 300.0f});
        FrameTicks = c.frameTicks;
        int gone = 0;
        for (int t = 1; t <= 400 && gone == 0; ++t) {
            TickWaterRipples();
            if (a.Ripples.empty())
                gone = t;
            else
                EXPECT_EQ(120.0f + 2.0f * c.frameTicks * t, a.Ripples[0].Size);
        }
        EXPECT_EQ(c.lastTick, gone);
    }
    // FrameTicks 0 leaves every ripple as it is; a removal keeps the others in order.
    a.Ripples = {{1, 0, 120.0f, 5.0f}, {2, 0, 120.0f, 1.0f}, {3, 0, 120.0f, 9.0f}};
    FrameTicks = 0;
    TickWaterRipples();
    EXPECT_EQ(3u, a.Ripples.size());
    FrameTicks = 1;
    TickWaterRipples();
    ASSERT_EQ(2u, a.Ripples.size());
    EXPECT_EQ(1, a.Ripples[0].X);
    EXPECT_EQ(3, a.Ripples[1].X);
    ClearWaterRipples();
    EXPECT_TRUE(a.Ripples.empty());
}

TEST_F(Water, SplashSoundsFollowTheDepthBands) {
    EffectSounds.WalkWater02 = 102, EffectSounds.WalkWater03 = 103, EffectSounds.WalkWater04 = 104;
    struct Case {
        int32_t depth;
        std::vector<int32_t> sounds;
        int draws;
    };
    const Case cases[] = {
        {0, {102}, 1},        {59, {102}, 1},  {60, {102, 103}, 1},
        {149, {102, 103}, 1}, {150, {104}, 0}, {255, {104}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.depth);
        std::vector<int32_t> heard;
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            RandSeed = seed;
            uint16_t start = 999;
            const int32_t sound = SplashSoundFor(c.depth, start);
            EXPECT_EQ(c.draws, DrawsSince(seed));
            if (c.depth < 60)
                EXPECT_LT(start, 10);
            else
                EXPECT_EQ(999, start);
            if (std::find(heard.begin(), heard.end(), sound) == heard.end())
                heard.push_back(sound);
        }
        std::sort(heard.begin(), heard.end());
        EXPECT_EQ(c.sounds, heard);
    }
    EffectSounds = TEffectSounds{};
}

TEST_F(Water, ASplashDrawsFrequencyAndVolumeThenItsBand) {
    AddSquare(0, 0, 0, 640, 40, 40, 40, 40);
    for (auto [depth, draws] : {std::pair{10, 3}, {100, 3}, {200, 2}}) {
        RandSeed = 5;
        AddWaterSplash(50, 50, 0, true, depth);
        EXPECT_EQ(draws, DrawsSince(5)) << depth;
    }
    // An area index out of range: no ripple, no sound.
    for (int16_t bad : {int16_t{-1}, int16_t{1}, int16_t{200}, int16_t{32767}}) {
        RandSeed = 5;
        AddWaterSplash(50, 50, bad, true, 10);
        EXPECT_EQ(0, DrawsSince(5)) << bad;
    }
    EXPECT_EQ(3u, WaterAreas[0].Ripples.size());
}

// The client's event as the host's writer was given it: the area index, then the point packed.
std::vector<uint8_t> SplashEvent(uint8_t area, int16_t x, int16_t y) {
    PackedPosition p;
    PackPosition(x, y, p);
    return {area, p[0], p[1], p[2]};
}

TEST_F(Water, ClientsApplySplashEventsWithTheHostsValues) {
    AddSquare(0, 0, 0, 64, 40, 40, 40, 40);
    TWaterArea &deep = AddSquare(0, 200, 200, 64, 200, 200, 200, 200);
    SelectFloor(0);

    RandSeed = 9;
    AddWaterSplashNet(SplashEvent(1, 230, 220));
    ASSERT_EQ(1u, deep.Ripples.size());
    EXPECT_EQ(230, deep.Ripples[0].X);
    EXPECT_EQ(220, deep.Ripples[0].Y);
    EXPECT_EQ(120.0f, deep.Ripples[0].Size);
    EXPECT_EQ(300.0f, deep.Ripples[0].Life);
    EXPECT_EQ(2, DrawsSince(9)) << "the depth under the point (200) chose its sound";

    // A point in no water is taken for depth 60: "WalkWater 02" or "WalkWater 03", one draw to choose.
    EffectSounds.WalkWater02 = 102, EffectSounds.WalkWater03 = 103;
    RandSeed = 9;
    AddWaterSplashNet(SplashEvent(1, -250, 3000));
    EXPECT_EQ(3, DrawsSince(9));
    EXPECT_EQ(-250, deep.Ripples[1].X);
    EXPECT_EQ(3000, deep.Ripples[1].Y);
    EffectSounds = TEffectSounds{};

    // Bad events change nothing: an area the map does not have, a short event.
    RandSeed = 9;
    AddWaterSplashNet(SplashEvent(2, 10, 10));
    AddWaterSplashNet(SplashEvent(255, 10, 10));
    const std::vector<uint8_t> shortEvent = {0, 1, 2};
    AddWaterSplashNet(shortEvent);
    EXPECT_EQ(0, DrawsSince(9));
    EXPECT_TRUE(WaterAreas[0].Ripples.empty());
    EXPECT_EQ(2u, deep.Ripples.size());
}

TEST_F(Water, LightReachesTheSurfaceByDistanceAndHeight) {
    struct Case {
        int32_t x, y, lx, ly, lh, radius;
        float factor;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 100, 1.0f},      // the light on the point
        {0, 0, 0, 0, 50, 100, 0.5f},     // straight above: (100 - 50) x 1 / 100
        {0, 0, 30, 40, 0, 100, 0.0f},    // level with the water: no height, no light
        {0, 0, 60, 0, 80, 100, 0.0f},    // at the edge of its reach
        {0, 0, 60, 0, 80, 101, 0.0079f}, // just inside: (101 - 100) x 0.8 / 101
        {0, 0, 0, 0, -50, 100, 0.0f},    // below the surface
        {0, 0, 0, 0, 10, 1000, 0.99f},   // close above a strong light: (1000 - 10) x 1 / 1000
    };
    for (const Case &c : cases)
        EXPECT_NEAR(c.factor, WaterLightFactor(c.x, c.y, c.lx, c.ly, c.lh, c.radius), 1e-4f)
            << c.lx << "," << c.ly << "," << c.lh << " r" << c.radius;
}

TEST_F(Water, VerticesAreLitByDynamicAndListedStaticLightsOnly) {
    TWaterArea &a = AddSquare(0, 0, 0, 64, 255, 255, 255, 255);
    a.ColourR = 200, a.ColourG = 100, a.ColourB = 255;
    // Nothing in reach: black, whatever the colour.
    LightWaterVertices(a);
    for (const TWaterVertex &v : a.Vertices)
        EXPECT_EQ(0, v.R + v.G + v.B);

    // A static light straight above the top-left corner at half its reach: factor 0.5, weight 127.
    const uint16_t above = AddStaticLight(0, RestingLight(0, 0, 100, 200, 255, 128, 0));
    a.LightIndexes = {above};
    LightWaterVertices(a);
    EXPECT_EQ((200 * (255 * 127 >> 8)) >> 8, a.Vertices[0].R);
    EXPECT_EQ((100 * (128 * 127 >> 8)) >> 8, a.Vertices[0].G);
    EXPECT_EQ(0, a.Vertices[0].B);
    const TWaterVertex lit = a.Vertices[0];

    // Lights whose box misses the vertex are passed over, as are indexes the floor does not have: here the
    // floor counts two lights, and a third left in its table past the count must not be used.
    const uint16_t far = AddStaticLight(0, RestingLight(500, 0, 100, 200, 255, 255, 255));
    const uint16_t stale = AddStaticLight(0, RestingLight(0, 0, 10, 500, 255, 255, 255));
    FloorStaticLightCounts[0] = stale;
    a.LightIndexes = {above, far, stale, 7, 65535};
    LightWaterVertices(a);
    EXPECT_EQ(lit.R, a.Vertices[0].R);
    EXPECT_EQ(lit.G, a.Vertices[0].G);
    EXPECT_EQ(lit.B, a.Vertices[0].B);

    // Dynamic lights of the floor add in without being listed; the sums saturate at 255.
    AddLight(0, 0, 0, 10, 255, 1000, 255, 255, 255, 1.0f);
    AddLight(0, 0, 0, 10, 255, 1000, 255, 255, 255, 1.0f);
    SelectFloor(0);
    LightWaterVertices(a);
    EXPECT_EQ(200 * 255 >> 8, a.Vertices[0].R);
    EXPECT_EQ(100 * 255 >> 8, a.Vertices[0].G);
    EXPECT_EQ(255 * 255 >> 8, a.Vertices[0].B);
}

class WaterDrawing : public Water {
protected:
    WaterDrawing() {
        InstallGlRecorder();
        ripple = AtlasFrame(-30, -30, 30, 30, 77);
        FrameTable[SetEffects][RippleFrame] = std::move(ripple);
    }
    std::unique_ptr<TFrameRec> ripple;
};

TEST_F(WaterDrawing, AreasOfTheFloorInViewAreDrawnUntexturedWithTheirDepthAsAlpha) {
    AddSquare(0, 100, 100, 64, 0, 64, 128, 255); // drawn
    AddSquare(1, 100, 100, 64, 10, 10, 10, 10);  // another floor
    AddSquare(0, 900, 100, 64, 10, 10, 10, 10);  // right of the view
    AddSquare(0, 100, -80, 16, 10, 10, 10, 10);  // above it
    AddSquare(0, 740, 100, 64, 20, 20, 20, 20);  // touches the view's right edge: drawn
    static std::vector<std::pair<GLenum, bool>> toggles;
    toggles.clear();
    gl.Enable = [](GLenum cap) { toggles.push_back({cap, true}); };
    gl.Disable = [](GLenum cap) { toggles.push_back({cap, false}); };
    SelectFloor(0);
    SetView(20, 10, 720, 534, 128);
    TriangleCount = 0;
    BoundTexture = 5;
    DrawWaterAreas();

    ASSERT_EQ(2u, Recorded.Fans.size());
    const TRecordedFan &f = Recorded.Fans[0];
    EXPECT_EQ(GL_TRIANGLES, f.Mode);
    ASSERT_EQ(6u, f.Vertices.size());
    EXPECT_EQ(144, f.Vertices[1].X);
    EXPECT_EQ(90, f.Vertices[1].Y);
    EXPECT_EQ(AlphaTable[64], f.Vertices[1].A);
    EXPECT_EQ(AlphaTable[255], f.Vertices[4].A);
    EXPECT_EQ(0, f.Vertices[4].R) << "no light: black";
    EXPECT_EQ(720, Recorded.Fans[1].Vertices[0].X);
    EXPECT_EQ(4, TriangleCount);
    EXPECT_EQ((std::vector<std::pair<GLenum, bool>>{{GL_TEXTURE_2D, false}, {GL_TEXTURE_2D, true}}), toggles);
    EXPECT_EQ(-1, BoundTexture);
}

TEST_F(WaterDrawing, RipplesCoverTheTrianglesWhollyInsideTheirSquare) {
    // A strip of 16-unit squares; the ripple's 120-unit square around x = 100 holds three of them whole.
    std::vector<std::array<WPt, 3>> tris;
    for (int32_t x = 0; x < 320; x += 16) {
        const WPt a{x, 0, 200}, b{x + 16, 0, 200}, c{x, 16, 200}, d{x + 16, 16, 200};
        tris.push_back({a, b, c});
        tris.push_back({c, d, b});
    }
    TWaterArea &a = AddArea(0, tris);
    a.Ripples = {{100, 8, 120.0f, 300.0f}, {400, 8, 120.0f, 100.0f}};
    SelectFloor(0);
    SetView(0, 0, 720, 534);
    TriangleCount = 0;
    BoundTexture = -1;
    DrawWaterAreas();

    // The area, then the first ripple's triangles: x 48..160 lie within 40..160.
    ASSERT_EQ(1u + 14u, Recorded.Fans.size());
    EXPECT_EQ(40 + 14, TriangleCount);
    EXPECT_EQ((std::vector<GLuint>{77}), Recorded.Binds);
    const TRecordedVertex &v = Recorded.Fans[1].Vertices[0]; // (48, 0)
    EXPECT_EQ(48, v.X);
    EXPECT_FLOAT_EQ((48.0f - 100.0f) / 120.0f + 0.5f, v.U);
    EXPECT_FLOAT_EQ((0.0f - 8.0f) / 120.0f + 0.5f, v.V);
    EXPECT_EQ(0, v.A) << "a new ripple fades in from nothing";

    // Half way through its fade-in the ripple shows at half strength; later it fades with its life.
    struct Case {
        float life;
        int alpha;
    };
    for (const Case &c : {Case{277.5f, 200 * ((300 - 277) * 255 / 45) >> 8}, Case{255.0f, 200 * 255 >> 8},
                          Case{100.0f, 200 * 100 >> 8}}) {
        a.Ripples = {{100, 8, 120.0f, c.life}};
        InstallGlRecorder();
        DrawWaterAreas();
        ASSERT_EQ(15u, Recorded.Fans.size()) << c.life;
        EXPECT_EQ(c.alpha, Recorded.Fans[1].Vertices[0].A) << c.life;
    }

    // A ripple too small for any triangle draws nothing, yet ages as any other.
    a.Ripples = {{100, 8, 10.0f, 300.0f}};
    InstallGlRecorder();
    DrawWaterAreas();
    EXPECT_EQ(1u, Recorded.Fans.size());
}

} // namespace
