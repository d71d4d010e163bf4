// The system's joystick 0, read the way the game's joystick code expects it: every axis on 0..65535
// (centre near 32767, x growing to the right and y growing downward), at most 32 buttons as a bit mask.
// The device is opened once; one that is plugged in later is not seen.
#pragma once

#include <cstdint>
#include <string>

// Capability bits of JoyCaps::Caps.
enum : uint32_t {
    JoyCapsHasZ = 1,
    JoyCapsHasR = 2,
    JoyCapsHasU = 4,
    JoyCapsHasV = 8,
    JoyCapsHasPOV = 16,
    JoyCapsPOV4Dir = 32, // the hat reports discrete directions
    JoyCapsPOVCts = 64,  // the hat reports continuous degrees
};

constexpr int JoyMaxButtons = 32;
constexpr uint32_t JoyPovCentered = 65535;

struct JoyCaps {
    uint32_t XMin = 0, XMax = 0, YMin = 0, YMax = 0, ZMin = 0, ZMax = 0;
    uint32_t RMin = 0, RMax = 0, UMin = 0, UMax = 0, VMin = 0, VMax = 0;
    uint32_t NumAxes = 0;
    uint32_t NumButtons = 0; // buttons of the device, at most JoyMaxButtons
    uint32_t MaxButtons = 0; // buttons the reader can report (the same, at most JoyMaxButtons)
    uint32_t Caps = 0;
    std::string Name;
};

struct JoyPosition {
    uint32_t X = 0, Y = 0, Z = 0, R = 0, U = 0, V = 0;
    uint32_t Buttons = 0;          // bit b: button b is down
    uint32_t ButtonNumber = 0;     // how many buttons are down
    uint32_t POV = JoyPovCentered; // hundredths of degrees clockwise from up, JoyPovCentered at rest
};

// Starts the joystick part of the system (idempotent); false when it cannot start.
bool InitJoystickSystem();
// Opens joystick 0 unless it is open already; true when it is open.
bool JoyOpen();
// Capabilities of the open joystick; false (and `caps` cleared) when none is open.
bool JoyGetCaps(JoyCaps &caps);
// The current position; false (and `pos` at rest: axes centred, no button) when no joystick answers.
bool JoyGetPos(JoyPosition &pos);
// Closes the joystick and stops the joystick system.
void JoyShutdown();

// Test aids: a virtual joystick stands in for a real device, so the reader can be driven without
// hardware. Attach it before the reader opens joystick 0. Axis values are in the reader's 0..65535.
bool AttachVirtualJoystick(int axes, int buttons, int hats);
void SetVirtualJoystickAxis(int axis, uint32_t value);
void SetVirtualJoystickButton(int button, bool down);
void DetachVirtualJoystick();
