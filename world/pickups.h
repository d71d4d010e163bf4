// Pickups and boosts.
#pragma once

#include <cstdint>

constexpr int PickupCapacity = 101;

// A pickup lying on the map.
struct TPickup {
    uint8_t Kind = 0; // 0 sword, 1 shield, 2 mana, 3 boots, 4 vision
    uint16_t X = 0, Y = 0;
    uint16_t Height = 0;
    uint8_t Floor = 0;
    int16_t Fade = 0;
    int16_t Phase = 0;
    uint16_t SpawnPoint = 0;
};

extern TPickup Pickups[PickupCapacity];
extern uint16_t PickupCount;

// At level set-up: clears the containers' boosts and places the first pickups.
void InitPickups();
// Places a pickup of a kind on a random free spawn point; false when 100 are out or no point is free.
bool SpawnPickup(int16_t Kind);
// Pickup fade-in and animation, and the boosts flying to the panel.
void TickPickups();
// On a host, respawns pickups over time.
void TickPickupRespawn();
// A player near a pickup on its floor takes it (once per movement).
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
