// The single-player hero being created or played; the level exit writes it back to its save file.
#pragma once

#include "core/told_once.h"
#include "data/save_types.h"

#include <cstdint>

extern tSP_SaveGame CurrentSave;
// Set while CurrentSave is a hero of its own that is played but never saved (the --play aid's): it then
// neither changes a saved hero of the same name and class nor leaves a new save behind. A hero created
// or chosen in the menus clears it.
extern uint8_t CurrentSaveNotKept;

// Writes CurrentSave to its save file, unless it is not kept. A file that cannot be written is no crash:
// the player is told which hero, which file and why (in a message box, which the terminal gets too),
// the old save stays as it was and the game goes on. False then. The same failure again is not told
// again until a save succeeds (a read-only save fails at every level's end).
bool SaveCurrentHero();
extern TToldOnce HeroSaveFailureTold;
