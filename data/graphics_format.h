// Byte layouts of the graphics files (".fc3", ".fcZ", ".fcS", ".pal") and of the frames' pixel
// streams, shared by the game's loaders and the data tools' writers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gfxfmt {

constexpr const char *ExtTrueColour = ".fc3";
constexpr const char *ExtPaletted = ".fcZ";
constexpr const char *ExtShadow = ".fcS";
constexpr const char *ExtPalette = ".pal";

// ".pal": a header that is not read, then the 1024-byte palette.
constexpr size_t PaletteHeaderSize = 28;
constexpr size_t PaletteBytes = 1024;
constexpr size_t PaletteFileSize = PaletteHeaderSize + PaletteBytes;

// ".fc3" frame record: u32 pixel length, u8 name length, the name, then this fixed block
// (canvas w, canvas h, row count, left, top, right, bottom, alpha flag, reserved: 9 x 4 bytes),
// the 20-byte property block and five u16 counts.
constexpr size_t Fc3MaxNameLength = 35;
constexpr size_t Fc3FixedBlockSize = 36;
constexpr size_t Fc3PropertySize = 20;
constexpr size_t Fc3CountsSize = 10;

// ".fcZ" / ".fcS" frame record: eight u16 (canvas w, canvas h, left, top, right, bottom, row count,
// pixel length), then the stream.
constexpr size_t SmallFrameHeaderSize = 16;

// Row/span pixel streams.
// True colour and the two 16-bit encodings: row = u16 Y, u16 span count, u16 reserved;
// span = u16 X, u16 pixel count, then the pixels.
constexpr size_t WideRowHeaderSize = 6;
constexpr size_t WideSpanHeaderSize = 4;
constexpr size_t TrueColourPixelBytes = 4;  // blue, green, red, alpha
constexpr size_t Rgb565AlphaPixelBytes = 3; // u16 colour, u8 alpha 0..31
constexpr size_t Rgb565PixelBytes = 2;
// Paletted and shadow: row = u8 span count, Y (high byte first); span = X (high byte first), u8 count-1.
constexpr size_t NarrowRowHeaderSize = 3;
constexpr size_t NarrowSpanHeaderSize = 3;
constexpr int NarrowMaxSpanPixels = 256;
constexpr int NarrowMaxRowSpans = 255;
// Paletted span body: count x (index, tag), then (count + 1) / 2 bytes of 4-bit alpha, low half first.
// Shadow span body: (count + 1) / 2 bytes of 4-bit shade, low half first (0 none .. 15 darkest).
constexpr size_t NibbleBytes(size_t count) {
    return (count + 1) / 2;
}
// A 4-bit alpha a stands for the 8-bit alpha a x 16 + 15.
constexpr uint8_t AlphaFromNibble(uint8_t a) {
    return static_cast<uint8_t>((a & 15) * 16 + 15);
}

} // namespace gfxfmt
