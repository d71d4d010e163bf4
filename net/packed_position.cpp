#include "net/packed_position.h"

#include <algorithm>

namespace {
constexpr int32_t PositionBias = 300;
constexpr int32_t PositionMax = 4095;
} // namespace

void PackPosition(int16_t X, int16_t Y, PackedPosition &Packed) {
    const int32_t x = std::clamp<int32_t>(X + PositionBias, 0, PositionMax);
    const int32_t y = std::clamp<int32_t>(Y + PositionBias, 0, PositionMax);
    Packed[0] = static_cast<uint8_t>(x & 0xFF);
    Packed[1] = static_cast<uint8_t>(((x >> 8) << 4) | (y >> 8));
    Packed[2] = static_cast<uint8_t>(y & 0xFF);
}

void UnpackPosition(const PackedPosition &Packed, int16_t &X, int16_t &Y) {
    X = static_cast<int16_t>((Packed[0] | ((Packed[1] >> 4) << 8)) - PositionBias);
    Y = static_cast<int16_t>((Packed[2] | ((Packed[1] & 0x0F) << 8)) - PositionBias);
}
