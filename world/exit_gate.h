// The level's exit gate.
#pragma once

#include <cstdint>

// Places the single exit gate (a later call replaces an earlier one): its point, floor and wide-entry
// flag, the ground height there, and by world its glow centre, the point the computer players walk
// to, the arch outline and the light streaks.
void PlaceExitGate(int32_t X, int32_t Y, int32_t Floor, uint8_t Wide);
// The point lies on the gate's floor inside the entry rectangle of the loaded world (edges inside).
bool HitExitGate(int32_t Floor, int32_t X, int32_t Y);
// The gate's sparkles, once per tick.
void TickExitGate();
// The gate's streaks and glow; the terrain drawing calls it when it reaches the gate.
void DrawExitGate();
