// Containers, switches and the level exit are not built yet: nothing is there to use, and the level
// runs until the player leaves it.
#include "core/use_targets.h"

void FindUseTarget(TPlayerRec &p) {
    p.UseTarget = NoPlayer16;
}

void UpdatePointerTarget(uint16_t) {}

int32_t InventorySlotAtPointer(uint16_t) {
    return -1;
}

bool FindContainerApproach(uint16_t, int32_t, int32_t &) {
    return false;
}

int32_t StartUse(uint16_t, int32_t, uint16_t, int32_t, bool) {
    return 0;
}

void CheckContainerOpened(uint16_t) {}
void ResumePendingUse(uint16_t, int32_t) {}
void PutItemInContainer(uint16_t, int32_t) {}
void CheckLevelExit() {}
