#include "world/player_status.h"

// Not built yet: no flow runs and the panel has nothing to animate.
void TickManaBubbles() {}
void TickLastAttacker() {}
void ManaRefill() {}
void TickPanelSlotFlashes() {}
