// Keys and containers.
#pragma once

#include <cstdint>

// At level set-up: puts every key of the map into one of its containers.
void BindKeysToContainers();
// Marks each container reachable that has an approach point in the walk graph's reach; with Reset,
// first marks every container unreachable.
void UpdateContainerReach(bool Reset);
// Items flying between the map and a panel slot.
void TickItemFlies();
// Closes opened containers over time.
void TickContainers();
// The markers of the door keys lying on the current floor.
void DrawKeys(int16_t ViewPlayer);
// The icons of a player's items flying between the map and its panel slots, drawn over the panel.
void DrawItemFlies(int16_t Player);
// One of the player's flights carries the map item: the panel does not show it in its slot yet.
bool IsItemFlying(int16_t Player, int16_t Item);
// The gauge that fills while the player opens a container.
void DrawUseProgress(int32_t Player);
