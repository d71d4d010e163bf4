#include "core/game_state.h"
#include "core/input.h"
#include "core/settings.h"
#include "frontend/menu_helpers.h"

#include "tests/support/game_state_test.h"
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {
class InputTest : public GameStateTest {
protected:
    void SetUp() override {
        InitKeyQueues();
        InputEnabled = 1;
        InMenu = 0;
        Paused = 0;
        NumLockState = false;
    }
    void Tap(uint16_t key) {
        FormKeyDown(key, 0);
        FormKeyUp(key, 0);
    }
};

TEST_F(InputTest, TappedKeysAreDownForExactlyOneStep) {
    Tap('A');
    UpdateKeyStates();
    EXPECT_EQ(KeyDownTable[uint8_t{'A'}], 1);
    Tap('B');
    UpdateKeyStates();
    EXPECT_EQ(KeyDownTable[uint8_t{'A'}], 0);
    EXPECT_EQ(KeyDownTable[uint8_t{'B'}], 1);
    UpdateKeyStates();
    EXPECT_EQ(KeyDownTable[uint8_t{'B'}], 0);
}

TEST_F(InputTest, HeldKeyChangesOnlyWithItsEvents) {
    FormKeyDown('W', 0);
    for (int i = 0; i < 3; ++i) {
        UpdateKeyStates();
        EXPECT_EQ(KeyDownTable[uint8_t{'W'}], 1);
    }
    FormKeyUp('W', 0);
    UpdateKeyStates();
    EXPECT_EQ(KeyDownTable[uint8_t{'W'}], 0);
}

TEST_F(InputTest, PressedEdgeThroughThePreviousTable) {
    FormKeyDown('5', 0);
    UpdateKeyStates();
    UpdateKeyStates(); // the previous step's events record their state before this step
    EXPECT_EQ(KeyPrevDown[uint8_t{'5'}], 1);
}

TEST_F(InputTest, KeypadWithNumLockGivesNavigationCodes) {
    NumLockState = true;
    FormKeyDown(96 + 8, 0);
    EXPECT_EQ(LastKey, 38);
    UpdateKeyStates();
    EXPECT_EQ(KeyDownTable[38], 1);
    for (auto [pad, nav] : {std::pair{96, 45}, {97, 35}, {101, 12}, {105, 33}, {110, 46}, {107, 107}})
        EXPECT_EQ(MapKeypadKey(static_cast<uint16_t>(pad)), nav);
}

TEST_F(InputTest, QueueIsBoundedAndIdleInMenus) {
    for (int i = 0; i < 2000; ++i)
        FormKeyDown('Q', 0); // auto-repeat
    EXPECT_EQ(KeyEventCount, KeyQueueSize);
    UpdateKeyStates();
    InMenu = 1;
    for (int i = 0; i < 2000; ++i)
        FormKeyDown('Q', 0);
    EXPECT_EQ(KeyEventCount, 1); // one entry per key while no step runs
    EXPECT_EQ(LastKey, 'Q');     // menus read single presses
}

TEST_F(InputTest, KeysChangedWhileNoStepRunsHaveTheirLastStateAfterwards) {
    uint8_t *const flags[] = {&Paused, &InMenu};
    for (uint8_t *flag : flags) {
        InitKeyQueues();
        FormKeyDown('W', 0); // held into the pause or the menu
        FormKeyDown('E', 0);
        UpdateKeyStates();
        UpdateKeyStates();
        ASSERT_EQ(KeyDownTable[uint8_t{'W'}], 1);
        *flag = 1;
        FormKeyUp('W', 0);   // released meanwhile
        FormKeyUp('E', 0);   // released,
        FormKeyDown('E', 0); // pressed again and held
        FormKeyDown('T', 0); // tapped meanwhile
        FormKeyUp('T', 0);
        for (int i = 0; i < 600; ++i) // auto-repeat
            FormKeyDown('R', 0);
        *flag = 0;
        UpdateKeyStates();
        EXPECT_EQ(KeyDownTable[uint8_t{'W'}], 0) << (flag == &Paused ? "pause" : "menu");
        EXPECT_EQ(KeyDownTable[uint8_t{'E'}], 1);
        EXPECT_EQ(KeyDownTable[uint8_t{'T'}], 0);
        EXPECT_EQ(KeyDownTable[uint8_t{'R'}], 1);
        UpdateKeyStates();
        EXPECT_EQ(KeyDownTable[uint8_t{'E'}], 1);
        EXPECT_EQ(KeyDownTable[uint8_t{'R'}], 1);
    }
}

TEST_F(InputTest, WheelNotchIsOnePressAndOneRelease) {
    FormMouseWheelUp();
    MouseToKeyCodes();
    UpdateKeyStates();
    EXPECT_EQ(KeyDownTable[KeyWheelUp], 1);
    MouseToKeyCodes();
    UpdateKeyStates();
    EXPECT_EQ(KeyDownTable[KeyWheelUp], 0);
}

TEST_F(InputTest, MouseButtonsBecomeKeyCodesInPlayAndLastKeyInMenus) {
    Panel1MouseDown(2, 10, 20);
    MouseToKeyCodes();
    UpdateKeyStates();
    EXPECT_EQ(KeyDownTable[KeyMouse2], 1);
    EXPECT_EQ(MouseState.X, 10);
    Panel1MouseUp(2, 10, 20);
    MouseToKeyCodes();
    UpdateKeyStates();
    EXPECT_EQ(KeyDownTable[KeyMouse2], 0);

    InMenu = 1;
    LastKey = 0;
    Panel1MouseDown(1, 0, 0);
    MouseToKeyCodes();
    EXPECT_EQ(LastKey, KeyMouse1);
}

TEST_F(InputTest, ChatLineKeys) {
    // Enter alone starts nothing; Ctrl+Enter starts the first player's line; Escape cancels it.
    FormKeyDown(13, 0);
    EXPECT_EQ(ChatInput, 0);
    FormKeyDown(13, 4);
    EXPECT_EQ(ChatInput, 1);
    FormKeyDown(27, 0);
    EXPECT_EQ(ChatInput, 0);
    EXPECT_EQ(InGameMenu, 0);
    FormKeyDown(27, 0);
    EXPECT_EQ(InGameMenu, 1);
    EXPECT_EQ(MenuState, 12);
    // Tab starts nothing outside a split-screen game.
    InGameMenu = 0;
    FormKeyDown(9, 4);
    EXPECT_EQ(ChatInput, 0);
}

TEST_F(InputTest, TheInGameMenuOpensOnAPlayersPageTheGameHas) {
    // The options were left on the second player's page by a split-screen game.
    const struct {
        const char *Case;
        uint8_t Net, Split, Page;
    } cases[] = {
        {"one player", 0, 0, 1},
        {"network game, one player here", 1, 0, 1},
        {"two players on this computer", 1, 1, 0},
    };
    for (const auto &c : cases) {
        NetGame = c.Net;
        SplitScreen = c.Split;
        InGameMenu = 0;
        OptionsPlayerOne = 0;
        GameConfig.Device1 = 0;
        GameConfig.Device2 = 3;
        SelectKeyBindingSet();
        FormKeyDown(27, 0);
        EXPECT_EQ(InGameMenu, 1) << c.Case;
        EXPECT_EQ(OptionsPlayerOne, c.Page) << c.Case;
        EXPECT_EQ(KeyBindingSet, c.Page ? &GameConfig.KeySets1[0] : &GameConfig.KeySets2[3]) << c.Case;
    }
    NetGame = SplitScreen = InGameMenu = 0;
    OptionsPlayerOne = 1;
}

TEST_F(InputTest, NoGameKeysBeforeStartUpEnds) {
    InputEnabled = 0;
    FormKeyDown('A', 0);
    EXPECT_EQ(LastKey, 'A');
    EXPECT_EQ(KeyEventCount, 0);
}

TEST_F(InputTest, PauseKeyRequestsAPause) {
    FormKeyDown(19, 0);
    EXPECT_EQ(PauseRequested, 1);
}
} // namespace

// A click shorter than a tick (a tap, a click during a slow frame): the window reported its press and its
// release before the tick, and the tick sees both, once.
TEST_F(InputTest, AClickWithinOneTickCountsOnce) {
    // In the menus: this tick's press and release, and the button's code for the frame.
    InMenu = 1;
    MouseState = TMouseState{};
    Panel1MouseDown(1, 10, 10);
    Panel1MouseUp(1, 10, 10);
    MouseToKeyCodes();
    EXPECT_EQ(MouseState.LeftPressed, 1);
    EXPECT_EQ(MouseState.LeftReleased, 1);
    EXPECT_EQ(LastKey, KeyMouse1);
    MouseToKeyCodes();
    EXPECT_EQ(MouseState.LeftPressed, 0);
    EXPECT_EQ(MouseState.LeftReleased, 0);

    // In play: down for one step, up at the next.
    InMenu = 0;
    Panel1MouseDown(2, 10, 10);
    Panel1MouseUp(2, 10, 10);
    MouseToKeyCodes();
    UpdateKeyStates();
    EXPECT_EQ(KeyDownTable[KeyMouse2], 1);
    MouseToKeyCodes();
    UpdateKeyStates();
    EXPECT_EQ(KeyDownTable[KeyMouse2], 0);

    // Released and pressed again within a tick: still held, the button stays down.
    Panel1MouseDown(1, 10, 10);
    MouseToKeyCodes();
    UpdateKeyStates();
    Panel1MouseUp(1, 10, 10);
    Panel1MouseDown(1, 10, 10);
    for (int i = 0; i < 2; ++i) {
        MouseToKeyCodes();
        UpdateKeyStates();
        EXPECT_EQ(KeyDownTable[KeyMouse1], 1) << i;
    }
}

// Keys typed faster than the menu frames run: LastKey holds one key a frame, the others wait their turn,
// each with its own Shift.
TEST_F(InputTest, KeysTypedWithinOneMenuFrameEachGetAFrameInOrder) {
    InMenu = 1;
    MouseState = TMouseState{};
    LastKey = 0; // the last frame took its key
    auto type = [](const std::string &text) {
        for (char c : text) {
            const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
            const auto code = static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(c)));
            FormKeyDown(code, upper ? 1 : 0);
            FormKeyUp(code, upper ? 1 : 0);
        }
    };
    // A menu frame: the tick's mouse and keys, the screens take LastKey, the frame clears it.
    auto frames = [](int n) {
        std::string seen;
        for (int i = 0; i < n; ++i) {
            MouseToKeyCodes();
            if (LastKey >= 'A' && LastKey <= 'Z')
                seen += (ShiftState & 1) ? char(LastKey) : char(std::tolower(LastKey));
            else if (LastKey != 0)
                seen += '*';
            LastKey = 0;
        }
        return seen;
    };
    type("Aldric");
    EXPECT_EQ(LastKey, 'A');
    EXPECT_EQ(TypedKeysWaiting(), 5);
    EXPECT_EQ(frames(8), "Aldric");
    EXPECT_EQ(TypedKeysWaiting(), 0);

    // A click takes the frame it came in; the key it met waits for the next one.
    type("Ed");
    Panel1MouseDown(1, 10, 10);
    Panel1MouseUp(1, 10, 10);
    EXPECT_EQ(frames(4), "*Ed");

    // The waiting keys are bounded, and go when the menu or a level begins.
    type(std::string(2 * TypedKeyCapacity, 'x'));
    EXPECT_EQ(TypedKeysWaiting(), TypedKeyCapacity);
    ResetInputState();
    EXPECT_EQ(TypedKeysWaiting(), 0);

    // In play there is no frame to wait for: the newest key is the last one.
    InMenu = 0;
    LastKey = 0;
    type("XY");
    EXPECT_EQ(LastKey, 'Y');
    EXPECT_EQ(TypedKeysWaiting(), 0);
}

// When a menu or a level begins, the left and right buttons start afresh (a press the window reported
// but no tick has seen yet included), while the middle button keeps all it had.
TEST_F(InputTest, TheInputResetClearsTheLeftAndRightButtonsAndKeepsTheMiddle) {
    TMouseState &m = MouseState;
    const struct {
        uint8_t *Field;
        const char *Name;
        uint8_t After;
    } fields[] = {
        {&m.Left, "Left", 0},
        {&m.LeftBefore, "LeftBefore", 0},
        {&m.LeftPressed, "LeftPressed", 0},
        {&m.LeftReleased, "LeftReleased", 0},
        {&m.LeftDownSeen, "LeftDownSeen", 0},
        {&m.LeftUpSeen, "LeftUpSeen", 0},
        {&m.Right, "Right", 0},
        {&m.RightBefore, "RightBefore", 0},
        {&m.RightPressed, "RightPressed", 0},
        {&m.RightReleased, "RightReleased", 0},
        {&m.RightDownSeen, "RightDownSeen", 0},
        {&m.RightUpSeen, "RightUpSeen", 0},
        {&m.Middle, "Middle", 1},
        {&m.MiddleBefore, "MiddleBefore", 1},
        {&m.MiddlePressed, "MiddlePressed", 1},
        {&m.MiddleReleased, "MiddleReleased", 1},
        {&m.MiddleDownSeen, "MiddleDownSeen", 1},
        {&m.MiddleUpSeen, "MiddleUpSeen", 1},
    };
    for (const auto &f : fields)
        *f.Field = 1;
    FormKeyDown('A', 0);
    ResetInputState();
    for (const auto &f : fields)
        EXPECT_EQ(*f.Field, f.After) << f.Name;
    EXPECT_EQ(KeyRawDown[uint8_t{'A'}], 0);

    // A left click the window reported just before the reset is not seen after it; a middle one is.
    m = TMouseState{};
    Panel1MouseDown(1, 10, 10);
    Panel1MouseUp(1, 10, 10);
    Panel1MouseDown(3, 10, 10);
    Panel1MouseUp(3, 10, 10);
    ResetInputState();
    MouseToKeyCodes();
    UpdateKeyStates();
    EXPECT_EQ(KeyDownTable[KeyMouse1], 0);
    EXPECT_EQ(KeyDownTable[KeyMouse3], 1);
}
