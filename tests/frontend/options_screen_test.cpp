// The options screen driven as a person drives it: every control changes its setting and "game.ini" keeps
// it for the next run; the devices the other local player holds cannot be chosen; a key binding waits
// for its key and takes it (mouse buttons and the wheel too) unless the key belongs to the menus; closing
// the in-game options hands the bindings to the local players. Also the gamma ramp and the key names.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/input.h"
#include "core/joystick.h"
#include "core/main_loop.h"
#include "core/players.h"
#include "core/settings.h"
#include "frontend/gamma_ramp.h"
#include "frontend/key_binding.h"
#include "frontend/key_names.h"
#include "frontend/menu.h"
#include "frontend/menu_screens.h"
#include "frontend/options_screen.h"
#include "media/sound.h"
#include "media/sound_engine.h"
#include "platform/audio_fake.h"
#include "render/draw_record.h"
#include "tests/support/game_state_test.h"
#include "tests/support/menu_driver.h"
#include "tests/support/temp_dir.h"

namespace {

void NoGameStep() {}

class OptionsScreenTest : public GameStateTest {
protected:
    void SetUp() override {
        InstallMenuFixtureFrames();
        DataPath = dir.Path();
        PakPath = DataPath;
        // The volumes follow the sliders only while the sound is on. An earlier test of this process may
        // have found no sound device and left the game silent; the fake device here always works.
        SoundEnabled = 1;
        SoundsInit(std::make_unique<FakeAudioDevice>());
        GameIniPath = dir.File("game.ini");
        GameConfig = TGameConfig{};
        LoadGameIni();
        TickCalls.MenuFrame = &MenuFrameWithoutRequests;
        // Over a running game the options are drawn by the game's frame; no level runs here.
        TickCalls.Draw_Game = &MenuFrameWithoutRequests;
        TickCalls.GameFrame = &NoGameStep;
        MenuRequests = TMenuRequests{};
        InMenu = 1;
        InGameMenu = 0;
        NetGame = SplitScreen = 0;
        OptionsPlayerOne = 1;
        OpenOptionsScreen();
        Show(msOptions);
    }
    void TearDown() override { SoundSystem.reset(); }
    void Show(uint16_t state) {
        MenuState = state;
        driver.Ticks(2);
    }
    // A drag along a slider: pressed at From, moved to To and released there.
    void Drag(int fromX, int y, int toX) {
        driver.Move(fromX, y);
        Panel1MouseDown(1, fromX, y);
        driver.Ticks(1);
        driver.Move(toX, y);
        Panel1MouseUp(1, toX, y);
        driver.Ticks(1);
    }
    void Click(const std::string &text) { ASSERT_TRUE(driver.ClickText(text)) << text; }
    TempDir dir;
    TMenuDriver driver;
};

const TDrawnItem *Knob(int n) {
    for (const TDrawnItem &i : DrawRecord.Items)
        if (i.Frame == 34 && n-- == 0)
            return &i;
    return nullptr;
}

} // namespace

TEST_F(OptionsScreenTest, EachControlChangesItsSettingAndTheFileKeepsIt) {
    ASSERT_EQ(GameConfig.ColorDepth, 16);
    Click("Switch To 32-bit Color Mode");
    EXPECT_EQ(MenuRequests.DepthSwitches, 1) << "the depth changes after the frame, at its end";
    Click("800x600");
    EXPECT_EQ(GameConfig.Split1024, 0);
    Click("Rock Music");
    EXPECT_EQ(MusicStyle, 1);
    EXPECT_NE(ReadTextFile(GameIniPath).find("Music_Style=1"), std::string::npos) << "written at once";
    Click("Switched off");
    EXPECT_EQ(GameConfig.Dubbing, 0);
    Click("Keyboard Only");
    EXPECT_EQ(GameConfig.Device1, DeviceKeybOnly);
    Click("Player 2");
    Click("Joypad");
    EXPECT_EQ(GameConfig.Device2, DeviceJoyPad);

    // The sliders: a press sets the value at once, a drag beyond the track ends at its end, and the knob
    // follows the value.
    Drag(497, 240, 300);
    EXPECT_EQ(SoundVolume, 0);
    Drag(497, 240, 700);
    EXPECT_EQ(SoundVolume, 100);
    ASSERT_NE(Knob(0), nullptr);
    EXPECT_EQ(Knob(0)->X, 433 + 120);
    Drag(689, 240, 600);
    EXPECT_EQ(MusicVolume, 0);
    EXPECT_NE(FindDrawnText("OFF"), nullptr);
    Drag(600, 240, 689);
    EXPECT_EQ(MusicVolume, 0) << "a press beside the track drags nothing";
    Drag(689, 240, 689);
    EXPECT_EQ(MusicVolume, 50);
    Drag(560, 410, 626);
    EXPECT_FLOAT_EQ(GammaCorrection, 1.5f);
    EXPECT_EQ(Knob(2)->X, 532 + 90);

    SaveGameIni();
    GameConfig = TGameConfig{};
    MusicStyle = 2;
    MusicVolume = 55;
    GammaCorrection = 1.0f;
    LoadGameIni();
    EXPECT_EQ(GameConfig.Split1024, 0);
    EXPECT_EQ(MusicStyle, 1);
    EXPECT_EQ(GameConfig.Dubbing, 0);
    EXPECT_EQ(GameConfig.Device1, DeviceKeybOnly);
    EXPECT_EQ(GameConfig.Device2, DeviceJoyPad);
    EXPECT_EQ(MusicVolume, 50);
    EXPECT_FLOAT_EQ(GammaCorrection, 1.5f);

    Click("Set Default Gamma");
    EXPECT_FLOAT_EQ(GammaCorrection, 1.0f);
    driver.Key(27);
    EXPECT_EQ(MenuState, msMainMenu);
}

TEST_F(OptionsScreenTest, OverARunningGameTheDisplayCannotBeChanged) {
    InGameMenu = 1;
    Show(msGameOptions);
    ASSERT_TRUE(driver.ClickText("Switch To 32-bit Color Mode"));
    ASSERT_TRUE(driver.ClickText("800x600"));
    EXPECT_EQ(MenuRequests.DepthSwitches, 0);
    EXPECT_EQ(GameConfig.Split1024, 1);
    EXPECT_EQ(FindDrawnText("800x600")->A, 120);
    Click("Rock Music");
    EXPECT_EQ(MusicStyle, 1);
}

TEST_F(OptionsScreenTest, DevicesTheOtherPlayerHoldsCannotBeChosen) {
    const char *const names[] = {"Mouse With Keyboard", "Joystick With Keyboard", "Joypad", "Keyboard Only"};
    const struct {
        uint16_t Other;
        bool Free[4];
    } rows[] = {
        {DeviceMouse, {false, true, true, true}},
        {DeviceJoyStick, {true, false, false, true}},
        {DeviceJoyPad, {true, false, false, true}},
        {DeviceKeybOnly, {true, true, true, false}},
    };
    for (const auto &row : rows)
        for (uint16_t d = 0; d < 4; ++d) {
            SCOPED_TRACE("other " + std::to_string(row.Other) + ", device " + std::to_string(d));
            GameConfig.Device2 = row.Other;
            // Player 1 holds a device the row leaves free, other than d.
            for (uint16_t c : {DeviceKeybOnly, DeviceMouse, DeviceJoyStick})
                if (c != d && row.Free[c])
                    GameConfig.Device1 = c;
            driver.Ticks(1);
            Click(names[d]);
            EXPECT_EQ(GameConfig.Device1 == d, row.Free[d]);
            EXPECT_EQ(FindDrawnText(names[d])->A, row.Free[d] ? 255 : 90);
        }
}

TEST_F(OptionsScreenTest, ABindingWaitsForItsKey) {
    GameConfig.Device1 = DeviceMouse;
    const uint16_t fight = GameConfig.KeySets1[0].Fight;
    const struct {
        const char *Name;
        void (*Press)();
        uint16_t Bound; // 0: the binding stays
    } cases[] = {
        {"W", [] { FormKeyDown('W', 0); }, 'W'},
        {"Escape", [] { FormKeyDown(27, 0); }, 0},
        {"Ctrl", [] { FormKeyDown(17, 0); }, 0},
        {"digit 5", [] { FormKeyDown('5', 0); }, 0},
        {"right button", [] { Panel1MouseDown(2, 30, 30); }, KeyMouse2},
        {"wheel up", [] { FormMouseWheelUp(); }, KeyWheelUp},
        {"wheel down", [] { FormMouseWheelDown(); }, KeyWheelDown},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        GameConfig.KeySets1[0].Fight = fight;
        driver.Move(30, 30);
        Click("Fight:");
        EXPECT_EQ(KeyBindingWait, &GameConfig.KeySets1[0].Fight);
        EXPECT_EQ(FindDrawnText(KeyName(fight)), nullptr) << "a waiting row shows no key";
        EXPECT_NE(FindDrawnText(KeyWaitText("Fight:")), nullptr) << "the screen says what it waits for";
        c.Press();
        driver.Ticks(1);
        for (int key : {int('W'), 27, 17, int('5')})
            FormKeyUp(static_cast<uint16_t>(key), 0);
        Panel1MouseUp(2, 30, 30);
        driver.Ticks(2);
        EXPECT_EQ(KeyBindingWait, nullptr);
        EXPECT_EQ(GameConfig.KeySets1[0].Fight, c.Bound ? c.Bound : fight);
        EXPECT_EQ(MenuState, msOptions) << "the key the wait took leaves nothing";
        EXPECT_EQ(FindDrawnText(KeyWaitText("Fight:")), nullptr);
        if (c.Bound) {
            EXPECT_NE(FindDrawnText(KeyName(c.Bound)), nullptr);
            EXPECT_NE(ReadTextFile(GameIniPath).find("Dev_Mouse_Fight=" + std::to_string(c.Bound)),
                      std::string::npos)
                << "written at once";
        }
    }
    // Pause and F11 pause and take a screenshot wherever they are pressed; a binding never takes them.
    EXPECT_TRUE(IsReservedKey(19));
    EXPECT_TRUE(IsReservedKey(122));
    EXPECT_FALSE(IsReservedKey(123));

    // A row clicked while another waits takes the wait over.
    const uint16_t special = GameConfig.KeySets1[0].Special;
    Click("Special:");
    Click("Fight:");
    EXPECT_EQ(KeyBindingWait, &GameConfig.KeySets1[0].Fight);
    driver.Key('Q');
    EXPECT_EQ(GameConfig.KeySets1[0].Fight, 'Q');
    EXPECT_EQ(GameConfig.KeySets1[0].Special, special);
}

TEST_F(OptionsScreenTest, KeyboardOnlyShowsItsDirectionsFirst) {
    GameConfig.Device1 = DeviceKeybOnly;
    driver.Ticks(1);
    const TDrawnItem *up = FindDrawnText("Up:"), *fight = FindDrawnText("Fight:"),
                     *chat = FindDrawnText("Chat:");
    ASSERT_TRUE(up && fight && chat);
    EXPECT_EQ(up->Y, 240);
    EXPECT_EQ(fight->Y, 240 + 4 * 16);
    EXPECT_EQ(chat->Y, 512);
    EXPECT_NE(FindDrawnText("Ctrl + Enter"), nullptr);
    GameConfig.Device1 = DeviceMouse;
    driver.Ticks(1);
    EXPECT_EQ(FindDrawnText("Up:"), nullptr);
    EXPECT_EQ(FindDrawnText("Chat:")->Y, 448);
}

TEST_F(OptionsScreenTest, ClosingTheInGameOptionsHandsTheBindingsToTheLocalPlayers) {
    PlayerCount = 2;
    LocalPlayer1 = 0;
    LocalPlayer2 = 1;
    GameConfig.Device1 = DeviceKeybOnly;
    GameConfig.Device2 = DeviceJoyStick;
    GameConfig.KeySets1[DeviceKeybOnly].Up = 'W';
    GameConfig.KeySets1[DeviceKeybOnly].Fight = 'F';
    GameConfig.KeySets2[DeviceJoyStick].ZoomDef = 'Z';
    const auto reset = [] {
        PlayerRecords[0] = TPlayerRec{};
        PlayerRecords[1] = TPlayerRec{};
    };
    reset();
    InGameMenu = 1;
    Show(msGameOptions);
    ASSERT_TRUE(driver.ClickFrame(36));
    EXPECT_EQ(InGameMenu, 0);
    EXPECT_EQ(PlayerRecords[0].KeyBindings[0], 'W') << "up comes first in the record";
    EXPECT_EQ(PlayerRecords[0].KeyBindings[5], 'F');
    EXPECT_EQ(PlayerRecords[0].MouseControl, 0);
    EXPECT_EQ(PlayerRecords[1].KeyBindings[16], 0) << "one local player";

    // Two players at this computer in a network game: both take their bindings.
    reset();
    NetGame = SplitScreen = 1;
    JoystickDevice.Present = 1;
    ApplyKeyBindings();
    EXPECT_EQ(PlayerRecords[0].KeyBindings[0], 'W');
    EXPECT_EQ(PlayerRecords[1].KeyBindings[16], 'Z');
    EXPECT_EQ(PlayerRecords[1].JoystickControl, 1);
    EXPECT_EQ(KeyBindingSet, &GameConfig.KeySets2[DeviceJoyStick]);
    // With no joystick attached the joystick player plays with its keyboard-only set.
    reset();
    JoystickDevice.Present = 0;
    ApplyKeyBindings();
    NetGame = SplitScreen = 0;
    EXPECT_EQ(PlayerRecords[1].KeyBindings[3], GameConfig.KeySets2[DeviceKeybOnly].Right);
    EXPECT_EQ(PlayerRecords[1].JoystickControl, 0);
    EXPECT_EQ(KeyBindingSet, &GameConfig.KeySets2[DeviceKeybOnly]);
    PlayerCount = 0;
}

// A player whose device needs the joystick while none is attached plays with the keyboard-only keys: the
// screen says so and shows those keys, which the player binds there.
TEST_F(OptionsScreenTest, WithoutAJoystickAJoystickPlayersKeyboardKeysAreShown) {
    JoystickDevice.Present = 0;
    OptionsPlayerOne = 0;
    GameConfig.Device2 = DeviceJoyStick;
    driver.Ticks(1);
    EXPECT_NE(FindDrawnText(NoJoystickText), nullptr);
    const TDrawnItem *right = FindDrawnText("Right:");
    ASSERT_NE(right, nullptr);
    EXPECT_NE(FindDrawnText(KeyName(GameConfig.KeySets2[DeviceKeybOnly].Right)), nullptr);
    Click("Right:");
    driver.Key('O');
    EXPECT_EQ(GameConfig.KeySets2[DeviceKeybOnly].Right, 'O');
    EXPECT_EQ(GameConfig.Device2, DeviceJoyStick) << "the chosen device stays for a joystick later";

    JoystickDevice.Present = 1;
    driver.Ticks(1);
    EXPECT_EQ(FindDrawnText(NoJoystickText), nullptr);
    EXPECT_EQ(FindDrawnText("Right:"), nullptr);
    JoystickDevice.Present = 0;
    OptionsPlayerOne = 1;
}

TEST(GammaRamp, TheRampFollowsTheClampedGamma) {
    const struct {
        float Value, Stored;
        int Entry128;
    } cases[] = {
        {1.0f, 1.0f, 128 * 256}, {2.0f, 2.0f, 157 * 256},
        {0.0f, 0.0f, 104 * 256}, {-1.0f, 0.0f, 104 * 256},
        {3.0f, 2.0f, 157 * 256}, {std::numeric_limits<float>::quiet_NaN(), 0.0f, 104 * 256},
    };
    for (const auto &c : cases) {
        ApplyGamma(c.Value);
        EXPECT_FLOAT_EQ(GammaCorrection, c.Stored) << c.Value;
        EXPECT_EQ(GammaRamp.Red[128], c.Entry128) << c.Value;
        EXPECT_EQ(GammaRamp.Blue[128], GammaRamp.Green[128]);
    }
    ApplyGamma(1.0f);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(GammaRamp.Red[i], i * 256) << i;
}

TEST(KeyNames, CodesAndTheirNames) {
    const struct {
        uint16_t Code;
        const char *Name;
    } cases[] = {{9, "#9"},
                 {13, "Enter"},
                 {'7', "7"},
                 {'K', "K"},
                 {100, "NUM 4"},
                 {123, "F12"},
                 {220, "\\"},
                 {226, "\\"},
                 {59991, "Mouse Button 2"},
                 {59993, "Wheel Down"},
                 {59994, "Wheel Up"},
                 {60000, "Joy Button 1"},
                 {60031, "Joy Button 32"},
                 {60032, "#60032"}};
    for (const auto &c : cases)
        EXPECT_EQ(KeyName(c.Code), c.Name) << c.Code;
}
