// Player status effects: the mana bottle's bubbles, the mana flow, the last attacker and the panel flashes.
#pragma once

#include <cstdint>

void TickManaBubbles();
void TickLastAttacker();
// Every player's mana flow.
void ManaRefill();
// Gives the player Amount mana, flowing in after Delay steps (0: at once).
void GrantMana(int16_t Player, int16_t Delay, float Amount);
void TickPanelSlotFlashes();
