// Editing the key bindings on the options screen, and handing the edited bindings to the local players.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/menu_helpers.h"

// The one binding word that waits for its next key, or none.
extern uint16_t *KeyBindingWait;

// True for the keys a binding never takes: they belong to the menu (Escape), the chat (Ctrl and the digit
// keys of the chat phrases), the pause and the screenshot; and a character typed without a key.
bool IsReservedKey(uint16_t Key);
// One row of bindings: Label right-aligned ending at X and the name of the bound key at X + 20, both at
// Y. A left press on the label makes the row wait for its key; the next key the menu sees (a mouse
// button, the wheel and the joystick buttons included) is stored and "game.ini" written, or, for a
// reserved key, the wait just ends.
void KeyBindingField(int16_t X, int16_t Y, const std::string &Label, uint16_t *Binding);
// The local players' records take the bindings and the steering of their devices' sets: the first local
// player always, the second in a split-screen network game.
void ApplyKeyBindings();
