#include "world/player_status.h"

// Not built yet: no flow runs and the panel has nothing to animate.
void TickManaBubbles() {}
void TickLastAttacker() {}
void ManaRefill() {}
void TickPanelSlotFlashes() {}

// Nothing to show until the bubbles, boosts and attacks exist.
void DrawManaBubbles(int16_t, int16_t, int16_t, int16_t) {}
void DrawBoostIcons(int32_t) {}
void DrawBoostFlights(int32_t) {}
void DrawLastAttacker(int32_t) {}
