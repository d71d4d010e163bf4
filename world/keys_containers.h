// Keys and containers: every key of the map is hidden in one of the containers it names, container
// lids open and close, containers are reachable or not in the walk space, the door keys' markers on the
// map, and the short flight of an item between the map and a player's inventory display.
#pragma once

#include <cstdint>

#include "render/panel.h" // the panel's key slots and the keys' colour

constexpr int ItemFlightLimit = 20;
constexpr int16_t ItemFlightSteps = 40;
constexpr int InventoryDisplaySlots = 6;
constexpr int16_t LidOpenPhase = 29;
constexpr int16_t UsedKeyX = -1000; // a map item's X once its key has been used

// The pulse clock of the markers of carried keys, 0..49.
extern uint16_t KeyGlowClock;

// The first container (lowest index) at exactly that point, the three values compared as 16-bit words;
// -1 when none.
int16_t FindContainerAt(int32_t Floor, int32_t X, int32_t Y);
// At level set-up: puts every key of the map into one of its containers, preferring containers that
// hold no key yet. A key whose containers are all missing or full is reported and stays in none.
void BindKeysToContainers();
// Marks each container reachable from which a walk leads to the first start point; with Reset, first
// marks every container unreachable and forgets every player's last use of it.
void UpdateContainerReach(bool Reset);
// Once per tick on a host or alone: a lid nobody uses closes, and every lid moves toward its state.
void TickContainers();
// The markers of the door keys of the current floor for one view.
void DrawKeys(int16_t ViewPlayer);

// Starts the flight of the item in the player's inventory slot between the map point on the screen
// (X, Y) and the slot: into the slot for a pick-up, out of it for a put. Refused for a player or slot
// the game does not have, or while 20 flights run.
void StartItemFly(int32_t Player, int32_t Slot, int32_t X, int32_t Y, bool IsPickUp);
// The same on a network client, from the host's event that names the item; an item the map does not
// have is refused too.
void StartItemFlyNet(int32_t Player, int32_t Slot, int32_t Item, int32_t X, int32_t Y, bool IsPickUp);
// Once per tick on every computer: the flights move on and end after their 40 steps.
void TickItemFlies();
// One of the player's flights carries the item (the inventory display leaves it out meanwhile).
bool IsItemFlying(int32_t Player, int32_t Item);
// The player's flights over the status panel, each with a fading trail.
void DrawItemFlies(int32_t Player);
// The gauge that fills while the player opens a container.
void DrawUseProgress(int32_t Player);
