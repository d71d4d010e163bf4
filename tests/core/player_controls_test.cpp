/*
 * Checks the way from pressed keys and mouse to a player's actions. Most tests build a
 * PlayFixture, add a hero and set KeyDownTable, MouseState or the player's own CtrlKeys. They then
 * call one stage, such as ReadPlayerControls, DoPlayerActions or UpdatePlayers, or run whole
 * frames with Tick, and read the result from the player record.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/player_controls.h"
#include "core/player_view.h"
#include "tests/core/play_fixture.h"

TEST(PlayerControls, KeyDirectionTakesTheLastMatchingRule) {
    struct Case {
        bool up, down, left, right;
        int32_t direction, speed;
    };
    // Contradicting keys are settled by rule order. Up, down and left together match both up-left
    // (315) and down-left (225), and the later rule gives 225; with all four held, down-right wins
    // with 135.
    const Case cases[] = {
        {false, false, false, false, -1, 0},    {true, false, false, false, 0, 1000},
        {false, false, false, true, 90, 1000},  {false, true, false, false, 180, 1000},
        {false, false, true, false, 270, 1000}, {true, false, true, false, 315, 1000},
        {true, true, true, false, 225, 1000},   {false, true, false, true, 135, 1000},
        {true, false, false, true, 45, 1000},   {false, false, true, true, 90, 1000},
        {true, true, false, false, 180, 1000},  {true, true, true, true, 135, 1000},
    };
    for (const Case &c : cases) {
        TPlayerRec p;
        p.CtrlKeys[CtrlUp] = c.up, p.CtrlKeys[CtrlDown] = c.down;
        p.CtrlKeys[CtrlLeft] = c.left, p.CtrlKeys[CtrlRight] = c.right;
        // Starting at -1 shows that KeyDirection writes the speed even with no key held, since 0
        // is expected then.
        int32_t direction = -1, speed = -1;
        KeyDirection(p, direction, speed);
        EXPECT_EQ(speed, c.speed) << c.up << c.down << c.left << c.right;
        EXPECT_EQ(direction, c.direction) << c.up << c.down << c.left << c.right;
    }
}

TEST(PlayerControls, AZoomBindingOnTheWheelFillsTheWheelByte) {
    PlayFixture play;
    TPlayerRec &p = play.AddHero(100, 100, DeviceMouse);
    p.KeyBindings[CtrlZoomIn] = KeyWheelUp;
    p.KeyBindings[CtrlZoomOut] = 'O';
    // The 7 is a marker: a zoom control bound to the wheel must leave its ordinary byte alone and
    // report through CtrlWheelZoomIn. Zoom out, bound to a plain key, does the reverse.
    p.CtrlKeys[CtrlZoomIn] = 7;
    KeyDownTable[KeyWheelUp] = 1;
    KeyDownTable[uint8_t{'O'}] = 1;
    ReadPlayerControls(0);
    EXPECT_EQ(p.CtrlKeys[CtrlWheelZoomIn], 1);
    EXPECT_EQ(p.CtrlKeys[CtrlZoomIn], 7);
    EXPECT_EQ(p.CtrlKeys[CtrlZoomOut], 1);
    EXPECT_EQ(p.CtrlKeys[CtrlWheelZoomOut], 0);
}

TEST(PlayerControls, AHeldKeyGivesOnePressEdge) {
    PlayFixture play;
    TPlayerRec &p = play.AddHero(100, 100, DeviceKeybOnly);
    play.Hold(CtrlSpecial);
    // The third item key, whose press shows up in SlotPressed[2].
    play.Hold(static_cast<TCtrlKey>(CtrlT1 + 2));
    int specialPresses = 0, itemPresses = 0;
    for (int t = 0; t < 50; ++t) {
        DoPlayerActions(AllPlayers);
        specialPresses += p.SpecialPress;
        itemPresses += p.SlotPressed[2];
        EXPECT_TRUE(p.SpecialHeld);
    }
    EXPECT_EQ(specialPresses, 1);
    EXPECT_EQ(itemPresses, 1);
    // The release needs a DoPlayerActions call of its own; without it the key would look held
    // throughout and the second Hold would give no new press.
    play.Hold(CtrlSpecial, false);
    DoPlayerActions(AllPlayers);
    play.Hold(CtrlSpecial);
    DoPlayerActions(AllPlayers);
    EXPECT_TRUE(p.SpecialPress);
}

TEST(PlayerControls, TheTutorialWaitingForThePlayerBlocksItsControls) {
    PlayFixture play;
    TPlayerRec &p = play.AddHero(100, 100, DeviceKeybOnly);
    play.Hold(CtrlRight);
    TutorialStart();
    ReadPlayerControls(0);
    EXPECT_EQ(p.CtrlSpeed, 0);
    // The right key is still down, so only the end of the tutorial's wait explains the change from
    // speed 0 to full speed.
    TutorialReset();
    ReadPlayerControls(0);
    EXPECT_EQ(p.CtrlSpeed, FullSpeed);
    EXPECT_EQ(p.CtrlDirection, 90);
}

TEST(PlayerControls, AMousePlayerWalksToAPointFarEnoughAway) {
    PlayFixture play;
    play.OpenFloor();
    TPlayerRec &p = play.AddHero(1000, 1000, DeviceMouse);
    // The view's top-left is the player less half the view and 30 units.
    EXPECT_EQ(p.ViewOrigin[0], 1000 - 360);
    EXPECT_EQ(p.ViewOrigin[1], 1000 - 267 - 30);
    // Turns a map point into the window position the mouse would have there: with the view's left
    // edge at 640, map x 1030 becomes mouse X 390. The origin is read at each call, so the sum
    // holds after the view has moved.
    auto pointAt = [&](int32_t x, int32_t y) {
        MouseState.X = static_cast<int16_t>(x - p.ViewOrigin[0]);
        MouseState.Y = static_cast<int16_t>(y - p.ViewOrigin[1]);
    };
    MouseState.Left = 1;
    pointAt(1030, 1000);
    play.Tick();
    EXPECT_EQ(p.Waypoint[0], 1000) << "30 units away: no walk";
    pointAt(1041, 1000);
    play.Tick();
    EXPECT_EQ(p.Waypoint[0], 1041);
    EXPECT_GT(p.ExactX, 1000.0);
    // Moving the pointer 15 units keeps the waypoint; 25 units moves it.
    pointAt(1041, 1015);
    play.Tick();
    EXPECT_EQ(p.Waypoint[1], 1000);
    pointAt(1041, 1025);
    play.Tick();
    EXPECT_EQ(p.Waypoint[1], 1025);
    // Letting go stops the player where it is.
    MouseState.Left = 0;
    play.Tick();
    EXPECT_EQ(p.Waypoint[0], p.X);
    EXPECT_EQ(p.Waypoint[1], p.Y);
    // Held on a far point, it walks there and faces it.
    MouseState.Left = 1;
    pointAt(1300, p.Y);
    play.Tick(100);
    EXPECT_GT(p.X, 1100);
    // Both facings say right: 90 degrees clockwise from up is 4 steps of 22.5 degrees.
    EXPECT_NEAR(p.FacingAngle, 90.0f, 1.0f);
    EXPECT_EQ(p.FacingDir16, 4);
}

TEST(PlayerControls, TheSlotChoiceAtAContainerMovesOneAtOnceThenEveryFifteenSteps) {
    PlayFixture play;
    TPlayerRec &p = play.AddHero(100, 100, DeviceKeybOnly);
    p.UsingContainer = 1;
    p.InventoryCount = 4;
    play.Hold(CtrlRight);
    DoPlayerActions(AllPlayers);
    EXPECT_EQ(p.SelectedSlot, 1);
    // The first call moved the choice at once; fourteen more change nothing, and the fifteenth
    // after the move takes the next step.
    for (int t = 0; t < 14; ++t)
        DoPlayerActions(AllPlayers);
    EXPECT_EQ(p.SelectedSlot, 1);
    DoPlayerActions(AllPlayers);
    EXPECT_EQ(p.SelectedSlot, 2);
    // A hundred calls leave time for six more moves, but the choice stops at 3, the last of four
    // items. Going left it stops at 0 in the same way.
    for (int t = 0; t < 100; ++t)
        DoPlayerActions(AllPlayers);
    EXPECT_EQ(p.SelectedSlot, 3);
    play.Hold(CtrlRight, false);
    play.Hold(CtrlLeft);
    for (int t = 0; t < 100; ++t)
        DoPlayerActions(AllPlayers);
    EXPECT_EQ(p.SelectedSlot, 0);
}

TEST(PlayerControls, WithTheInGameMenuOpenOnlyClientPlayersAct) {
    PlayFixture play;
    NetGame = IsServer = 1;
    TPlayerRec &host = play.AddHero(100, 100, DeviceKeybOnly);
    TPlayerRec &remote = play.AddHero(300, 100, DeviceKeybOnly);
    remote.RemoteControlled = 1;
    play.Hold(CtrlFight);
    // A remote player's controls are written straight into its record, while the host's fight key
    // goes through the key table.
    remote.CtrlKeys[CtrlFight] = 1;
    // Set beforehand so that the checks below prove the open menu clears these flags, and not just
    // that nothing set them.
    host.SpecialPress = host.SwitchHeld = 1;
    InGameMenu = 1;
    UpdatePlayers();
    EXPECT_TRUE(remote.FightPress);
    EXPECT_FALSE(host.FightPress);
    EXPECT_FALSE(host.SpecialPress);
    EXPECT_FALSE(host.SwitchHeld);
    // The fight key was held all along, but the menu kept it from counting, so the first update
    // after closing sees a fresh press.
    InGameMenu = 0;
    UpdatePlayers();
    EXPECT_TRUE(host.FightPress);
}

TEST(PlayerControls, TheLookUpLevelRisesWhileHeldWithinItsRange) {
    PlayFixture play;
    TPlayerRec &p = play.AddHero(100, 100, DeviceKeybOnly);
    FrameTicks = 4;
    p.CtrlKeys[CtrlLookUp] = 1;
    // Each call adds the frame's 4 ticks: 4, 8, 12. The fourth call ends at LookUpMax.
    for (int t = 0; t < 3; ++t)
        UpdateLookUpLevelP1();
    EXPECT_EQ(p.LookUpLevel, 12);
    UpdateLookUpLevelP1();
    EXPECT_EQ(p.LookUpLevel, LookUpMax);
    p.CtrlKeys[CtrlLookUp] = 0;
    UpdateLookUpLevelP1();
    EXPECT_EQ(p.LookUpLevel, 11);
    // More calls than the remaining 11 need at 4 a call, to show that the level stops at 0 and
    // does not go negative.
    for (int t = 0; t < 5; ++t)
        UpdateLookUpLevelP1();
    EXPECT_EQ(p.LookUpLevel, 0);
}
