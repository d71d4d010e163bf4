// The two small encodings of the game's messages: a map point in three bytes, and a 24-bit integer.
#pragma once

#include <array>
#include <cstdint>

// Each coordinate plus 300, clamped to 0..4095: byte 0 the low 8 bits of x, byte 2 the low 8 bits of y,
// byte 1 the top 4 bits of x in its high half and the top 4 bits of y in its low half. Decoding gives
// -300..3795; a coordinate outside arrives as the nearer bound.
using PackedPosition = std::array<uint8_t, 3>;

void PackPosition(int16_t X, int16_t Y, PackedPosition &Packed);
void UnpackPosition(const PackedPosition &Packed, int16_t &X, int16_t &Y);
// The same on three bytes of a message.
void PackPosition(int16_t X, int16_t Y, uint8_t *Packed);
void UnpackPosition(const uint8_t *Packed, int16_t &X, int16_t &Y);

// The low 24 bits of a value, least significant byte first; decoding gives 0..16777215.
void PackInt24(int32_t Value, uint8_t *Bytes);
int32_t UnpackInt24(const uint8_t *Bytes);
