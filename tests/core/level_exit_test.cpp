// A demo level played through a hero's keys only: it searches the containers it reaches for the door key
// and parts of the Skull Key, opens the locked door with its key and walks through it, searches the
// containers behind it for the other parts, and wins the level in the exit gate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/fights.h"
#include "core/game_frame.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/player_controls.h"
#include "core/players.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/use_targets.h"
#include "core/walk_tests.h"
#include "creatures/walk_data.h"
#include "creatures/walk_paths.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/saves.h"
#include "frontend/current_save.h"
#include "tests/support/demo_play.h"
#include "tests/support/map_fixture.h"
#include "tests/support/temp_dir.h"
#include "world/doors.h"
#include "world/exit_gate.h"
#include "world/keys_containers.h"
#include "world/pickups.h"
#include "world/world_tables.h"

namespace {

constexpr int TickLimit = 3000;
constexpr double Pi = 3.14159265358979323846; // far more than any leg of the walk needs

class DemoLevel : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override {
        StartDemoPlay();
        RandSeed = 2026;
    }
    void TearDown() override { EndDemoPlay(); }

    TPlayerRec &Hero() { return PlayerRecords[0]; }
    // A quad the hero is watched for: whether it stood inside it after any tick.
    const TQuad32 *watched_ = nullptr;
    bool insideQuad_ = false;
    void Hold(TCtrlKey key, bool down) { KeyDownTable[Hero().KeyBindings[key]] = down ? 1 : 0; }
    void Release() {
        for (TCtrlKey k : {CtrlUp, CtrlDown, CtrlLeft, CtrlRight, CtrlSwitch})
            Hold(k, false);
    }
    void Tick() {
        GameFrame();
        SetCursorFromTarget();
        GameTime += FrameTicks;
        if (watched_ != nullptr && PointInQuad(*watched_, Hero().X, Hero().Y))
            insideQuad_ = true;
    }
    // Holds the arrow keys along the straight line from the hero to a point until it stands within 2
    // units of it; false when the hero gets stuck. Of the two key directions on either side of the line
    // the one that brings the hero back toward it is held, so the walk keeps within a unit or two of the
    // line the path search found free.
    bool StepTo(int32_t x, int32_t y) {
        const double ax = Hero().ExactX, ay = Hero().ExactY, lx = x - ax, ly = y - ay;
        const double length = std::hypot(lx, ly);
        const double heading = std::atan2(lx, -ly) * 180.0 / Pi; // 0 up, 90 right
        const int lower = static_cast<int>(std::floor(heading / 45.0));
        for (int t = 0, still = 0; t < TickLimit && still < 40 && length > 0; ++t) {
            const double px = Hero().ExactX - ax, py = Hero().ExactY - ay;
            if (std::hypot(x - Hero().ExactX, y - Hero().ExactY) <= 2.0 ||
                (px * lx + py * ly) / length >= length)
                break;
            const double off = lx * py - ly * px; // how far the hero strays, times the length
            int best = 0;
            double bestOff = 0;
            for (int k : {lower, lower + 1}) {
                const double a = k * 45.0 * Pi / 180.0;
                const double next = std::fabs(off + lx * -std::cos(a) - ly * std::sin(a));
                if (k == lower || next < bestOff) {
                    best = k;
                    bestOff = next;
                }
            }
            const int d = ((best % 8) + 8) % 8; // 0 up, 2 right, 4 down, 6 left
            Hold(CtrlUp, d == 7 || d == 0 || d == 1);
            Hold(CtrlRight, d >= 1 && d <= 3);
            Hold(CtrlDown, d >= 3 && d <= 5);
            Hold(CtrlLeft, d >= 5 && d <= 7);
            const int32_t oldX = Hero().X, oldY = Hero().Y;
            Tick();
            still = Hero().X == oldX && Hero().Y == oldY ? still + 1 : 0;
        }
        Release();
        Tick();
        return std::abs(x - Hero().X) <= 3 && std::abs(y - Hero().Y) <= 3;
    }
    // Walks the path the path search finds to the point, one walk point after the other.
    bool WalkTo(int32_t x, int32_t y) {
        std::vector<uint16_t> nodes;
        int16_t count = 0;
        float length = 0;
        if (!FindWalkPath(Hero().X, Hero().Y, Hero().Floor, x, y, Hero().Floor, nodes, count, length))
            return false;
        for (int32_t k = count - 1; k >= 0; --k) {
            const TWalkPoint &w = WalkPoints[nodes[static_cast<size_t>(k)]];
            if (!StepTo(w.X, w.Y))
                return false;
        }
        return StepTo(x, y);
    }
    // Goes to the container's first approach point, turns toward it and presses the switch key; the
    // game walks the rest, opens the lid and hands over what lies inside.
    void SearchContainer(int32_t c) {
        SCOPED_TRACE(testing::Message() << "container " << c);
        const TContainer &box = Containers[c];
        ASSERT_TRUE(WalkTo(box.ApproachPoints[0].X, box.ApproachPoints[0].Y))
            << "at " << Hero().X << "," << Hero().Y << " to " << box.ApproachPoints[0].X << ","
            << box.ApproachPoints[0].Y << " use " << box.UsePoint.X << "," << box.UsePoint.Y << " box "
            << box.X << "," << box.Y;
        const int32_t dx = box.UsePoint.X - Hero().X, dy = box.UsePoint.Y - Hero().Y;
        Hold(CtrlLeft, dx < -10);
        Hold(CtrlRight, dx > 10);
        Hold(CtrlUp, dy < -10);
        Hold(CtrlDown, dy > 10);
        Tick();
        Release();
        Tick();
        ASSERT_EQ(Hero().UseTarget, c);
        ASSERT_TRUE(Hero().UseTargetIsContainer);
        Hold(CtrlSwitch, true);
        Tick();
        Hold(CtrlSwitch, false);
        for (int t = 0; t < TickLimit && !(Hero().UsingContainer && Hero().ContainerOpened); ++t)
            Tick();
        ASSERT_TRUE(Hero().ContainerOpened);
        EXPECT_EQ(Containers[c].KeyCount, 0);
        // Walking off ends the use.
        Hold(CtrlSwitch, true);
        Tick();
        Hold(CtrlSwitch, false);
        Tick();
        EXPECT_FALSE(Hero().UsingContainer);
    }

    // The locked door keeps the hero out until the key is spent near it; then it opens and the hero
    // walks through.
    void PassLockedDoor(int32_t key, int32_t door) {
        ASSERT_TRUE(HasItem(0, key));
        const TDoor &d = Doors[door];
        watched_ = &d.WalkBlock;
        // Across the closed quad from north to south: the door closes a gap in a wall running east-west.
        const MapRect box = BoundsOf(d.WalkBlock);
        const int32_t beforeX = (box.Left + box.Right) / 2, beforeY = box.Top - 20;
        const int32_t afterX = beforeX, afterY = box.Bottom + 20;
        ASSERT_TRUE(WalkTo(beforeX, beforeY));
        StepTo(afterX, afterY); // stopped by the door
        EXPECT_FALSE(insideQuad_) << "never through the locked door";
        ASSERT_TRUE(WalkTo(beforeX, beforeY));
        ASSERT_TRUE(IsNearDoor(0, door));
        Hold(CtrlSwitch, true);
        Tick();
        Hold(CtrlSwitch, false);
        EXPECT_FALSE(d.Locked);
        EXPECT_FALSE(HasItem(0, key));
        EXPECT_EQ(MapItems[key].X, UsedKeyX);
        for (int t = 0; t < 60; ++t)
            Tick();
        EXPECT_FLOAT_EQ(d.Closed, 0.0f) << "the door opens for the hero";
        insideQuad_ = false;
        EXPECT_TRUE(StepTo(afterX, afterY));
        EXPECT_TRUE(insideQuad_) << "through the open door";
        watched_ = nullptr;
    }
};

TEST_P(DemoLevel, KeysFromContainersOpenTheDoorAndTheGate) {
    ASSERT_TRUE(LoadMap(DataPath + GetParam(), true, false, false));
    ASSERT_GE(ContainerCount, 3);
    TempDir saves;
    DataPath = saves.Path(); // the won level writes the hero's save here
    UserDataPath.clear();
    CurrentSave = tSP_SaveGame{};
    CurrentSave.Name = "Tester";
    CurrentSave.Hero = 6;
    GameConfig.Device1 = 3; // keyboard only
    const TStartPoint &s = StartPoints[0];
    ASSERT_TRUE(AddPlayer("Tester", false, 0, 6, 0, static_cast<uint8_t>(s.Floor), s.X, s.Y, s.Facing, true,
                          false, false));
    LocalPlayer1 = 0;
    LocalPlayer2 = -1;
    Hero().Mana = Hero().MaxMana = 1000; // enough for the whole walk
    // No boots on the ground or in the containers: the walk keeps its pace.
    PickupCount = 0;
    for (int32_t c = 0; c < ContainerCount; ++c)
        std::fill(std::begin(Containers[c].BoostFlags), std::end(Containers[c].BoostFlags), 0);

    // The door key and its door (in the forest a gate between two trees).
    int32_t key = -1, door = -1;
    for (uint32_t i = 0; i < MapItemCount; ++i)
        if (MapItems[i].ItemType < 100 && !MapItems[i].DoorLinks.empty()) {
            key = static_cast<int32_t>(i);
            door = MapItems[i].DoorLinks[0].Door;
        }
    ASSERT_GE(key, 0);
    ASSERT_LT(door, static_cast<int32_t>(DoorCount));
    ASSERT_TRUE(Doors[door].Locked);

    // Every container that holds something: those the hero reaches first, then, through the locked
    // door, the ones behind it.
    std::vector<bool> searched(static_cast<size_t>(ContainerCount), false);
    for (int32_t c = 0; c < ContainerCount; ++c)
        if (Containers[c].KeyCount > 0 && Containers[c].Reachable) {
            ASSERT_NO_FATAL_FAILURE(SearchContainer(c));
            searched[static_cast<size_t>(c)] = true;
        }
    EXPECT_FALSE(LevelOver);
    ASSERT_NO_FATAL_FAILURE(PassLockedDoor(key, door));
    for (int32_t c = 0; c < ContainerCount; ++c)
        if (Containers[c].KeyCount > 0 && !searched[static_cast<size_t>(c)]) {
            ASSERT_TRUE(Containers[c].Reachable) << "container " << c << " once the door is open";
            ASSERT_NO_FATAL_FAILURE(SearchContainer(c));
        }
    ASSERT_TRUE(HasKeyItems(0));

    // The gate, just past the door: the hero, every part in hand, may already have stepped into it.
    ASSERT_TRUE(LevelOver || WalkTo(ExitGate.TargetX, ExitGate.TargetY) || LevelOver);
    ASSERT_TRUE(LevelOver);
    EXPECT_EQ(Hero().LevelWinner, 1);
    EXPECT_EQ(Hero().LevelsWon, 1);
    EXPECT_EQ(Hero().Score, 30);
    EXPECT_EQ(CurrentSave.Points, 1) << "the first level's point";
    EXPECT_EQ(CurrentSave.Level, 1);
    EXPECT_EQ(CurrentSave.LevelReached, 1);
    ASSERT_FALSE(FrameEvents.empty());
    EXPECT_EQ(FrameEvents.back().Kind, GameEventLevelWon);
    tSP_SaveGame stored;
    EXPECT_TRUE(ReadSaveFile(SaveFolder() + "00.save", stored));
    EXPECT_EQ(stored.LevelReached, 1);
}

// The first level of each world: prisons, forest, caves, rocks.
INSTANTIATE_TEST_SUITE_P(FirstLevels, DemoLevel,
                         ::testing::Values("MAP01_01.MPK", "MAP02_01.MPK", "MAP03_01.MPK", "MAP04_01.MPK"));

} // namespace
