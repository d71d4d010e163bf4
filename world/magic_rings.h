// The Knight's magic rings: ten sparks gather above the Knight's hand, then a ring of light spreads over
// 40 steps to a radius of 200. The ring strikes every other player on its floor once (15 mana, a push
// credited to the Knight, a knock-back one time in four) and kills the small beasts it reaches.
#pragma once

#include <cstdint>
#include <span>

#include "world/play_object_types.h"

struct TBurstPoint {
    int16_t X = 0, Y = 0; // stored with a bias of 256 on each coordinate
};
// Per facing direction: the hand point and the ring point relative to the caster.
struct TBurstOffset {
    TBurstPoint Hand, Ring;
};
extern const TBurstOffset BurstOffsets[16];

// A ring event as a client receives it: owner in the low and floor in the high four bits, the packed
// position, the direction.
constexpr size_t ParticleBurstEventSize = 5;
constexpr int SparkFrame = 17;
constexpr int RingFrame = 52;
constexpr float RingRadius = 200.0f;

// One step of every burst: sparks, then the ring with its hits (host and single play only).
void TickParticleBursts();
// The bursts of one owner, or of every owner for -1, on the current floor.
void DrawParticleBursts(int16_t Owner);
// A Knight casts a ring at (X, Y) over ground of height Z, facing Direction (0..15).
void AddParticleBurst(int16_t Owner, uint8_t Floor, int32_t X, int32_t Y, uint16_t Z, uint16_t Direction);
// A ring event on a network client. Nothing for a short event, an owner the game does not have, a floor
// the map does not have or a direction outside 0..15.
void AddParticleBurstNet(std::span<const uint8_t> Event);
// Unlinks and frees a burst.
void RemoveParticleBurst(const TParticleBurst *Burst);
// X' = X cos a + Y sin a, Y' = Y cos a - X sin a (Angle in radians).
void RotateOffset(float &X, float &Y, float Angle);

// Parts of the above, open for the tests.
// The ring's centre (the hand point of its direction) and its radius at the burst's current life.
void RingCentre(const TParticleBurst &Burst, int32_t &X, int32_t &Y);
float RingRadiusOf(const TParticleBurst &Burst);
void HitPlayersWithBurst(TParticleBurst &Burst);
void HitBeastsWithBurst(TParticleBurst &Burst);
