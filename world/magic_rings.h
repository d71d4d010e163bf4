// The Knight's magic rings: where the sparks gather and the ring spreads from, by facing direction.
#pragma once

#include <cstdint>

struct TBurstPoint {
    int16_t X = 0, Y = 0; // stored with a bias of 256 on each coordinate
};
// Per facing direction: the hand point and the ring point relative to the caster.
struct TBurstOffset {
    TBurstPoint Hand, Ring;
};
extern const TBurstOffset BurstOffsets[16];
// Moves the sparks of every burst (once per step).
void TickParticleBursts();
// The bursts of one owner, or of every owner for -1, on the current floor.
void DrawParticleBursts(int16_t Owner);
// A Knight casts a ring at (X, Y, Z) facing Direction.
void AddParticleBurst(int16_t Owner, uint8_t Floor, int32_t X, int32_t Y, uint16_t Z, uint16_t Direction);
