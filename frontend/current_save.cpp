#include "frontend/current_save.h"

#include "data/saves.h"
#include "platform/message_box.h"

tSP_SaveGame CurrentSave;
uint8_t CurrentSaveNotKept = 0;

TToldOnce HeroSaveFailureTold;

bool SaveCurrentHero() {
    if (CurrentSaveNotKept)
        return true;
    if (WriteNewSave(CurrentSave)) {
        HeroSaveFailureTold.Clear();
        return true;
    }
    // Saved at every level's end: the same failure is told once, until a save succeeds.
    if (HeroSaveFailureTold.First(SaveWriteFailure))
        ShowMessageBox(MessageBoxKind::Warning, "Umbrathorn - Duskvorth",
                       SaveWriteFailure +
                           " The game goes on; the hero's progress is kept once a save succeeds.");
    return false;
}
