#include "world/pickups.h"

#include <algorithm>

#include "core/players.h"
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

// The least of a boost taken: the sword and shield rise a level up to 3, boots and vision run 3000
// steps longer; mana and the flights to the panel are still to come.
namespace {
void RaiseLevel(int16_t Player, uint16_t TPlayerRec::*level) {
    if (TPlayerRec *p = PlayerRecordAt(Player))
        p->*level = static_cast<uint16_t>(std::min(p->*level + 1, 3));
}
void AddTime(int16_t Player, uint16_t TPlayerRec::*time) {
    if (TPlayerRec *p = PlayerRecordAt(Player))
        p->*time = static_cast<uint16_t>(std::min(p->*time + 3000, 65535));
}
} // namespace
void TakeSwordPickup(int16_t Player, int16_t, int16_t) {
    RaiseLevel(Player, &TPlayerRec::SwordLevel);
}
void TakeShieldPickup(int16_t Player, int16_t, int16_t) {
    RaiseLevel(Player, &TPlayerRec::ShieldLevel);
}
void TakeManaPickup(int16_t, int16_t, int16_t) {}
void TakeBootsPickup(int16_t Player, int16_t, int16_t) {
    AddTime(Player, &TPlayerRec::BootsTime);
}
void TakeVisionPickup(int16_t Player, int16_t, int16_t) {
    AddTime(Player, &TPlayerRec::VisionTime);
}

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
