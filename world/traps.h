// The map's traps.
#pragma once

#include <cstdint>

#include "world/world_types.h"

// Made by the map-object pass, one per trap frame.
extern TTrap Traps[TrapCapacity];
extern uint16_t TrapCount;

// At level set-up: completes the traps made from the map's frames and resolves the switch targets.
void InitTraps();
// Ticks every trap (once per step).
void TickAllTraps();
// The first trap on the floor at (X, Y); on a cave map the trap's own point lies 17 units above the
// given one (a trap's further parts stand 17 below it). -1 when there is none.
int16_t FindTrapByPosition(int16_t Floor, int16_t X, int16_t Y);
// The steam cloud of a rock-world trap (a draw-list node).
void DrawSteamTrap(int16_t Trap);
