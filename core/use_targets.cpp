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

bool HasKeyItems(int32_t Player) {
    const TPlayerRec *p = PlayerRecordAt(Player);
    if (p == nullptr)
        return false;
    bool part[3] = {false, false, false};
    const int count = std::min<int>(p->InventoryCount, InventoryCapacity);
    for (int i = 0; i < count; ++i) {
        const uint16_t item = p->Inventory[i];
        const int k = item < std::min<uint32_t>(MapItemCount, MapItemCapacity) ? MapItems[item].ItemType - 100 : -1;
        if (k >= 0 && k < 3)
            part[k] = true;
    }
    return part[0] && part[1] && part[2];
}
