// The user-interface strings (8-bit Windows-1250 text).
#pragma once

#include <string>

constexpr int MenuTextCount = 202;

extern std::string MenuTexts[MenuTextCount];
