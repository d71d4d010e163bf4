// Every word the game shows, in constant tables read by index: the interface, the tutorial, kill notices,
// chat phrases, the names of maps, worlds, heroes and computer players, the heroes' stories, the world
// introductions and the credits. Texts are 8-bit Windows-1250 strings made only of blanks and the
// bitmap font's characters; an empty entry draws nothing.
#pragma once

#include <array>
#include <cstddef>
#include <string>

constexpr int MenuTextCount = 154;
extern const std::string MenuTexts[MenuTextCount];

// Entry 0 names the tutorial on the hero screen, 1..47 are the tutorial's own texts, the rest belong to
// the options, lobby and network screens.
constexpr int MenuTexts2Count = 90;
extern const char *const MenuTexts2[MenuTexts2Count];

// Entry Index of a table, or "" outside it: hero, world and level numbers reach the tables from saves,
// settings and peers.
template <std::size_t N> std::string TableText(const char *const (&Table)[N], int Index) {
    return Index >= 0 && static_cast<std::size_t>(Index) < N && Table[Index] != nullptr ? Table[Index] : "";
}

// Kill-notice phrases by kind (0 killed by a player, 1 died, 2 bombed, 3 burned by a fire trap,
// 4 teleported into a trap, 5 teleported into fire, 6 drawn by a magnet into a trap, 7 drawn by a magnet
// into fire, 8 killed by a beast) and by the map's WorldNumber (0 prisons, 1 caves, 2 forest, 3 rocks;
// kinds 0 to 3 read the same in every world).
constexpr int DeathKindCount = 9;
constexpr int DeathWorldCount = 4;
struct TDeathText {
    const char *Before; // after the victim's name tag and before the killer's
    const char *After;  // after the killer's name tag
    const char *Self;   // instead, when the victim killed himself; nullptr when the kind has none
};
extern const std::array<std::array<TDeathText, DeathWorldCount>, DeathKindCount> DeathTexts;
// A player's name tag: the name, then his hero's short name in brackets.
std::string NameTag(const std::string &Name, int Hero);
// The notice of a death of Kind in World: the victim's tag, the phrase, and the killer's tag and "." for
// the kinds that name a killer, unless the killer was the victim and the kind has a phrase for that. ""
// for a kind or world outside the tables.
std::string KillNoticeText(int Kind, int World, const std::string &VictimTag, const std::string &KillerTag,
                           bool SamePlayer);

// The heroes' chat phrases: phrase p (2 x category + variant, 0..19) of hero h is entry (h - 1) x 20 + p.
constexpr int TauntsPerHero = 20;
constexpr int TauntCount = 7 * TauntsPerHero;
extern const std::array<const char *, TauntCount> Taunts;
// "" for a hero outside 1..7 or a phrase outside 0..19.
std::string TauntText(int Hero, int Phrase);

// The titles of the campaign maps, index (world digit - 1) x 5 + level - 1.
extern const char *const MapNames[20];
// The map files of the campaign levels 0..19 (world n div 5 + 1, map n mod 5 + 1), without ".mpk".
constexpr int CampaignLevelCount = 20;
extern const char *const BuiltInMapFiles[CampaignLevelCount];

// The four worlds in campaign order (0 prisons, 1 forest, 2 caves, 3 rocks).
constexpr int CampaignWorldCount = 4;
extern const char *const WorldNames[CampaignWorldCount];
extern const char *const WorldTitles[CampaignWorldCount];
extern const char *const WorldNamesUpper[CampaignWorldCount];
extern const char *const WorldDescriptions[CampaignWorldCount];

// Six computer-player names per hero class: class c's names at 6 (c - 1) .. 6 (c - 1) + 5.
constexpr int BotNameCount = 42;
extern const char *const BotNames[BotNameCount];

// Tables by hero class 1..7; entry 0 is empty.
constexpr int HeroTableSize = 8;
extern const char *const HeroNames[HeroTableSize];
extern const char *const HeroNamesUpper[HeroTableSize];
extern const char *const HeroShortNames[HeroTableSize];
// The hero's special skill.
extern const char *const HeroAbilities[HeroTableSize];
// The hero's story, for the hero information panel.
extern const char *const HeroBios[HeroTableSize];

// The lines of the credits roll, top to bottom.
constexpr int CreditsLineCount = 70;
extern const char *const CreditsTexts[CreditsLineCount];
