// Demo levels with their spawners run for 20,000 game steps: beasts are born, walk, leap at the players
// who wander about, bite and die under their feet; a Beast Master casts and loses his beasts. Every
// beast stays in the walk space of its floor and no spawner, nor the list, ever holds more than its limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/walk_tests.h"
#include "core/window_layout.h"
#include "creatures/beast_steps.h"
#include "creatures/beasts.h"
#include "creatures/cast_beasts.h"
#include "creatures/spawners.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/paks.h"
#include "platform/gl.h"
#include "world/world_tables.h"

namespace {

constexpr int SoakSteps = 20000;

class BeastSoak : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override {
        FillGlTableWithNoOps(gl);
        InitDirectionTables();
        DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
        PakPath = DataPath;
        OpenDataPaks();
        NetGame = IsServer = 0;
        RandSeed = 2024;
        FrameTicks = 1;
    }
    void TearDown() override {
        FreeMap();
        CloseDataPaks();
    }
};

void AddPlayerAt(const TStartPoint &s, uint8_t heroClass) {
    TPlayerRec &p = PlayerRecords[PlayerCount];
    p = TPlayerRec{};
    p.Index = PlayerCount++;
    p.HeroClass = heroClass;
    p.X = s.X;
    p.Y = s.Y;
    p.Floor = static_cast<uint8_t>(s.Floor);
    p.Mana = p.MaxMana = 100;
}

// Someone is leaping at the player (a beast or a cast beast): he stays put until it lands.
bool Hunted(int32_t player) {
    for (const TBeastRec &b : Beasts)
        if (b.Attacking && b.TargetPlayer == player)
            return true;
    for (int32_t i = 0; i < PlayerCount; ++i)
        for (const TCastBeast *c = PlayerRecords[i].CastBeasts; c != nullptr; c = c->Next)
            if (c->Leaping && c->Target == player)
                return true;
    return false;
}

TEST_P(BeastSoak, BeastsStayInTheWalkSpaceAndWithinTheirLimits) {
    const std::string name = GetParam();
    ASSERT_TRUE(LoadMap(DataPath + name, true, false, false)) << name;
    ASSERT_GT(BeastSpawnerCount, 0u);
    ASSERT_GE(StartPointCount, 3u);
    for (uint32_t s = 0; s < BeastSpawnerCount; ++s)
        ASSERT_TRUE(BeastCanStand(BeastSpawners[s].X, BeastSpawners[s].Y, BeastSpawners[s].Floor))
            << "spawner " << s;

    // A Beast Master, a Knight and a Fog Woman whose vapour comes and goes.
    AddPlayerAt(StartPoints[0], 1);
    AddPlayerAt(StartPoints[1], 6);
    AddPlayerAt(StartPoints[2], 4);
    std::mt19937 wander(7);
    const int32_t mapW = static_cast<int32_t>(MapWidth) * CellSize,
                  mapH = static_cast<int32_t>(MapHeight) * CellSize;

    int32_t born = 0, killed = 0, leaps = 0, casts = 0;
    uint32_t most = 0;
    for (int step = 0; step < SoakSteps; ++step) {
        FrameTicks = 1 + step % 3 / 2; // now and then two steps in one tick
        const uint32_t before = BeastCount;
        UpdateBeasts();
        UpdateCastBeasts();
        UpdateBeastSpawners();
        born += static_cast<int32_t>(BeastCount - before);

        for (int32_t i = 0; i < PlayerCount; ++i) {
            TPlayerRec &p = PlayerRecords[i];
            p.Mana = 100; // nobody dies here
            p.IsOut = 0;
            if (step % 400 == 100 * i && !Hunted(i)) {
                for (int tries = 0; tries < 50; ++tries) {
                    const int32_t x = static_cast<int32_t>(wander() % static_cast<uint32_t>(mapW));
                    const int32_t y = static_cast<int32_t>(wander() % static_cast<uint32_t>(mapH));
                    if (BeastCanStand(x, y, p.Floor)) {
                        p.X = x;
                        p.Y = y;
                        break;
                    }
                }
            }
            // The walkers' feet.
            if (i > 0 && step % 25 == 0) {
                const uint32_t n = BeastCount;
                KillBeastsAt(p.Floor, p.X, p.Y, static_cast<int16_t>(i), step % 2, false, true);
                killed += static_cast<int32_t>(n - BeastCount);
            }
        }
        PlayerRecords[2].SpecialPowerOn = step / 1000 % 2;
        if (step % 150 == 0 && CountCastBeasts(0) < MaxCastBeasts) {
            PlayerRecords[0].FacingDir16 = step / 150 % 16;
            CastBeast(0);
            ++casts;
        }
        if (step % 5000 == 4999)
            FreeCastBeasts(0); // the Beast Master dies

        ASSERT_EQ(BeastCount, Beasts.size());
        ASSERT_LE(BeastCount, BeastCapacity);
        most = std::max(most, BeastCount);
        for (uint32_t s = 0; s < BeastSpawnerCount; ++s) {
            const TBeastSpawner &sp = BeastSpawners[s];
            const auto mine = std::count_if(Beasts.begin(), Beasts.end(), [s](const TBeastRec &b) {
                return b.SpawnerIndex == static_cast<int16_t>(s);
            });
            ASSERT_EQ(mine, sp.Live) << "spawner " << s << " step " << step;
            ASSERT_LE(sp.Live, sp.Limit) << "spawner " << s << " step " << step;
        }
        for (const TBeastRec &b : Beasts) {
            ASSERT_TRUE(BeastInWalkSpace(b.X, b.Y, b.Floor))
                << "kind " << b.Kind << " at " << b.X << "," << b.Y << " step " << step;
            leaps += b.Attacking && b.AttackLeft == b.AttackTime - 1;
        }
        ASSERT_LE(CountCastBeasts(0), MaxCastBeasts);
        for (const TCastBeast *c = PlayerRecords[0].CastBeasts; c != nullptr; c = c->Next) {
            ASSERT_TRUE(c->X >= 0 && c->X < mapW && c->Y >= 0 && c->Y < mapH) << c->X << "," << c->Y;
            ASSERT_LT(c->Floor, MapLayerCount);
        }
    }
    // The run saw what it is meant to exercise.
    EXPECT_GT(born, 10);
    EXPECT_GT(killed, 0);
    EXPECT_GT(leaps, 0);
    EXPECT_GT(casts, 7);
    EXPECT_GT(most, 4u);
    std::printf("%s: %d born, %d killed by feet, %d leaps, most %u at once\n", name.c_str(), born, killed,
                leaps, most);
}

INSTANTIATE_TEST_SUITE_P(DemoLevels, BeastSoak, ::testing::Values("MAP01_01.MPK", "MAP04_02.MPK"));

} // namespace
