#include "frontend/current_save.h"

#include "data/saves.h"
#include "platform/message_box.h"

tSP_SaveGame CurrentSave;

bool SaveCurrentHero() {
    if (WriteNewSave(CurrentSave))
        return true;
    ShowMessageBox(MessageBoxKind::Warning, "Umbrathorn - Duskvorth",
                   SaveWriteFailure + " The game goes on; the hero's progress is kept once a save succeeds.");
    return false;
}
