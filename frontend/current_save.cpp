#include "frontend/current_save.h"

tSP_SaveGame CurrentSave;
