/*
 * Casts a ring from a Knight's hand and advances it by hand to see how far it spreads, whom it
 * strikes and how a network client treats it. AddParticleBurst, or AddParticleBurstNet on a
 * client, appends to ParticleBursts; TickParticleBursts then ages the entry, strikes players and
 * beasts, and drops it on step 61. SetUp makes the caster player 0, so heroes added later take the
 * following indices.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "creatures/beasts.h"
#include "data/map_data.h"
#include "net/packed_position.h"
#include "tests/support/game_state_test.h"
#include "tests/support/map_fixture.h"
#include "tests/world/hazard_hero.h"
#include "world/magic_rings.h"
#include "world/map_objects.h"

namespace {

// Two floors of 20 x 20 cells; a Knight (player 0) casts facing down at (600, 600).
class RingsTest : public GameStateTest {
protected:
    void SetUp() override {
        map_ = std::make_unique<MapFixture>(2, 20, 20, 0);
        NetGame = IsServer = TutorialMode = 0; // no tutorial damage factors
        FrameTicks = 1;
        RandSeed = 5;
        ClearBeasts();
        Hero(600, 600, 6);
    }
    TPlayerRec &Hero(int32_t x, int32_t y, uint8_t heroClass = 1, uint8_t floor = 0) {
        TPlayerRec &p = AddHazardHero(*map_, x, y, floor);
        p.HeroClass = heroClass;
        return p;
    }
    static void Cast(int16_t owner = 0, int32_t x = 600, int32_t y = 600) {
        AddParticleBurst(owner, 0, x, y, 0, 8);
    }
    static void Steps(int n) {
        for (int i = 0; i < n; ++i)
            TickParticleBursts();
    }
    static void Rat(int32_t x, int32_t y, int32_t kind = BeastRat) {
        TBeastRec b;
        b.Kind = kind;
        b.X = x;
        b.Y = y;
        Beasts.push_back(std::move(b));
        BeastCount = static_cast<uint32_t>(Beasts.size());
    }
    std::unique_ptr<MapFixture> map_;
};

TEST_F(RingsTest, TheRingSpreadsTo200Over40Steps) {
    Cast();
    const TParticleBurst &b = ParticleBursts.front();
    int32_t cx = 0, cy = 0;
    RingCentre(b, cx, cy);
    EXPECT_EQ(cx, 600 - 14); // the hand of a Knight facing down
    EXPECT_EQ(cy, 600 + 7);
    // Steps counts from the cast. The radius stays 0 for 20 steps and then follows a quarter sine
    // over the next 40: halfway, at step 40, it is 200 * sin(45 degrees) = 141.421, so the spread
    // slows as it nears 200.
    const struct {
        int Steps;
        float Radius;
    } rows[] = {{20, 0.0f}, {21, 7.846f}, {40, 141.421f}, {60, 200.0f}};
    int done = 0;
    for (const auto &r : rows) {
        Steps(r.Steps - done);
        done = r.Steps;
        EXPECT_NEAR(RingRadiusOf(b), r.Radius, 0.01f) << r.Steps;
    }
    EXPECT_EQ(ParticleBursts.size(), 1u);
    Steps(1);
    EXPECT_TRUE(ParticleBursts.empty()); // 41 ring steps in all
}

TEST_F(RingsTest, EachOtherPlayerOnTheFloorIsStruckOnce) {
    // Distances run from the hand at (586, 607). Exactly 200 is still struck, while one unit to
    // the side gives sqrt(40001) and escapes.
    const struct {
        int32_t X, Y;
        uint8_t HeroClass, Floor, Vapour;
        float Lost;
    } rows[] = {
        {700, 607, 1, 0, 0, 15.0f}, // within reach
        {586, 807, 6, 0, 0, 15.0f}, // another Knight, 200 below the hand
        {585, 807, 1, 0, 0, 0.0f},  // just beyond the ring
        {700, 607, 1, 1, 0, 0.0f},  // another floor
        {650, 607, 4, 0, 1, 0.0f},  // vaporized
    };
    for (const auto &r : rows)
        Hero(r.X, r.Y, r.HeroClass, r.Floor).SpecialPowerOn = r.Vapour;
    Cast();
    // At step 40 the radius is 141, already past the vaporized player 64 away, so the remaining
    // steps show that a passed target is not struck late.
    Steps(40);
    PlayerRecords[5].SpecialPowerOn = 0; // her vapour ends; the ring has marked her already
    Steps(21);
    EXPECT_EQ(PlayerRecords[0].Mana, 100.0f); // never by its own ring
    for (size_t i = 0; i < std::size(rows); ++i) {
        const TPlayerRec &p = PlayerRecords[i + 1];
        EXPECT_NEAR(100.0f - p.Mana, rows[i].Lost, 1e-4) << i;
        EXPECT_EQ(p.PushedTime > 0, rows[i].Lost > 0) << i;
        if (rows[i].Lost > 0) {
            EXPECT_EQ(p.PushedBy, 0);
        }
    }
}

TEST_F(RingsTest, TheCasterIsStruckByAnotherKnightsRing) {
    TPlayerRec &other = Hero(700, 600, 6);
    Cast(1, 700, 600);
    Steps(61);
    EXPECT_EQ(PlayerRecords[0].Mana, 85.0f);
    EXPECT_EQ(PlayerRecords[0].PushedBy, 1);
    EXPECT_EQ(other.Mana, 100.0f);
}

TEST_F(RingsTest, SmallBeastsDieAndTheNextBeastAtAnIndexIsTested) {
    Rat(590, 610);
    Rat(591, 610, BeastSpider);
    Rat(592, 610, BeastGhost);
    Rat(593, 610, BeastFrog);
    Rat(900, 610);
    Cast();
    // By step 25 the radius is about 39, well past the four beasts within 8 of the hand. Erasing
    // the rat moves the spider to the rat's index, so that index has to be looked at again. The
    // ghost is spared for its kind, the last rat for its distance.
    Steps(25);
    ASSERT_EQ(Beasts.size(), 2u);
    EXPECT_EQ(Beasts[0].Kind, BeastGhost);
    EXPECT_EQ(Beasts[1].X, 900);
}

TEST_F(RingsTest, AClientShowsTheRingButStrikesNothing) {
    Hero(650, 607);
    NetGame = 1;
    PackedPosition at{};
    PackPosition(600, 600, at);
    // With two players and two floors, a 2 in either half of OwnerFloor names one that does not
    // exist; direction 8 passes and 16 is refused.
    const struct {
        uint8_t OwnerFloor, Direction;
        bool Accepted;
    } rows[] = {{0x00, 8, true}, {0x02, 8, false}, {0x20, 8, false}, {0x00, 16, false}};
    for (const auto &r : rows) {
        ParticleBursts.clear();
        const uint8_t event[ParticleBurstEventSize] = {r.OwnerFloor, at[0], at[1], at[2], r.Direction};
        AddParticleBurstNet(event);
        EXPECT_EQ(ParticleBursts.size(), r.Accepted ? 1u : 0u)
            << int(r.OwnerFloor) << " " << int(r.Direction);
    }
    const uint8_t shortEvent[1] = {0};
    AddParticleBurstNet(shortEvent);
    ASSERT_EQ(ParticleBursts.size(), 0u);
    const uint8_t event[ParticleBurstEventSize] = {0x00, at[0], at[1], at[2], 8};
    AddParticleBurstNet(event);
    // The hero stands 64 from the hand and would lose 15 mana offline; here the ring lives out its
    // 61 steps without touching the hero.
    Steps(61);
    EXPECT_TRUE(ParticleBursts.empty());
    EXPECT_EQ(PlayerRecords[1].Mana, 100.0f);
    NetGame = 0;
}

} // namespace
