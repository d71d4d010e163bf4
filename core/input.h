// Keyboard and mouse input: the window's events are recorded as they come (key queue, raw key table,
// mouse record); the game reads them once per step through the key tables.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Pseudo key codes of the mouse, the wheel and the joystick buttons.
constexpr uint16_t KeyMouse1 = 59990, KeyMouse2 = 59991, KeyMouse3 = 59992;
constexpr uint16_t KeyWheelDown = 59993, KeyWheelUp = 59994;
constexpr uint16_t KeyJoyButton0 = 60000;
// The key of a character that the window typed without a key of its own (an input method's): it types
// the character and is no key for anything else.
constexpr uint16_t KeyTypedText = 59989;

constexpr int KeyQueueSize = 500;

extern uint8_t KeyRawDown[65536];
extern uint8_t KeyDownTable[65536];
extern uint8_t KeyPrevDown[65536];

extern uint16_t *KeyEventQueue;
extern int32_t KeyEventCount;
extern uint16_t *StepKeyQueue;
extern int32_t StepKeyCount;
extern uint16_t KeyUpQueue[KeyQueueSize];
extern int16_t KeyUpCount;
extern uint16_t StepKeyUpQueue[KeyQueueSize];
extern int16_t StepKeyUpCount;

extern uint16_t LastKey;
extern uint8_t ShiftState;
// What LastKey typed. A key of the window comes with the text the window system reports for it: the
// typed character (Windows-1250), or 0 when it typed none. A key given without its text (an input
// script's, a test's) types what its code and ShiftState type (KeyToChar): KeyTextFromTable.
constexpr int16_t KeyTextFromTable = -1;
extern int16_t LastKeyText;
extern uint8_t KeyEventFlag;
extern int32_t ChatSpeaker;
extern bool NumLockState;

struct TMouseState {
    int16_t X = 0, Y = 0;
    uint8_t Left = 0, Right = 0, Middle = 0;
    int16_t PrevX = 0, PrevY = 0;
    uint8_t LeftBefore = 0, RightBefore = 0, MiddleBefore = 0;
    uint8_t LeftPressed = 0, RightPressed = 0, MiddlePressed = 0;
    uint8_t LeftReleased = 0, RightReleased = 0, MiddleReleased = 0;
    uint8_t WheelDown = 0, WheelUp = 0;
    uint8_t WheelDownEnded = 0, WheelUpEnded = 0;
    uint8_t WheelDownFresh = 0, WheelUpFresh = 0;
    // The window reported a press or a release of the button since the previous tick: a click whose
    // press and release both fall between two ticks still counts, once.
    uint8_t LeftDownSeen = 0, RightDownSeen = 0, MiddleDownSeen = 0;
    uint8_t LeftUpSeen = 0, RightUpSeen = 0, MiddleUpSeen = 0;
};
extern TMouseState MouseState;

// The window's events. Shift: bit 0 Shift, bit 1 Alt, bit 2 Ctrl.
void FormKeyDown(uint16_t Key, uint8_t Shift);
// A key down of the window with the text it typed (UTF-8, empty for none): a key as FormKeyDown's, whose
// typed character is the text's first (more characters follow as FormKeyPress's).
void FormKeyDownTyped(uint16_t Key, uint8_t Shift, const std::string &Text);
// Text the window typed without a key (UTF-8): each character is offered to the text editors as a key
// press of its own (KeyTypedText).
void FormKeyPress(const std::string &Text);
void FormKeyUp(uint16_t Key, uint8_t Shift);
// Button: 1 left, 2 right, 3 middle.
void Panel1MouseDown(int Button, int X, int Y);
void Panel1MouseUp(int Button, int X, int Y);
void Panel1MouseMove(int X, int Y);
void FormMouseWheelDown();
void FormMouseWheelUp();

void InitKeyQueues();
void UpdateKeyStates();
void MouseToKeyCodes();
void JoystickToKeyCodes();
void SaveMousePos();
void ResetInputState();
// Clears the key tables, the queue counts and the last modifier set (when a map is freed).
void ClearKeyTables();
bool IsNumLockOn();
// The keypad's digit codes as the navigation keys (with Num Lock on they arrive as digits).
uint16_t MapKeypadKey(uint16_t Key);

// Keys pressed in the menus while the key of this frame is still waiting in LastKey: each is offered to
// the menus in order, the oldest as the next frame's LastKey, and the text editors take all that wait
// (UseTypedKeys). At most this many wait: far more than a person types between two ticks, however slow a
// tick; a key past them is lost, and said so on the terminal.
constexpr int TypedKeyCapacity = 1024;
struct TTypedKey {
    uint16_t Code;
    uint8_t Shift;
    int16_t Text; // as LastKeyText
};
// A ring: the oldest waiting key at TypedKeyFirst, TypedKeyCount of them.
extern TTypedKey TypedKeyQueue[TypedKeyCapacity];
extern int32_t TypedKeyFirst;
extern int32_t TypedKeyCount;
// Keys lost since the waiting keys were last cleared (the queue was full).
extern int32_t TypedKeysLost;
int32_t TypedKeysWaiting();
// Runs `use` on the frame's key (LastKey) and then, while it uses them, on each key waiting behind it in
// turn, as LastKey, so that an editor takes in one frame all that was typed since the last. `use` answers
// whether it used LastKey, which is then cleared. Shift, Ctrl, Alt and Caps Lock that typed nothing are
// passed over: they only change what the other keys type. The first key it leaves stays for the screen when
// it is the frame's own; one taken from the waiting keys goes back to wait for the next frame. True when
// `use` used a key.
bool UseTypedKeys(const std::function<bool()> &use);

// The device a local player plays with: a joystick device (JoyStick or JoyPad) while no joystick is
// attached plays with the keyboard alone (the player's KeybOnly set), so that the player can move.
uint16_t DeviceInUse(uint16_t Device);

// The chat line being typed.
extern std::string ChatText;
