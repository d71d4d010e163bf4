// The options screen, from the main menu, from the lobby and over a running game: the colour depth, the
// split-screen window size, the master and music volumes, the music style, the hero voices, the gamma
// and, for each local player, the controller device and its key bindings.
#include "frontend/options_screen.h"

#include <algorithm>
#include <string>

#include "core/game_state.h"
#include "core/input.h"
#include "core/pointer_spaces.h"
#include "core/settings.h"
#include "data/graphics_sets.h"
#include "frontend/gamma_ramp.h"
#include "frontend/key_binding.h"
#include "frontend/menu.h"
#include "frontend/menu_layout.h"
#include "frontend/menu_screens.h"
#include "frontend/menu_sounds.h"
#include "frontend/menu_widgets.h"
#include "frontend/texts.h"
#include "media/music.h"
#include "media/sound.h"
#include "render/draw_record.h"
#include "render/font_text.h"
#include "render/menu_sprites.h"

uint8_t SoundVolumeDrag = 0;
uint8_t MusicVolumeDrag = 0;
uint8_t GammaDrag = 0;

namespace {

constexpr uint16_t KeyEscape = 27;
constexpr int16_t FrameTitle = 2, FrameBack = 17, FrameSliderTrack = 33, FrameSliderKnob = 34;
constexpr int16_t FrameQuitGame = 35, FrameContinue = 36;
// The first colour component of a choice under the pointer, and of the current device under it.
constexpr uint8_t HoverRed = 120, CurrentDeviceHoverRed = 220;
// A device the other local player holds: dimmed, also under the pointer.
constexpr uint8_t TakenDeviceAlpha = 90;
constexpr int16_t SliderWidth = 120;

// A text of the screen, left-aligned: drawn in the menu colour at Alpha, with HoverRed as its first colour
// component while the pointer is over it; true on a left press over it.
bool Choice(const std::string &text, int16_t x, int16_t y, uint8_t alpha, uint8_t hoverRed) {
    const int16_t right = static_cast<int16_t>(x + TextWidth(text));
    const bool hovered = MouseInRect(x, static_cast<int16_t>(y + 7), right, static_cast<int16_t>(y + 22));
    DrawText(text, x, y, hovered ? hoverRed : MenuTextR, MenuTextG, MenuTextB, alpha);
    RecordHoverBox(x, y + 7, right, y + 22);
    return hovered && MouseState.LeftPressed;
}

void Label(const std::string &text, int16_t x, int16_t y, uint8_t alpha = 255) {
    DrawText(text, x, y, MenuTextR, MenuTextG, MenuTextB, alpha);
}

void Mark(int16_t x, int16_t y, uint8_t alpha = 255) {
    Label("~", x, y, alpha);
}

// One of several choices: the current one plain with the mark at MarkX, the others pressable. True when
// another one was pressed (with the click).
bool OneOf(const std::string &text, int16_t x, int16_t y, int16_t markX, bool current) {
    if (current) {
        Mark(markX, y);
        Label(text, x, y);
        return false;
    }
    if (!Choice(text, x, y, 255, HoverRed))
        return false;
    PlayMenuClick();
    return true;
}

// A volume slider with its track from TrackX: a press on it starts the drag, which sets the volume from
// the pointer every frame; the knob shows the volume the setting took.
void VolumeSlider(int16_t trackX, uint8_t &drag, void (*set)(int32_t)) {
    DrawSprite(SetMenu, FrameSliderTrack, trackX, 234, 255, 255, 255, 200, 0);
    const auto left = static_cast<int16_t>(trackX + 4);
    if (MouseState.LeftPressed && MouseInRect(left, 234, static_cast<int16_t>(left + SliderWidth), 262))
        drag = 1;
    if (drag)
        set((MouseState.X - left) * 100 / SliderWidth);
}

void DrawKnob(int16_t trackX, int32_t volume) {
    DrawSprite(SetMenu, FrameSliderKnob, static_cast<int16_t>(trackX + volume * SliderWidth / 100), 234, 255,
               255, 255, 255, 0);
}

void Volumes() {
    Label(MenuTexts[47], 426, 212);
    Label(MenuTexts[48], 618, 212);
    VolumeSlider(433, SoundVolumeDrag, [](int32_t v) { SetSoundVolume(static_cast<int16_t>(v)); });
    VolumeSlider(625, MusicVolumeDrag, [](int32_t v) { SetMusicVolume(static_cast<int16_t>(v)); });
    if (MusicVolume == 0)
        DrawTextCentered(MenuTexts[49], 691, 236, MenuTextR, MenuTextG, MenuTextB, 255);
    DrawKnob(433, SoundVolume);
    DrawKnob(625, MusicVolume);
}

void ColourAndWindow(bool inGame) {
    DrawTextCentered(MenuTexts[GameConfig.ColorDepth == 16 ? 45 : 46], 597, 80, MenuTextR, MenuTextG,
                     MenuTextB, 255);
    const std::string &toggle = MenuTexts[GameConfig.ColorDepth == 16 ? 149 : 150];
    if (inGame)
        DrawTextCentered(toggle, 597, 100, MenuTextR, MenuTextG, MenuTextB, MenuDimAlpha);
    else if (TextButton(toggle, 597, 100, MenuTextR, MenuTextG, MenuTextB, 255, MenuDimAlpha) &&
             MouseState.LeftReleased)
        ColorDepthRequest = 1;

    DrawTextCentered(TableText(MenuTexts2, 53), 597, 130, MenuTextR, MenuTextG, MenuTextB, 255);
    const struct {
        int Text;
        int16_t X;
        uint8_t Value;
    } sizes[] = {{54, 502, 1}, {55, 632, 0}};
    for (const auto &s : sizes) {
        const bool current = (GameConfig.Split1024 != 0) == (s.Value != 0);
        const std::string text = TableText(MenuTexts2, s.Text);
        if (inGame) {
            if (current)
                Mark(static_cast<int16_t>(s.X - 20), 150, MenuDimAlpha);
            Label(text, s.X, 150, MenuDimAlpha);
        } else if (OneOf(text, s.X, 150, static_cast<int16_t>(s.X - 20), current)) {
            GameConfig.Split1024 = s.Value;
        }
    }
}

void MusicStyleAndVoices(bool inGame) {
    Label(MenuTexts[50], 441, 270);
    if (MusicStyle > 2)
        MusicStyle = 2;
    for (uint8_t style = 0; style < 3; ++style)
        if (OneOf(MenuTexts[51 + style], 457, static_cast<int16_t>(291 + 16 * style), 436,
                  style == MusicStyle)) {
            MusicStyle = style;
            SaveGameIni();
            // Over a running game the music goes on in the new style.
            if (inGame && ApplyMusicStyle())
                StopMusic();
        }
    Label(TableText(MenuTexts2, 50), 632, 275);
    for (uint8_t on = 0; on < 2; ++on)
        if (OneOf(TableText(MenuTexts2, 51 + on), 647, static_cast<int16_t>(296 + 16 * on), 626,
                  (GameConfig.Dubbing != 0) == (on == 0)))
            GameConfig.Dubbing = on == 0 ? 1 : 0;
}

// Whether the other local player's device keeps this one from being chosen: the same device, or the one
// joystick both the joystick and the joypad use.
bool DeviceTaken(uint16_t device, uint16_t other) {
    const bool joystick = device == DeviceJoyStick || device == DeviceJoyPad;
    const bool otherJoystick = other == DeviceJoyStick || other == DeviceJoyPad;
    return device == other || (joystick && otherJoystick);
}

void Devices() {
    if (OneOf(TableText(MenuTexts2, 64), 94, 77, 74, OptionsPlayerOne == 1))
        OptionsPlayerOne = 1;
    if (OneOf(TableText(MenuTexts2, 65), 244, 77, 224, OptionsPlayerOne == 0))
        OptionsPlayerOne = 0;
    uint16_t &device = OptionsPlayerOne ? GameConfig.Device1 : GameConfig.Device2;
    const uint16_t other = OptionsPlayerOne ? GameConfig.Device2 : GameConfig.Device1;
    Label(MenuTexts[54], 30, 122);
    for (uint16_t d = 0; d < 4; ++d) {
        const auto y = static_cast<int16_t>(149 + 16 * d);
        const std::string &name = MenuTexts[55 + d];
        if (d == device) {
            Mark(32, y);
            Choice(name, 50, y, 255, CurrentDeviceHoverRed);
        } else if (DeviceTaken(d, other)) {
            Choice(name, 50, y, TakenDeviceAlpha, TakenDeviceAlpha);
        } else if (Choice(name, 50, y, 255, HoverRed)) {
            PlayMenuClick();
            device = d;
            SelectKeyBindingSet();
        }
    }
    // Beside the heading: the four devices fill the panel below it.
    if (DeviceInUse(device) != device)
        Label(NoJoystickText, 165, 122, 200);
}

void KeyBindings() {
    SelectKeyBindingSet();
    // Without a joystick a joystick player plays with the keyboard-only set: those are the keys shown.
    const uint16_t chosen = OptionsPlayerOne ? GameConfig.Device1 : GameConfig.Device2;
    const uint16_t device = DeviceInUse(chosen);
    TKeyBindingSet &set = device == chosen
                              ? *KeyBindingSet
                              : (OptionsPlayerOne ? GameConfig.KeySets1 : GameConfig.KeySets2)[device];
    const std::string *waiting = nullptr;
    const struct {
        int Text;
        uint16_t TKeyBindingSet::*Slot;
    } steering[] = {{75, &TKeyBindingSet::Up},
                    {76, &TKeyBindingSet::Down},
                    {77, &TKeyBindingSet::Left},
                    {78, &TKeyBindingSet::Right}},
      actions[] = {{59, &TKeyBindingSet::Fight},  {60, &TKeyBindingSet::Special},
                   {61, &TKeyBindingSet::T1},     {62, &TKeyBindingSet::T2},
                   {63, &TKeyBindingSet::T3},     {64, &TKeyBindingSet::T4},
                   {65, &TKeyBindingSet::T5},     {66, &TKeyBindingSet::T6},
                   {67, &TKeyBindingSet::Switch}, {68, &TKeyBindingSet::LookUp_Containers},
                   {69, &TKeyBindingSet::ZoomIn}, {70, &TKeyBindingSet::ZoomOut},
                   {71, &TKeyBindingSet::ZoomDef}};
    int16_t y = 240;
    auto row = [&](int text, uint16_t *binding) {
        KeyBindingField(185, y, MenuTexts[text], binding);
        if (KeyBindingWait == binding)
            waiting = &MenuTexts[text];
        y = static_cast<int16_t>(y + 16);
    };
    if (device == DeviceKeybOnly)
        for (const auto &r : steering)
            row(r.Text, &(set.*r.Slot));
    for (const auto &r : actions)
        row(r.Text, &(set.*r.Slot));
    const std::string fixed[3][2] = {{MenuTexts[72], OptionsPlayerOne ? "Ctrl + Enter" : "Ctrl + Tab"},
                                     {MenuTexts[73], "Pause / Break"},
                                     {MenuTexts[74], "F11"}};
    for (const auto &f : fixed) {
        DrawTextRight(f[0], 185, y, MenuTextR, MenuTextG, MenuTextB, 255);
        Label(f[1], 205, y);
        y = static_cast<int16_t>(y + 16);
    }
    // The row's key column is empty while it waits: say what it waits for, under the rows (right under the
    // seventeen of the keyboard, which fill the panel).
    if (waiting != nullptr)
        DrawTextCentered(KeyWaitText(*waiting), 202,
                         static_cast<int16_t>(device == DeviceKeybOnly ? y : y + 16), MenuTextR, MenuTextG,
                         MenuTextB, 255);
}

void Gamma() {
    DrawTextCentered(MenuTexts[79], 597, 380, MenuTextR, MenuTextG, MenuTextB, 255);
    DrawSprite(SetMenu, FrameSliderTrack, 532, 404, 255, 255, 255, 200, 0);
    if (MouseState.LeftPressed && MouseInRect(536, 404, 656, 432))
        GammaDrag = 1;
    if (GammaDrag)
        ApplyGamma(static_cast<float>(MouseState.X - 536) / 60.0f);
    DrawSprite(SetMenu, FrameSliderKnob,
               static_cast<int16_t>(532 + static_cast<int>(GammaCorrection * 60.0f)), 404, 255, 255, 255, 255,
               0);
    if (TextButton(MenuTexts[80], 597, 435, MenuTextR, MenuTextG, MenuTextB, 255, MenuDimAlpha) &&
        MouseState.LeftPressed) {
        PlayMenuClick();
        ApplyGamma(1.0f);
    }
}

void Background() {
    DrawSprite(SetMenu, FrameTitle, 370, 6, 255, 255, 255, 255, 1);
    DrawSprite(SetMenu, 20, 30, 42, 255, 255, 255, 255, 0);
    DrawSprite(SetMenu, 19, 590, 176, 255, 255, 255, 255, 0);
    DrawSprite(SetMenu, 21, 489, 44, 255, 255, 255, 255, 0);
    DrawSprite(SetMenu, 45, 614, 349, 255, 255, 255, 255, 0);
    DrawPanel(10, 60, 395, 114, 10);
    DrawPanel(10, 114, 395, 234, 10);
    DrawPanel(10, 234, 395, 580, 10);
    DrawPanel(405, 60, 790, 194, 10);
    DrawPanel(405, 194, 790, 365, 10);
    DrawPanel(405, 365, 790, 475, 10);
    DrawPanel(405, 475, 790, 580, 10);
}

void GoTo(uint16_t state) {
    MenuState = state;
    ResetMenuGlow();
}

void Leave(bool inGame) {
    if (!inGame) {
        if (ScreenButton(FrameBack, 597, 510) || LastKey == KeyEscape)
            GoTo(MenuState == msOptions ? msMainMenu : msLobby);
        return;
    }
    if (ScreenButton(FrameContinue, 597, 531) || LastKey == KeyEscape) {
        InGameMenu = 0;
        if (SplitScreenIs1024()) {
            int x = MouseState.X, y = MouseState.Y;
            MenuToWindow(x, y);
            MouseState.X = static_cast<int16_t>(x);
            MouseState.Y = static_cast<int16_t>(y);
        }
        ApplyKeyBindings();
        ResetMenuGlow();
    }
    if (ScreenButton(FrameQuitGame, 597, 486))
        GoTo(msQuitGameConfirm);
}

} // namespace

std::string KeyWaitText(const std::string &Label) {
    std::string action = Label;
    if (!action.empty() && action.back() == ':')
        action.pop_back();
    return "Press the key for " + action + " (Esc: keep it)";
}

void OpenOptionsScreen() {
    SoundVolumeDrag = 0;
    MusicVolumeDrag = 0;
    GammaDrag = 0;
    KeyBindingWait = nullptr;
}

void OptionsScreen() {
    const bool inGame = MenuState == msGameOptions;
    if (inGame)
        InMenu = 1;
    Background();
    ColourAndWindow(inGame);
    Volumes();
    MusicStyleAndVoices(inGame);
    Devices();
    KeyBindings();
    Gamma();
    if (MouseState.LeftReleased) {
        SoundVolumeDrag = 0;
        MusicVolumeDrag = 0;
        GammaDrag = 0;
    }
    Leave(inGame);
    if (inGame && (MenuState == msGameOptions || MenuState == msQuitGameConfirm))
        InMenu = 0;
}
