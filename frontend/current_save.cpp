#include "frontend/current_save.h"

#include "data/saves.h"
#include "platform/message_box.h"

tSP_SaveGame CurrentSave;
uint8_t CurrentSaveNotKept = 0;

bool SaveCurrentHero() {
    if (CurrentSaveNotKept)
        return true;
    if (WriteNewSave(CurrentSave))
        return true;
    ShowMessageBox(MessageBoxKind::Warning, "Umbrathorn - Duskvorth",
                   SaveWriteFailure + " The game goes on; the hero's progress is kept once a save succeeds.");
    return false;
}
