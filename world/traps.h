// The map's traps.
#pragma once

// At level set-up: completes the traps made from the map's frames and resolves the switch targets.
void InitTraps();
// Ticks every trap (once per step).
void TickAllTraps();
