/*
 * Clamps, shifts and masks values into three bytes and back; the array overloads forward to the
 * pointer ones, whose callers must supply three bytes.
 */
#include "net/packed_position.h"

#include <algorithm>

namespace {
constexpr int32_t PositionBias = 300;
constexpr int32_t PositionMax = 4095;
} // namespace

void PackPosition(int16_t X, int16_t Y, uint8_t *Packed) {
    // Without the clamp, bits of y above the twelfth would spill into x's half of byte 1.
    const int32_t x = std::clamp<int32_t>(X + PositionBias, 0, PositionMax);
    const int32_t y = std::clamp<int32_t>(Y + PositionBias, 0, PositionMax);
    Packed[0] = static_cast<uint8_t>(x & 0xFF);
    // X 1000 and Y -20 become 1300 (0x514) and 280 (0x118): bytes 0x14, 0x51, 0x18.
    Packed[1] = static_cast<uint8_t>(((x >> 8) << 4) | (y >> 8));
    Packed[2] = static_cast<uint8_t>(y & 0xFF);
}

void UnpackPosition(const uint8_t *Packed, int16_t &X, int16_t &Y) {
    X = static_cast<int16_t>((Packed[0] | ((Packed[1] >> 4) << 8)) - PositionBias);
    Y = static_cast<int16_t>((Packed[2] | ((Packed[1] & 0x0F) << 8)) - PositionBias);
}

void PackPosition(int16_t X, int16_t Y, PackedPosition &Packed) {
    PackPosition(X, Y, Packed.data());
}
void UnpackPosition(const PackedPosition &Packed, int16_t &X, int16_t &Y) {
    UnpackPosition(Packed.data(), X, Y);
}

void PackInt24(int32_t Value, uint8_t *Bytes) {
    const uint32_t v = static_cast<uint32_t>(Value);
    Bytes[0] = static_cast<uint8_t>(v);
    Bytes[1] = static_cast<uint8_t>(v >> 8);
    Bytes[2] = static_cast<uint8_t>(v >> 16);
}

int32_t UnpackInt24(const uint8_t *Bytes) {
    // No sign is restored: -1 packs as three 0xFF bytes and returns as 16777215.
    return Bytes[0] | (Bytes[1] << 8) | (Bytes[2] << 16);
}
