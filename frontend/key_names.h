// The names under which the menus and the tutorial show key codes, mouse and joystick codes included.
#pragma once

#include <cstdint>
#include <string>

// The display name of a key code; any code without a name is "#" and its number.
std::string KeyName(uint16_t Code);
