// The results table shared by the match results and the single-player level results, and the screens
// built on it.
#pragma once

#include <cstdint>
#include <string>

// The table's horizontal scroll speed in pixels per 10-ms step (-25..25).
extern float ResultsScrollSpeed;

// The title, the panels, the rows of the players (the lobby's slots with wins, kills and score for a
// match; the level's players with the winner mark, kills and deaths alone) and the scrolling game history.
void DrawResultsFrame(bool Match);
// Minutes, ":" and two-digit seconds of a time in 10-ms steps.
std::string FormatGameTime(int32_t Hundredths);

// The values the hero screens show for a hero class's strength and speed (0 outside 1..7).
int32_t HeroStrengthShown(int32_t Hero);
int32_t HeroSpeedShown(int32_t Hero);

void LevelResultsScreen();
