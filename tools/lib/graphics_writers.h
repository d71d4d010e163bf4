// Writers of the graphics files: true-colour sets (".fc3"), paletted sets (".fcZ"), shadow sets
// (".fcS") and palettes (".pal"), plus encoders that turn a drawn canvas into a frame.
//
// The frame records hold every stored field as it goes into the file, so tests can also write
// deliberately damaged frames (a long name, wrong counts, a box that does not hold the pixels).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/graphics_sets.h"
#include "tools/lib/frame_canvas.h"

using TPaletteBytes = std::array<uint8_t, PaletteSize>;

// One ".fc3" frame as stored.
struct TFc3FrameData {
    std::string Name; // written whole (the game refuses names over 35 characters)
    uint32_t CanvasWidth = 512;
    uint32_t CanvasHeight = 512;
    uint32_t RowCount = 0;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    uint32_t AlphaFlag = 0;
    uint8_t Properties[FramePropertySize] = {};
    std::vector<TShapeQuad> Shapes1, Shapes2, Shapes3;
    std::vector<TFrameQuad> Quads;
    std::vector<THeightQuad> HeightQuads;
    std::vector<uint8_t> Pixels; // true-colour stream
};

// One ".fcZ" or ".fcS" frame as stored.
struct TSmallFrameData {
    uint16_t CanvasWidth = 512;
    uint16_t CanvasHeight = 512;
    uint16_t Left = 0;
    uint16_t Top = 0;
    uint16_t Right = 0;
    uint16_t Bottom = 0;
    uint16_t RowCount = 0;
    std::vector<uint8_t> Pixels; // paletted or shadow stream; at most 65535 bytes
};

// An encoded stream with the box of its pixels (an empty canvas gives 0, 0, 0, 0 and no rows).
struct TEncodedStream {
    std::vector<uint8_t> Bytes;
    uint16_t RowCount = 0;
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Encoders: one row per canvas row that has pixels, one span per run of drawn pixels. Canvas
// coordinates must lie in 0..65535.
TEncodedStream EncodeTrueColour(const TFrameCanvas &canvas);
TEncodedStream EncodePaletted(const TFrameCanvas &canvas); // index, tag, alpha / 16
TEncodedStream EncodeShadow(const TFrameCanvas &canvas);   // alpha / 16 as the shade
// Alpha is stored only when some drawn pixel is not fully opaque.
TFc3FrameData MakeFc3Frame(const std::string &name, const TFrameCanvas &canvas, uint32_t canvasWidth = 512,
                           uint32_t canvasHeight = 512);
// Throws std::length_error when the stream does not fit the format's 16-bit length.
TSmallFrameData MakePalettedFrame(const TFrameCanvas &canvas, uint16_t canvasWidth = 512,
                                  uint16_t canvasHeight = 512);
TSmallFrameData MakeShadowFrame(const TFrameCanvas &canvas, uint16_t canvasWidth = 512,
                                uint16_t canvasHeight = 512);

// File images.
std::vector<uint8_t> WriteFc3File(const std::vector<TFc3FrameData> &frames);
std::vector<uint8_t> WriteFcZFile(const TPaletteBytes &palette, const std::vector<TSmallFrameData> &frames);
std::vector<uint8_t> WriteFcSFile(const std::vector<TSmallFrameData> &frames);
std::vector<uint8_t> WritePalFile(const TPaletteBytes &palette);
// Writes an image to a Linux path through a temporary file.
bool SaveGraphicsFile(const std::string &path, const std::vector<uint8_t> &bytes);

// Property block, shapes, mesh and heights of a true-colour frame. Shape and height corners are
// relative to the frame's anchor, canvas point (256, 256).
void SetFrameProperty(TFc3FrameData &frame, int word, uint16_t value);
void SetFrameLayerAndKind(TFc3FrameData &frame, int16_t layer, uint16_t objectKind);
TShapeQuad ShapeRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
THeightQuad HeightRect(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t height);
// A flat sub-quad over an anchor-relative rectangle: corners clockwise from the top-left, space
// points at height z, normals (0, 0, -1), orientation (0, 1, 0, 1), texture coordinates 0.
TFrameQuad FlatMeshQuad(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t z = 0);
// Covers the frame's box with cols x rows flat sub-quads (replacing its mesh).
void SetGridMesh(TFc3FrameData &frame, int cols, int rows);
