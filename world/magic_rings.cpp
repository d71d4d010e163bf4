#include "world/magic_rings.h"

namespace {
constexpr TBurstOffset Offset(int hx, int hy, int rx, int ry) {
    return TBurstOffset{{static_cast<int16_t>(hx + 256), static_cast<int16_t>(hy + 256)},
                        {static_cast<int16_t>(rx + 256), static_cast<int16_t>(ry + 256)}};
}
} // namespace

const TBurstOffset BurstOffsets[16] = {
    Offset(13, -3, 13, -94),  Offset(15, 1, 15, -91),   Offset(14, 5, 14, -87),    Offset(12, 9, 11, -83),
    Offset(7, 12, 7, -79),    Offset(1, 13, 1, -80),    Offset(-5, 13, -5, -80),   Offset(-10, 11, -10, -83),
    Offset(-14, 7, -14, -85), Offset(-16, 3, -16, -89), Offset(-16, -1, -15, -93), Offset(-13, -5, -12, -97),
    Offset(-8, -8, -7, -99),  Offset(-2, -9, -2, -101), Offset(4, -9, 4, -100),    Offset(10, -7, 9, -98)};

// Particle bursts are not built yet.
void TickParticleBursts() {}

// Bursts are not drawn yet.
void DrawParticleBursts(int16_t) {}
void AddParticleBurst(int16_t, uint8_t, int32_t, int32_t, uint16_t, uint16_t) {}
