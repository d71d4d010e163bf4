// Player status effects: the mana bottle's bubbles, the mana flow, the last attacker and the panel flashes.
#pragma once

#include <cstdint>

void TickManaBubbles();
void TickLastAttacker();
// Every player's mana flow.
void ManaRefill();
void TickPanelSlotFlashes();
