// A hero played with the mouse at a locked door of a demo level. Doors are no use targets (containers and
// switches are): a click on one neither walks the hero there nor uses it; the hero moves only while the
// button is held, toward the pointer, and the locked door stops it. A locked door opens for the hero who
// carries its key and presses the switch key ("Open Door") beside it; an open one by itself when a hero
// comes near.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/game_frame.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/player_controls.h"
#include "core/players.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/use_targets.h"
#include "core/walk_tests.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "tests/support/demo_play.h"
#include "tests/support/map_fixture.h"
#include "world/doors.h"
#include "world/world_tables.h"

namespace {

class DoorClick : public ::testing::Test {
protected:
    void SetUp() override {
        StartDemoPlay();
        RandSeed = 2026;
        MouseState = TMouseState{};
    }
    void TearDown() override { EndDemoPlay(); }

    TPlayerRec &Hero() { return PlayerRecords[0]; }
    // The pointer on a map point, in window pixels of the hero's view.
    void Aim(int32_t x, int32_t y) {
        const double scale = 1.0 - Hero().ZoomFraction;
        MouseState.X = static_cast<int16_t>(std::lround((x - Hero().ViewOrigin[0]) / scale));
        MouseState.Y = static_cast<int16_t>(std::lround((y - Hero().ViewOrigin[1]) / scale));
    }
    // Ticks with the pointer kept on the map point; whether the hero ever stood in the quad.
    bool Ticks(int n, int32_t x, int32_t y, const TQuad32 &watched) {
        bool inside = false;
        for (int i = 0; i < n; ++i) {
            Aim(x, y);
            MouseToKeyCodes();
            UpdateKeyStates();
            GameFrame();
            SetCursorFromTarget();
            GameTime += FrameTicks;
            EXPECT_EQ(Hero().PointerTargetKind, 0) << "a door is no use target";
            EXPECT_EQ(Hero().WalkingToUse, 0);
            inside = inside || PointInQuad(watched, Hero().X, Hero().Y);
        }
        return inside;
    }
    // The left button held with the pointer on a map point, then released.
    bool Hold(int n, int32_t x, int32_t y, const TQuad32 &watched) {
        Aim(x, y);
        Panel1MouseDown(1, MouseState.X, MouseState.Y);
        const bool inside = Ticks(n, x, y, watched);
        Panel1MouseUp(1, MouseState.X, MouseState.Y);
        Ticks(1, x, y, watched);
        return inside;
    }
};

TEST_F(DoorClick, AClickOnADoorIsNoUseItsKeyOpensIt) {
    ASSERT_TRUE(LoadMap(DataPath + "MAP01_01.MPK", true, false, false));
    int32_t door = -1;
    for (int32_t d = 0; d < DoorCount && door < 0; ++d)
        if (Doors[d].Locked && Doors[d].KeyItem < MapItemCount)
            door = d;
    ASSERT_GE(door, 0);
    const TDoor &d = Doors[door];
    // The door closes a gap in a wall running east-west: the hero stands north of it.
    const MapRect box = BoundsOf(d.WalkBlock);
    const int32_t x = (box.Left + box.Right) / 2, northY = box.Top - 20, southY = box.Bottom + 40;
    GameConfig.Device1 = DeviceMouse;
    ASSERT_TRUE(
        AddPlayer("Tester", false, 0, 6, 0, static_cast<uint8_t>(d.Floor), x, northY, 4, true, false, false));
    LocalPlayer1 = 0;
    LocalPlayer2 = -1;
    ASSERT_TRUE(Hero().MouseControl);
    Hero().Mana = Hero().MaxMana = 1000;
    Hero().Inventory[0] = d.KeyItem;
    Hero().InventoryCount = 1;
    Ticks(5, d.X, d.Y, d.WalkBlock);

    // A click on the door: a step at most.
    const int32_t fromX = Hero().X, fromY = Hero().Y;
    Aim(d.X, d.Y);
    Panel1MouseDown(1, MouseState.X, MouseState.Y);
    Panel1MouseUp(1, MouseState.X, MouseState.Y);
    Ticks(100, d.X, d.Y, d.WalkBlock);
    EXPECT_LE(std::hypot(Hero().X - fromX, Hero().Y - fromY), 3.0) << "the click walked the hero";
    EXPECT_TRUE(d.Locked) << "the click used the door";

    // Held beyond the locked door: the hero walks toward the pointer and the door stops it.
    EXPECT_FALSE(Hold(150, x, southY, d.WalkBlock)) << "through the locked door";
    EXPECT_GT(Hero().Y, northY + 15) << "the hero walked up to the door";
    EXPECT_TRUE(d.Locked);

    // Beside it, the switch key spends the key, and the door opens for the hero standing near.
    ASSERT_TRUE(IsNearDoor(0, door));
    KeyDownTable[Hero().KeyBindings[CtrlSwitch]] = 1;
    Ticks(1, x, southY, d.WalkBlock);
    KeyDownTable[Hero().KeyBindings[CtrlSwitch]] = 0;
    EXPECT_FALSE(d.Locked);
    EXPECT_EQ(Hero().InventoryCount, 0);
    Ticks(60, x, southY, d.WalkBlock);
    EXPECT_FLOAT_EQ(d.Closed, 0.0f);
}

} // namespace
