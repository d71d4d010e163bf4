/*
 * Checks how the joystick reader turns raw axis positions and buttons into an angle in whole
 * degrees, a magnitude and a button mask. Some tests feed positions straight into a reader set up
 * by hand; others go through the global JoystickDevice, where a virtual stick must be attached
 * before CreateJoystick takes it and JoyShutdown ends its use. The reader remembers the last
 * direction it took and answers small changes with it, so the order of readings within a test
 * matters and each table case starts with a fresh reader.
 */
#include "core/joystick.h"

#include "tests/support/game_state_test.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {
// A reader set up as for a device with 0..65535 axes, without touching any device.
TJoystick StickWithFullRanges() {
    TJoystick j;
    // Must come before the setters below: while Present is unset, SetDeadZone leaves the
    // percentage at 0.
    j.Present = 1;
    j.Caps.XMax = j.Caps.YMax = 65535;
    j.CenterX = j.CenterY = 32767;
    j.RangeX = j.RangeY = 65535;
    j.SetAngleTolerance(5);
    // The zones are shares of the 65535-unit range, cut to whole units: 15% is 9830.25, so
    // DeadZone becomes 9830, and 5% is 3276.75, so EdgeZone becomes 3276.
    j.SetDeadZone(15);
    j.SetEdgeZone(5);
    return j;
}

struct StickPos {
    uint32_t x, y;
};

// The stick pushed `radius` units towards `degrees` (0 up, 90 right).
StickPos Pushed(double degrees, double radius) {
    // Raw y grows downwards, so the cosine is subtracted below: 0 degrees lowers y and 90 degrees
    // raises x. 32768 is the rest position.
    double r = degrees * std::numbers::pi / 180.0;
    return {static_cast<uint32_t>(std::lround(32768 + radius * std::sin(r))),
            static_cast<uint32_t>(std::lround(32768 - radius * std::cos(r)))};
}

void ReadAt(TJoystick &j, StickPos p, int32_t &angle, int32_t &magnitude) {
    j.DirectionFromPosition(p.x, p.y, angle, magnitude);
}

TEST(Joystick, DirectionOfFreshReadings) {
    struct Case {
        uint32_t x, y;
        int32_t angle, magnitude;
    };
    // Angle and magnitude are both cut, not rounded: 42768,2768 lies 10000 right and 30000 up,
    // which is 18.43 degrees and 31622.8 units, hence 18 and 31622. Full up and full left are
    // 32768 units from rest, one more than the largest magnitude.
    const Case cases[] = {
        {32768, 32768, 0, 0},               // at rest
        {32768, 0, 0, 32767},               // full up (clamped)
        {65535, 32768, 90, 32767},          // full right
        {32768, 65535, 180, 32767},         // full down
        {0, 32768, 270, 32767},             // full left (clamped)
        {42768, 2768, 18, 31622},           // mostly up, a little right
        {32768 + 9830, 32768, 90, 9830},    // just on the dead zone's edge
        {32768 + 9829, 32768, 0, 0},        // just inside it
        {32768 - 6000, 32768 + 6000, 0, 0}, // inside it, diagonally
    };
    for (const Case &c : cases) {
        TJoystick j = StickWithFullRanges();
        ASSERT_EQ(j.DeadZone, 9830);
        // Starting at -1 proves that the zeros expected at rest are written by the call.
        int32_t angle = -1, magnitude = -1;
        j.DirectionFromPosition(c.x, c.y, angle, magnitude);
        EXPECT_EQ(angle, c.angle) << c.x << "," << c.y;
        EXPECT_EQ(magnitude, c.magnitude) << c.x << "," << c.y;
    }
}

TEST(Joystick, SmallMovesKeepTheLastDirection) {
    TJoystick j = StickWithFullRanges();
    int32_t angle = 0, magnitude = 0;
    // The half degrees keep the rounding of the coordinates from tipping the cut angle over to a
    // neighbouring degree.
    ReadAt(j, Pushed(100.5, 20000), angle, magnitude);
    EXPECT_EQ(angle, 100);
    EXPECT_NEAR(magnitude, 20000, 1);
    const int32_t firstMagnitude = magnitude;

    ReadAt(j, Pushed(103.5, 20000), angle, magnitude); // 3 degrees: held
    EXPECT_EQ(angle, 100);
    EXPECT_EQ(magnitude, firstMagnitude);
    // Shows that readings are compared with the held direction, not with the previous reading: 97
    // is 3 degrees from the held 100 but 6 from the 103 just read, which would exceed the
    // tolerance of 5.
    ReadAt(j, Pushed(97.5, 22000), angle, magnitude); // back 3 degrees, 2000 further: held
    EXPECT_EQ(angle, 100);
    EXPECT_EQ(magnitude, firstMagnitude);

    ReadAt(j, Pushed(106.5, 20000), angle, magnitude); // 6 degrees: new direction
    EXPECT_EQ(angle, 106);
    // The angle is unchanged, so the magnitude alone must break the hold: 4000 exceeds the
    // EdgeZone of 3276, where the 2000 above did not.
    ReadAt(j, Pushed(106.5, 24000), angle, magnitude); // 4000 further: new magnitude
    EXPECT_EQ(angle, 106);
    EXPECT_NEAR(magnitude, 24000, 1);

    ReadAt(j, {32768, 32768}, angle, magnitude); // released: at rest, the last direction kept
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(magnitude, 0);
    EXPECT_EQ(j.LastAngle, 106);
}

TEST(Joystick, ToleranceAcrossUp) {
    struct Case {
        int32_t lastAngle, angle, magnitudeStep;
        bool outside;
    };
    // Both limits are inclusive: a difference of 5 degrees or 3276 units is still held, while 6
    // degrees or 3277 units is not.
    const Case cases[] = {
        {3, 358, 0, false}, // counts as -2
        {358, 2, 0, true},      {0, 355, 0, false},       {0, 354, 0, true},       {100, 103, 0, false},
        {100, 106, 0, true},    {100, 95, 0, false},      {100, 94, 0, true},      {100, 100, 3276, false},
        {100, 100, 3277, true}, {100, 100, -3276, false}, {100, 100, -3277, true},
    };
    for (const Case &c : cases) {
        TJoystick j = StickWithFullRanges();
        ASSERT_EQ(j.EdgeZone, 3276);
        // The memory is set directly, so OutsideTolerance is tested without a reading that would
        // change it.
        j.LastAngle = c.lastAngle;
        j.LastMagnitude = 20000;
        EXPECT_EQ(j.OutsideTolerance(c.angle, 20000 + c.magnitudeStep), c.outside)
            << c.lastAngle << " -> " << c.angle << " step " << c.magnitudeStep;
    }

    // Through a whole reading: just right of up, then just left of it.
    TJoystick j = StickWithFullRanges();
    int32_t angle = 0, magnitude = 0;
    ReadAt(j, Pushed(3.5, 20000), angle, magnitude);
    ASSERT_EQ(angle, 3);
    // 358 is 5 degrees from 3 across up, just within the tolerance, so the reader keeps 3.
    ReadAt(j, Pushed(358.5, 20000), angle, magnitude);
    EXPECT_EQ(angle, 3);
}

// Percentages above 50 are lowered to 50, while negative ones select the default: 15 for the dead
// zone, 5 for the edge zone and the angle tolerance.
TEST(Joystick, ZoneAndToleranceSettingsAreLimited) {
    TJoystick j = StickWithFullRanges();
    j.SetDeadZone(80);
    EXPECT_EQ(j.DeadZonePercent, 50);
    EXPECT_EQ(j.DeadZone, 32767);
    j.SetDeadZone(-1);
    EXPECT_EQ(j.DeadZonePercent, 15);
    EXPECT_EQ(j.DeadZone, 9830);
    j.SetEdgeZone(51);
    EXPECT_EQ(j.EdgeZone, 32767);
    j.SetEdgeZone(-7);
    EXPECT_EQ(j.EdgeZonePercent, 5);
    j.SetAngleTolerance(90);
    EXPECT_EQ(j.AngleTolerance, 50);
    j.SetAngleTolerance(-1);
    EXPECT_EQ(j.AngleTolerance, 5);

    TJoystick absent;
    absent.SetDeadZone(30);
    EXPECT_EQ(absent.DeadZonePercent, 0);
}

// Without a device every answer is "nothing"; the magnitude is cleared too, so a player set to the
// joystick stands still.
TEST(Joystick, NoDeviceAnswersNothing) {
    CreateJoystick();
    if (JoystickDevice.Present)
        GTEST_SKIP() << "a joystick is plugged into this machine";
    EXPECT_EQ(JoystickDevice.ButtonCount, 0);
    EXPECT_TRUE(JoystickDevice.ButtonsNow.empty());
    // Nonzero starting values show that the call clears both outputs.
    int32_t angle = 123, magnitude = 456;
    JoystickDevice.Joystick.JoyGetDirection(angle, magnitude);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(magnitude, 0);
    // With no button held, an empty mask could pass for an exact match; without a device the
    // answer is false in both modes.
    EXPECT_FALSE(JoystickDevice.Joystick.JoyButtonDown(0, true));
    EXPECT_FALSE(JoystickDevice.Joystick.JoyButtonDown(0, false));
    EXPECT_FALSE(JoystickButtonIsDown(0));
    EXPECT_EQ(JoystickButtonsDown(), 0u);
}

class VirtualStickTest : public GameStateTest {
protected:
    void SetUp() override {
        // The final 0 keeps a driver already set in the environment; otherwise the dummy one lets
        // SDL run without a display.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_TRUE(AttachVirtualJoystick(4, 12, 1));
        CreateJoystick();
        ASSERT_TRUE(JoystickDevice.Present);
    }
    void TearDown() override { JoyShutdown(); }
};

TEST_F(VirtualStickTest, CreationTakesTheDevice) {
    const TJoystick &j = JoystickDevice.Joystick;
    EXPECT_EQ(JoystickDevice.ButtonCount, 12);
    EXPECT_EQ(JoystickDevice.ButtonsReleased.size(), 12u);
    EXPECT_FALSE(j.Name.empty());
    EXPECT_EQ(j.CenterX, 32767u);
    EXPECT_EQ(j.RangeY, 65535u);
    EXPECT_EQ(j.DeadZone, 9830);
    EXPECT_EQ(j.AngleTolerance, 5);
    // The stick's four axes are X and Y plus these two, so U and V stay absent.
    EXPECT_EQ(j.HasZ + j.HasR, 2);
    EXPECT_EQ(j.HasU + j.HasV, 0);
    EXPECT_EQ(j.HasPOV, 1);
}

TEST_F(VirtualStickTest, Buttons) {
    SetVirtualJoystickButton(0, true);
    SetVirtualJoystickButton(3, true);
    EXPECT_EQ(JoystickButtonsDown(), 0b1001u);
    EXPECT_TRUE(JoystickButtonIsDown(3));
    EXPECT_FALSE(JoystickButtonIsDown(1));
    EXPECT_FALSE(JoystickButtonIsDown(12));
    EXPECT_FALSE(JoystickButtonIsDown(-1));
    TJoystick &j = JoystickDevice.Joystick;
    // With true the held buttons must equal the mask exactly; with false every button in the mask
    // must be held and others are ignored. So with 0 and 3 held, 0b0001 fails the first way and
    // passes the second, and 0b0011 fails because button 1 is up.
    EXPECT_TRUE(j.JoyButtonDown(0b1001, true));
    EXPECT_FALSE(j.JoyButtonDown(0b0001, true));
    EXPECT_TRUE(j.JoyButtonDown(0b0001, false));
    EXPECT_FALSE(j.JoyButtonDown(0b0011, false));
    SetVirtualJoystickButton(0, false);
    EXPECT_TRUE(j.JoyButtonDown(0b1000, true));
}

TEST_F(VirtualStickTest, StickDirection) {
    TJoystick &j = JoystickDevice.Joystick;
    int32_t angle = -1, magnitude = -1;
    j.JoyGetDirection(angle, magnitude);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(magnitude, 0);

    SetVirtualJoystickAxis(0, 65535);
    j.JoyGetDirection(angle, magnitude);
    EXPECT_EQ(angle, 90);
    EXPECT_EQ(magnitude, 32767);

    // X goes back to the middle first; with both axes at 65535 the stick would point to 135
    // degrees.
    SetVirtualJoystickAxis(0, 32768);
    SetVirtualJoystickAxis(1, 65535);
    j.JoyGetDirection(angle, magnitude);
    EXPECT_EQ(angle, 180);

    SetVirtualJoystickAxis(1, 32768 + 5000); // inside the dead zone
    j.JoyGetDirection(angle, magnitude);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(magnitude, 0);
}

TEST_F(VirtualStickTest, UnpluggedStickReadsAtRest) {
    SetVirtualJoystickButton(2, true);
    // Button and axis are both left away from rest, so the zeros after detaching can't come from
    // an untouched stick.
    SetVirtualJoystickAxis(0, 0);
    ASSERT_TRUE(JoystickButtonIsDown(2));
    DetachVirtualJoystick();
    EXPECT_FALSE(JoystickButtonIsDown(2));
    int32_t angle = -1, magnitude = -1;
    JoystickDevice.Joystick.JoyGetDirection(angle, magnitude);
    EXPECT_EQ(magnitude, 0);
}

// The held buttons fit in a 32-bit mask, so of 40 buttons only 0 to 31 count. Button 31 still sets
// the top bit, and the held button 35 neither appears in the mask nor reads as down.
TEST(Joystick, AtMostThirtyTwoButtons) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_TRUE(AttachVirtualJoystick(2, 40, 0));
    CreateJoystick();
    ASSERT_TRUE(JoystickDevice.Present);
    EXPECT_EQ(JoystickDevice.ButtonCount, 32);
    SetVirtualJoystickButton(31, true);
    SetVirtualJoystickButton(35, true);
    EXPECT_EQ(JoystickButtonsDown(), 1u << 31);
    EXPECT_FALSE(JoystickButtonIsDown(35));
    // This test has no fixture to shut the joystick down for it.
    JoyShutdown();
}
} // namespace
