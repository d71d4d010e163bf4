/*
 * Throws stones across a flat, open map and checks how they launch, fly, strike players, bounce,
 * land and fade. A test adds heroes, then either launches a whole throw or puts a single hand-made
 * stone in slot 0 of the global Projectiles table, steps it and reads back the stone and the
 * heroes' Mana. The order matters, because heroes are numbered as they are added and a stone names
 * its thrower by that number. The last tests cover a throw received over the network and the
 * swaying sprites.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/window_layout.h"
#include "creatures/beasts.h"
#include "data/map_data.h"
#include "net/packed_position.h"
#include "tests/support/game_state_test.h"
#include "tests/support/map_fixture.h"
#include "tests/world/hazard_hero.h"
#include "world/map_objects.h"
#include "world/thrown_stones.h"
#include "world/world_tables.h"

namespace {

// An open floor of 20 x 20 cells in the world asked for, heroes with full mana.
class StonesTest : public GameStateTest {
protected:
    // SetUp calls this for world 0; a test that needs another world calls it again before it adds
    // heroes and stones.
    void Open(uint32_t world) {
        map_.reset(); // the old map is freed before the new one is built
        map_ = std::make_unique<MapFixture>(2, 20, 20, world);
        // Twenty cells of 64 units make 1280, so the last walkable coordinate is 1279.
        map_->AddWalkRect(0, {0, 0, 1279, 1279});
        NetGame = IsServer = TutorialMode = 0; // no tutorial damage factors
        FrameTicks = 1;
        // A fixed seed makes the random part of a throw the same on each run.
        RandSeed = 77;
        InitDirectionTables();
    }
    void SetUp() override { Open(0); }
    // The first hero added is player 0, the next player 1. Damage shows as Mana lost from 100.
    TPlayerRec &Hero(int32_t x, int32_t y, uint8_t heroClass = 1) {
        TPlayerRec &p = AddHazardHero(*map_, x, y);
        p.HeroClass = heroClass;
        p.MaxMana = 100;
        return p;
    }
    // A throw of one moving stone (the others already gone) in slot 0.
    static TStone &OneStone(float x, float y, float z, float dx, float dy, float speed, int16_t owner) {
        auto t = std::make_unique<TProjectile>();
        t->Owner = owner;
        TStone &s = t->Stones[0];
        s.X = x;
        s.Y = y;
        s.Z = z;
        s.DX = dx;
        s.DY = dy;
        s.Speed = speed;
        s.Active = 1;
        s.Life = 100;
        // This frees any throw still in the slot, so a reference from an earlier call must not be
        // used afterwards. The new one lasts only until its throw is freed.
        Projectiles[0] = std::move(t);
        return Projectiles[0]->Stones[0];
    }
    std::unique_ptr<MapFixture> map_;
};

// Seven stones strike the same player: one full hit of 2 and six halves of 1 make the 8 in the
// table. HitCount still ends at 1, so it does not count stones.
TEST_F(StonesTest, OneThrowHurtsAPlayerFullyOnceThenByHalves) {
    const struct {
        uint8_t HeroClass;
        uint8_t Vapour;
        float Lost;
    } rows[] = {{1, 0, 8.0f}, {6, 0, 8.0f}, {4, 0, 8.0f}, {4, 1, 0.0f}};
    for (const auto &r : rows) {
        // Starting the count again makes the thrower player 0 and the victim player 1 in each row.
        PlayerCount = 0;
        Hero(100, 100, 5);
        TPlayerRec &v = Hero(400, 400, r.HeroClass);
        v.SpecialPowerOn = r.Vapour;
        OneStone(0, 0, 0, 1, 0, 0, 0);
        TProjectile &t = *Projectiles[0];
        for (int k = 0; k < 7; ++k) {
            StoneHitsPlayer(0, 1, t.Stones[k], k);
            EXPECT_EQ(t.Stones[k].Hit, 1); // used up, even on the vapour
        }
        StoneHitsPlayer(0, 1, t.Stones[0], 0); // a stone hits once only
        EXPECT_NEAR(100.0f - v.Mana, r.Lost, 1e-4) << int(r.HeroClass) << " vapour " << int(r.Vapour);
        EXPECT_EQ(t.HitCount, 1);
    }
}

TEST_F(StonesTest, AnAimOnTheThrowerThrows35UnitsStraightAhead) {
    Hero(600, 600, 5);
    // Directions are sixteenths of a turn, 22.5 degrees each, with 4 pointing right: direction 8
    // gives (8 - 4) x 22.5 = 90 degrees. Y grows downwards, so that launch point lies 30 below the
    // thrower, at 630.
    const struct {
        int32_t Direction;
        float Angle;
        int32_t LaunchX, LaunchY;
    } rows[] = {{0, -90.0f, 600, 570}, {4, 0.0f, 630, 600}, {8, 90.0f, 600, 630}, {12, 180.0f, 570, 600}};
    for (const auto &r : rows) {
        Projectiles[0].reset();
        // The aim's x runs 610, 606, 602, 598, at most 10 units from the thrower. Direction 0 aims
        // slightly right yet must throw up, so the angle has to come from the direction.
        LaunchProjectile(600, 600, 0, r.Direction, 610 - r.Direction, 600, 0);
        ASSERT_TRUE(Projectiles[0]);
        const TProjectile &t = *Projectiles[0];
        // The remainder folds the difference into -180..180, so 270 and -90 count as the same
        // angle.
        EXPECT_NEAR(std::remainder(t.Angle - r.Angle, 360.0f), 0.0f, 0.01f) << r.Direction;
        EXPECT_NEAR(t.Stones[0].X, static_cast<float>(r.LaunchX), 1.0f);
        EXPECT_NEAR(t.Stones[0].Y, static_cast<float>(r.LaunchY), 1.0f);
        for (const TStone &s : t.Stones) { // the spray covers about 20 degrees around the aim
            const float a = static_cast<float>(std::atan2(s.DY, s.DX) * 180.0 / 3.14159265358979);
            EXPECT_LE(std::abs(std::remainder(a - r.Angle, 360.0f)), 14.0f);
            EXPECT_EQ(s.Z, 50.0f);
        }
    }
}

TEST_F(StonesTest, TheLaunchPointStepsBackWhenBlocked) {
    // The block begins at x 620, short of the 630 that a clear throw to the right reaches above,
    // so the launch point is drawn back to 612.
    map_->AddBlockQuad(0, QuadOf({620, 560, 700, 640}));
    LaunchProjectile(600, 600, 0, 4, 800, 600, 0);
    ASSERT_TRUE(Projectiles[0]);
    EXPECT_EQ(Projectiles[0]->Stones[0].X, 612.0f);
}

TEST_F(StonesTest, AFullTableRefusesAThrow) {
    for (int i = 0; i < ProjectileSlots; ++i)
        LaunchProjectile(600, 600, 0, 4, 800, 600, 0);
    // The last slot being taken shows that the table is full before the extra throw.
    EXPECT_TRUE(Projectiles[ProjectileSlots - 1]);
    LaunchProjectile(600, 600, 0, 4, 800, 600, 0); // nothing happens
}

TEST_F(StonesTest, AStoneStartingInsideAPlayerHurtsNobodyThatTick) {
    TPlayerRec &v = Hero(500, 500);
    Hero(100, 100, 5);
    // The owner is 1 here because the victim was added first and is player 0.
    OneStone(500, 500, 2, 1, 0, 3, 1);
    MoveProjectile(0);
    EXPECT_EQ(v.Mana, 100.0f);
    OneStone(480, 500, 2, 1, 0, 3, 1);
    for (int i = 0; i < 3; ++i)
        MoveProjectile(0);
    EXPECT_LT(v.Mana, 100.0f); // from outside the box it strikes
}

TEST_F(StonesTest, AStoneBouncesUpOffAPlayerButTurnsBackInTheRocks) {
    const struct {
        uint32_t World;
        bool TurnsBack;
    } rows[] = {{0, false}, {2, false}, {3, true}};
    for (const auto &r : rows) {
        Open(r.World);
        Hero(100, 100, 5);
        TPlayerRec &v = Hero(500, 500);
        // One sub-step from the player's box edge, low and falling slowly.
        TStone &s = OneStone(486, 500, 10, 1, 0, 1, 0);
        s.VZ = -0.1f;
        MoveProjectile(0);
        EXPECT_LT(v.Mana, 100.0f) << r.World;
        if (r.TurnsBack) {
            // DX began at 1, so a negative value means the stone flies back the way it came.
            EXPECT_LT(s.DX, 0.0f);
        } else {
            EXPECT_GT(s.DX, 0.5f) << r.World;
            EXPECT_GT(s.VZ, 0.0f) << r.World; // thrown up again
        }
    }
}

TEST_F(StonesTest, ObjectsReflectLowStonesAndCarryHighOnes) {
    map_->AddHeightRect(0, {520, 400, 600, 600}, 40);
    const struct {
        float Z;
        bool Reflected;
    } rows[] = {{10.0f, true}, {60.0f, false}};
    for (const auto &r : rows) {
        // The object starts at x 520, one unit ahead, and is 40 high: a stone at 10 meets its
        // side, one at 60 passes over.
        TStone &s = OneStone(519, 500, r.Z, 1, 0, 1, 0);
        s.VZ = 0.05f;
        MoveProjectile(0);
        EXPECT_EQ(s.DX < 0.0f, r.Reflected) << r.Z;
        if (r.Reflected) {
            EXPECT_LE(s.Speed, 0.4f); // slowed to 10..39 per cent
        }
    }
}

TEST_F(StonesTest, StonesVanishInHolesAndFadeOnGround) {
    map_->AddHeightRect(0, {300, 300, 400, 400}, -20);
    TStone &hole = OneStone(350, 350, 0.05f, 1, 0, 1, 0);
    // Falling at 1 from a height of 0.05 brings the stone to the ground within this one tick. The
    // reference is dead after the move, since the throw is freed.
    hole.VZ = -1.0f;
    MoveProjectile(0);
    EXPECT_FALSE(Projectiles[0]); // its only stone vanished: the throw is freed
    LaunchProjectile(600, 600, 0, 4, 800, 600, 0);
    int ticks = 0;
    bool stopped = false;
    // The limit turns a stone that never fades into a failed test instead of an endless loop.
    for (; Projectiles[0] && ticks < 5000; ++ticks) {
        TickProjectiles();
        // The tick itself may free the throw, so the slot is tested again before its stones are
        // read.
        if (!Projectiles[0])
            break;
        bool moving = false;
        for (const TStone &s : Projectiles[0]->Stones) {
            EXPECT_GE(s.Z, 0.0f);
            moving = moving || s.Active;
        }
        // This needs a tick in which the throw still exists but no stone is active: stones lie
        // still for a while before they go.
        stopped = stopped || !moving;
    }
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(Projectiles[0]); // gone once every stone has faded
}

TEST_F(StonesTest, ALandingStoneCrushesSmallBeastsOnTheHostOnly) {
    // With IsServer at 0, NetGame 0 is a local game, where the rat dies, and NetGame 1 is a
    // client, which must leave it alone.
    for (const uint8_t client : {0, 1}) {
        NetGame = client;
        IsServer = 0;
        ClearBeasts();
        TBeastRec rat;
        rat.Kind = BeastRat;
        rat.X = 501;
        rat.Y = 500;
        Beasts.push_back(std::move(rat));
        BeastCount = 1;
        TStone &s = OneStone(500, 500, 0.05f, 1, 0, 1, 0);
        s.VZ = -1.0f;
        MoveProjectile(0);
        EXPECT_EQ(Beasts.size(), client ? 1u : 0u);
    }
    NetGame = 0;
}

TEST_F(StonesTest, AClientThrowFliesButNeverHurts) {
    NetGame = 1;
    IsServer = 0;
    TPlayerRec &v = Hero(640, 600);
    PackedPosition from{}, to{};
    PackPosition(600, 600, from);
    PackPosition(800, 600, to);
    // The event holds the floor, then three packed bytes for the start and three for the aim.
    uint8_t event[ProjectileEventSize] = {0, from[0], from[1], from[2], to[0], to[1], to[2]};
    LaunchProjectileNet(event);
    ASSERT_TRUE(Projectiles[0]);
    EXPECT_EQ(Projectiles[0]->Owner, 0);
    for (int i = 0; i < 300 && Projectiles[0]; ++i)
        TickProjectiles();
    EXPECT_EQ(v.Mana, 100.0f);
    // The slot is emptied first, so finding it empty at the end proves that both bad events were
    // refused.
    Projectiles[0].reset();
    event[0] = 2; // the map has floors 0 and 1
    LaunchProjectileNet(event);
    // The floor is valid again, which leaves the missing seventh byte as the only reason to
    // refuse.
    event[0] = 0;
    LaunchProjectileNet(std::span<const uint8_t>(event, 6));
    EXPECT_FALSE(Projectiles[0]);
    NetGame = 0;
}

TEST_F(StonesTest, SwayingPartsTakeNewPosesWithinTheirRange) {
    SwaySprites.assign(2, TSwaySprite{});
    SwaySprites[1].Small = 1;
    for (TSwaySprite &w : SwaySprites) {
        w.Period1 = 5;
        w.Period2 = 0; // a broken period does not hang the tick
        w.To[0] = 2;
    }
    SwaySpriteCount = 2;
    // Seven ticks pass the period of 5 and leave 7 - 5 = 2 on Timer1. The old target 2 becomes the
    // new start, and a new period of 100 to 139 is drawn.
    FrameTicks = 7;
    TickSwayAnims();
    for (const TSwaySprite &w : SwaySprites) {
        EXPECT_EQ(w.Timer1, 2);
        EXPECT_EQ(w.From[0], 2.0f);
        EXPECT_GE(w.Period1, 100);
        EXPECT_LT(w.Period1, 140);
        const float reach = w.Small ? 3.0f : 7.0f;
        for (float v : w.To) {
            EXPECT_LE(std::abs(v), reach);
        }
    }
    SwaySprites.clear();
    SwaySpriteCount = 0;
}

} // namespace
