// The counts of the tables whose count can be written apart from the table: a walk over a table goes
// below what the table holds, and a count below zero (a signed count run down too far) is no record at all.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/map_data.h"
#include "frontend/play_list.h"
#include "net/network.h"
#include "tests/support/game_state_test.h"
#include "world/map_objects.h"
#include "world/world_tables.h"

namespace {

struct TCountCase {
    std::string Table;
    std::function<void(int32_t)> SetCount; // also gives an array-held table two records
    std::function<int32_t()> InUse;
    int32_t Held; // what the table holds
};

std::vector<TCountCase> Cases() {
    return {
        {"containers", [](int32_t n) { ContainerCount = static_cast<int16_t>(n); }, ContainersInMap,
         ContainerCapacity},
        {"doors", [](int32_t n) { DoorCount = n; }, DoorsInMap, DoorCapacity},
        {"floor zones", [](int32_t n) { ZoneCount = n; }, FloorZonesInMap, FloorZoneCapacity},
        {"inbox", [](int32_t n) { ClientInboxCount = n; }, MessagesInInbox, ClientInboxCapacity},
        {"play list", [](int32_t n) { PlayList.Count = static_cast<int16_t>(n); }, MapsInPlayList,
         PlayListCapacity},
        {"magnets",
         [](int32_t n) {
             Magnets.resize(2);
             MagnetCount = n;
         },
         MagnetsInPlay, 2},
        {"teleports",
         [](int32_t n) {
             Teleports.resize(2);
             TeleportCount = n;
         },
         TeleportsInPlay, 2},
        {"fire traps",
         [](int32_t n) {
             FireTraps.resize(2);
             FireTrapCount = static_cast<int16_t>(n);
         },
         FireTrapsInMap, 2},
        {"sway sprites",
         [](int32_t n) {
             SwaySprites.resize(2);
             SwaySpriteCount = n;
         },
         SwaySpritesInMap, 2},
    };
}

class TableCountsTest : public GameStateTest {};

TEST_F(TableCountsTest, AWalkStaysInsideTheTableWhateverTheCountSays) {
    for (const TCountCase &c : Cases()) {
        SCOPED_TRACE(c.Table);
        c.SetCount(1);
        EXPECT_EQ(c.InUse(), 1);
        c.SetCount(c.Held + 5);
        EXPECT_EQ(c.InUse(), c.Held) << "a count beyond the table";
        c.SetCount(-3);
        EXPECT_EQ(c.InUse(), 0) << "a count below zero";
        ResetGameState();
    }
}

} // namespace
