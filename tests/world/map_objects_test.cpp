/*
 * Checks the shared store of map objects: that clearing empties it, that animation clocks wrap,
 * and that object light is clamped. FillStore puts something in the lists and counters, and
 * ExpectStoreEmpty looks at the same ones afterwards. The state is global, so the tests put back
 * what they changed.
 */
#include <gtest/gtest.h>

#include <array>

#include "core/game_state.h"
#include "data/map_data.h"
#include "world/map_objects.h"

namespace {

void FillStore() {
    // Filling every seventh slot leaves null slots in between, so clearing meets both. The counts
    // below are variables apart from the vectors and have to be set by hand to match the new
    // sizes.
    for (int i = 0; i < ProjectileSlots; i += 7)
        Projectiles[i] = std::make_unique<TProjectile>();
    Footprints.resize(3);
    Bombs.resize(2);
    ParticleBursts.resize(4);
    FireTraps.resize(2);
    FireTrapCount = 2;
    Magnets.resize(3);
    MagnetCount = 3;
    Teleports.resize(1);
    TeleportCount = 1;
    ItemBags.resize(2);
    ItemBags[1].Items = {4, 5, 6};
    ItemBags[1].ItemCount = 3;
    ItemBagCount = 2;
    ManaSuckerFlights.resize(2);
    ManaSuckerFlightCount = 2;
    ManaSuckerShots.resize(5);
    ManaSuckerShotCount = 5;
    EmitterCount = 9;
}

void ExpectStoreEmpty() {
    for (const auto &p : Projectiles)
        EXPECT_EQ(nullptr, p);
    EXPECT_TRUE(Footprints.empty() && Bombs.empty() && ParticleBursts.empty());
    EXPECT_TRUE(FireTraps.empty() && Magnets.empty() && Teleports.empty() && ItemBags.empty());
    EXPECT_TRUE(ManaSuckerFlights.empty() && ManaSuckerShots.empty());
    EXPECT_EQ(0, FireTrapCount);
    EXPECT_EQ(0, MagnetCount);
    EXPECT_EQ(0, TeleportCount);
    EXPECT_EQ(0, ItemBagCount);
    EXPECT_EQ(0, ManaSuckerFlightCount);
    EXPECT_EQ(0, ManaSuckerShotCount);
    EXPECT_EQ(0u, EmitterCount);
}

TEST(MapObjectStore, ClearingEmptiesEveryListAndMayRunTwice) {
    FillStore();
    ClearMapObjects();
    ExpectStoreEmpty();
    ClearMapObjects();
    ExpectStoreEmpty();
    // Releasing a map clears the store too.
    FillStore();
    FreeMap();
    ExpectStoreEmpty();
}

TEST(MapObjectStore, AnimationClocksWrapAt200) {
    // Clocks run from 0 to 199. 199 + 450 = 649 wraps to 49, which takes a true remainder:
    // subtracting 200 once would leave 449.
    const struct {
        uint16_t Clock;
        int32_t Ticks;
        uint16_t After;
    } rows[] = {{199, 3, 2}, {199, 450, 49}, {0, 0, 0}, {150, 49, 199}, {150, 50, 0}, {5, 1, 6}};
    AnimClockCount = 1;
    AnimClocks[1].Clock = 123; // not in use
    for (const auto &row : rows) {
        AnimClocks[0].Clock = row.Clock;
        FrameTicks = row.Ticks;
        TickAnimClocks();
        EXPECT_EQ(row.After, AnimClocks[0].Clock) << row.Clock << " + " << row.Ticks;
    }
    EXPECT_EQ(123, AnimClocks[1].Clock);
    AnimClockCount = 0;
}

TEST(MapObjectStore, ObjectLightOfTheForestAndOfUnknownWorlds) {
    // Brightness is added to a base of 200 in world 2 and 255 in world 7, then clamped to a byte:
    // 200 + 80 gives 255, and 200 - 250 gives 0.
    const struct {
        uint32_t World;
        int32_t Brightness;
        std::array<int, 3> Colour;
    } rows[] = {{2, 0, {200, 200, 200}}, {2, 80, {255, 255, 255}}, {2, 30, {230, 230, 230}},
                {2, -250, {0, 0, 0}},    {7, 0, {255, 255, 255}},  {7, -55, {200, 200, 200}}};
    for (const auto &row : rows) {
        WorldNumber = row.World;
        // These starting values match no expected colour, so an output left unwritten shows up.
        uint8_t r = 1, g = 2, b = 3;
        GetObjectLight(0, 100, 100, 10, r, g, b, row.Brightness);
        EXPECT_EQ(row.Colour, (std::array<int, 3>{r, g, b})) << row.World << " " << row.Brightness;
    }
    WorldNumber = 0;
}

} // namespace
