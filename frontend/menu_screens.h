// The screens MenuScreens runs, one routine per screen (or per family of screens).
#pragma once

#include <cstdint>

void MainMenuScreen();
void QuitConfirmScreen();
void CreditsScreen();
// Drawn over the running game: whether to leave it.
void QuitGameConfirmScreen();
// The options screen of the main menu (5), of the lobby (11) and over the running game (12).
void OptionsScreen();

// The credits roll's time in 10-ms steps.
extern int32_t CreditsTime;
