/*
 * Reads a joystick and turns its stick position into an angle and a magnitude. Create comes first:
 * while it has found no device, the setters do nothing and the button and direction reads answer
 * false or 0. It takes the axis ranges that size the dead and edge zones; a reading must then
 * leave the dead zone and differ enough from the last reported direction to replace it.
 * CreateJoystick does this for the shared JoystickDevice, whose copied Present and ButtonCount
 * guard the button functions.
 */
#include "core/joystick.h"

#include <algorithm>
#include <cmath>
#include <numbers>

TJoystickDevice JoystickDevice;

namespace {
constexpr int32_t DefaultAngleTolerance = 5;
constexpr int32_t DefaultDeadZonePercent = 15;
constexpr int32_t DefaultEdgeZonePercent = 5;
constexpr int32_t MaxSettingPercent = 50;

// Too large a value is capped (80 becomes 50) and a negative one picks the default, while 0 is
// kept. The angle tolerance shares the cap, which there means 50 degrees.
int32_t LimitSetting(int32_t value, int32_t fallback) {
    if (value > MaxSettingPercent)
        return MaxSettingPercent;
    return value < 0 ? fallback : value;
}
} // namespace

void TJoystick::Create() {
    *this = TJoystick{};
    // A device that opens but gives no reading counts as absent.
    Present = (JoyOpen() && JoyGetPos(Info)) ? 1 : 0;
    if (!Present)
        return;
    JoyGetCaps(Caps);
    Name = Caps.Name;
    HasZ = (Caps.Caps & JoyCapsHasZ) ? 1 : 0;
    HasR = (Caps.Caps & JoyCapsHasR) ? 1 : 0;
    HasU = (Caps.Caps & JoyCapsHasU) ? 1 : 0;
    HasV = (Caps.Caps & JoyCapsHasV) ? 1 : 0;
    HasPOV = (Caps.Caps & JoyCapsHasPOV) ? 1 : 0;
    if (HasPOV) {
        POV4Dir = (Caps.Caps & JoyCapsPOV4Dir) ? 1 : 0;
        POVCts = (Caps.Caps & JoyCapsPOVCts) ? 1 : 0;
    }
    CenterX = (Caps.XMax + Caps.XMin) >> 1;
    CenterY = (Caps.YMax + Caps.YMin) >> 1;
    RangeX = Caps.XMax - Caps.XMin;
    RangeY = Caps.YMax - Caps.YMin;
    // The setters come last because they return early unless Present is set and scale the zones by
    // RangeX.
    SetAngleTolerance(DefaultAngleTolerance);
    SetDeadZone(DefaultDeadZonePercent);
    SetEdgeZone(DefaultEdgeZonePercent);
}

// With buttons 0 and 1 down, Mask 1 passes the loose test but fails the exact one, which wants
// Mask 3.
bool TJoystick::JoyButtonDown(uint32_t Mask, bool Exact) {
    if (!Present)
        return false;
    JoyGetPos(Info);
    if (Exact)
        return Info.Buttons == Mask;
    return (Info.Buttons & Mask) == Mask;
}

void TJoystick::JoyGetDirection(int32_t &Angle, int32_t &Magnitude) {
    if (!Present) {
        // A player set to the joystick with none plugged in stands still.
        Angle = 0;
        Magnitude = 0;
        return;
    }
    JoyGetPos(Info);
    DirectionFromPosition(Info.X, Info.Y, Angle, Magnitude);
}

void TJoystick::DirectionFromPosition(uint32_t x, uint32_t y, int32_t &Angle, int32_t &Magnitude) {
    // Offsets from the centre with x growing to the left and y growing upward.
    int64_t dx = static_cast<int64_t>(Caps.XMax) - x - CenterX;
    int64_t dy = static_cast<int64_t>(Caps.YMax) - y - CenterY;
    // On a range of 0..65535 the centre is 32767: x = 0 gives 32768, cut here to the 32767 that x
    // = 65535 reaches on the other side.
    dx = std::clamp<int64_t>(dx, -32767, 32767);
    dy = std::clamp<int64_t>(dy, -32767, 32767);

    float m = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    if (m > 0) {
        Magnitude = static_cast<int32_t>(m);
        // acos measures 0..180 degrees from up and cannot tell left from right; a positive dx
        // marks the left half, where 90 becomes 270.
        double ratio = std::clamp(static_cast<double>(dy) / m, -1.0, 1.0);
        Angle = static_cast<int32_t>(std::acos(ratio) * 180.0 / std::numbers::pi);
        if (dx > 0)
            Angle = 360 - Angle;
    } else {
        Angle = 0;
    }

    // LastAngle and LastMagnitude stay untouched here, so the first reading outside the zone is
    // compared with the direction held before the stick was centred.
    if (DeadZone > m) {
        Angle = 0;
        Magnitude = 0;
        return;
    }
    if (OutsideTolerance(Angle, Magnitude)) {
        LastAngle = Angle;
        LastMagnitude = Magnitude;
    } else {
        Angle = LastAngle;
        Magnitude = LastMagnitude;
    }
}

bool TJoystick::OutsideTolerance(int32_t a, int32_t n) const {
    const int32_t t = AngleTolerance, e = EdgeZone;
    // Just left of up against just right of up: compare across the wrap.
    if (a >= 360 - t && LastAngle <= t)
        a -= 360;
    // With a tolerance of 5 and a last angle of 90, 95 is still held and 96 counts as moved. An
    // angle of 358 after 2 has become -2, 4 degrees away, and is held.
    return a - t > LastAngle || a + t < LastAngle || n - e > LastMagnitude || n + e < LastMagnitude;
}

void TJoystick::UpdateZones() {
    // Both zones are measured on the x range, for both axes.
    DeadZone = static_cast<int32_t>(static_cast<int64_t>(RangeX) * DeadZonePercent / 100);
    // At the default percentages a range of 65535 gives a dead zone of 9830 and an edge zone of
    // 3276.
    EdgeZone = static_cast<int32_t>(static_cast<int64_t>(RangeX) * EdgeZonePercent / 100);
}

void TJoystick::SetAngleTolerance(int32_t degrees) {
    if (!Present)
        return;
    AngleTolerance = LimitSetting(degrees, DefaultAngleTolerance);
    UpdateZones();
}

void TJoystick::SetDeadZone(int32_t percent) {
    if (!Present)
        return;
    DeadZonePercent = LimitSetting(percent, DefaultDeadZonePercent);
    UpdateZones();
}

void TJoystick::SetEdgeZone(int32_t percent) {
    if (!Present)
        return;
    EdgeZonePercent = LimitSetting(percent, DefaultEdgeZonePercent);
    UpdateZones();
}

void CreateJoystick() {
    JoystickDevice.Joystick.Create();
    JoystickDevice.Present = JoystickDevice.Joystick.Present;
    JoystickDevice.ButtonCount =
        static_cast<uint16_t>(std::min<uint32_t>(JoystickDevice.Joystick.Caps.MaxButtons, JoyMaxButtons));
    for (auto *buttons : {&JoystickDevice.ButtonsNow, &JoystickDevice.ButtonsBefore,
                          &JoystickDevice.ButtonsPressed, &JoystickDevice.ButtonsReleased})
        buttons->assign(JoystickDevice.ButtonCount, 0);
}

bool JoystickButtonIsDown(int b) {
    // The bounds are checked before the shift, since shifting by a negative count is undefined.
    if (!JoystickDevice.Present || b < 0 || b >= JoystickDevice.ButtonCount)
        return false;
    return JoystickDevice.Joystick.JoyButtonDown(1u << b, false);
}

uint32_t JoystickButtonsDown() {
    if (!JoystickDevice.Present)
        return 0;
    TJoystick &j = JoystickDevice.Joystick;
    JoyGetPos(j.Info);
    return j.Info.Buttons;
}
