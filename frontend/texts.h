// The user-interface strings.
#pragma once

#include <string>

constexpr int MenuTextCount = 154;
extern std::string MenuTexts[MenuTextCount];

// The tutorial's instructions, entries 1..47 (entry 0 unused).
constexpr int MenuTexts2Count = 48;
extern const char *const MenuTexts2[MenuTexts2Count];

// The titles of the campaign maps, index (world digit - 1) x 5 + level - 1.
extern const char *const MapNames[20];
// The special skill of each hero class 1..7 (entry 0 empty).
extern const char *const HeroAbilities[8];

// Six computer-player names per hero class: class c's names at 6 (c - 1) .. 6 (c - 1) + 5.
constexpr int BotNameCount = 42;
extern const char *const BotNames[BotNameCount];
// The map files of the campaign levels 0..19 (world n div 5 + 1, map n mod 5 + 1), without ".mpk".
constexpr int CampaignLevelCount = 20;
extern const char *const BuiltInMapFiles[CampaignLevelCount];
