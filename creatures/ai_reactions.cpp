#include "creatures/ai_reactions.h"

// The computer players' avoidance is not built yet: no step is vetoed.
bool AiStepAllowed(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    return true;
}

// Nor are their reactions to kills.
void AiOnPlayerKilled(int32_t, int32_t, int32_t, int32_t) {}
// The computer players' taunts are still to come.
void AiOnEmptyContainer(int32_t) {}
// The computer players' reactions are not built yet: a bite changes no plan.
void AiOnBitten(int16_t) {}
// Nor their speech, their news of item bags or their hiding records.
void AiTaunt(int32_t, int32_t) {}
void TickItemBagNews() {}
void DropRetakenHideRecords(int32_t) {}
