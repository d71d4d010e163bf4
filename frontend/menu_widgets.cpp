#include "frontend/menu_widgets.h"

#include <algorithm>
#include <cstring>

#include "core/font_map.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/settings.h"
#include "core/window_layout.h"
#include "data/graphics_sets.h"
#include "frontend/menu.h"
#include "frontend/menu_layout.h"
#include "frontend/menu_sounds.h"
#include "frontend/texts.h"
#include "platform/keycodes.h"
#include "platform/net_address.h"
#include "render/draw_record.h"
#include "render/font_text.h"
#include "render/menu_sprites.h"

int16_t MenuGlow[MenuGlowCount] = {};
uint8_t HeroInfoToggle = 0;
uint16_t HeroPanelState1 = 0;
uint16_t HeroPanelState2 = 120;
int16_t TextFocus = 0;
uint8_t ResultsScrollDragging = 0;
int16_t ResultsScrollGrab = 0;
float MenuAnimValue = 0.0f;
uint16_t MenuAnimTarget = 0;

namespace {

constexpr uint16_t KeyBackspace = 8;

// Half the width of a menu-set frame, rounded towards zero; 0 for a missing frame.
int HalfWidth(int16_t frame) {
    const TFrameRec *f = GetFrame(SetMenu, frame);
    return f != nullptr ? f->Width / 2 : 0;
}

bool InButtonBox(int16_t frame, int16_t x, int16_t y, int16_t height) {
    const int half = HalfWidth(frame);
    return MouseInRect(static_cast<int16_t>(x - half), static_cast<int16_t>(y + 3),
                       static_cast<int16_t>(x + half), static_cast<int16_t>(y + height - 1));
}

bool EnteredButtonBox(int16_t frame, int16_t x, int16_t y, int16_t height) {
    const int half = HalfWidth(frame);
    return MouseEnteredRect(static_cast<int16_t>(x - half), static_cast<int16_t>(y + 3),
                            static_cast<int16_t>(x + half), static_cast<int16_t>(y + height - 1));
}

bool MainRowBox(int16_t index, bool entered) {
    const int half = HalfWidth(index);
    const int16_t x1 = static_cast<int16_t>(400 - half), x2 = static_cast<int16_t>(400 + half);
    const int16_t y1 = static_cast<int16_t>(MenuFirstRowY + MenuRowStep * index);
    const int16_t y2 = static_cast<int16_t>(MenuFirstRowY + MenuRowStep * (index + 1) - 1);
    return entered ? MouseEnteredRect(x1, y1, x2, y2) : MouseInRect(x1, y1, x2, y2);
}

// The text box whose last letter did not fit, with its text then: it takes no letter until its text
// changes, so that a narrower letter typed after the one refused never leaves a text with a letter missing
// from its middle. Only one box takes typed keys at a time: the mark is forgotten as soon as an editor
// sees another box or another text (a letter deleted, a line sent, a text put in by its screen), and the
// same text typed anew is no full box.
const std::string *FullBox = nullptr;
std::string FullBoxText;

// An editor looks at s: a full mark of another box or of another text is forgotten.
void SeeBox(const std::string &s) {
    if (FullBox != &s || FullBoxText != s)
        FullBox = nullptr;
}

// Appends c to s when it fits and s is not full; the first letter that does not fit makes s full.
bool AppendIfFits(std::string &s, char c, bool fits) {
    SeeBox(s);
    if (FullBox == &s || !fits) {
        FullBox = &s;
        FullBoxText = s;
        return false;
    }
    s += c;
    return true;
}

// Backspace: deletes the last character with a click. Returns true when the key was Backspace on a
// non-empty S.
bool DeleteLast(std::string &s) {
    SeeBox(s);
    if (LastKey != KeyBackspace || s.empty())
        return false;
    PlayMenuClick();
    s.pop_back();
    return true;
}

// The character LastKey typed: the window's text when it came with the key (a character the font draws,
// or the blank), else the key table's; '~' for none.
char LastKeyChar() {
    if (LastKeyText == KeyTextFromTable)
        return KeyToChar(LastKey);
    const auto c = static_cast<uint8_t>(LastKeyText);
    return LastKeyText > 0 && (c == ' ' || FontHasGlyph(c)) ? static_cast<char>(c) : '~';
}

// The editors' common rule: the typed character when `accept` takes it, '~' otherwise.
template <typename Accept> char TypedChar(Accept accept) {
    if (LastKey == 0 || LastKey == KeyBackspace)
        return '~';
    const char c = LastKeyChar();
    return c != '~' && accept(c) ? c : '~';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool MenuButton(int16_t Frame, int16_t X, int16_t Y, int16_t Height, int16_t GlowFloor, float PressedZoom,
                float HoverZoom) {
    const bool hovered = InButtonBox(Frame, X, Y, Height);
    const bool inTable = Frame >= 0 && Frame < MenuGlowCount;
    int glow = inTable ? MenuGlow[Frame] : 255;
    glow += (hovered ? 6 : -6) * FrameTicks;
    glow = std::max<int>(GlowFloor, std::min(255, glow));
    if (inTable)
        MenuGlow[Frame] = static_cast<int16_t>(glow);
    float zoom;
    if (hovered && MouseState.Left)
        zoom = PressedZoom;
    else
        zoom = 1.0f + static_cast<float>(glow - GlowFloor) / static_cast<float>(255 - GlowFloor) *
                          (HoverZoom - 1.0f);
    DrawSpriteZoomF(SetMenu, Frame, X, Y, 255, 255, 255, static_cast<uint8_t>(glow), 1, zoom);
    const int half = HalfWidth(Frame);
    RecordHoverBox(X - half, Y + 3, X + half, Y + Height - 1);
    return hovered && MouseState.LeftReleased;
}

bool ScreenButton(int16_t Frame, int16_t X, int16_t Y, int16_t Height) {
    const bool clicked = MenuButton(Frame, X, Y, Height, MenuGlowFloor, MenuPressedZoom, MenuHoverZoom);
    if (MenuButtonEntered(Frame, X, Y, Height))
        PlayMenuHover();
    if (MenuButtonHovered(Frame, X, Y, Height)) {
        if (MouseState.LeftPressed)
            PlayButtonPressSound();
        else if (MouseState.LeftReleased)
            PlayButtonClickSound();
    }
    return clicked;
}

void DrawMenuButtonIdle(int16_t Frame, int16_t X, int16_t Y) {
    DrawSprite(SetMenu, Frame, X, Y, 255, 255, 255, 120, 1);
}

bool MenuButtonHovered(int16_t Frame, int16_t X, int16_t Y, int16_t Height) {
    return InButtonBox(Frame, X, Y, Height);
}

bool MenuButtonEntered(int16_t Frame, int16_t X, int16_t Y, int16_t Height) {
    return EnteredButtonBox(Frame, X, Y, Height);
}

void ResetMenuGlow() {
    std::fill(std::begin(MenuGlow), std::end(MenuGlow), static_cast<int16_t>(255));
}

bool MainMenuRowHovered(int16_t Index) {
    return MainRowBox(Index, false);
}

bool MainMenuRowEntered(int16_t Index) {
    return MainRowBox(Index, true);
}

void DrawMenuTitle() {
    DrawSprite(SetMenu, 14, 72, 42, 255, 255, 255, 255, 0);
    DrawSprite(SetMenu, 15, 582, 77, 255, 255, 255, 255, 0);
}

char KeyToChar(uint16_t Key) {
    const bool shift = (ShiftState & 1) != 0;
    // The keypad's keys with Num Lock off type their digits.
    static const struct {
        uint16_t Key;
        char Digit;
    } keypad[] = {{vk::Clear, '5'}, {vk::Prior, '9'}, {vk::Next, '3'},  {vk::End, '1'},  {vk::Home, '7'},
                  {vk::Left, '4'},  {vk::Up, '8'},    {vk::Right, '6'}, {vk::Down, '2'}, {vk::Insert, '0'}};
    static const struct {
        uint16_t Key;
        char Plain, Shifted;
    } signs[] = {{vk::Oem1, ';', ':'},     {vk::OemPlus, '=', '+'},   {vk::OemComma, ',', '<'},
                 {vk::OemMinus, '-', '_'}, {vk::OemPeriod, '.', '>'}, {vk::Oem2, '/', '?'},
                 {vk::Oem4, '[', '~'},     {vk::Oem5, '\\', '|'},     {vk::Oem6, ']', '~'},
                 {vk::Oem7, '\'', '"'}};
    if (Key == vk::Space)
        return ' ';
    for (const auto &k : keypad)
        if (k.Key == Key)
            return k.Digit;
    if (Key >= '0' && Key <= '9')
        return shift ? ")!@#$%^&*("[Key - '0'] : static_cast<char>(Key);
    if (Key >= 'A' && Key <= 'Z')
        return shift ? static_cast<char>(Key) : static_cast<char>(Key - 'A' + 'a');
    for (const auto &s : signs)
        if (s.Key == Key)
            return shift ? s.Shifted : s.Plain;
    return '~';
}

namespace {
// The editors that take LastKey when they use it: Backspace, or a character `accept` takes while `fits`
// allows it; and so every key typed since the last frame, while they use them.
template <typename Accept, typename Fits> bool EditConsuming(std::string &s, Accept accept, Fits fits) {
    return UseTypedKeys([&] {
        if (!DeleteLast(s)) {
            const char c = TypedChar(accept);
            if (c == '~' || !AppendIfFits(s, c, fits(c)))
                return false;
        }
        return true;
    });
}
} // namespace

bool EditLine(std::string &S, int16_t MaxWidth) {
    return EditConsuming(
        S, [](char) { return true; }, [&](char c) { return TextWidth(S + c) <= MaxWidth; });
}

bool EditDigits(std::string &S, int16_t MaxWidth) {
    return EditConsuming(S, IsDigit, [&](char c) { return TextWidth(S + c) <= MaxWidth; });
}

bool EditPlayerLimit(std::string &S) {
    return EditConsuming(
        S, [](char c) { return c >= '2' && c <= '7'; }, [&](char) { return S.empty(); });
}

bool EditChatLine(std::string &S, const std::string &Prefix, int16_t MaxWidth) {
    if (DeleteLast(S))
        return true;
    const char c = TypedChar([](char) { return true; });
    return c != '~' && AppendIfFits(S, c, TextWidth(Prefix + S + c) <= MaxWidth);
}

void EditGameName(std::string &S, int MaxLength) {
    if (DeleteLast(S))
        return;
    // The font's letters beyond ASCII are letters too (names take the accented letters a layout types).
    const char c = TypedChar([](char ch) {
        return ch == ' ' || ch == ',' || ch == '-' || ch == '.' || IsDigit(ch) || (ch >= 'A' && ch <= 'Z') ||
               (ch >= 'a' && ch <= 'z') ||
               (static_cast<uint8_t>(ch) >= 0x80 && FontHasGlyph(static_cast<uint8_t>(ch)));
    });
    if (c != '~')
        AppendIfFits(S, c, static_cast<int>(S.size()) < MaxLength);
}

void EditFileName(std::string &S, int16_t MaxWidth) {
    if (DeleteLast(S))
        return;
    const char c = TypedChar([](char ch) { return std::strchr("\\/?*:\"|<>.", ch) == nullptr; });
    if (c != '~')
        AppendIfFits(S, c, TextWidth(S + c) <= MaxWidth);
}

bool IsValidIP(const std::string &Text) {
    uint32_t address = 0;
    return ParseIPv4(Text, address) && HostIPv4(address);
}

bool IsAllDigits(const std::string &Text) {
    return !Text.empty() && std::all_of(Text.begin(), Text.end(), IsDigit);
}

void HeroInfoPanel(int Mode) {
    const int offset = Mode == 0 ? 0 : -400;
    const bool interactive =
        MenuState != msMapBrowser && MenuState != msSavePlayList && MenuState != msLoadPlayList;
    if (HeroInfoToggle && interactive)
        HeroPanelState1 = static_cast<uint16_t>(std::min<int>(40, HeroPanelState1 + FrameTicks));
    else
        HeroPanelState1 = static_cast<uint16_t>(std::max<int>(0, HeroPanelState1 - FrameTicks));
    const int top = 430 - static_cast<int>(EaseTable[std::min<int>(HeroPanelState1, 40) * 255 / 40] * 370);
    const bool over = MouseInRect(420, static_cast<int16_t>(top), 790, 590);
    if (over && MouseState.LeftReleased && interactive) {
        HeroInfoToggle = HeroInfoToggle ? 0 : 1;
        if (HeroInfoToggle)
            TextFocus = 0;
    }
    if ((over || HeroInfoToggle) && interactive)
        HeroPanelState2 = static_cast<uint16_t>(std::min<int>(255, HeroPanelState2 + 6 * FrameTicks));
    else
        HeroPanelState2 = static_cast<uint16_t>(std::max<int>(120, HeroPanelState2 - 6 * FrameTicks));
    auto at = [](int v) { return static_cast<int16_t>(v); };
    // The story shows as many whole lines as the panel's place gives it: closed, its first lines; sliding,
    // a line more as each comes wholly into the panel.
    const std::string name = TableText(HeroNamesUpper, P1Type), bio = TableText(HeroBios, P1Type);
    const auto alpha = static_cast<uint8_t>(std::min<int>(HeroPanelState2, 255));
    if (Mode == 0) {
        DrawPanel(at(offset + 420), at(top), at(offset + 790), 590, 10);
        DrawSprite(SetMenu, 10, at(offset + 658), at(top - 14), 255, 255, 255, 255, 0);
        DrawText(name, at(offset + 435), at(top + 15), MenuTextR, MenuTextG, MenuTextB, 255);
        DrawTextBlock(at(offset + 435), at(top + 47), at(offset + 780), 575, MenuTextR, MenuTextG, MenuTextB,
                      alpha, WholeBlockLines(bio, at(offset + 435), at(top + 47), at(offset + 780), 575));
    } else {
        DrawPanel(at(offset + 410), at(top - 10), at(offset + 800), 590, 10);
        DrawText(name, at(offset + 425), at(top + 5), MenuTextR, MenuTextG, MenuTextB, 255);
        DrawTextBlock(at(offset + 425), at(top + 37), at(offset + 785), 575, MenuTextR, MenuTextG, MenuTextB,
                      alpha, WholeBlockLines(bio, at(offset + 425), at(top + 37), at(offset + 785), 575));
    }
}

void DrawResultsScrollBar(int32_t Total) {
    if (Total <= 0)
        return;
    const int32_t thumb = std::max<int32_t>(302500 / (Total + 550), 50);
    if (ResultsScrollDragging) {
        const int32_t v = std::clamp<int32_t>(MouseState.X - ResultsScrollGrab - 210, 0, 550);
        if (550 - thumb > 0) {
            MenuAnimTarget = static_cast<uint16_t>(std::min<int32_t>(v * Total / (550 - thumb), Total));
            MenuAnimValue = MenuAnimTarget;
        }
    }
    const int32_t pos = (550 - thumb) * MenuAnimTarget / Total + 210;
    const bool onThumb = MouseInRect(static_cast<int16_t>(pos), 400, static_cast<int16_t>(pos + thumb), 430);
    if (MouseState.LeftPressed && onThumb) {
        ResultsScrollDragging = 1;
        ResultsScrollGrab = static_cast<int16_t>(MouseState.X - pos);
    }
    if (ResultsScrollDragging) {
        if (MouseState.LeftReleased)
            ResultsScrollDragging = 0;
        // The release that ends a drag clicks nothing else.
        MouseState.LeftReleased = 0;
    }
    DrawSpriteStretchF(SetMenu, 46, static_cast<float>(pos), 408, 255, 255, 255,
                       ResultsScrollDragging || onThumb ? 255 : 120, 0, thumb * 0.01f, 1.0f);
}
