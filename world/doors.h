// Doors and key doors. A door opens by itself when a player or a cast beast comes near, unless a key of
// the map locks it; a locked door also blocks the walk space. The key's holder unlocks it by pressing
// use near it, which spends the key; near its door the key glows.
#pragma once

#include <cstdint>

// A door link of a key that names no door.
constexpr uint16_t NoDoor = 65535;

// The door a key's link names (by world: its point and kind, or in the forest its index), or -1.
int16_t FindKeyDoor(int32_t Floor, int32_t X, int32_t Y, int32_t Kind);
// At level set-up: binds every key's links to their doors, locks them and blocks their closed quads.
void LockKeyDoors();
// The player stands on the door's floor within 80 units of its point (100 in the rocks), the distance
// truncated; false for a player or door the game does not have.
bool IsNearDoor(int32_t Player, int32_t Door);
// A player of the door's floor, or a Beast Master's cast beast there, is within 80 (100) of its point.
bool IsDoorApproached(int32_t Door);
// Once per step on a host or alone: locked doors glow the keys near them and take a key when its holder
// presses use; the other doors open for their visitors and close after them.
void TickDoors();
// Spends the key in the player's inventory slot on its doors; the later slots move down.
void UseKeyOnDoor(int32_t Player, int32_t Slot);
// Unlocks every door of the key, frees the walk space there and spends the key's marker.
void UnlockKeyDoors(int32_t Item, int32_t Player);
// A network client's copy of a key used on its doors; an item the map does not have is ignored.
void UnlockKeyDoorsNet(int32_t Item);
// The tutorial locks the doors of a key again and blocks their closed quads; the marker stays spent.
void RelockKeyDoors(int32_t Item);
// Once per step on a network client: the local player's keys glow near their locked doors.
void TickKeyHints();
