// Pickups and boosts: the sword, shield, mana, boots and vision boosts of a level. The host keeps a quota
// of each kind in play, lying on the map's pickup spawn points or hidden in containers; a player takes a
// lying one by walking within reach, and the boost flies to the status panel.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

constexpr int PickupCapacity = 101;
constexpr int PickupLimit = 100; // pickups in use at most
constexpr int PickupKindSword = 0, PickupKindShield = 1, PickupKindMana = 2, PickupKindBoots = 3,
              PickupKindVision = 4, PickupKindCount = 5;
constexpr float PickupReach = 20.0f;
constexpr int16_t PickupRespawnPause = 2000;
constexpr int16_t BoostFlightSteps = 40;
constexpr uint16_t BoostTimeSteps = 3000; // boots and vision run this much longer per boost
constexpr uint16_t BoostLevelLimit = 3;   // sword and shield
constexpr size_t PickupEventSize = 4;

// A pickup lying on the map.
struct TPickup {
    uint8_t Kind = 0; // 0 sword, 1 shield, 2 mana, 3 boots, 4 vision
    uint16_t X = 0, Y = 0;
    uint16_t Height = 0;
    uint8_t Floor = 0;
    int16_t Fade = 0;  // fade-in 0..255
    int16_t Phase = 0; // bobbing 0..49
    uint16_t SpawnPoint = 0;
};

extern TPickup Pickups[PickupCapacity];
extern uint16_t PickupCount;
// The pickups lying in the level now: PickupCount, as far as the table holds them.
inline int32_t PickupsInPlay() {
    return std::min<int32_t>(PickupCount, PickupCapacity);
}
// Replenishing waits while this is above 0; it stops at 0 rather than running on below.
extern int16_t PickupRespawnTimer;

// At level set-up: clears the containers' boosts and places the first boosts of the quotas.
void InitPickups();
// Places a pickup of a kind on a random free spawn point; false when 100 are out or no point is free.
bool SpawnPickup(int16_t Kind);
// One boost of a kind, on the ground or hidden in a container.
void SpawnManaPickup();
void SpawnShieldPickup();
void SpawnSwordPickup();
void SpawnBootsPickup();
void SpawnVisionPickup();
// Removes pickup Index, telling the computer players and the clients.
void RemovePickup(int32_t Index);
// Once per tick on every computer: pickups fade in and bob; the local players' boost flights run.
void TickPickups();
// Once per tick on a host: after the pause, one boost of each kind below its quota.
void TickPickupRespawn();
// After every movement sub-step: players take the pickups within reach.
void PickUpPickups();
// The player takes one boost of a kind; the screen point is where its flight to the panel starts.
void TakeSwordPickup(int16_t Player, int16_t ScreenX, int16_t ScreenY);
void TakeShieldPickup(int16_t Player, int16_t ScreenX, int16_t ScreenY);
void TakeManaPickup(int16_t Player, int16_t ScreenX, int16_t ScreenY);
void TakeBootsPickup(int16_t Player, int16_t ScreenX, int16_t ScreenY);
void TakeVisionPickup(int16_t Player, int16_t ScreenX, int16_t ScreenY);
// One pickup, and the ground pass of the pickups of the current floor (all kinds but mana).
void DrawPickup(int32_t Index, uint8_t Alpha);
void DrawPickups(uint8_t Alpha);

// The pickup events of the clients: the kind in the high four bits of byte 0, the floor in its low four
// bits, then the packed position. Values that do not fit the map or the table are ignored.
void PackPickupEvent(uint8_t Kind, uint16_t X, uint16_t Y, uint8_t Floor, uint8_t (&Event)[PickupEventSize]);
void SpawnPickupNet(std::span<const uint8_t> Event);
void RemovePickupNet(std::span<const uint8_t> Event);
