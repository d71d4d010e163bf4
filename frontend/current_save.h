// The single-player hero being created or played; the level exit writes it back to its save file.
#pragma once

#include "data/save_types.h"

extern tSP_SaveGame CurrentSave;

// Writes CurrentSave to its save file. A file that cannot be written is no crash:
// the player is told which hero, which file and why (in a message box, which the terminal gets too),
// the old save stays as it was and the game goes on. False then.
bool SaveCurrentHero();
