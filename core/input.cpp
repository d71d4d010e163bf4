#include "core/input.h"

#include "core/err_sites.h"
#include "core/font_map.h"
#include "core/game_frame.h"
#include "core/game_state.h"
#include "core/joystick.h"
#include "core/players.h"
#include "core/pointer_spaces.h"
#include "core/settings.h"
#include "core/tutorial.h"
#include "core/window_layout.h"
#include "data/screenshots.h"
#include "frontend/menu.h"
#include "frontend/menu_helpers.h"
#include "frontend/menu_widgets.h"
#include "media/video.h"
#include "net/chat.h"
#include "net/network.h"
#include "platform/keycodes.h"
#include "platform/window.h"

#include <cstdio>
#include <cstring>

uint8_t KeyRawDown[65536];
uint8_t KeyDownTable[65536];
uint8_t KeyPrevDown[65536];

namespace {
uint16_t QueueA[KeyQueueSize];
uint16_t QueueB[KeyQueueSize];
} // namespace

uint16_t *KeyEventQueue = QueueA;
int32_t KeyEventCount = 0;
uint16_t *StepKeyQueue = QueueB;
int32_t StepKeyCount = 0;
uint16_t KeyUpQueue[KeyQueueSize];
int16_t KeyUpCount = 0;
uint16_t StepKeyUpQueue[KeyQueueSize];
int16_t StepKeyUpCount = 0;

uint16_t LastKey = 0;
int16_t LastKeyText = KeyTextFromTable;
TTypedKey TypedKeyQueue[TypedKeyCapacity];
int32_t TypedKeyFirst = 0;
int32_t TypedKeyCount = 0;
int32_t TypedKeysLost = 0;
uint8_t ShiftState = 0;
uint8_t KeyEventFlag = 0;
int32_t ChatSpeaker = 0;
bool NumLockState = false;
TMouseState MouseState;
std::string ChatText;

namespace {
// Key events are applied by game steps; in menus and while paused no step drains the queue.
bool StepsRun() {
    return !InMenu && !Paused;
}

bool InEventQueue(uint16_t code) {
    for (int32_t i = 0; i < KeyEventCount; ++i)
        if (KeyEventQueue[i] == code)
            return true;
    return false;
}

// Appends to the event queue. The step applies the raw table's state of every queued code, so one
// entry per key carries its last state: while no step runs (and whenever the queue is full) a code
// already queued is not queued again. A release is never lost that way, and the queue holds at most
// one entry per key however long the menu or the pause lasts.
void QueueKey(uint16_t code, uint8_t raw) {
    KeyRawDown[code] = raw;
    if ((!StepsRun() || KeyEventCount >= KeyQueueSize) && InEventQueue(code))
        return;
    if (KeyEventCount < KeyQueueSize)
        KeyEventQueue[KeyEventCount++] = code;
}

bool GameShown() {
    return !InMenu && !TransitionActive && !BhEffectRunning;
}

// A key's release; false when it is deferred. Deferring a release only keeps a tap visible for one step;
// while no step runs the release is simply the key's last state.
bool ReleaseKey(uint16_t code) {
    if (StepsRun() && InEventQueue(code)) {
        // The key-down has not been seen by a step yet: release it one step later.
        if (KeyUpCount < KeyQueueSize)
            KeyUpQueue[KeyUpCount++] = code;
        return false;
    }
    QueueKey(code, 0);
    return true;
}

void ClearTypedKeys() {
    TypedKeyFirst = 0;
    TypedKeyCount = 0;
    TypedKeysLost = 0;
}

// The menu frames run tick after tick and each clears LastKey when it ends: a key pressed while LastKey
// still holds one can wait for the next frame. (The in-game menu, transitions, the logos and videos
// leave LastKey as it is, so there a newer key replaces the older one.)
bool MenuFramesTakeKeys() {
    return InMenu && !TransitionActive && !BhEffectRunning && !LogosRunning && !VideoPlaying;
}

// A key that finds the waiting keys full is lost: the first of a run of them is said on the terminal.
bool TypedKeysFull() {
    if (TypedKeyCount < TypedKeyCapacity)
        return false;
    if (TypedKeysLost++ == 0)
        std::fprintf(stderr, "Typed keys lost: more than %d waited for the menus\n", TypedKeyCapacity);
    return true;
}

void PushTypedKey(uint16_t code, uint8_t shift, int16_t text) {
    if (TypedKeysFull())
        return;
    TypedKeyQueue[(TypedKeyFirst + TypedKeyCount) % TypedKeyCapacity] = {code, shift, text};
    ++TypedKeyCount;
}

// Puts a key back in front of the waiting ones (a mouse button takes its frame first).
void PushTypedKeyFront(uint16_t code, uint8_t shift, int16_t text) {
    if (TypedKeysFull())
        return;
    TypedKeyFirst = (TypedKeyFirst + TypedKeyCapacity - 1) % TypedKeyCapacity;
    TypedKeyQueue[TypedKeyFirst] = {code, shift, text};
    ++TypedKeyCount;
}

// A key press for the menus: into LastKey, or behind the ones waiting when this frame has its key.
void OfferTypedKey(uint16_t code, uint8_t shift, int16_t text) {
    if (MenuFramesTakeKeys() && (LastKey != 0 || TypedKeyCount > 0)) {
        PushTypedKey(code, shift, text);
        return;
    }
    LastKey = code;
    ShiftState = shift;
    LastKeyText = text;
}

// The oldest waiting key as LastKey, when LastKey is free: at the start of a tick, the frame's key.
bool TakeTypedKey() {
    if (LastKey != 0 || TypedKeyCount == 0 || !MenuFramesTakeKeys())
        return false;
    LastKey = TypedKeyQueue[TypedKeyFirst].Code;
    ShiftState = TypedKeyQueue[TypedKeyFirst].Shift;
    LastKeyText = TypedKeyQueue[TypedKeyFirst].Text;
    TypedKeyFirst = (TypedKeyFirst + 1) % TypedKeyCapacity;
    --TypedKeyCount;
    return true;
}

bool IsPseudoKey(uint16_t code) {
    return code >= KeyMouse1;
}

// A mouse button, wheel notch or joystick button for the menus (bindable like a key): it takes this
// frame's LastKey; a typed key waiting there goes back to wait for the next frame.
void OfferPseudoKey(uint16_t code) {
    if (MenuFramesTakeKeys() && LastKey != 0 && !IsPseudoKey(LastKey))
        PushTypedKeyFront(LastKey, ShiftState, LastKeyText);
    LastKey = code;
    LastKeyText = 0;
}

void ClearKeyStates() {
    std::memset(KeyRawDown, 0, sizeof(KeyRawDown));
    std::memset(KeyDownTable, 0, sizeof(KeyDownTable));
    std::memset(KeyPrevDown, 0, sizeof(KeyPrevDown));
}

void StoreMouse(int x, int y) {
    // In a 1024 x 768 split screen the in-game menu and the results screen keep their 800 x 600 layout.
    WindowToPointer(x, y);
    MouseState.X = static_cast<int16_t>(x);
    MouseState.Y = static_cast<int16_t>(y);
}
} // namespace

uint16_t MapKeypadKey(uint16_t Key) {
    // The keypad's digits 0..9 and its point as the keys they share their caps with.
    static const uint16_t nav[10] = {vk::Insert, vk::End,   vk::Down, vk::Next, vk::Left,
                                     vk::Clear,  vk::Right, vk::Home, vk::Up,   vk::Prior};
    if (Key >= vk::Numpad0 && Key < vk::Numpad0 + 10)
        return nav[Key - vk::Numpad0];
    if (Key == vk::Decimal)
        return vk::Delete;
    return Key;
}

bool IsNumLockOn() {
    return NumLockState;
}

void InitKeyQueues() {
    SetErrSite(60);
    KeyEventQueue = QueueA;
    StepKeyQueue = QueueB;
    ClearKeyTables();
}

void ClearKeyTables() {
    ClearKeyStates();
    ClearTypedKeys();
    KeyEventCount = 0;
    StepKeyCount = 0;
    KeyUpCount = 0;
    StepKeyUpCount = 0;
    KeyEventFlag = 0;
}

namespace {
// A character typed without a key of its own.
void TypeCharacter(uint8_t c) {
    OfferTypedKey(KeyTypedText, 0, c);
    if (InputEnabled && ChatInput)
        EditLine(ChatText, 600);
}

void KeyDown(uint16_t Key, uint8_t Shift, int16_t Text) {
    SetErrSite(61);
    if (Key == vk::Escape) {
        if (LogosRunning && GameConfig.EscSkipsLogos != 0)
            SkipLogos();
        if (VideoPlaying)
            SkipVideo();
    }
    uint16_t code = IsNumLockOn() ? MapKeypadKey(Key) : Key;
    OfferTypedKey(code, Shift, Text);
    if (!InputEnabled)
        return;
    if (ChatInput)
        EditLine(ChatText, 600);
    if (TutorialMode && Key == vk::Return && TutorialWaiting)
        TutorialEnterPressed = 1;
    QueueKey(code, 1);
    KeyEventFlag = Shift;

    switch (code) {
    case vk::Escape:
        // It ends a line being typed (a held level's tick must not take it for leaving), or opens the
        // in-game menu; a level held for the loading of a network game's computers leaves with it instead.
        if (ChatInput) {
            ChatInput = 0;
            LastKey = 0;
        } else if (GameShown() && !InGameMenu && !NetLevelHeld()) {
            MenuState = msGameOptions;
            InGameMenu = 1;
            LastKey = 0;
            // A game with one player on this computer has no second player's page to open on.
            if (!(NetGame && SplitScreen) && OptionsPlayerOne != 1) {
                OptionsPlayerOne = 1;
                SelectKeyBindingSet();
            }
            if (SplitScreenIs1024()) {
                int x = MouseState.X, y = MouseState.Y;
                WindowToMenu(x, y);
                MouseState.X = static_cast<int16_t>(x);
                MouseState.Y = static_cast<int16_t>(y);
            }
        }
        break;
    case vk::Return:
    case vk::Tab:
        if (code == vk::Tab && !(NetGame && SplitScreen))
            break;
        if (!GameShown())
            break;
        if (!ChatInput && (Shift & 4)) {
            ChatSpeaker = code == vk::Return ? LocalPlayer1 : LocalPlayer2;
            ChatInput = 1;
            ChatText.clear();
        } else if (ChatInput && code == vk::Return) {
            ChatInput = 0;
            LastKey = 0;
            if (!ChatText.empty())
                SayChatMessage(-1, ChatText, static_cast<uint8_t>(ChatSpeaker), -1);
            // The Enter that ended the line is no game key.
            if (KeyEventCount > 0 && KeyEventQueue[KeyEventCount - 1] == vk::Return)
                --KeyEventCount;
            KeyRawDown[vk::Return] = 0;
        }
        break;
    case vk::Pause:
        TogglePause();
        break;
    case vk::F11:
        SaveScreenshot();
        break;
    default:
        break;
    }
}
} // namespace

void FormKeyDown(uint16_t Key, uint8_t Shift) {
    KeyDown(Key, Shift, KeyTextFromTable);
}

void FormKeyDownTyped(uint16_t Key, uint8_t Shift, const std::string &Text) {
    const std::string typed = Utf8ToCp1250(Text);
    KeyDown(Key, Shift, typed.empty() ? int16_t(0) : int16_t(static_cast<uint8_t>(typed[0])));
    for (size_t i = 1; i < typed.size(); ++i)
        TypeCharacter(static_cast<uint8_t>(typed[i]));
}

void FormKeyPress(const std::string &Text) {
    for (char c : Utf8ToCp1250(Text))
        TypeCharacter(static_cast<uint8_t>(c));
}

void FormKeyUp(uint16_t Key, uint8_t Shift) {
    SetErrSite(62);
    if (!InputEnabled)
        return;
    uint16_t code = IsNumLockOn() ? MapKeypadKey(Key) : Key;
    if (ReleaseKey(code))
        KeyEventFlag = Shift;
}

void UpdateKeyStates() {
    SetErrSite(63);
    for (int32_t i = 0; i < StepKeyCount; ++i)
        KeyPrevDown[StepKeyQueue[i]] = KeyDownTable[StepKeyQueue[i]];
    for (int16_t i = 0; i < StepKeyUpCount; ++i)
        KeyDownTable[StepKeyUpQueue[i]] = 0;
    std::memcpy(StepKeyUpQueue, KeyUpQueue, sizeof(uint16_t) * static_cast<size_t>(KeyUpCount));
    StepKeyUpCount = KeyUpCount;
    KeyUpCount = 0;
    for (int32_t i = 0; i < KeyEventCount; ++i)
        KeyDownTable[KeyEventQueue[i]] = KeyRawDown[KeyEventQueue[i]];
    StepKeyCount = KeyEventCount;
    std::swap(KeyEventQueue, StepKeyQueue);
    KeyEventCount = 0;
}

void MouseToKeyCodes() {
    SetErrSite(64);
    TMouseState &m = MouseState;
    // A press or release the window reported counts even when the button is back where it was: a
    // click shorter than a tick is a press and a release in the same tick.
    auto edge = [](uint8_t held, uint8_t &before, uint8_t &pressed, uint8_t &released, uint8_t &downSeen,
                   uint8_t &upSeen) {
        pressed = (held && !before) || downSeen;
        released = (before && !held) || upSeen;
        before = held;
        downSeen = upSeen = 0;
    };
    edge(m.Left, m.LeftBefore, m.LeftPressed, m.LeftReleased, m.LeftDownSeen, m.LeftUpSeen);
    edge(m.Right, m.RightBefore, m.RightPressed, m.RightReleased, m.RightDownSeen, m.RightUpSeen);
    edge(m.Middle, m.MiddleBefore, m.MiddlePressed, m.MiddleReleased, m.MiddleDownSeen, m.MiddleUpSeen);

    m.WheelDownEnded = 0;
    m.WheelUpEnded = 0;
    auto wheel = [](uint8_t &notch, uint8_t &fresh, uint8_t &ended) {
        if (notch && !fresh) {
            notch = 0;
            ended = 1;
        } else if (notch && fresh) {
            fresh = 0;
        }
    };
    wheel(m.WheelDown, m.WheelDownFresh, m.WheelDownEnded);
    wheel(m.WheelUp, m.WheelUpFresh, m.WheelUpEnded);

    const struct {
        uint8_t held, pressed, released;
        uint16_t code;
    } buttons[] = {{m.Left, m.LeftPressed, m.LeftReleased, KeyMouse1},
                   {m.Right, m.RightPressed, m.RightReleased, KeyMouse2},
                   {m.Middle, m.MiddlePressed, m.MiddleReleased, KeyMouse3}};
    if (!InMenu && !InGameMenu) {
        // Released and pressed again within the tick, and still held: the button stays down.
        auto again = [](const auto &b) { return b.held && b.pressed && b.released; };
        for (const auto &b : buttons)
            if (again(b))
                QueueKey(b.code, 0);
        for (const auto &b : buttons)
            if (b.pressed)
                QueueKey(b.code, 1);
        if (m.WheelDown)
            QueueKey(KeyWheelDown, 1);
        if (m.WheelUp)
            QueueKey(KeyWheelUp, 1);
        // A press and its release in the same tick: the step sees the press, the next one the release.
        for (const auto &b : buttons)
            if (b.released && !again(b))
                ReleaseKey(b.code);
        if (m.WheelDownEnded && !m.WheelDown)
            QueueKey(KeyWheelDown, 0);
        if (m.WheelUpEnded && !m.WheelUp)
            QueueKey(KeyWheelUp, 0);
    } else {
        TakeTypedKey();
        // The last one that applies is the frame's key.
        uint16_t code = 0;
        for (const auto &b : buttons)
            if (b.pressed)
                code = b.code;
        if (m.WheelDown)
            code = KeyWheelDown;
        if (m.WheelUp)
            code = KeyWheelUp;
        if (code != 0)
            OfferPseudoKey(code);
    }
}

void JoystickToKeyCodes() {
    SetErrSite(65);
    TJoystickDevice &joy = JoystickDevice;
    if (!joy.Present)
        return;
    int lowestPressed = -1;
    for (int b = 0; b < joy.ButtonCount; ++b) {
        joy.ButtonsBefore[b] = joy.ButtonsNow[b];
        joy.ButtonsNow[b] = JoystickButtonIsDown(b) ? 255 : 0;
        joy.ButtonsPressed[b] = (joy.ButtonsNow[b] && !joy.ButtonsBefore[b]) ? 255 : 0;
        joy.ButtonsReleased[b] = (joy.ButtonsBefore[b] && !joy.ButtonsNow[b]) ? 255 : 0;
        if (joy.ButtonsPressed[b] && lowestPressed < 0)
            lowestPressed = b;
    }
    if (InMenu || InGameMenu) {
        if (lowestPressed >= 0)
            OfferPseudoKey(static_cast<uint16_t>(KeyJoyButton0 + lowestPressed));
        if (InMenu)
            return;
    }
    for (int b = 0; b < joy.ButtonCount; ++b) {
        if (joy.ButtonsPressed[b])
            QueueKey(static_cast<uint16_t>(KeyJoyButton0 + b), 1);
        if (joy.ButtonsReleased[b])
            QueueKey(static_cast<uint16_t>(KeyJoyButton0 + b), 0);
    }
}

void SaveMousePos() {
    MouseState.PrevX = MouseState.X;
    MouseState.PrevY = MouseState.Y;
}

void ResetInputState() {
    SetErrSite(66);
    TMouseState &m = MouseState;
    m.Left = m.Right = 0;
    m.LeftBefore = m.RightBefore = 0;
    m.LeftPressed = m.RightPressed = 0;
    m.LeftReleased = m.RightReleased = 0;
    m.LeftDownSeen = m.RightDownSeen = 0;
    m.LeftUpSeen = m.RightUpSeen = 0;
    ClearKeyStates();
    ClearTypedKeys();
}

void Panel1MouseDown(int Button, int X, int Y) {
    StoreMouse(X, Y);
    if (Button == 1)
        MouseState.Left = MouseState.LeftDownSeen = 1;
    else if (Button == 2)
        MouseState.Right = MouseState.RightDownSeen = 1;
    else if (Button == 3)
        MouseState.Middle = MouseState.MiddleDownSeen = 1;
}

void Panel1MouseUp(int Button, int X, int Y) {
    StoreMouse(X, Y);
    if (Button == 1) {
        MouseState.Left = 0;
        MouseState.LeftUpSeen = 1;
    } else if (Button == 2) {
        MouseState.Right = 0;
        MouseState.RightUpSeen = 1;
    } else if (Button == 3) {
        MouseState.Middle = 0;
        MouseState.MiddleUpSeen = 1;
    }
}

void Panel1MouseMove(int X, int Y) {
    // A split-screen player's pointer stays in the upper view.
    if (NetGame && SplitScreen && GameShown() && !InGameMenu && Y > ScreenHeight / 2) {
        int half = ScreenHeight / 2;
        WarpMouse(X, half);
        Y = half;
    }
    StoreMouse(X, Y);
}

void FormMouseWheelDown() {
    MouseState.WheelDown = 1;
    MouseState.WheelDownFresh = 1;
}

void FormMouseWheelUp() {
    MouseState.WheelUp = 1;
    MouseState.WheelUpFresh = 1;
}

int32_t TypedKeysWaiting() {
    return TypedKeyCount;
}

bool UseTypedKeys(const std::function<bool()> &use) {
    bool used = false;
    // A key that typed nothing and only changes what the others type (a capital's Shift) is passed over.
    auto take = [&] {
        const bool modifier = (LastKey == vk::Shift || LastKey == vk::Control || LastKey == vk::Menu ||
                               LastKey == vk::Capital) &&
                              LastKeyText <= 0;
        if (!modifier && !use())
            return false;
        used = used || !modifier;
        LastKey = 0;
        return true;
    };
    if (LastKey == 0 || !take())
        return false;
    while (TakeTypedKey()) {
        if (!take()) {
            // Not this editor's: the key waits for the next frame, before the ones typed after it.
            PushTypedKeyFront(LastKey, ShiftState, LastKeyText);
            LastKey = 0;
            break;
        }
    }
    return used;
}

uint16_t DeviceInUse(uint16_t Device) {
    const bool joystick = Device == DeviceJoyStick || Device == DeviceJoyPad;
    return joystick && !JoystickDevice.Present ? uint16_t(DeviceKeybOnly) : Device;
}
