// The user-interface strings.
#pragma once

#include <string>

constexpr int MenuTextCount = 154;
extern std::string MenuTexts[MenuTextCount];
