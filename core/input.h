// Keyboard, mouse and joystick input as the game steps read it.
#pragma once

#include <cstdint>

extern uint16_t LastKey;

void UpdateKeyStates();
void MouseToKeyCodes();
void JoystickToKeyCodes();
void SaveMousePos();
