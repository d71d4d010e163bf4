#include "world/pickups.h"

#include <algorithm>
#include <vector>

#include "core/random.h"
#include "data/map_data.h"
#include "world/floors.h"

TPickup Pickups[PickupCapacity];
uint16_t PickupCount = 0;

// Pickups are not built yet: the level starts without any, and none is drawn.
void InitPickups() {}
void TickPickups() {}
void TickPickupRespawn() {}
void PickUpPickups() {}
void DrawPickup(int32_t, uint8_t) {}
void DrawPickups(uint8_t) {}

bool SpawnPickup(int16_t Kind) {
    if (PickupCount >= PickupCapacity - 1)
        return false;
    std::vector<uint16_t> free;
    const uint32_t spawns = std::min<uint32_t>(PickupSpawnCount, PickupSpawnCapacity);
    for (uint32_t s = 0; s < spawns; ++s) {
        bool taken = false;
        for (uint16_t i = 0; i < PickupCount && !taken; ++i)
            taken = Pickups[i].SpawnPoint == s;
        if (!taken)
            free.push_back(static_cast<uint16_t>(s));
    }
    if (free.empty())
        return false;
    const uint16_t s = free[static_cast<size_t>(Random(static_cast<int32_t>(free.size())))];
    TPickup &p = Pickups[PickupCount];
    p = TPickup{};
    p.Kind = static_cast<uint8_t>(Kind);
    p.X = PickupSpawns[s].X;
    p.Y = PickupSpawns[s].Y;
    p.Floor = static_cast<uint8_t>(PickupSpawns[s].Floor);
    p.Height = GetFloorHeight(p.Floor, p.X, p.Y);
    p.Phase = static_cast<int16_t>(Random(50));
    p.SpawnPoint = s;
    ++PickupCount;
    return true;
}
