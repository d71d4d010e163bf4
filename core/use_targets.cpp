// Containers, switches and the level exit are not built yet: nothing is there to use, and the level
// runs until the player leaves it.
#include "core/use_targets.h"

#include <algorithm>

#include "core/players.h"
#include "data/map_data.h"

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

bool ContainerShownFor(int32_t Container, int32_t Player) {
    if (Container < 0 || Container >= std::min<int32_t>(ContainerCount, ContainerCapacity) || Player < 0 ||
        Player >= std::min<int32_t>(PlayerCount, PlayerRecordCapacity))
        return false;
    const TContainer &c = Containers[Container];
    if (c.SuckerOwnerCount < 1)
        return false;
    return c.SuckerOwners[0] == Player || PlayerRecords[Player].VisionTime >= 1;
}
