#include "world/player_status.h"

#include <algorithm>

#include "core/players.h"

// Not built yet: no flow runs and the panel has nothing to animate.
void TickManaBubbles() {}
void TickLastAttacker() {}
void ManaRefill() {}
void TickPanelSlotFlashes() {}

// The mana flow is not built yet: the mana comes at once, up to the hero's most.
void GrantMana(int16_t Player, int16_t, float Amount) {
    if (Player < 0 || Player >= std::min<int32_t>(PlayerCount, PlayerRecordCapacity))
        return;
    TPlayerRec &p = PlayerRecords[Player];
    p.Mana = std::min(p.Mana + Amount, p.MaxMana);
}
