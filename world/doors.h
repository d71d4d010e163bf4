// Doors and key doors.
#pragma once

// At level set-up: locks the doors of every key and blocks their closed quads.
void LockKeyDoors();
// On a host, opens and closes the doors near players (once per step).
void TickDoors();
