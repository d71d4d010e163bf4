// Doors and key doors.
#pragma once

#include <cstdint>

// At level set-up: locks the doors of every key and blocks their closed quads.
void LockKeyDoors();
// On a host, opens and closes the doors near players (once per step).
void TickDoors();
// Locks the doors of a key again and restores their walk blocks (the tutorial).
void RelockKeyDoors(int16_t Key);
