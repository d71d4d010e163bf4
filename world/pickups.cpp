#include "world/pickups.h"

#include <algorithm>

#include "core/players.h"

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
