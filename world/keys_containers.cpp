#include "world/keys_containers.h"

// Containers are still to come: a map has none to fill or reach.
void BindKeysToContainers() {}
void UpdateContainerReach(bool) {}

// Containers and item flights are not built yet: nothing moves.
void TickItemFlies() {}
void TickContainers() {}

// Keys are not drawn yet.
void DrawKeys(int16_t) {}
void DrawItemFlies(int16_t) {}
bool IsItemFlying(int16_t, int16_t) {
    return false;
}
void DrawUseProgress(int32_t) {}
