// Player status effects shown by the status panel: the mana bottle's bubbles, the last attacker with
// his shout, the mana flow (mana given flows in over time) and the flashes of the panel's action slots.
#pragma once

#include <cstdint>

#include "core/player_types.h"

// Mana that flows in per game step, from a granted flow or at a Mana Pool.
constexpr float RefillRate = 0.3f;
constexpr int16_t LastAttackerShowSteps = 500;
constexpr int PanelSlotCount = 6;
constexpr int8_t PanelFlashSteps = 30;

// The bubbles of one player's mana bottle: they rise and burst above the mana level; a new one is born
// every 10..49 steps, up to 20.
void TickManaBubble(int16_t Player);
// Once per tick: every player's bubbles, or in a network game the local players' only.
void TickManaBubbles();

// Attacker has hurt Victim: tells the victim's computer, and for a local victim shows the attacker's
// portrait for 500 steps and plays the attacker's shout.
void PlayerHurt(int16_t Victim, int16_t Attacker, uint8_t Fatal);
// Once per tick: the local players' last-attacker displays count down.
void TickLastAttacker();
// The last-attacker display of a local player's panel.
void DrawLastAttacker(int16_t Player);

// Gives the player a mana flow of Amount starting after Delay steps; nothing on a network client.
void GrantMana(int16_t Player, int16_t Delay, float Amount);
void AddManaFlow(int16_t Player, int16_t Delay, float Amount);
// Once per tick: every player's mana flow.
void ManaRefill();

// Lights the player's panel slot 0..5 for 30 steps and tells the client that owns the player; a slot
// outside 0..5 (it may come from the network) is ignored.
void FlashPanelSlot(int8_t Player, int8_t Slot);
// Once per tick: every player's slot flashes count down by FrameTicks, kept in 0..30.
void TickPanelSlotFlashes();

// The refill sound of a local player: "Mana Tanking" while mana flows in, unless it plays already.
void PlayManaTanking(TPlayerRec &p);
// The refill ends: a playing "Mana Tanking" stops and "Mana Tanking 2" plays, unless it plays already.
void EndManaTanking(TPlayerRec &p);
// The status panel's parts of a player: the bubbles in the mana bottle (bottom at X, Y; frames from
// FirstFrame of the panel set), the sword and shield levels with the boots and vision highlights, the
// boost icons flying to the panel, and the portrait and name of the last attacker.
void DrawManaBubbles(int16_t Player, int16_t X, int16_t Y, int16_t FirstFrame);
void DrawBoostIcons(int32_t Player);
void DrawBoostFlights(int32_t Player);
// While a keyboard or joystick player puts items into a container: the cursor over the chosen slot.
void DrawItemSlotCursor(int32_t Player);
void DrawItemSlotCursorFrame(int32_t Player, int32_t Slot);
