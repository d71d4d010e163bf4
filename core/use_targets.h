// Use targets (containers and switches), carried items and the end of a level.
#pragma once

#include <cstdint>

#include "core/player_types.h"

// A keyboard or joystick player's container or switch in front of it (UseTarget).
void FindUseTarget(TPlayerRec &p);
// A mouse player's target under the pointer.
void UpdatePointerTarget(uint16_t player);
// The inventory slot 0..5 under the player's pointer, or -1.
int32_t InventorySlotAtPointer(uint16_t player);
// Finds the best path to one of the container's approach points and gives it to the player.
bool FindContainerApproach(uint16_t player, int32_t container, int32_t &approach);
// Starts a use of a container (kind 1) or switch (kind 2); 1 when another player uses it.
int32_t StartUse(uint16_t player, int32_t index, uint16_t kind, int32_t time, bool force);
// Once per tick: opens the container the player stands at when it is ready.
void CheckContainerOpened(uint16_t player);
// At the end of a walk: starts the use it led to.
void ResumePendingUse(uint16_t player, int32_t time);
void PutItemInContainer(uint16_t player, int32_t slot);
// After every movement and once per step: a player in the gate with the whole Skull Key wins.
void CheckLevelExit();
// The player carries the three parts of the Skull Key (item types 100, 101 and 102).
bool HasKeyItems(int32_t Player);
// The container holds mana suckers and they are shown to the player: he laid the first of them, or his
// vision boost runs. False for a container or player outside the tables.
bool ContainerShownFor(int32_t Container, int32_t Player);
