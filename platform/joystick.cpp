/*
 * Reads one joystick through SDL and can drive a virtual one in its place. JoyOpen starts SDL's
 * joystick subsystem and takes device 0; JoyGetCaps and JoyGetPos then work on that handle until
 * JoyShutdown closes it. The virtual stick has a handle of its own, so what is set on it reaches
 * the reader only when SDL lists it as device 0. The handles and the ready flag are file-wide
 * state without a lock, so calls must not overlap between threads.
 */
#include "platform/joystick.h"

#include <SDL.h>

#include <algorithm>

namespace {
bool JoySystemReady = false;
SDL_Joystick *Stick = nullptr;

SDL_Joystick *VirtualStick = nullptr;
int VirtualIndex = -1;

// SDL's centre, 0, after the shift by 32768 in AxisValue. An axis the device lacks reads the same,
// so it looks untouched.
constexpr uint32_t AxisRest = 32768;

uint32_t AxisValue(SDL_Joystick *j, int axis) {
    if (axis >= SDL_JoystickNumAxes(j))
        return AxisRest;
    // Shifts SDL's signed range to an unsigned one: -32768 becomes 0, 0 becomes 32768 and 32767
    // becomes 65535.
    return static_cast<uint32_t>(static_cast<int32_t>(SDL_JoystickGetAxis(j, axis)) + 32768);
}

// The eight directions lie 45 degrees, or 4500 units, apart. A centred hat and any other bit
// combination take the default.
uint32_t HatToPov(Uint8 hat) {
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return JoyPovCentered;
    }
}

// An unplugged device leaves the handle non-null, so SDL is asked as well whether it is still
// attached.
bool StickAnswers() {
    return Stick != nullptr && SDL_JoystickGetAttached(Stick) == SDL_TRUE;
}
} // namespace

bool InitJoystickSystem() {
    if (JoySystemReady)
        return true;
    // Set before the subsystem starts, since SDL reads this hint while initialising; it keeps SDL
    // from installing its own SIGINT and SIGTERM handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The game polls the stick itself, whether or not its window has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return false;
    // Set only after success, so a failed start is tried again by the next call.
    JoySystemReady = true;
    return true;
}

bool JoyOpen() {
    // An unplugged stick still counts as open here; JoyGetPos is what reports that it no longer
    // answers.
    if (Stick != nullptr)
        return true;
    if (!InitJoystickSystem())
        return false;
    if (SDL_NumJoysticks() < 1)
        return false;
    Stick = SDL_JoystickOpen(0);
    return Stick != nullptr;
}

bool JoyGetCaps(JoyCaps &caps) {
    caps = JoyCaps{};
    if (!StickAnswers())
        return false;
    int axes = std::max(SDL_JoystickNumAxes(Stick), 0);
    int buttons = std::clamp(SDL_JoystickNumButtons(Stick), 0, JoyMaxButtons);
    caps.XMax = caps.YMax = 65535;
    caps.NumAxes = static_cast<uint32_t>(axes);
    caps.NumButtons = caps.MaxButtons = static_cast<uint32_t>(buttons);
    // Axes 0 and 1 are X and Y, so entry i of both tables stands for axis 2 + i. A device with
    // four axes gets the Z and R bits and maxima, while U and V stay 0.
    const uint32_t extraAxisCaps[4] = {JoyCapsHasZ, JoyCapsHasR, JoyCapsHasU, JoyCapsHasV};
    uint32_t *extraAxisMax[4] = {&caps.ZMax, &caps.RMax, &caps.UMax, &caps.VMax};
    for (int i = 0; i < 4; ++i) {
        if (axes > 2 + i) {
            caps.Caps |= extraAxisCaps[i];
            *extraAxisMax[i] = 65535;
        }
    }
    if (SDL_JoystickNumHats(Stick) > 0)
        caps.Caps |= JoyCapsHasPOV | JoyCapsPOV4Dir;
    const char *name = SDL_JoystickName(Stick);
    caps.Name = name != nullptr ? name : "";
    return true;
}

bool JoyGetPos(JoyPosition &pos) {
    pos = JoyPosition{};
    pos.X = pos.Y = pos.Z = pos.R = pos.U = pos.V = AxisRest;
    if (Stick == nullptr)
        return false;
    // The device's state reaches the handle only through an update (or an event pump).
    SDL_JoystickUpdate();
    // Tested after the update, which is what lets SDL notice that the device has gone.
    if (!StickAnswers())
        return false;
    uint32_t *axes[6] = {&pos.X, &pos.Y, &pos.Z, &pos.R, &pos.U, &pos.V};
    for (int i = 0; i < 6; ++i)
        *axes[i] = AxisValue(Stick, i);
    int buttons = std::clamp(SDL_JoystickNumButtons(Stick), 0, JoyMaxButtons);
    // Buttons 0 and 3 held give a mask of 9 and a count of 2. The clamp to 32 buttons keeps the
    // shift within the mask's width.
    for (int b = 0; b < buttons; ++b) {
        if (SDL_JoystickGetButton(Stick, b)) {
            pos.Buttons |= 1u << b;
            ++pos.ButtonNumber;
        }
    }
    if (SDL_JoystickNumHats(Stick) > 0)
        pos.POV = HatToPov(SDL_JoystickGetHat(Stick, 0));
    return true;
}

void JoyShutdown() {
    // Both handles are closed while the subsystem still runs, because quitting it would leave them
    // dangling.
    DetachVirtualJoystick();
    if (Stick != nullptr)
        SDL_JoystickClose(Stick);
    Stick = nullptr;
    if (JoySystemReady)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    JoySystemReady = false;
}

bool AttachVirtualJoystick(int axes, int buttons, int hats) {
    if (VirtualStick != nullptr || !InitJoystickSystem())
        return false;
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = static_cast<Uint16>(std::clamp(axes, 0, 16));
    desc.nbuttons = static_cast<Uint16>(std::clamp(buttons, 0, 64));
    desc.nhats = static_cast<Uint16>(std::clamp(hats, 0, 4));
    desc.name = "Virtual Joystick";
    VirtualIndex = SDL_JoystickAttachVirtualEx(&desc);
    if (VirtualIndex < 0)
        return false;
    VirtualStick = SDL_JoystickOpen(VirtualIndex);
    if (VirtualStick == nullptr) {
        SDL_JoystickDetachVirtual(VirtualIndex);
        VirtualIndex = -1;
        return false;
    }
    return true;
}

void SetVirtualJoystickAxis(int axis, uint32_t value) {
    if (VirtualStick == nullptr)
        return;
    // The reverse of the shift in AxisValue: 0 becomes -32768 and 32768 becomes 0. Larger input is
    // held at 65535, so the result fits a Sint16.
    int32_t v = static_cast<int32_t>(std::min<uint32_t>(value, 65535)) - 32768;
    // SDL applies the value at its next joystick update, which JoyGetPos makes before it reads.
    SDL_JoystickSetVirtualAxis(VirtualStick, axis, static_cast<Sint16>(v));
}

void SetVirtualJoystickButton(int button, bool down) {
    if (VirtualStick != nullptr)
        SDL_JoystickSetVirtualButton(VirtualStick, button, down ? SDL_PRESSED : SDL_RELEASED);
}

void DetachVirtualJoystick() {
    if (VirtualStick == nullptr)
        return;
    SDL_JoystickClose(VirtualStick);
    SDL_JoystickDetachVirtual(VirtualIndex);
    VirtualStick = nullptr;
    VirtualIndex = -1;
}
