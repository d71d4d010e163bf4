/*
 * Tests when a moving hero leaves footprints, what colour and strength they get, how they age, and
 * how a client takes them from the host. Most tests go through Move, which empties the global
 * Footprints list, calls DetectFootsteps with a phase and an advance, and returns the sides of the
 * new prints. Tint, fading and network input are also tested by direct calls. Players, beasts and
 * prints are globals, so a test that needs its own heroes first sets PlayerCount to 0 and then
 * calls Walker again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/game_state.h"
#include "core/players.h"
#include "creatures/beasts.h"
#include "data/map_data.h"
#include "net/packed_position.h"
#include "tests/support/game_state_test.h"
#include "tests/support/map_fixture.h"
#include "tests/world/hazard_hero.h"
#include "world/footprints.h"
#include "world/map_objects.h"
#include "world/water.h"

namespace {

// Two floors of 20 x 20 cells with patches of the three ground codes and a beast's remains; a Beast
// Master (stride 67) at (600, 600) walking down.
class FootprintsTest : public GameStateTest {
protected:
    void SetUp() override {
        map_ = std::make_unique<MapFixture>(2, 20, 20, 0);
        NetGame = IsServer = TutorialMode = 0;
        FrameTicks = 1;
        ClearBeasts();
        map_->AddAreaCode(0, {100, 100, 200, 200}, 0);
        map_->AddAreaCode(0, {300, 100, 400, 200}, 1);
        map_->AddAreaCode(0, {500, 100, 600, 200}, 2);
        // The box from 780 to 820 holds the points (800, 800) and (800, 810) used below, while
        // (800, 900) lies outside it; the blood tests depend on both.
        TBeastCorpse remains;
        remains.Left = 780;
        remains.Top = 780;
        remains.Right = 820;
        remains.Bottom = 820;
        BeastCorpses.push_back(remains);
        BeastCorpseCount = 1;
        hero_ = &Walker(600, 600, 1);
    }
    // The stride is copied into the record as a float, so a test can double it for a run or spoil
    // it on purpose without touching HeroStride.
    TPlayerRec &Walker(int32_t x, int32_t y, uint8_t heroClass) {
        TPlayerRec &p = AddHazardHero(*map_, x, y);
        p.HeroClass = heroClass;
        p.StrideLength = static_cast<float>(HeroStride[heroClass]);
        p.Footsteps[0][0] = 0.0f; // the last step went down
        p.Footsteps[0][1] = 1.0f;
        p.FootstepIndex = 1;
        return p;
    }
    // One walking move from `phase` by `advance`: the sides of the prints it left.
    std::vector<uint8_t> Move(TPlayerRec &p, float phase, float advance) {
        // Clearing first means that the result holds the prints of this move alone, in the order
        // in which they were added.
        Footprints.clear();
        DetectFootsteps(static_cast<int16_t>(p.Index), phase, advance);
        std::vector<uint8_t> sides;
        for (const TFootprint &f : Footprints)
            sides.push_back(f.Side);
        return sides;
    }
    std::unique_ptr<MapFixture> map_;
    TPlayerRec *hero_ = nullptr;
};

using Sides = std::vector<uint8_t>;

// A foot lands when the move passes its mark. With 60 + 30 the move ends at 90, which is 23 in a
// cycle of 67, so it passes the right foot's mark at 16.75. With 10 + 50 both marks are passed,
// and the left print is listed first although the right mark comes earlier. Running 30 + 2 passes
// 31.5, a quarter of 126, and leaves nothing, because a runner's marks lie at the half and the end
// of the cycle.
TEST_F(FootprintsTest, FeetComeDownAtAQuarterAndThreeQuartersOfTheStride) {
    const struct {
        uint8_t HeroClass, Running;
        float Phase, Advance;
        Sides Expected;
    } rows[] = {
        {1, 0, 50.0f, 1.0f, {0}},     // 0.75 x 67 = 50.25: the left foot
        {1, 0, 16.0f, 1.0f, {1}},     // 0.25 x 67 = 16.75: the right foot
        {1, 0, 20.0f, 10.0f, {}},     //
        {1, 0, 10.0f, 50.0f, {0, 1}}, // both in one move
        {1, 0, 60.0f, 30.0f, {1}},    // past the end of the cycle
        {1, 0, 117.0f, 1.0f, {0}},    // a phase beyond the cycle is brought back first
        {3, 0, 47.0f, 1.0f, {0}},     // 0.75 x 63
        {3, 1, 62.0f, 1.0f, {0}},     // running: at the stride (cycle 126)
        {3, 1, 125.0f, 2.0f, {1}},    // and at the end of the cycle
        {3, 1, 30.0f, 2.0f, {}},      //
        {4, 0, 38.0f, 2.0f, {0}},     // the Fog Woman
    };
    for (const auto &r : rows) {
        PlayerCount = 0;
        TPlayerRec &p = Walker(600, 600, r.HeroClass);
        p.RunningOn = r.Running;
        // A runner's cycle is twice his walking stride, 63 becoming 126 for class 3; the rows for
        // running count on it.
        if (r.Running)
            p.StrideLength *= 2;
        EXPECT_EQ(Move(p, r.Phase, r.Advance), r.Expected)
            << int(r.HeroClass) << " " << r.Phase << " + " << r.Advance;
    }
}

// The phase of 1e6 lies far beyond any cycle. Bringing it back by subtracting a length of 0 or -5
// would never end, and comparisons with NaN are false, so these lengths have to be turned away
// before the phase is reduced.
TEST_F(FootprintsTest, AWalkCycleOfNoLengthStepsNowhere) {
    for (float length : {0.0f, -5.0f, std::nanf("")}) {
        hero_->StrideLength = length;
        EXPECT_EQ(Move(*hero_, 1e6f, 1.0f), Sides{}) << length;
    }
}

TEST_F(FootprintsTest, StoppingSetsBothFeetSideBySide) {
    // An advance of 0 means that the hero has stopped, and both prints appear whatever the phase
    // is.
    EXPECT_EQ(Move(*hero_, 10.0f, 0.0f), (Sides{0, 1}));
    const TFootprint &left = Footprints.front(), &right = Footprints.back();
    // Each foot stands one offset away from the hero's middle, on opposite sides, hence twice the
    // offset between them.
    EXPECT_EQ(right.X - left.X, 2 * FootStandOffsets[1][1]); // across the walk down
    EXPECT_EQ(left.Y, right.Y);
}

TEST_F(FootprintsTest, TheVaporizedFogWomanLeavesNoTrace) {
    PlayerCount = 0;
    TPlayerRec &p = Walker(600, 600, 4);
    p.SpecialPowerOn = 1;
    TBeastRec rat;
    rat.Kind = BeastRat;
    rat.X = 600;
    rat.Y = 600;
    Beasts.push_back(std::move(rat));
    BeastCount = 1;
    // The same move of 38 + 2 leaves a left print in the stride table above, so it is her power
    // that holds it back here.
    EXPECT_EQ(Move(p, 38.0f, 2.0f), Sides{});
    EXPECT_EQ(Move(p, 0.0f, 0.0f), Sides{});
    EXPECT_EQ(Beasts.size(), 1u);
    p.SpecialPowerOn = 0;
    Move(p, 0.0f, 0.0f);
    EXPECT_EQ(Beasts.size(), 0u); // squashed under her foot
}

// A patch with ground code n gives entry n of TintColors. The left foot, or a call for both feet,
// also raises the tint to 1. Ground without a code and a point off the map leave colour and tint
// as they were.
TEST_F(FootprintsTest, TheGroundTintsTheFeet) {
    const uint8_t start[4] = {1, 2, 3, 4};
    const struct {
        int32_t X, Y;
        uint8_t Side;
        bool Both;
        int Colour; // entry of TintColors, -1 unchanged
        float Tint;
    } rows[] = {
        {150, 150, 0, false, 0, 1.0f}, {350, 150, 0, false, 1, 1.0f},  {550, 150, 0, false, 2, 1.0f},
        {800, 800, 0, false, 0, 1.0f}, // a beast's remains: blood
        {550, 150, 1, false, 2, 0.3f}, // the right foot alone changes the colour only
        {550, 150, 1, true, 2, 1.0f},  {700, 700, 0, false, -1, 0.3f}, {-5, 150, 0, false, -1, 0.3f},
    };
    for (const auto &r : rows) {
        hero_->BiteTint = 0.3f;
        std::copy(std::begin(start), std::end(start), hero_->BiteTintColour);
        FootTintAt(0, r.X, r.Y, 0, r.Side, r.Both);
        const uint8_t *want = r.Colour < 0 ? start : TintColors[r.Colour];
        EXPECT_TRUE(std::equal(want, want + 4, hero_->BiteTintColour)) << r.X << "," << r.Y;
        EXPECT_FLOAT_EQ(hero_->BiteTint, r.Tint) << r.X << "," << r.Y;
    }
}

TEST_F(FootprintsTest, BloodyPrintsGrowPalerStepByStep) {
    hero_->X = 800; // on the remains
    hero_->Y = 810;
    Footprints.clear();
    float phase = 50.0f;
    DetectFootsteps(0, phase, 1.0f);
    // Off the remains nothing renews the blood, so from here each print is made with what the last
    // one left.
    hero_->Y = 900;
    for (int i = 0; i < 24; ++i) {
        // The phase is set back each time so that every call passes the left foot's mark at 50.25
        // and adds exactly one print.
        phase = 50.0f;
        DetectFootsteps(0, phase, 1.0f);
    }
    ASSERT_EQ(Footprints.size(), 25u);
    float tint = 1.0f;
    for (const TFootprint &f : Footprints) {
        EXPECT_TRUE(std::equal(f.Colour, f.Colour + 4, TintColors[0]));
        EXPECT_NEAR(f.Strength, std::sin(tint * 3.14159265f / 2), 1e-3);
        EXPECT_EQ(f.Faint, f.Strength <= 0.1f);
        // The tint loses 0.05 a print until it is down to about 0.1. The strength is the sine of a
        // quarter turn times the tint: 0.5 gives 0.71, 0.1 gives 0.16 and 0.05 gives 0.08, which
        // alone counts as faint.
        if (tint > 0.1f)
            tint -= 0.05f;
    }
    // Eighteen steps lead from 1.0 to about 0.1, and float rounding decides whether one more
    // follows, so both ends are accepted.
    EXPECT_GE(hero_->BiteTint, 0.05f - 1e-4f);
    EXPECT_LE(hero_->BiteTint, 0.1f + 1e-4f);
}

TEST_F(FootprintsTest, WadingWetsTheFeetAndLeavesNoPrint) {
    WaterAreas[0].ColourR = 100;
    WaterAreas[0].ColourG = 50;
    WaterAreas[0].ColourB = 255;
    WaterAreaCount = 1;
    hero_->InWater = 1;
    EXPECT_EQ(Move(*hero_, 50.0f, 1.0f), Sides{});
    // The feet take 0.8 of the water's colour: 100, 50 and 255 become 80, 40 and 204.
    const uint8_t wet[4] = {80, 40, 204, 190};
    EXPECT_TRUE(std::equal(wet, wet + 4, hero_->BiteTintColour));
    EXPECT_FLOAT_EQ(hero_->BiteTint, 0.95f);
}

TEST_F(FootprintsTest, PrintsFadeInFadeOutAndGo) {
    const struct {
        float Strength;
        int32_t Age, Alpha;
    } rows[] = {{1.0f, 0, 0},     {1.0f, 25, 75},  {1.0f, 50, 150},
                {1.0f, 2525, 75}, {1.0f, 4999, 0}, {0.5f, 50, 75}};
    // A print fades in over 50 steps and out until 5000. Age 2525 is halfway between the two, so
    // 150 falls to 75.
    for (const auto &r : rows)
        EXPECT_EQ(FootprintAlpha(150, r.Strength, r.Age), r.Alpha) << r.Strength << " " << r.Age;
    const struct {
        int32_t Age, Alpha;
        bool White;
    } seen[] = {{0, 0, true},      {25, 127, true},    {50, 255, true}, {1499, 255, true},
                {2250, 127, true}, {3000, 145, false}, {4999, 0, false}};
    // A seen print is white at first, holds 255 until 1500 and has lost half by 2250. At 3000 it
    // shows its own colour, at 2000 / 3500 of 255, which is 145.
    for (const auto &r : seen) {
        bool white = false;
        EXPECT_EQ(SeenFootprintAlpha(1.0f, r.Age, white), r.Alpha) << r.Age;
        EXPECT_EQ(white, r.White) << r.Age;
    }
    const uint8_t colour[4] = {60, 0, 0, 150};
    AddFootprint(0, 600, 600, 1, 0, colour, 0.0f, 1.0f, 0);
    AddFootprint(0, 600, 600, 1, 0, colour, 0.0f, 0.0f, 0);
    ASSERT_TRUE(Footprints.back().Faint);
    FrameTicks = 1000;
    // The ages after each tick are 1000 to 5000. The faint print goes at 3000, the strong one at
    // 5000.
    const size_t left[] = {2, 2, 1, 1, 0};
    for (size_t expected : left) {
        TickFootprints();
        EXPECT_EQ(Footprints.size(), expected);
    }
}

TEST_F(FootprintsTest, AClientAddsThePrintsTheHostSends) {
    PlayerCount = 0;
    Walker(600, 600, 1);
    Walker(700, 600, 5);
    PackedPosition at{};
    PackPosition(640, 620, at);
    const struct {
        uint8_t Floor, PlayerSide;
        size_t Length;
        bool Accepted;
    } rows[] = {{0, 0x11, 11, true},
                {1, 0x00, 11, true},
                {2, 0x10, 11, false},
                {0, 0x20, 11, false},
                {0, 0x10, 10, false}};
    for (const auto &r : rows) {
        Footprints.clear();
        // The high half of the last byte is the player and its low bit the side, so 0x11 is player
        // 1's right foot. Floor 2, player 2 and an event one byte short are refused.
        const uint8_t event[FootprintEventSize] = {r.Floor, at[0], at[1], at[2], 60,          0,
                                                   0,       150,   255,   64,    r.PlayerSide};
        AddFootprintNet(std::span<const uint8_t>(event, r.Length));
        ASSERT_EQ(Footprints.size(), r.Accepted ? 1u : 0u) << int(r.Floor) << " " << int(r.PlayerSide);
        if (!r.Accepted)
            continue;
        const TFootprint &f = Footprints.front();
        EXPECT_EQ(f.X, 640);
        EXPECT_EQ(f.Y, 620);
        EXPECT_EQ(f.Kind, PlayerRecords[r.PlayerSide >> 4].HeroClass);
        EXPECT_EQ(f.Side, r.PlayerSide & 1);
        EXPECT_FLOAT_EQ(f.Strength, 1.0f);
        EXPECT_NEAR(f.Angle, 64 * 360.0 / 255.0 * 3.14159265 / 180.0, 1e-4);
    }
}

} // namespace
