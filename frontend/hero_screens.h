// The campaign's hero screens, run by MenuScreens.
#pragma once

#include <cstdint>

// The new hero begins with the tutorial (else with the first level).
extern uint8_t PlayTutorialChoice;
// The player agreed to replace the saved hero of the same name and class: the new-hero screen creates
// the hero in its next frame without asking again.
extern uint8_t ReplaceConfirmed;

// The tooltip of a saved hero's row: a left click plays the hero, a right click asks to remove it.
inline constexpr const char *SavedHeroPlayTip = "LEFT BUTTON - Play This Hero";
inline constexpr const char *SavedHeroRemoveTip = "RIGHT BUTTON - Remove This Hero";

void SinglePlayerScreen();
void NewHeroScreen();
void ReplaceHeroScreen();
void SavedHeroesScreen();
void RemoveHeroScreen();
void LevelsScreen();
void WorldIntroScreen();
