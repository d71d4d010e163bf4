/*
 * Checks joystick reading and processor identification through the platform layer. The joystick
 * test attaches a virtual stick before opening the system, sets its inputs, reads them back as
 * positions, then detaches it. The processor test checks identification only on x86-64 and
 * elsewhere looks at the cycle counter alone.
 */
#include "platform/cpu.h"
#include "platform/joystick.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
TEST(PlatformJoystick, AxesButtonsAndHatOfAVirtualStick) {
    // The final 0 keeps a video driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_TRUE(AttachVirtualJoystick(6, 4, 1));
    ASSERT_TRUE(JoyOpen());
    JoyCaps caps;
    ASSERT_TRUE(JoyGetCaps(caps));
    EXPECT_EQ(caps.XMax, 65535u);
    EXPECT_EQ(caps.VMax, 65535u);
    EXPECT_EQ(caps.NumButtons, 4u);
    EXPECT_EQ(caps.Caps, uint32_t(JoyCapsHasZ | JoyCapsHasR | JoyCapsHasU | JoyCapsHasV | JoyCapsHasPOV |
                                  JoyCapsPOV4Dir));

    JoyPosition pos;
    ASSERT_TRUE(JoyGetPos(pos));
    // Axes run from 0 to 65535, so an untouched one rests at 32768.
    EXPECT_EQ(pos.X, 32768u);
    EXPECT_EQ(pos.POV, JoyPovCentered);

    SetVirtualJoystickAxis(0, 0);
    SetVirtualJoystickAxis(1, 65535);
    SetVirtualJoystickAxis(5, 40000);
    SetVirtualJoystickButton(1, true);
    SetVirtualJoystickButton(3, true);
    ASSERT_TRUE(JoyGetPos(pos));
    EXPECT_EQ(pos.X, 0u);
    EXPECT_EQ(pos.Y, 65535u);
    EXPECT_EQ(pos.V, 40000u);
    // Buttons count from zero: 1 and 3 set bits 1 and 3.
    EXPECT_EQ(pos.Buttons, 0b1010u);
    EXPECT_EQ(pos.ButtonNumber, 2u);

    DetachVirtualJoystick();
    EXPECT_FALSE(JoyGetPos(pos));
    // A failed read still resets the position, so no stale press or deflection survives.
    EXPECT_EQ(pos.Buttons, 0u);
    EXPECT_EQ(pos.Y, 32768u);
    JoyShutdown();
}

TEST(PlatformCpu, IdentificationAndCycleCounter) {
#if defined(__x86_64__)
    ASSERT_TRUE(CpuIdAvailable());
    EXPECT_GE(CpuIdMaxFunction(0), 1u);
    EXPECT_GE(CpuIdMaxFunction(0x80000000u), 0x80000001u);
    CpuIdRegs regs;
    EXPECT_TRUE(CpuId(1, regs));
    EXPECT_NE(regs.Edx, 0u);
    EXPECT_FALSE(CpuId(0x7FFFFFF0u, regs)); // beyond the highest standard function
    uint64_t a = ReadCycleCounter();
    uint64_t b = ReadCycleCounter();
    EXPECT_GT(a, 0u);
    EXPECT_GE(b, a);
#else
    if (!CycleCounterSupported())
        EXPECT_EQ(ReadCycleCounter(), 0u);
#endif
}
} // namespace
