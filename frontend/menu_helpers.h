// The key-binding set shown on the options screen.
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
