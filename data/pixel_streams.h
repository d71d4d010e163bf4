// Walking the row/span pixel streams of frames, bounded by the stream's length and the frame's box.
// The loaders check every stream once with ValidatePixelStream, so decoders may trust a loaded frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "data/graphics_sets.h"

// One span of a stream: canvas row Y, first canvas column X, Count pixels; Body points at the span's
// pixel data (BodySize bytes; its layout depends on the encoding).
struct TPixelSpan {
    int32_t Y = 0;
    int32_t X = 0;
    int32_t Count = 0;
    const uint8_t *Body = nullptr;
    size_t BodySize = 0;
};

// The number of body bytes of a span of `count` pixels in an encoding.
size_t SpanBodySize(TPixelEncoding encoding, size_t count);

// Walks `rowCount` rows of a stream. Every span is checked before it is passed on: its header and body
// lie inside the stream, its row inside Top..Bottom and its pixels inside Left..Right. Returns false at
// the first damage (spans before it have been visited). `visit` may be empty.
bool WalkPixelStream(TPixelEncoding encoding, const uint8_t *pixels, size_t size, uint32_t rowCount,
                     int32_t left, int32_t top, int32_t right, int32_t bottom,
                     const std::function<void(const TPixelSpan &)> &visit);

// The frame's own stream, encoding and box. A frame without pixels is valid only with no rows.
bool WalkPixelStream(const TFrameRec &frame, const std::function<void(const TPixelSpan &)> &visit);
bool ValidatePixelStream(const TFrameRec &frame);
