#include "core/input.h"

uint16_t LastKey = 0;

void UpdateKeyStates() {}
void MouseToKeyCodes() {}
void JoystickToKeyCodes() {}
void SaveMousePos() {}
