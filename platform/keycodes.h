// Translation of the window system's keys into Windows virtual-key codes, which index the game's key
// tables (letters 65..90, digits 48..57, F1..F12 112..123, Enter 13, Esc 27, ...).
#pragma once

#include <cstdint>

namespace vk {
constexpr uint16_t Back = 8, Tab = 9, Clear = 12, Return = 13, Shift = 16, Control = 17, Menu = 18,
                   Pause = 19, Capital = 20, Escape = 27, Space = 32, Prior = 33, Next = 34, End = 35,
                   Home = 36, Left = 37, Up = 38, Right = 39, Down = 40, Snapshot = 44, Insert = 45,
                   Delete = 46, LWin = 91, RWin = 92, Apps = 93, Numpad0 = 96, Multiply = 106, Add = 107,
                   Separator = 108, Subtract = 109, Decimal = 110, Divide = 111, F1 = 112, F11 = 122,
                   F12 = 123, NumLock = 144, Scroll = 145, Oem1 = 186, OemPlus = 187, OemComma = 188,
                   OemMinus = 189, OemPeriod = 190, Oem2 = 191, Oem3 = 192, Oem4 = 219, Oem5 = 220,
                   Oem6 = 221, Oem7 = 222, Oem102 = 226;
} // namespace vk

// `scancode` and `keycode` are the window system's (SDL) values. Keypad keys follow the Num Lock
// state as on Windows: digits with Num Lock on, navigation keys with it off. 0 = no equivalent.
uint16_t VirtualKeyFromSdl(int scancode, int keycode, bool numLock);
