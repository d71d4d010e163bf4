// The game's one joystick: joystick 0, asked whether buttons are down and where the stick points, as an
// angle of 0..359 degrees (0 up, 90 right) and a magnitude, with a dead zone round the centre and a
// hysteresis that keeps the last answer until the stick moves noticeably.
#pragma once

#include "platform/joystick.h"

#include <cstdint>
#include <string>
#include <vector>

class TJoystick {
public:
    JoyPosition Info; // the last reading
    JoyCaps Caps;
    uint8_t Present = 0;
    uint8_t HasZ = 0, HasR = 0, HasU = 0, HasV = 0, HasPOV = 0, POV4Dir = 0, POVCts = 0;
    std::string Name;
    uint32_t CenterX = 0, CenterY = 0;
    uint32_t RangeX = 0, RangeY = 0;
    int32_t LastAngle = 0, LastMagnitude = 0;
    int32_t AngleTolerance = 0;
    int32_t DeadZonePercent = 0;
    int32_t EdgeZonePercent = 0;
    int32_t DeadZone = 0;
    int32_t EdgeZone = 0;

    TJoystick() = default;
    virtual ~TJoystick() = default;

    // Finds joystick 0 and takes its ranges; without one every question answers "nothing".
    void Create();

    // With `Exact` the set of down buttons must equal Mask, otherwise every button of Mask must be down.
    bool JoyButtonDown(uint32_t Mask, bool Exact);
    // Reads the stick. Without a joystick both answers are 0.
    void JoyGetDirection(int32_t &Angle, int32_t &Magnitude);
    // The direction of a stick reading (x, y on the device's ranges), with the dead zone and hysteresis.
    void DirectionFromPosition(uint32_t x, uint32_t y, int32_t &Angle, int32_t &Magnitude);
    // True when angle a and magnitude n differ enough from the last reported direction.
    bool OutsideTolerance(int32_t a, int32_t n) const;

    void SetAngleTolerance(int32_t degrees);
    void SetDeadZone(int32_t percent);
    void SetEdgeZone(int32_t percent);

private:
    void UpdateZones();
};

struct TJoystickDevice {
    TJoystick Joystick;
    uint8_t Present = 0;
    uint16_t ButtonCount = 0;
    // Per button, 0 or 255: down now, down at the previous tick, pressed since, released since.
    std::vector<uint8_t> ButtonsNow, ButtonsBefore, ButtonsPressed, ButtonsReleased;
};

extern TJoystickDevice JoystickDevice;

// Creates the reader, copies its presence and sizes the button arrays (once, at start-up).
void CreateJoystick();
// Button b of the joystick is down now (read from the device); false without a joystick or for b
// outside 0..ButtonCount-1.
bool JoystickButtonIsDown(int b);
// All buttons that are down now, bit b for button b (one read of the device); 0 without a joystick.
uint32_t JoystickButtonsDown();
