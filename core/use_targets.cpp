// Containers, switches and the level exit are not built yet: nothing is there to use, and the level
// runs until the player leaves it.
#include "core/use_targets.h"

#include <algorithm>

#include "core/game_state.h"
#include "core/input.h"
#include "core/players.h"
#include "data/map_data.h"
#include "data/texture_list.h"
#include "world/world_types.h"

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

bool HasKeyOfColour(int32_t Colour, int32_t Player) {
    const TPlayerRec *p = PlayerRecordAt(Player);
    if (p == nullptr)
        return false;
    const int count = std::min<int>(p->InventoryCount, InventoryCapacity);
    for (int i = 0; i < count; ++i) {
        const uint16_t item = p->Inventory[i];
        if (item < MapItemCount && item < MapItemCapacity && MapItems[item].ItemType == 100 + Colour)
            return true;
    }
    return false;
}

bool HasKeyItems(int32_t Player) {
    return HasKeyOfColour(0, Player) && HasKeyOfColour(1, Player) && HasKeyOfColour(2, Player);
}

// The way back is the least of it for now: the menu of the finished game, with no results or effect.
void EndLevel() {
    FreeLevelTextures();
    LoadMenuTextures(1);
    MenuNeedsInit = 1;
    InMenu = 1;
    MenuState = NetGame ? 9 : TutorialMode ? 17 : 14;
    ResetInputState();
}
