// A map point in three bytes, as the game messages carry positions.
#pragma once

#include <array>
#include <cstdint>

// Each coordinate plus 300, clamped to 0..4095: byte 0 the low 8 bits of x, byte 2 the low 8 bits of y,
// byte 1 the top 4 bits of x in its high half and the top 4 bits of y in its low half.
using PackedPosition = std::array<uint8_t, 3>;

void PackPosition(int16_t X, int16_t Y, PackedPosition &Packed);
void UnpackPosition(const PackedPosition &Packed, int16_t &X, int16_t &Y);
