// The demo data's tutorial map holds what the tutorial's steps watch, mark and hand out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/game_state.h"
#include "core/walk_tests.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/paks.h"
#include "platform/gl.h"
#include "tests/support/error_trail.h"
#include "tests/support/game_state_test.h"
#include "world/emitters.h"
#include "world/switches.h"
#include "world/traps.h"
#include "world/world_tables.h"

namespace {

struct TPlace {
    const char *what;
    int32_t x, y, floor;
};

class DemoTutorial : public GameStateTest {
protected:
    void SetUp() override {
        FillGlTableWithNoOps(gl);
        DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
        PakPath = DataPath;
        OpenDataPaks();
        ClearErrorTrail();
        ASSERT_TRUE(LoadMap(DataPath + "tutorial", true, false, false));
    }
    void TearDown() override { CloseDataPaks(); }
};

TEST_F(DemoTutorial, TheCoursesPlacesLieInTheWalkSpace) {
    EXPECT_EQ(ReportsInErrorTrail(), 0);
    EXPECT_EQ(WorldNumber, 0u);
    ASSERT_EQ(MapLayerCount, 3u);
    // Where the hero (re)starts by step, the watched rooms, the bag and the opponent's place.
    const TPlace places[] = {
        {"start", 706, 1344, 0},       {"start 11", 750, 450, 0},         {"start 12", 1135, 507, 0},
        {"start 14", 1345, 578, 0},    {"start 23", 1642, 811, 0},        {"start 33", 1592, 1476, 1},
        {"start 37", 620, 1500, 2},    {"rats' room", 865, 510, 0},       {"pool room", 1180, 540, 0},
        {"pool walk", 1132, 500, 0},   {"third key's bag", 1849, 844, 0}, {"combat", 1100, 1500, 1},
        {"underground", 600, 1100, 2},
    };
    for (const TPlace &p : places)
        EXPECT_TRUE(InWalkSpace(p.x, p.y, p.floor)) << p.what;
}

TEST_F(DemoTutorial, StairsLeadIntoTheNextLessonsArea) {
    // Up from the first floor's hall into the area step 33 watches, and on into the underground.
    EXPECT_EQ(InZone(1620, 1437, 0), 1);
    EXPECT_TRUE(InWalkSpace(1620, 1437, 1));
    EXPECT_EQ(InZone(640, 1407, 1), 1);
    EXPECT_TRUE(InWalkSpace(640, 1407, 2));
    EXPECT_EQ(InZone(1620, 1437, 1), 0); // no bounce back where the hero lands
    EXPECT_EQ(InZone(640, 1407, 2), 0);
}

TEST_F(DemoTutorial, ObjectsTheLessonsPointAt) {
    // The Mana Pool the hero is walked to.
    bool pool = false;
    for (const TPointOfInterest &p : PointsOfInterest)
        pool = pool || (p.X == 1225 && p.Y == 502 && p.Floor == 0);
    EXPECT_TRUE(pool);
    // The two wall switches marked at step 6, each working a guillotine and the fire before it, and the
    // lesson's guillotine.
    for (int16_t x : {575, 704}) {
        const int16_t s = FindSwitchByPosition(0, x, 1002, 50);
        ASSERT_GE(s, 0) << x;
        ASSERT_EQ(Switches[s].Targets.size(), 2u);
        const TSwitchTarget &trap = Switches[s].Targets[0], &fire = Switches[s].Targets[1];
        EXPECT_GE(FindTrapByPosition(static_cast<int16_t>(trap.Floor), static_cast<int16_t>(trap.X),
                                     static_cast<int16_t>(trap.Y)),
                  0);
        ASSERT_LT(fire.Index, EmitterCount) << x;
        EXPECT_EQ(Emitters[fire.Index].Kind, 60);
    }
    EXPECT_GE(FindTrapByPosition(0, 1642, 760), 0);
    // Keys 0 and 1 in chests, 2 and 3 handed out in bags, then the Skull Key's three parts.
    ASSERT_EQ(MapItemCount, 7u);
    const int16_t types[7] = {0, 1, 2, 3, 100, 101, 102};
    for (uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(MapItems[i].ItemType, types[i]);
        EXPECT_EQ(MapItems[i].ContainerLinks.empty(), i == 2 || i == 3) << i;
    }
    EXPECT_EQ(MapItems[4].ContainerLinks[0].Floor, 2);
    // The five boosts of step 25 find spawn points near their marker.
    int near = 0;
    for (uint32_t i = 0; i < PickupSpawnCount; ++i)
        near += std::abs(PickupSpawns[i].X - 1748) <= 100 && std::abs(PickupSpawns[i].Y - 821) <= 75;
    EXPECT_GE(near, 5);
    EXPECT_EQ(ExitGate.Floor, 2);
}

} // namespace
