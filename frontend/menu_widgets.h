// The immediate-mode widgets the menu screens are built of: the glowing picture button and its tests,
// the one-line text editors fed by the last key press, address and number checks, the title pictures,
// the sliding hero-description panel and the results tables' scroll bar.
#pragma once

#include <cstdint>
#include <string>

// One glow level per menu-set frame 0..100 (floor .. 255): two buttons of the same picture glow together.
constexpr int MenuGlowCount = 101;
extern int16_t MenuGlow[MenuGlowCount];

// The hero-description panel: held open, its slide position 0..40 and its text's brightness 120..255.
extern uint8_t HeroInfoToggle;
extern uint16_t HeroPanelState1;
extern uint16_t HeroPanelState2;

// Which text field of the current screen takes typed keys (each screen gives its own values).
extern int16_t TextFocus;

// The results scroll bar's thumb is being dragged, grabbed this far from its left edge.
extern uint8_t ResultsScrollDragging;
extern int16_t ResultsScrollGrab;
// The results tables' horizontal scroll: the position in pixels and its truncation.
extern float MenuAnimValue;
extern uint16_t MenuAnimTarget;

// A picture button: menu-set frame Frame centred on X with its top at Y, hit box X - w/2 .. X + w/2 by
// Y + 3 .. Y + Height - 1 (w the frame's width). It glows up while hovered and fades to GlowFloor
// otherwise; returns true on the frame the left button is released inside it.
bool MenuButton(int16_t Frame, int16_t X, int16_t Y, int16_t Height, int16_t GlowFloor, float PressedZoom,
                float HoverZoom);
// The button as every screen uses it (hit height Height, the shared floor and zooms), followed by its
// sounds: the hover hook on entering, the press sound on a press over it, the click sound on a release.
bool ScreenButton(int16_t Frame, int16_t X, int16_t Y, int16_t Height = 45);
// The button drawn still behind a dialog: unscaled, white, alpha 120.
void DrawMenuButtonIdle(int16_t Frame, int16_t X, int16_t Y);
bool MenuButtonHovered(int16_t Frame, int16_t X, int16_t Y, int16_t Height);
bool MenuButtonEntered(int16_t Frame, int16_t X, int16_t Y, int16_t Height);
// Every button of a newly entered screen starts fully lit.
void ResetMenuGlow();
// The main menu's rows 0..4: the row box (400 -/+ w/2 by 300 + 45 Index .. 300 + 45 (Index + 1) - 1).
bool MainMenuRowHovered(int16_t Index);
bool MainMenuRowEntered(int16_t Index);

// The title pictures of the main menu and of the single-player and multiplayer menus.
void DrawMenuTitle();

// The character a key code types with or without Shift (bit 0 of ShiftState); '~' for none.
char KeyToChar(uint16_t Key);

// Text editors: each applies LastKey to S (nothing when it is 0). Backspace deletes the last character
// with a click (nothing on an empty S); a character is appended while the limit allows. The first
// character that does not fit closes S to characters until its text changes (a character deleted, a line
// sent): a narrower one typed after it would leave a text with a character missing from its middle.
// Any character, while S stays at most MaxWidth pixels wide; clears LastKey after using it, and takes the
// keys waiting behind it while it uses them (UseTypedKeys).
bool EditLine(std::string &S, int16_t MaxWidth);
// Digits only, otherwise as EditLine.
bool EditDigits(std::string &S, int16_t MaxWidth);
// One digit 2..7 into an empty S.
bool EditPlayerLimit(std::string &S);
// Any character while Prefix + S stays at most MaxWidth pixels wide; LastKey is left to the screen.
bool EditChatLine(std::string &S, const std::string &Prefix, int16_t MaxWidth);
// Letters (the font's accented ones too), digits, space, comma, minus and full stop, fewer than MaxLength
// characters.
void EditGameName(std::string &S, int MaxLength);
// Any character a file name may hold (no folder signs, wildcards or full stop), within MaxWidth pixels.
void EditFileName(std::string &S, int16_t MaxWidth);

// True for a dotted IPv4 address; the all-ones address and an empty text are refused.
bool IsValidIP(const std::string &Text);
// True for a non-empty text of digits only.
bool IsAllDigits(const std::string &Text);

// The sliding description panel of the hero P1Type: Mode 0 at the right half of the screen, 1 at the
// left. A click on it holds it open (or lets it close); it neither reacts nor stays open on the map
// browser's screens.
void HeroInfoPanel(int Mode);

// The horizontal scroll bar of the results tables for a scrollable width of Total pixels.
void DrawResultsScrollBar(int32_t Total);
