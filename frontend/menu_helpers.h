// Small helpers of the menus used elsewhere in the game.
#pragma once

#include <cstdint>
#include <string>

#include "core/settings.h"

// The binding set shown and edited on the options screen.
extern TKeyBindingSet *KeyBindingSet;
// The options screen shows the first local player (else the second).
extern uint8_t OptionsPlayerOne;

// Points KeyBindingSet at the set of the player shown on the options screen for that player's device.
void SelectKeyBindingSet();
// Applies LastKey to Text: Backspace removes the last character, a typed character is appended while
// the text stays at most MaxWidth pixels wide.
void EditLine(std::string &Text, int16_t MaxWidth);

// True for a dotted IPv4 address; the all-ones address and an empty text are refused.
bool IsValidIP(const std::string &Text);
