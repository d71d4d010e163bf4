// Beasts on a small open map built in code: every floor walkable, players placed directly, bites
// recorded as they go to the damage routine.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/window_layout.h"
#include "creatures/beasts.h"
#include "creatures/cast_beasts.h"
#include "creatures/spawners.h"
#include "data/map_data.h"
#include "net/network.h"
#include "tests/support/game_state_test.h"
#include "tests/support/map_fixture.h"

struct TBite {
    int16_t Victim, Attacker;
    float Damage;
    uint8_t Cause;
    bool operator==(const TBite &) const = default;
};

inline std::vector<TBite> Bites;

class BeastTest : public GameStateTest {
protected:
    // Floors of 20 x 20 cells (1280 x 1280 units), walkable everywhere but the outer 64 units.
    void MakeMap(uint32_t floors = 1, uint32_t world = 0) {
        map_.reset(); // its release frees the map: before the next one is made
        map_ = std::make_unique<MapFixture>(floors, 20, 20, world);
        for (uint32_t f = 0; f < floors; ++f)
            map_->AddWalkRect(static_cast<int32_t>(f), {64, 64, 1215, 1215});
    }
    void SetUp() override {
        InitDirectionTables();
        MakeMap();
        NetGame = IsServer = 0;
        for (tServer_Connection &c : NetClients)
            c = tServer_Connection{};
        FrameTicks = 1;
        RandSeed = 777;
        NextBeastId = 0;
        Bites.clear();
        BiteWatcher = [](int16_t v, int16_t a, float d, uint8_t c) { Bites.push_back({v, a, d, c}); };
    }
    void TearDown() override {
        BiteWatcher = nullptr;
        map_.reset();
    }

    // A beast of the kind at the point, facing `direction`; its index.
    int32_t Spawn(int32_t kind, int32_t x, int32_t y, int32_t direction = 4, int32_t floor = 0) {
        EXPECT_TRUE(SpawnBeast(floor, x, y, kind, direction, -1));
        return static_cast<int32_t>(Beasts.size()) - 1;
    }
    TBeastRec &Beast(int32_t i) { return Beasts[static_cast<size_t>(i)]; }
    // A player in play with plenty of mana.
    TPlayerRec &Player(int32_t x, int32_t y, uint8_t floor = 0, uint8_t heroClass = 6) {
        TPlayerRec &p = map_->AddTestPlayer(x, y, floor);
        p.HeroClass = heroClass;
        p.Mana = p.MaxMana = 100;
        return p;
    }

    std::unique_ptr<MapFixture> map_;
};
