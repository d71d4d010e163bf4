// Player status effects: the mana bottle's bubbles, the mana flow, the last attacker and the panel flashes.
#pragma once

#include <cstdint>

void TickManaBubbles();
void TickLastAttacker();
// Every player's mana flow.
void ManaRefill();
void TickPanelSlotFlashes();

// The status panel's parts of a player: the bubbles in the mana bottle (bottom at X, Y; frames from
// FirstFrame of the panel set), the sword and shield levels with the boots and vision highlights, the
// boost icons flying to the panel, and the portrait and name of the last attacker.
void DrawManaBubbles(int16_t Player, int16_t X, int16_t Y, int16_t FirstFrame);
void DrawBoostIcons(int32_t Player);
void DrawBoostFlights(int32_t Player);
void DrawLastAttacker(int32_t Player);
