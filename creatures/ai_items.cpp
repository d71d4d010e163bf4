#include "creatures/ai_items.h"

#include "core/game_state.h"
#include "core/player_types.h"
#include "core/players.h"
#include "core/use_targets.h"
#include "creatures/ai_driver.h"
#include "world/doors.h"
#include "world/world_tables.h"

// Until the computer players' item use is built: a container use searches the container and ends when
// its countdown runs out once the container is open; a switch use ends at once; a key is used on its
// door on arrival. No hero items are laid.
void AiUseStep(int32_t Player) {
    TPlayerRec *pp = AiPlayer(Player);
    if (pp == nullptr)
        return;
    TPlayerRec &p = *pp;
    TAiState &ai = p.AiState;
    if (!p.UsingContainer)
        return;
    if (p.ActiveUseKind != UseKindContainer) {
        p.UsingContainer = 0;
        p.WalkingToUse = 0;
        return;
    }
    p.Moving = 0;
    p.WalkingToUse = 0;
    const int32_t c = p.ActiveUseIndex;
    if (c >= 0 && static_cast<size_t>(c) < ai.AiContainerMemory.size())
        ai.AiContainerMemory[static_cast<size_t>(c)].LastSearch = GameTime;
    if (!p.ContainerOpened)
        return;
    if (c >= 0 && static_cast<size_t>(c) < ai.AiContainerMemory.size())
        ai.AiContainerMemory[static_cast<size_t>(c)].Searchable = 0;
    ai.AiUseCounter = static_cast<int16_t>(ai.AiUseCounter - 1);
    if (ai.AiUseCounter < 1) {
        p.UsingContainer = 0;
        ai.MoveBlocked = 1;
        TAiGoal idle;
        SetAiGoal(Player, idle, false);
        ai.SearchTimer = 0;
    }
}

void AiUseKeyStep(int32_t Player) {
    TPlayerRec *pp = AiPlayer(Player);
    if (pp == nullptr || pp->IsOut || pp->Teleporting || pp->AiState.AiGoal.Mode != AiModeUnlockDoor)
        return;
    TPlayerRec &p = *pp;
    TAiState &ai = p.AiState;
    const int32_t door = ai.AiGoal.Target;
    if (!IsNearDoor(Player, door))
        return;
    int32_t slot = -1;
    const uint16_t key = Doors[static_cast<size_t>(door)].KeyItem;
    for (int32_t s = 0; s < p.InventoryCount && s < InventoryCapacity; ++s)
        if (p.Inventory[s] == key)
            slot = s;
    if (slot >= 0) {
        UseKeyOnDoor(Player, slot);
        ai.KeyDoorTimer = 0;
        ai.SearchTimer = 0;
        ai.ExitTimer = 0;
    }
    ai.MoveBlocked = 1;
    ai.AiGoal.Mode = AiModeIdle;
}

void AiFireTrapStep(int32_t) {}
void AiTrickStep(int32_t) {}
