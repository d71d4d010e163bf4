/*
 * Checks how the map's lights are computed, from the strength of one light on a surface to the
 * colours of whole grid vertices. The work runs over global lists: AddLight or GatherLights fills
 * a floor's dynamic lights, CullLights drops the ones out of view, UpdateLightFlicker fixes
 * positions and final intensities, and the grid and point queries then sum what reaches a place.
 * The fixture resets those globals before a test and empties the world's object lists after it.
 * Expected values are worked out by hand, except where a test replays the random draws or asks
 * PointLightFactor for a slanting light.
 */
#include <gtest/gtest.h>

#include <array>

#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "data/map_data.h"
#include "render/light_queries.h"
#include "render/lights.h"
#include "tests/support/game_state_test.h"
#include "tests/support/light_fixture.h"
#include "tests/support/map_fixture.h"
#include "world/floors.h"
#include "world/flying_objects.h"
#include "world/magic_rings.h"
#include "world/map_objects.h"
#include "world/world_tables.h"

namespace {

// Level ground, in the order A, B, C, D. With it a light straight above counts fully and one at
// ground level counts for nothing; turning the last pair to (1, 0) swaps that for a light along
// +x.
constexpr TMeshOrientation Flat{0.0f, 1.0f, 0.0f, 1.0f};

class Lights : public GameStateTest {
protected:
    void SetUp() override {
        FlatFloorGrids();
        ResetLightsAndView();
        NetGame = IsServer = 0;
    }
    // The object lists are globals that GatherLights reads, so leftovers would add lights to a
    // later test. FlyingObjects must be unhooked because it can point at a local of the finished
    // test.
    void TearDown() override {
        Bombs.clear();
        ParticleBursts.clear();
        FlyingObjects = nullptr;
        FireTraps.clear();
    }
    // Two floors of 4 x 4 cells. The light grid has one vertex more than cells each way, hence the
    // index row * 5 + col used below, with the vertices 64 units apart.
    MapFixture map_{2, 4, 4, 0};
};

// Three functions must agree on one rule: the strength falls in a straight line to 0 at the radius
// and is weakened by the angle to the surface. A light 50 above with radius 100 gives 1 - 50 / 100
// = 0.5, and one 99 above gives 0.01.
TEST(LightFactor, DistanceDirectionAndRadius) {
    struct Case {
        float lx, ly, lz, radius;
        TMeshOrientation o;
        float expected;
        const char *what;
    };
    const Case cases[] = {
        {0, 0, 0, 100, Flat, 0.0f, "a light exactly at the point cannot be normalised"},
        {0, 0, 50, 100, Flat, 0.5f, "straight above at half the radius"},
        {0, 0, 100, 100, Flat, 0.0f, "exactly at the radius"},
        {0, 0, 99, 100, Flat, 0.01f, "just inside, above the ground"},
        {0, 0, -50, 100, Flat, 0.0f, "below the ground"},
        {50, 0, 0, 100, Flat, 0.0f, "on the ground beside the point"},
        {50, 0, 0, 100, {0.0f, 1.0f, 1.0f, 0.0f}, 0.5f, "ground tilted toward the light"},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(PointLightFactor(0, 0, 0, c.o, c.lx, c.ly, c.lz, c.radius), c.expected, 1e-6f) << c.what;
        TLightGridVertex v;
        // The vertex keeps its orientation as an array, so the order A, B, C, D has to match the
        // struct's fields.
        v.Orientation[0] = c.o.A, v.Orientation[1] = c.o.B, v.Orientation[2] = c.o.C,
        v.Orientation[3] = c.o.D;
        EXPECT_NEAR(VertexLightFactor(v, 0, 0, 0, c.lx, c.ly, c.lz, c.radius), c.expected, 1e-6f) << c.what;
        // This one takes whole coordinates. The table holds whole numbers only, so the casts lose
        // nothing and the same expectation fits.
        EXPECT_NEAR(SpatialLightFactor(0, 0, 0, c.o, static_cast<int32_t>(c.lx), static_cast<int32_t>(c.ly),
                                       static_cast<int32_t>(c.lz), static_cast<int32_t>(c.radius)),
                    c.expected, 1e-6f)
            << c.what;
    }
}

// The result -1 lies outside the range 0 to 1 and marks a corner facing down, even with a light
// well within reach. Unlike the point factor, a light exactly over the point gives full strength
// here, not 0.
TEST(LightFactor, PlanarIgnoresHeightAndTurnsUpFacingCorners) {
    const TMeshNormal side{0, 0, 0}, up{0, 0, 1}, down{0, 0, -1};
    EXPECT_EQ(PlanarLightFactor(0, 0, down, Flat, 10, 10, 100), -1.0f);
    EXPECT_EQ(PlanarLightFactor(5, 5, side, Flat, 5, 5, 100), 1.0f);   // the light over the point
    EXPECT_EQ(PlanarLightFactor(0, 0, side, Flat, 100, 0, 100), 0.0f); // at the radius
    EXPECT_FLOAT_EQ(PlanarLightFactor(0, 0, side, {0, 1, 1, 1}, 50, 0, 100), 0.5f);
    // A corner facing up takes the orientation (-1, 0, 0, 1): lit from below on the screen only.
    EXPECT_FLOAT_EQ(PlanarLightFactor(0, 0, up, Flat, 0, 50, 100), 0.5f);
    EXPECT_EQ(PlanarLightFactor(0, 0, up, Flat, 0, -50, 100), 0.0f);
}

// The ramp spreads the steps left above the ambient light over the inputs 0 to 255. With 180 there
// are 75 left: 75 * 128 / 255 = 37.6, truncated, gives 217. With 0 each input maps to itself.
TEST_F(Lights, RampFromAmbientLight) {
    AmbientLight = 180;
    BuildLightRamp();
    EXPECT_EQ(LightRamp[0], 180);
    EXPECT_EQ(LightRamp[128], 217);
    EXPECT_EQ(LightRamp[255], 255);
    AmbientLight = 0;
    BuildLightRamp();
    EXPECT_EQ(LightRamp[77], 77);
    // Leaves the table built for 180 rather than for the 0 tried last.
    AmbientLight = 180;
    BuildLightRamp();
}

TEST_F(Lights, FlickerKeepsStillAxesAndWrapsLongTicksOnce) {
    TLightRec l = RestingLight(100, 200, 30, 150, 255, 255, 255);
    l.JitterX = 10, l.JitterY = 0, l.JitterZ = 5;
    l.IntensityMin = 100, l.IntensityMax = 200;
    l.MoveTimer = 5, l.IntensityTimer = 19;
    AddStaticLight(0, l);
    TLightRec steady = RestingLight(7, 8, 9, 150, 255, 255, 255, 180);
    AddStaticLight(0, steady);

    RandSeed = 4321;
    uint32_t seed = RandSeed;
    // The move timer goes 5 - 45 = -40 and is raised by 20 twice to 0. However many periods a long
    // tick spans, a light draws only one new target.
    TickLightFlicker(45); // both timers fall below 0 and wrap once
    const TLightRec &a = StaticLights[0];
    EXPECT_EQ(a.MoveTimer, 0);
    EXPECT_EQ(a.IntensityTimer, 14); // 19 - 45 = -26, +20 twice
    EXPECT_EQ(a.FromX, 100);
    // Replays the draws from the same seed. They must come in the order X, Y, Z, intensity, and
    // the still Y axis uses up a draw as well: leaving out Random(1) would shift the values of Z
    // and intensity.
    RandSeed = seed;
    const int32_t toX = 90 + Random(21), toY = 200 + Random(1), toZ = 25 + Random(11);
    const int32_t intensity = 100 + Random(101);
    EXPECT_EQ(a.ToX, toX);
    EXPECT_EQ(a.ToY, toY);
    EXPECT_EQ(a.ToZ, toZ);
    EXPECT_EQ(a.IntensityTo, intensity);
    // The fade starts from the old intensity, although 255 lies outside the light's own range of
    // 100 to 200.
    EXPECT_EQ(a.IntensityFrom, 255);

    // 600 ticks make 30 periods of 20. X always lies between two targets within 100 - 10 and 100 +
    // 10, so it can't leave that range, and axes without jitter must not drift by rounding.
    for (int step = 0; step < 200; ++step) {
        TickLightFlicker(3);
        UpdateLightFlicker();
        EXPECT_EQ(StaticLights[0].Y, 200);
        EXPECT_EQ(StaticLights[1].X, 7);
        EXPECT_EQ(StaticLights[1].Intensity, 180);
        EXPECT_GE(StaticLights[0].X, 90);
        EXPECT_LE(StaticLights[0].X, 110);
    }
}

// The timer counts down from 20, so the position is To + (From - To) * timer / 20: timer 20 is the
// start and 0 the target. In the last case -21 div 20 is -1, giving 3 - 1 = 2; rounding down would
// give 1.
TEST_F(Lights, FlickerInterpolatesAndRoundsTheScaledIntensity) {
    struct Case {
        int32_t from, to, timer, x;
        uint8_t intensity;
        float scale;
        int32_t finalIntensity;
    };
    const Case cases[] = {
        {0, 100, 10, 50, 5, 0.5f, 2}, // 2.5 rounds to even
        {0, 100, 20, 0, 7, 0.5f, 4},  // 3.5 rounds to even
        {0, 100, 0, 100, 200, 1.0f, 200},
        {0, 3, 7, 2, 255, 0.8f, 204}, // (0 - 3) * 7 div 20 truncates toward zero
    };
    for (const Case &c : cases) {
        // Keeps the new light at index 0, where the checks look.
        FloorStaticLights[0].clear();
        TLightRec l = RestingLight(0, 0, 0, 100, 255, 255, 255, c.intensity);
        l.FromX = c.from, l.ToX = c.to, l.MoveTimer = c.timer;
        l.IntensityScale = c.scale;
        AddStaticLight(0, l);
        UpdateLightFlicker();
        EXPECT_EQ(StaticLights[0].X, c.x) << c.timer;
        EXPECT_EQ(StaticLights[0].Intensity, c.finalIntensity) << c.intensity;
    }
}

// The final intensity is 255 * 0.8 = 204. If each call scaled the stored value again, the two
// repeats would bring it down to 163 and then 130.
TEST_F(Lights, DynamicIntensitiesAreScaledOncePerView) {
    AddLight(0, 10, 10, 50, 255, 100, 255, 255, 255, 0.8f);
    AddLight(1, 10, 10, 50, 255, 100, 255, 255, 255, 0.8f);
    AddLight(5, 10, 10, 50, 255, 100, 255, 255, 255, 0.8f); // no such floor
    // The count array has a slot for floor 5, but the map has no such floor, so the light is
    // dropped.
    EXPECT_EQ(LightCounts[5], 0);
    ASSERT_EQ(CurLightCount, 1);
    UpdateLightFlicker();
    EXPECT_EQ(CurLights[0].Intensity, 204);
    EXPECT_EQ(LightLists[1][0].Intensity, 255); // another floor is left for its own view
    // Called again before the lights are gathered again (by whatever caller): nothing compounds.
    UpdateLightFlicker();
    UpdateLightFlicker();
    EXPECT_EQ(CurLights[0].Intensity, 204);
}

// Gathering only records intensity and scale side by side; they are not multiplied yet. The light
// hangs 50 above the hero's ground height, 7 + 50 = 57. A client is NetGame set with IsServer
// clear.
TEST_F(Lights, GatherAddsTheViewersLightExceptOnAForestHost) {
    struct Case {
        uint32_t world;
        bool client;
        int32_t count, intensity;
        float scale;
    };
    const Case cases[] = {
        {0, false, 1, 255, 0.8f}, {2, false, 0, 0, 0}, {2, true, 1, 155, 1.6f}, {3, true, 1, 155, 1.6f}};
    for (const Case &c : cases) {
        WorldNumber = c.world;
        NetGame = c.client;
        IsServer = 0;
        // Each case starts with no players, so that the hero added is record 0, the viewer passed
        // to GatherLights.
        PlayerCount = 0;
        TPlayerRec &p = map_.AddTestPlayer(300, 200, 0);
        p.GroundHeight = 7;
        GatherLights(0);
        ASSERT_EQ(CurLightCount, c.count) << c.world << c.client;
        if (c.count == 1) {
            const TLightRec &l = CurLights[0];
            EXPECT_EQ(l.X, 300);
            EXPECT_EQ(l.Z, 57);
            EXPECT_EQ(l.Radius, 150);
            EXPECT_EQ(l.Intensity, c.intensity);
            EXPECT_FLOAT_EQ(l.IntensityScale, c.scale);
        }
    }
}

// The count stays 1 because the spell's light takes the place of the hero's own. It stands at the
// spell's source, at height 20 + 100 = 120, and radius 300 tells it from the usual 150.
TEST_F(Lights, MagicianSpellLightReplacesHisOwn) {
    WorldNumber = 0;
    TPlayerRec &m = map_.AddTestPlayer(300, 200, 0);
    m.HeroClass = 2;
    m.LightningActive = m.LightningLightOn = 1;
    m.GroundHeight = 20;
    m.LightningSource[0] = 310, m.LightningSource[1] = 190, m.LightningHeight = 100;
    m.Lightning1852 = 255, m.Lightning1844 = 300, m.Lightning1912 = 5.0f;
    m.LightningColour[2] = 255;
    GatherLights(0);
    ASSERT_EQ(CurLightCount, 1);
    EXPECT_EQ(CurLights[0].X, 310);
    EXPECT_EQ(CurLights[0].Z, 120);
    EXPECT_EQ(CurLights[0].Radius, 300);
    EXPECT_EQ(CurLights[0].Blue, 255);
    m.LightningLightOn = 0; // the flicker phase is off: his own light again
    GatherLights(0);
    ASSERT_EQ(CurLightCount, 1);
    EXPECT_EQ(CurLights[0].Radius, 150);
}

// Seven objects give four lights: the unsprung trap, the delayed burst and the gathering burst
// give none. The lights come in the order bombs, bursts, fire traps, flying objects, which the
// indexes below rely on.
TEST_F(Lights, BombsFireTrapsRingsAndFlyingObjects) {
    WorldNumber = 3;
    TBomb &bomb = Bombs.emplace_back();
    bomb.X = 100, bomb.Y = 100, bomb.Height = 10, bomb.LightRadius = 90, bomb.LightIntensity = 3.0f;
    FireTraps.resize(2);
    FireTraps[0].X = 200, FireTraps[0].Sprung = 1, FireTraps[0].BurnTime = 40;
    FireTraps[1].Sprung = 0;
    FireTrapCount = 2;
    TParticleBurst &waiting = ParticleBursts.emplace_back();
    waiting.Delay = 1, waiting.Gather = 0, waiting.Life = 10;
    TParticleBurst &gathering = ParticleBursts.emplace_back();
    gathering.Gather = 1, gathering.Life = 10;
    TParticleBurst &shining = ParticleBursts.emplace_back();
    shining.Direction = 4, shining.X = 400, shining.Y = 300, shining.Gather = 0, shining.Life = 10;
    TFlyingObject stone;
    stone.X = 500.7f, stone.Y = 60.2f, stone.Exploded = 1, stone.Age = 5;
    FlyingObjects = &stone;

    GatherLights(-1); // no viewing player
    ASSERT_EQ(CurLightCount, 4);
    EXPECT_EQ(CurLights[0].Z, 60); // the bomb
    EXPECT_EQ(CurLights[0].Green, 160);
    // Half of the bomb's LightIntensity of 3; a client takes it whole.
    EXPECT_FLOAT_EQ(CurLights[0].IntensityScale, 1.5f);
    EXPECT_EQ(CurLights[1].X, 400 + 7); // the ring at the caster's hand
    EXPECT_EQ(CurLights[1].Radius, 375);
    EXPECT_EQ(CurLights[1].Blue, 255);
    EXPECT_FLOAT_EQ(CurLights[1].IntensityScale, 1.25f);
    EXPECT_EQ(CurLights[2].X, 200); // the burning fire trap
    EXPECT_FLOAT_EQ(CurLights[2].IntensityScale, 0.5f);
    // The stone's position is cut to whole units, 500.7 to 500.
    EXPECT_EQ(CurLights[3].X, 500); // the burst stone, fading
    EXPECT_FLOAT_EQ(CurLights[3].IntensityScale, 0.8f);

    NetGame = 1; // a client sees bombs and fire traps in red at other strengths
    GatherLights(-1);
    ASSERT_EQ(CurLightCount, 4);
    EXPECT_EQ(CurLights[0].Z, 50);
    EXPECT_EQ(CurLights[0].Green, 0);
    EXPECT_FLOAT_EQ(CurLights[0].IntensityScale, 3.0f);
    EXPECT_FLOAT_EQ(CurLights[2].IntensityScale, 10.0f);
}

// The left and top edges count as touched, the right and bottom ones don't: 850 + 150 = 1000 meets
// the left edge, while 1870 - 150 = 1720 is already past the last column, 1719.
TEST_F(Lights, CullKeepsLightsWhoseReachTouchesTheView) {
    SetView(1000, 1000, 720, 534);
    struct Case {
        int32_t x, y;
        bool kept;
    };
    // Radius 50 and margin 100: a light reaches 150 units.
    const Case cases[] = {{850, 1200, true}, {849, 1200, false}, {1869, 1200, true}, {1870, 1200, false},
                          {1300, 850, true}, {1300, 849, false}, {1300, 1683, true}, {1300, 1684, false}};
    for (const Case &c : cases)
        AddLight(0, c.x, c.y, 0, 255, 50, 255, 255, 255, 1.0f);
    CullLights(100);
    // Lights that stay are moved to the front in their old order, so the kept cases must match the
    // list one by one.
    int32_t kept = 0;
    for (const Case &c : cases)
        if (c.kept) {
            ASSERT_LT(kept, CurLightCount);
            EXPECT_EQ(CurLights[kept].X, c.x);
            EXPECT_EQ(CurLights[kept].Y, c.y);
            ++kept;
        }
    EXPECT_EQ(CurLightCount, kept);
    EXPECT_EQ(LightCounts[0], kept);
}

TEST_F(Lights, GridVerticesOfTheCaves) {
    // A light 64 above vertex (1, 1) with radius 128: the vertex under it takes half its colour.
    const uint16_t light = AddStaticLight(0, RestingLight(64, 64, 64, 128, 200, 100, 50));
    TLightGridVertex &centre = LightGrid[0][1 * 5 + 1];
    centre.LightCount = 1;
    centre.LightIndexes = {light};
    LightGrid[0][2 * 5 + 2].LightCount = 3; // a count whose list was never built: no static light
    // The dynamic light stands right over this vertex, yet a count of -1 shuts out dynamic light
    // too, not just static.
    LightGrid[0][1 * 5 + 2].LightCount = -1;
    LightGrid[0][1 * 5 + 3].LightIndexes = {light};
    LightGrid[0][1 * 5 + 3].LightCount = 1;
    FloorBlocked[0][1 * 5 + 3] = 1;
    AddLight(0, 128, 64, 64, 255, 128, 10, 20, 40, 1.0f); // dynamic, 64 above vertex (2, 1)
    LightGridCells(-3, -3, 99, 99);                       // clamped to the grid
    const auto rgb = [](const TLightGridVertex &v) { return std::array<int, 3>{v.Red, v.Green, v.Blue}; };
    // Vertex (1, 1): the static light at half strength plus the dynamic one 64 away on the ground.
    const float side = PointLightFactor(64, 64, 0, Flat, 128, 64, 64, 128);
    // The shares of both lights are added as fractions and truncated once at the end.
    EXPECT_EQ(rgb(centre),
              (std::array<int, 3>{static_cast<int>(100 + 10 * side), static_cast<int>(50 + 20 * side),
                                  static_cast<int>(25 + 40 * side)}));
    EXPECT_EQ(rgb(LightGrid[0][2 * 5 + 2])[2],
              static_cast<int>(40 * PointLightFactor(128, 128, 0, Flat, 128, 64, 64, 128)));
    EXPECT_EQ(rgb(LightGrid[0][1 * 5 + 2]), (std::array<int, 3>{0, 0, 0})); // takes no light
    EXPECT_EQ(rgb(LightGrid[0][1 * 5 + 3]), (std::array<int, 3>{0, 0, 0})); // blocked
    EXPECT_EQ(rgb(LightGrid[0][4 * 5 + 4]), (std::array<int, 3>{0, 0, 0})); // out of reach
}

// Here light fills the gap between the shade and 255: over shade 100, a red light of 100 adds 155
// * 100 / 256 = 60, giving 160. A vertex with count -1 keeps its shade instead of turning black.
TEST_F(Lights, GridVerticesOfTheForestSitOnTheirShade) {
    AddStaticLight(0, RestingLight(64, 64, 64, 128, 200, 100, 50));
    LightGrid[0][1 * 5 + 1].LightCount = 1;
    LightGrid[0][1 * 5 + 1].LightIndexes = {0};
    LightGrid[0][0].LightCount = -1;
    FloorShades[0][1 * 5 + 1] = 100;
    FloorShades[0][0] = 90;
    FloorBlocked[0][1 * 5 + 1] = 1; // not consulted here
    LightGridCellsShade(0, 0, 4, 4);
    EXPECT_EQ(LightGrid[0][1 * 5 + 1].Red, 100 + 155 * 100 / 256);
    EXPECT_EQ(LightGrid[0][1 * 5 + 1].Blue, 100 + 155 * 25 / 256);
    EXPECT_EQ(LightGrid[0][0].Green, 90); // an unlit vertex takes its shade
    EXPECT_EQ(LightGrid[0][4].Red, 255);  // no light over full shade
}

// The query overwrites the colours passed in, so the 1s become 0 when no light exists. The second
// light, 10 above with radius 100, adds 0.9 * 255 to the 127 already there, and the sum stops at
// 255 instead of wrapping.
TEST_F(Lights, DynamicLightAtAPointSaturates) {
    uint8_t r = 1, g = 1, b = 1;
    GetDynamicLightAt(0, 0, 0, r, g, b);
    EXPECT_EQ(r + g + b, 0);
    AddLight(0, 10, 10, 50, 255, 100, 255, 128, 0, 1.0f);
    GetDynamicLightAt(10, 10, 0, r, g, b);
    EXPECT_EQ(r, 127); // half of 255, truncated
    EXPECT_EQ(g, 64);
    AddLight(0, 10, 10, 10, 255, 100, 255, 255, 255, 1.0f);
    GetDynamicLightAt(10, 10, 0, r, g, b);
    EXPECT_EQ(r, 255);
}

} // namespace
