// A level played through the game frame: a hero dies carrying keys, they fall as a bag where it died, and
// another hero walks over the bag and carries them on. Boosts lying on the way are taken in passing.
#include <gtest/gtest.h>

#include <vector>

#include "core/fights.h"
#include "core/use_targets.h"
#include "data/map_data.h"
#include "tests/core/play_fixture.h"
#include "world/map_objects.h"
#include "world/pickups.h"

TEST(ItemBagScenario, KeysOfADeadHeroChangeHandsThroughItsBag) {
    PlayFixture play;
    play.OpenFloor();
    FrameEvents.clear();
    FrameEventCount = 0;
    TPlayerRec &taker = play.AddHero(1000, 900, DeviceKeybOnly);
    TPlayerRec &victim = play.AddHero(1000, 1200, DeviceKeybOnly);
    for (uint16_t item : {3, 0, 5})
        ASSERT_TRUE(GiveItem(item, 1, 0, 0));
    // A sword lies halfway.
    Pickups[0] = TPickup{PickupKindSword, 1000, 1050, 0, 0, 255, 0, 0};
    PickupCount = 1;
    play.Tick();

    KillPlayer(1, 0, GameEventDeath, 0);
    ASSERT_EQ(ItemBagCount, 1);
    EXPECT_EQ(ItemBags[0].X, 1000);
    EXPECT_EQ(ItemBags[0].Y, 1200);
    EXPECT_EQ(ItemBags[0].Owner, 1);
    EXPECT_EQ(victim.InventoryCount, 0);

    // The taker walks down to the bag.
    play.Hold(CtrlDown);
    int ticks = 0;
    while (ItemBagCount > 0 && ticks < 2000) {
        play.Tick();
        ++ticks;
    }
    ASSERT_EQ(ItemBagCount, 0) << "the bag was never reached";
    EXPECT_LE(std::abs(taker.Y - 1200), 20);
    EXPECT_EQ(std::vector<uint16_t>(taker.Inventory, taker.Inventory + taker.InventoryCount),
              (std::vector<uint16_t>{3, 0, 5}));
    EXPECT_EQ(victim.InventoryCount, 0);
    EXPECT_EQ(PickupCount, 0);
    EXPECT_EQ(taker.SwordLevel, 1);
    ItemBags.clear();
}
