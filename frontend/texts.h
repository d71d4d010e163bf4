// The user-interface strings.
#pragma once

#include <string>

constexpr int MenuTextCount = 154;
extern std::string MenuTexts[MenuTextCount];

// Six computer-player names per hero class: class c's names at 6 (c - 1) .. 6 (c - 1) + 5.
constexpr int BotNameCount = 42;
extern const char *const BotNames[BotNameCount];
// The map files of the campaign levels 0..19 (world n div 5 + 1, map n mod 5 + 1), without ".mpk".
constexpr int CampaignLevelCount = 20;
extern const char *const BuiltInMapFiles[CampaignLevelCount];
