/*
 * Steps through the packed rows and spans of a frame, checking each header and body against the
 * stream's length and the frame's box before handing the span to a visitor. SpanBodySize tells the
 * walk how far the next header lies. Validation is the same walk without a visitor, so checking
 * and decoding follow one set of rules.
 */
#include "data/pixel_streams.h"

#include "core/err_sites.h"
#include "data/binio.h"
#include "data/graphics_format.h"

size_t SpanBodySize(TPixelEncoding encoding, size_t count) {
    switch (encoding) {
    case TPixelEncoding::Shadow:
        return gfxfmt::NibbleBytes(count);
    case TPixelEncoding::Paletted:
        return count * 2 + gfxfmt::NibbleBytes(count);
    case TPixelEncoding::TrueColour:
        return count * gfxfmt::TrueColourPixelBytes;
    case TPixelEncoding::Rgb565Alpha:
        return count * gfxfmt::Rgb565AlphaPixelBytes;
    case TPixelEncoding::Rgb565:
        return count * gfxfmt::Rgb565PixelBytes;
    }
    return 0;
}

namespace {

bool IsNarrow(TPixelEncoding encoding) {
    return encoding == TPixelEncoding::Shadow || encoding == TPixelEncoding::Paletted;
}

// Two statements fix the order of the reads, which a single expression would leave open. Bytes
// 0x01, 0x2C give 300.
uint16_t BigEndian16(BinReader &r) {
    uint16_t hi = r.U8();
    uint16_t lo = r.U8();
    return static_cast<uint16_t>((hi << 8) | lo);
}

} // namespace

bool WalkPixelStream(TPixelEncoding encoding, const uint8_t *pixels, size_t size, uint32_t rowCount,
                     int32_t left, int32_t top, int32_t right, int32_t bottom,
                     const std::function<void(const TPixelSpan &)> &visit) {
    SetErrSite(2230);
    // Tested before the null check, so a frame with neither rows nor pixels passes.
    if (rowCount == 0)
        return true;
    if (pixels == nullptr)
        return false;
    BinReader r(pixels, size);
    const bool narrow = IsNarrow(encoding);
    // Widened to 64 bits so that damaged boxes cannot overflow the comparisons.
    const int64_t l = left, t = top, rt = right, b = bottom;
    for (uint32_t row = 0; row < rowCount; ++row) {
        int64_t y;
        uint32_t spans;
        if (narrow) {
            // Narrow rows have a 3-byte header, span count first; the others have 6 bytes, row
            // number first.
            spans = r.U8();
            y = BigEndian16(r);
        } else {
            y = r.U16();
            spans = r.U16();
            r.U16(); // reserved
        }
        if (!r.Ok() || y < t || y > b)
            return false;
        for (uint32_t s = 0; s < spans; ++s) {
            int64_t x;
            size_t count;
            if (narrow) {
                x = BigEndian16(r);
                // Stored as one less than the count: 0 means 1 pixel, 255 means 256. The wide form
                // stores the count itself, which may be 0.
                count = static_cast<size_t>(r.U8()) + 1;
            } else {
                x = r.U16();
                count = r.U16();
            }
            // The right edge is inclusive: 5 pixels from column 10 end at 14 and fit a box whose
            // right is 14.
            if (!r.Ok() || x < l || x + static_cast<int64_t>(count) - 1 > rt)
                return false;
            size_t bodySize = SpanBodySize(encoding, count);
            const uint8_t *body = r.Take(bodySize);
            if (body == nullptr && bodySize > 0)
                return false;
            // An empty span is checked but not passed on, so visitors get at least one pixel. Body
            // points into the stream and lives only as long as it does.
            if (visit && count > 0) {
                TPixelSpan span;
                span.Y = static_cast<int32_t>(y);
                span.X = static_cast<int32_t>(x);
                span.Count = static_cast<int32_t>(count);
                span.Body = body;
                span.BodySize = bodySize;
                visit(span);
            }
        }
    }
    // Bytes left over after the last row are accepted.
    return true;
}

bool WalkPixelStream(const TFrameRec &frame, const std::function<void(const TPixelSpan &)> &visit) {
    return WalkPixelStream(FrameEncoding(frame), frame.Pixels.get(), frame.PixelSize, frame.RowCount,
                           frame.Left, frame.Top, frame.Right, frame.Bottom, visit);
}

bool ValidatePixelStream(const TFrameRec &frame) {
    return WalkPixelStream(frame, {});
}
