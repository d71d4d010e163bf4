// The single-player hero being created or played; the level exit writes it back to its save file.
#pragma once

#include "data/save_types.h"

extern tSP_SaveGame CurrentSave;
