/*
 * Turns drawn canvases into the byte streams of the graphics formats and lays frame records out as
 * complete file images. An encoder walks the canvas row by row, ForEachRun cuts each row into runs
 * of drawn pixels, and the resulting stream, box and row count go into a frame record. The caller
 * may then add properties, shapes or a mesh before a file writer serialises the records. The
 * writers derive list and stream sizes from the vectors but copy the box and row count as they
 * stand. SetGridMesh reads the frame's box, so the box has to be filled in first.
 */
#include "tools/lib/graphics_writers.h"

#include <algorithm>
#include <stdexcept>

#include "data/binio.h"
#include "data/graphics_format.h"
#include "platform/files.h"

namespace {

// Calls emit(y, x, count) for every run of drawn pixels, row by row.
template <typename Emit> void ForEachRun(const TFrameCanvas &canvas, int y, Emit emit) {
    // x1 is one past the last column, so a run touching the right edge ends there. The callback
    // gets only the start and the length: drawn columns 3, 4 and 7 give (3, 2) and then (7, 1).
    const int x0 = canvas.OriginX(), x1 = canvas.OriginX() + canvas.Width();
    int x = x0;
    while (x < x1) {
        if (!canvas.Present(x, y)) {
            ++x;
            continue;
        }
        int start = x;
        while (x < x1 && canvas.Present(x, y))
            ++x;
        emit(start, x - start);
    }
}

// High byte first: 300 (0x012C) goes out as 01 2C. Only the low 16 bits survive, so callers pass
// values already checked by CheckCoordinates.
void BigEndian16(BinWriter &w, int value) {
    w.U8(static_cast<uint8_t>(value >> 8));
    w.U8(static_cast<uint8_t>(value));
}

// The streams store coordinates in 16 bits, where 65536 would wrap to 0, so the encoders run this
// before writing a byte. Origin plus size is one past the last pixel, hence a sum of exactly 65536
// is still accepted.
void CheckCoordinates(const TFrameCanvas &canvas) {
    if (canvas.OriginX() < 0 || canvas.OriginY() < 0 || canvas.OriginX() + canvas.Width() > 65536 ||
        canvas.OriginY() + canvas.Height() > 65536)
        throw std::out_of_range("frame canvas outside 0..65535");
}

void SetBox(const TFrameCanvas &canvas, TEncodedStream &out) {
    int l = 0, t = 0, r = 0, b = 0;
    if (canvas.Bounds(l, t, r, b)) {
        out.Left = l;
        out.Top = t;
        out.Right = r;
        out.Bottom = b;
    }
}

// Paletted and shadow streams: a row holds at most 255 spans and a span at most 256 pixels, so long
// runs are cut and a row with too many spans continues in another row of the same Y.
TEncodedStream EncodeNarrow(const TFrameCanvas &canvas, bool paletted) {
    CheckCoordinates(canvas);
    TEncodedStream out;
    SetBox(canvas, out);
    BinWriter w;
    for (int y = canvas.OriginY(); y < canvas.OriginY() + canvas.Height(); ++y) {
        std::vector<std::pair<int, int>> spans;
        ForEachRun(canvas, y, [&](int x, int count) {
            // With a limit of 256, a run of 600 pixels at x = 10 becomes the spans (10, 256),
            // (266, 256) and (522, 88).
            while (count > 0) {
                int part = std::min(count, gfxfmt::NarrowMaxSpanPixels);
                spans.emplace_back(x, part);
                x += part;
                count -= part;
            }
        });
        // A row without spans never enters this loop, so nothing is written for it. A row of 300
        // spans gives one record of 255 and another of 45 with the same y, and both count in
        // RowCount.
        for (size_t first = 0; first < spans.size(); first += gfxfmt::NarrowMaxRowSpans) {
            size_t n = std::min(spans.size() - first, static_cast<size_t>(gfxfmt::NarrowMaxRowSpans));
            w.U8(static_cast<uint8_t>(n));
            BigEndian16(w, y);
            for (size_t s = first; s < first + n; ++s) {
                const auto [x, count] = spans[s];
                BigEndian16(w, x);
                // Stored less one, so that 256 fits a byte as 255. This relies on no span being
                // empty; neither ForEachRun nor the split above yields one.
                w.U8(static_cast<uint8_t>(count - 1));
                // The index and tag pairs of the whole span come before its packed alpha; a shadow
                // span goes straight to the alpha.
                if (paletted)
                    for (int i = 0; i < count; ++i) {
                        TInk p = canvas.At(x + i, y);
                        w.U8(p.Index);
                        w.U8(p.Tag);
                    }
                // Two pixels share a byte, the first in the low half: alphas 255 and 128 become 15
                // and 8, packed as 0x8F. An odd last pixel leaves the high half 0.
                for (int i = 0; i < count; i += 2) {
                    uint8_t lo = canvas.At(x + i, y).A >> 4;
                    uint8_t hi = i + 1 < count ? canvas.At(x + i + 1, y).A >> 4 : 0;
                    w.U8(static_cast<uint8_t>(lo | hi << 4));
                }
            }
            ++out.RowCount;
        }
    }
    out.Bytes = w.Take();
    return out;
}

TSmallFrameData MakeSmallFrame(const TEncodedStream &stream, uint16_t canvasWidth, uint16_t canvasHeight) {
    // WriteSmallFrames stores the stream length in 16 bits, so a longer stream has to be stopped
    // here, before the cast there would cut the length.
    if (stream.Bytes.size() > 0xFFFF)
        throw std::length_error("paletted or shadow frame stream over 65535 bytes");
    TSmallFrameData f;
    f.CanvasWidth = canvasWidth;
    f.CanvasHeight = canvasHeight;
    f.Left = static_cast<uint16_t>(stream.Left);
    f.Top = static_cast<uint16_t>(stream.Top);
    f.Right = static_cast<uint16_t>(stream.Right);
    f.Bottom = static_cast<uint16_t>(stream.Bottom);
    f.RowCount = stream.RowCount;
    f.Pixels = stream.Bytes;
    return f;
}

// Paletted and shadow sets share this layout; only the content of the streams differs. A record
// built by hand must keep its pixels within 65535 bytes, as MakeSmallFrame does.
void WriteSmallFrames(BinWriter &w, const std::vector<TSmallFrameData> &frames) {
    for (const TSmallFrameData &f : frames) {
        w.U16(f.CanvasWidth);
        w.U16(f.CanvasHeight);
        w.U16(f.Left);
        w.U16(f.Top);
        w.U16(f.Right);
        w.U16(f.Bottom);
        w.U16(f.RowCount);
        w.U16(static_cast<uint16_t>(f.Pixels.size()));
        w.Bytes(f.Pixels.data(), f.Pixels.size());
    }
}

// Writes corners without a count; WriteFc3File has already put the counts of all lists ahead of
// them.
void WriteShapeQuads(BinWriter &w, const std::vector<TShapeQuad> &quads) {
    for (const TShapeQuad &q : quads)
        for (const TShapeCorner &c : q.P) {
            w.I32(c.X);
            w.I32(c.Y);
        }
}

} // namespace

TEncodedStream EncodeTrueColour(const TFrameCanvas &canvas) {
    CheckCoordinates(canvas);
    TEncodedStream out;
    SetBox(canvas, out);
    BinWriter w;
    for (int y = canvas.OriginY(); y < canvas.OriginY() + canvas.Height(); ++y) {
        // Runs are not cut here as in EncodeNarrow, because span lengths and span counts have 16
        // bits each. A canvas row therefore gives one record at most.
        std::vector<std::pair<int, int>> spans;
        ForEachRun(canvas, y, [&](int x, int count) { spans.emplace_back(x, count); });
        if (spans.empty())
            continue;
        w.U16(static_cast<uint16_t>(y));
        w.U16(static_cast<uint16_t>(spans.size()));
        w.U16(0);
        for (const auto &[x, count] : spans) {
            w.U16(static_cast<uint16_t>(x));
            w.U16(static_cast<uint16_t>(count));
            for (int i = 0; i < count; ++i) {
                TInk p = canvas.At(x + i, y);
                // Blue goes first and alpha is kept in full: R 10, G 20, B 30, A 255 is written as
                // 30, 20, 10, 255.
                w.U8(p.B);
                w.U8(p.G);
                w.U8(p.R);
                w.U8(p.A);
            }
        }
        ++out.RowCount;
    }
    out.Bytes = w.Take();
    return out;
}

TEncodedStream EncodePaletted(const TFrameCanvas &canvas) {
    return EncodeNarrow(canvas, true);
}
TEncodedStream EncodeShadow(const TFrameCanvas &canvas) {
    return EncodeNarrow(canvas, false);
}

TFc3FrameData MakeFc3Frame(const std::string &name, const TFrameCanvas &canvas, uint32_t canvasWidth,
                           uint32_t canvasHeight) {
    TEncodedStream stream = EncodeTrueColour(canvas);
    TFc3FrameData f;
    f.Name = name;
    f.CanvasWidth = canvasWidth;
    f.CanvasHeight = canvasHeight;
    f.RowCount = stream.RowCount;
    f.Left = stream.Left;
    f.Top = stream.Top;
    f.Right = stream.Right;
    f.Bottom = stream.Bottom;
    f.Pixels = std::move(stream.Bytes);
    // The stream carries alpha bytes either way; this only sets the flag, at the first alpha that
    // is neither 0 nor 255. The break leaves just the inner loop, so the outer condition tests the
    // flag too.
    for (int y = canvas.OriginY(); y < canvas.OriginY() + canvas.Height() && !f.AlphaFlag; ++y)
        for (int x = canvas.OriginX(); x < canvas.OriginX() + canvas.Width(); ++x) {
            uint8_t a = canvas.At(x, y).A;
            if (a != 0 && a != 255) {
                f.AlphaFlag = 1;
                break;
            }
        }
    return f;
}

// Besides the length error, a canvas outside 0..65535 lets the encoder's std::out_of_range
// through.
TSmallFrameData MakePalettedFrame(const TFrameCanvas &canvas, uint16_t canvasWidth, uint16_t canvasHeight) {
    return MakeSmallFrame(EncodePaletted(canvas), canvasWidth, canvasHeight);
}

TSmallFrameData MakeShadowFrame(const TFrameCanvas &canvas, uint16_t canvasWidth, uint16_t canvasHeight) {
    return MakeSmallFrame(EncodeShadow(canvas), canvasWidth, canvasHeight);
}

std::vector<uint8_t> WriteFc3File(const std::vector<TFc3FrameData> &frames) {
    BinWriter w;
    w.U32(static_cast<uint32_t>(frames.size()));
    for (const TFc3FrameData &f : frames) {
        // The stream's size opens the frame record although the pixels themselves come last.
        w.U32(static_cast<uint32_t>(f.Pixels.size()));
        // The length has one byte, so a name of 300 characters is cut to 255. The same value
        // limits the bytes written, which keeps length and text in step.
        const size_t nameLength = std::min<size_t>(f.Name.size(), 255);
        w.U8(static_cast<uint8_t>(nameLength));
        w.Bytes(f.Name.data(), nameLength);
        w.U32(f.CanvasWidth);
        w.U32(f.CanvasHeight);
        w.U32(f.RowCount);
        w.I32(f.Left);
        w.I32(f.Top);
        w.I32(f.Right);
        w.I32(f.Bottom);
        w.U32(f.AlphaFlag);
        w.U32(0); // reserved
        w.Bytes(f.Properties, sizeof f.Properties);
        // All five counts come before the first list, and the lists follow in the same order.
        // Moving one means moving the other.
        w.U16(static_cast<uint16_t>(f.Shapes1.size()));
        w.U16(static_cast<uint16_t>(f.Shapes2.size()));
        w.U16(static_cast<uint16_t>(f.Shapes3.size()));
        w.U16(static_cast<uint16_t>(f.Quads.size()));
        w.U16(static_cast<uint16_t>(f.HeightQuads.size()));
        WriteShapeQuads(w, f.Shapes1);
        WriteShapeQuads(w, f.Shapes2);
        WriteShapeQuads(w, f.Shapes3);
        // Each attribute is written for all corners before the next one starts, not corner by
        // corner, and U and V are separate runs.
        for (const TFrameQuad &q : f.Quads) {
            for (const TMeshPoint2 &p : q.Screen) {
                w.I32(p.X);
                w.I32(p.Y);
            }
            for (const TMeshPoint3 &p : q.Space) {
                w.I32(p.X);
                w.I32(p.Y);
                w.I32(p.Z);
            }
            for (const TMeshNormal &n : q.Normal) {
                w.F32(n.X);
                w.F32(n.Y);
                w.F32(n.Z);
            }
            for (float u : q.U)
                w.F32(u);
            for (float v : q.V)
                w.F32(v);
            for (const TMeshOrientation &o : q.Orientation) {
                w.F32(o.A);
                w.F32(o.B);
                w.F32(o.C);
                w.F32(o.D);
            }
        }
        // Corners here are 16-bit, unlike the 32-bit shape corners, and one height serves the
        // whole quad.
        for (const THeightQuad &h : f.HeightQuads) {
            for (const THeightCorner &c : h.P) {
                w.I16(c.X);
                w.I16(c.Y);
            }
            w.I16(h.Height);
        }
        w.Bytes(f.Pixels.data(), f.Pixels.size());
    }
    return w.Take();
}

std::vector<uint8_t> WriteFcZFile(const TPaletteBytes &palette, const std::vector<TSmallFrameData> &frames) {
    BinWriter w;
    // One palette serves all frames, and it sits between the frame count and the first frame.
    w.U32(static_cast<uint32_t>(frames.size()));
    w.Bytes(palette.data(), palette.size());
    WriteSmallFrames(w, frames);
    return w.Take();
}

std::vector<uint8_t> WriteFcSFile(const std::vector<TSmallFrameData> &frames) {
    BinWriter w;
    w.U32(static_cast<uint32_t>(frames.size()));
    WriteSmallFrames(w, frames);
    return w.Take();
}

std::vector<uint8_t> WritePalFile(const TPaletteBytes &palette) {
    BinWriter w;
    // The header is never read; a recognisable tag and the entry count make the files easy to inspect.
    const char tag[] = "DVPAL";
    w.Bytes(tag, sizeof tag - 1);
    // sizeof counts the tag's closing zero, so 5 letters are written. The zeros fill whatever the
    // tag and the 4-byte count leave of PaletteHeaderSize, so the palette starts right after the
    // header.
    w.Zeros(gfxfmt::PaletteHeaderSize - (sizeof tag - 1) - 4);
    w.U32(256);
    w.Bytes(palette.data(), palette.size());
    return w.Take();
}

bool SaveGraphicsFile(const std::string &path, const std::vector<uint8_t> &bytes) {
    return WriteFileAtomic(path, bytes.data(), bytes.size());
}

void SetFrameProperty(TFc3FrameData &frame, int word, uint16_t value) {
    // A word outside the block is ignored without a report.
    if (word < 0 || word >= FramePropertySize / 2)
        return;
    // Low byte first: 0x1234 in word 1 puts 0x34 in byte 2 and 0x12 in byte 3.
    frame.Properties[2 * word] = static_cast<uint8_t>(value);
    frame.Properties[2 * word + 1] = static_cast<uint8_t>(value >> 8);
}

void SetFrameLayerAndKind(TFc3FrameData &frame, int16_t layer, uint16_t objectKind) {
    // The cast keeps the bits of a negative layer, so -1 is stored as 0xFFFF.
    SetFrameProperty(frame, 0, static_cast<uint16_t>(layer));
    SetFrameProperty(frame, 1, objectKind);
}

// Corners run top-left, top-right, bottom-right, bottom-left. The edges are taken as given, with
// no swapping when left exceeds right.
TShapeQuad ShapeRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    TShapeQuad q;
    q.P[0] = {left, top};
    q.P[1] = {right, top};
    q.P[2] = {right, bottom};
    q.P[3] = {left, bottom};
    return q;
}

THeightQuad HeightRect(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t height) {
    THeightQuad q;
    q.P[0] = {left, top};
    q.P[1] = {right, top};
    q.P[2] = {right, bottom};
    q.P[3] = {left, bottom};
    q.Height = height;
    return q;
}

TFrameQuad FlatMeshQuad(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t z) {
    TFrameQuad q;
    // Read in pairs, the two arrays give the corners in the same order as ShapeRect.
    const int32_t xs[4] = {left, right, right, left};
    const int32_t ys[4] = {top, top, bottom, bottom};
    for (int k = 0; k < 4; ++k) {
        q.Screen[k] = {xs[k], ys[k]};
        q.Space[k] = {xs[k], ys[k], z};
        q.Normal[k] = {0.0f, 0.0f, -1.0f};
        q.Orientation[k] = {0.0f, 1.0f, 0.0f, 1.0f};
    }
    return q;
}

void SetGridMesh(TFc3FrameData &frame, int cols, int rows) {
    // Cleared before the check, so a grid without columns or rows leaves the frame with no mesh.
    frame.Quads.clear();
    if (cols < 1 || rows < 1)
        return;
    // Anchor-relative box edges; sub-quads share their edges.
    const int32_t l = frame.Left - 256, t = frame.Top - 256;
    // Right and Bottom name the last pixel, hence the + 1. Multiplying before dividing spreads the
    // remainder and gives neighbours the same edge: width 10 in 3 columns has edges at 0, 3, 6 and
    // 10 from l, with no gap.
    const int32_t w = frame.Right - frame.Left + 1, h = frame.Bottom - frame.Top + 1;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i)
            frame.Quads.push_back(FlatMeshQuad(l + w * i / cols, t + h * j / rows, l + w * (i + 1) / cols,
                                               t + h * (j + 1) / rows));
}
