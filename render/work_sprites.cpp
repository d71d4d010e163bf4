/*
 * Draws a sprite frame by unpacking its pixels into a CPU buffer, copying that box into a work
 * texture and emitting one quad over it. The draw functions share one order: work out the box,
 * reject it if off-screen or too big, clear it, decode, upload, emit. WorkBuffer (RGBA) and
 * AlphaWorkBuffer (one byte per texel) are reused by successive calls, so a box must be uploaded
 * before the next one is cleared. Decoder and upload must agree on the row length, which is the
 * box width, because rows are packed without gaps.
 */
#include "render/work_sprites.h"

#include <algorithm>
#include <cstring>

#include "core/err_sites.h"
#include "core/player_view.h"
#include "data/graphics_format.h"
#include "data/pixel_streams.h"
#include "platform/gl.h"
#include "render/gl_context.h"
#include "render/quad.h"

namespace {

constexpr int32_t Size = WorkTextureSize;
constexpr int32_t GlowMargin = 4;

// One pixel of a paletted span: its palette index, tag, 4-bit alpha and position within the span.
struct TPalettedPixel {
    int32_t Col, Row;
    uint8_t Index, Tag, Alpha4;
    int32_t InSpan;
};

// Two alphas share a byte, the even pixel in the low four bits: for the byte 0xA3, pixel 0 gives 3
// and pixel 1 gives 10.
uint8_t Nibble(const uint8_t *nibbles, int32_t i) {
    return static_cast<uint8_t>((nibbles[i / 2] >> ((i & 1) ? 4 : 0)) & 15);
}

// The frame fits a packed box of boxWidth texels per row with `margin` texels on each side.
bool FitsBox(const TFrameRec &frame, int32_t boxWidth, int32_t margin) {
    // Right and Bottom are inclusive, hence the + 1: Left 240 and Right 271 make 32 pixels, or 40
    // with a margin of 4. The 64-bit sums keep extreme frame bounds from overflowing before they
    // are rejected.
    const int64_t w = int64_t{frame.Right} - frame.Left + 1 + 2 * margin;
    const int64_t h = int64_t{frame.Bottom} - frame.Top + 1 + 2 * margin;
    // The width and the total area are bounded, not the height alone, since the buffers are
    // packed; this is what keeps the decoders' unchecked writes inside Size * Size texels.
    return w > 0 && h > 0 && boxWidth >= w && boxWidth * h <= int64_t{Size} * Size;
}

// Visits every pixel of a paletted frame with its texel in a box with `margin` texels of border.
template <typename F> void ForPalettedPixels(const TFrameRec &frame, int32_t margin, F visit) {
    WalkPixelStream(frame, [&](const TPixelSpan &span) {
        // A span's body holds Count pairs of palette index and tag, followed by the packed 4-bit
        // alphas, so the alphas start 2 * Count bytes in.
        const uint8_t *alphas = span.Body + 2 * span.Count;
        for (int32_t i = 0; i < span.Count; ++i)
            visit(TPalettedPixel{span.X + i - frame.Left + margin, span.Y - frame.Top + margin,
                                 span.Body[2 * i], span.Body[2 * i + 1], Nibble(alphas, i), i});
    });
}

bool InTags(uint8_t tag, int32_t tagMin, int32_t tagMax) {
    return tagMin <= tag && tag <= tagMax;
}

// The result is still null when neither the caller nor the frame has a palette, so the decoders
// test it before use.
const uint8_t *PaletteOf(const TFrameRec &frame, const uint8_t *palette) {
    return palette != nullptr ? palette : frame.Palette;
}

// Glow grey: half the colour's sum, brightened towards white, 128 .. 255.
uint8_t GlowGrey(const uint8_t *entry) {
    const int32_t half = (entry[0] + entry[1] + entry[2]) / 2;
    const int32_t d = 255 - half;
    // Halves d rounding down for negative values too, where plain division would round toward
    // zero. Black gives d = 255, 127 and grey 128; (100, 100, 100) gives half 150, d = 105, 52 and
    // grey 203; white gives d = -127, -64 and 319, which the min cuts to 255.
    const int32_t floorHalf = d >= 0 ? d / 2 : -((-d + 1) / 2);
    return static_cast<uint8_t>(std::min(255 - floorHalf, 255));
}

// Glow decode into WorkBuffer with the glow margin: plain alphas for the scaled glow, raised alphas of
// the tagged pixels for the soft one.
void DecodeGlow(const TFrameRec &frame, int32_t boxWidth, bool raised, int32_t tagMin, int32_t tagMax,
                const uint8_t *palette) {
    palette = PaletteOf(frame, palette);
    if (!frame.IsPaletted || palette == nullptr || !FitsBox(frame, boxWidth, GlowMargin))
        return;
    uint8_t *buf = WorkBuffer.get();
    ForPalettedPixels(frame, GlowMargin, [&](const TPalettedPixel &px) {
        uint8_t *t = buf + (static_cast<size_t>(px.Row) * boxWidth + px.Col) * 4;
        // All three channels get the same grey, which SoftenWorkBuffer relies on when it averages
        // only one of them. Pixels outside the tag range are coloured too, but in raised mode they
        // keep the alpha 0 of the cleared box and so count as empty there.
        t[0] = t[1] = t[2] = GlowGrey(palette + px.Index * 4);
        const uint8_t a = gfxfmt::AlphaFromNibble(px.Alpha4);
        if (!raised)
            t[3] = a;
        else if (InTags(px.Tag, tagMin, tagMax))
            t[3] = static_cast<uint8_t>(255 - (255 - a) / 8);
    });
}

// The members' common steps once the box is known: skip, clear, decode, upload and draw one quad.
struct TWorkBox {
    // X0 and Y0 are view coordinates of the frame's first pixel, without any glow margin. Width
    // and Height count texels, which for a scaled glow is not the size on screen.
    int32_t X0, Y0, Width, Height;
    bool Alpha; // the alpha work texture
};

// Also rejects boxes larger than the work texture or empty ones, so it has to run before ClearBox,
// whose memset trusts the size. With testY false only the test against the bottom of the view is
// left out.
bool Skipped(const TWorkBox &box, bool testY) {
    return box.X0 > ClipWidth || (testY && box.Y0 > ClipHeight) || box.X0 + box.Width < 0 ||
           box.Y0 + box.Height < 0 || box.Width > Size || box.Height > Size || box.Width <= 0 ||
           box.Height <= 0;
}

// Needed before each decode: the decoders write only pixels present in the stream, and an alpha
// only for tags in range, so texels of an earlier sprite would otherwise show through. Returns
// false when the buffer is not allocated.
bool ClearBox(const TWorkBox &box) {
    uint8_t *buf = box.Alpha ? AlphaWorkBuffer.get() : WorkBuffer.get();
    if (buf == nullptr)
        return false;
    std::memset(buf, 0, static_cast<size_t>(box.Width) * box.Height * (box.Alpha ? 1 : 4));
    return true;
}

void Upload(const TWorkBox &box) {
    // The texture must be bound before the copy, which goes to whichever one is current. Only the
    // box's corner of it is replaced; texels beyond keep their old content, so the quads' texture
    // coordinates must not run past the box.
    BindSpriteTexture(NextWorkTexture(box.Alpha));
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, box.Width, box.Height, box.Alpha ? GL_ALPHA : GL_RGBA,
                     GL_UNSIGNED_BYTE, box.Alpha ? AlphaWorkBuffer.get() : WorkBuffer.get());
}

// The quad of the plain members: the box less its spare row and column.
void DrawPlainQuad(const TWorkBox &box, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    EmitQuadI(box.X0, box.Y0, box.X0 + box.Width - 1, box.Y0 + box.Height - 1, 0.0f, 0.0f,
              static_cast<float>(box.Width - 1) / Size, static_cast<float>(box.Height - 1) / Size, r, g, b,
              a);
}

TWorkBox PlainBox(const TFrameRec &f, int32_t x, int32_t y, bool alpha) {
    // The anchor sits at (256, 256) in frame coordinates. The + 2 is one for the inclusive end and
    // one for a spare, cleared column or row: with x = 300, Left 240 and Right 271, X0 is 284 and
    // Width 33, and the plain quad covers 32 pixels up to texture coordinate 32 / 128 = 0.25.
    return TWorkBox{x - 256 + f.Left, y - 256 + f.Top, f.Right - f.Left + 2, f.Bottom - f.Top + 2, alpha};
}

} // namespace

void DecodeSpriteToWork(const TFrameRec &Frame, int32_t BoxWidth, int32_t TagMin, int32_t TagMax, bool Tint,
                        const uint8_t *Palette) {
    SetErrSite(3300);
    if (!FitsBox(Frame, BoxWidth, 0))
        return;
    // A shadow frame has no palette or tags: its span body is just packed alphas, so TagMin,
    // TagMax, Tint and Palette have no effect on it.
    if (Frame.IsShadow) {
        uint8_t *buf = AlphaWorkBuffer.get();
        if (buf == nullptr)
            return;
        WalkPixelStream(Frame, [&](const TPixelSpan &span) {
            uint8_t *row = buf + static_cast<size_t>(span.Y - Frame.Top) * BoxWidth + (span.X - Frame.Left);
            for (int32_t i = 0; i < span.Count; ++i)
                row[i] = gfxfmt::AlphaFromNibble(Nibble(span.Body, i));
        });
        return;
    }
    const uint8_t *palette = PaletteOf(Frame, Palette);
    uint8_t *buf = WorkBuffer.get();
    if (!Frame.IsPaletted || palette == nullptr || buf == nullptr)
        return;
    ForPalettedPixels(Frame, 0, [&](const TPalettedPixel &px) {
        uint8_t *t = buf + (static_cast<size_t>(px.Row) * BoxWidth + px.Col) * 4;
        const uint8_t *entry = palette + px.Index * 4;
        int32_t r = entry[0], g = entry[1], b = entry[2];
        // A pixel outside the range still gets its colour below, but its alpha is left alone and
        // stays 0 in a cleared box.
        if (InTags(px.Tag, TagMin, TagMax)) {
            t[3] = gfxfmt::AlphaFromNibble(px.Alpha4);
            if (Tint) {
                // Towards dark red (60, 10, 10): fully for tags below 8, not at all above 15.
                int32_t n = 15;
                if (px.Tag < 8)
                    n = 0;
                else if (px.Tag <= 15)
                    n = (px.InSpan & 1) ? (px.Tag - 8) * 2 : 8;
                r = (r * n + (15 - n) * 60) / 15;
                g = (g * n + (15 - n) * 10) / 15;
                b = (b * n + (15 - n) * 10) / 15;
            }
        }
        t[0] = static_cast<uint8_t>(r);
        t[1] = static_cast<uint8_t>(g);
        t[2] = static_cast<uint8_t>(b);
    });
}

void DecodePalettedFade(const TFrameRec &Frame, int32_t BoxWidth, int32_t TagMin, int32_t TagMax,
                        uint8_t FadeBase, const uint8_t *Palette) {
    SetErrSite(3301);
    const uint8_t *palette = PaletteOf(Frame, Palette);
    uint8_t *buf = WorkBuffer.get();
    // An empty range returns early and leaves the box as the caller cleared it, so the quad drawn
    // from it is fully transparent.
    if (TagMin == TagMax || !Frame.IsPaletted || palette == nullptr || buf == nullptr ||
        !FitsBox(Frame, BoxWidth, 0))
        return;
    const int32_t floorAlpha = (255 - FadeBase) / 2;
    ForPalettedPixels(Frame, 0, [&](const TPalettedPixel &px) {
        uint8_t *t = buf + (static_cast<size_t>(px.Row) * BoxWidth + px.Col) * 4;
        std::memcpy(t, palette + px.Index * 4, 3);
        if (InTags(px.Tag, TagMin, TagMax)) {
            int32_t a = (gfxfmt::AlphaFromNibble(px.Alpha4) * 160) >> 8;
            // Alpha 255 first becomes 159; two tags below TagMax it loses (2 * 159) >> 3 = 39 and
            // ends at 120. More than eight tags below, the result turns negative and the floor
            // takes over, for instance 50 for FadeBase 155.
            a -= ((TagMax - px.Tag) * a) >> 3;
            t[3] = static_cast<uint8_t>(std::clamp(std::max(a, floorAlpha), 0, 255));
        }
    });
}

void SoftenWorkBuffer(uint8_t *Buffer, int32_t Width, int32_t Height) {
    SetErrSite(3302);
    if (Buffer == nullptr || Width <= 0 || Height <= 0 || int64_t{Width} * Height > int64_t{Size} * Size)
        return;
    // Static because of its size, 64 KB; the function is therefore not reentrant. The area test
    // above is what keeps a box within it.
    static uint8_t scratch[Size * Size * 4];
    auto pass = [Width, Height](const uint8_t *from, uint8_t *to) {
        // Reading from one buffer and writing to the other keeps texels filled in this pass from
        // feeding their neighbours, so a pass grows the fringe by exactly one texel in each
        // direction.
        std::memcpy(to, from, static_cast<size_t>(Width) * Height * 4);
        for (int32_t y = 0; y < Height; ++y)
            for (int32_t x = 0; x < Width; ++x) {
                const size_t at = (static_cast<size_t>(y) * Width + x) * 4;
                if (from[at + 3] != 0)
                    continue;
                int32_t n = 0, blue = 0, alpha = 0;
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        const int32_t nx = x + dx, ny = y + dy;
                        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= Width || ny >= Height)
                            continue;
                        const uint8_t *t = from + (static_cast<size_t>(ny) * Width + nx) * 4;
                        if (t[3] > 0) {
                            ++n;
                            blue += t[2];
                            alpha += t[3];
                        }
                    }
                if (n == 0)
                    continue;
                // Blue stands for all three channels, as the glow decode makes them equal. Only
                // neighbours with some alpha enter the averages, so empty ones don't darken the
                // fringe.
                to[at] = to[at + 1] = to[at + 2] = static_cast<uint8_t>(blue / n);
                // Half the neighbours' mean: beside a straight edge of alpha 240 the first pass
                // gives 720 / 3 / 2 = 120 and the second, one texel further out, 60.
                to[at + 3] = static_cast<uint8_t>(alpha / n / 2);
            }
    };
    // Two passes make the fringe two texels wide and bring the result back into Buffer.
    pass(Buffer, scratch);
    pass(scratch, Buffer);
}

void DrawSpriteWorkTinted(const TFrameRec &Frame, int32_t X, int32_t Y, uint8_t Red, uint8_t Green,
                          uint8_t Blue, uint8_t Alpha, int32_t TagMin, int32_t TagMax,
                          const uint8_t *Palette) {
    SetErrSite(3303);
    const TWorkBox box = PlainBox(Frame, X, Y, false);
    // ClearBox must stay the second operand: it runs only once Skipped has accepted the size.
    if (Skipped(box, true) || !ClearBox(box))
        return;
    DecodeSpriteToWork(Frame, box.Width, TagMin, TagMax, false, Palette);
    Upload(box);
    DrawPlainQuad(box, Red, Green, Blue, Alpha);
}

void DrawSpriteWorkMode(const TFrameRec &Frame, int32_t X, int32_t Y, uint8_t Red, uint8_t Green,
                        uint8_t Blue, uint8_t Alpha, bool Tint, const uint8_t *Palette) {
    SetErrSite(3304);
    const TWorkBox box = PlainBox(Frame, X, Y, false);
    if (Skipped(box, true) || !ClearBox(box))
        return;
    // Tags are bytes, so 0 to 1000 takes in every pixel.
    DecodeSpriteToWork(Frame, box.Width, 0, 1000, Tint, Palette);
    Upload(box);
    DrawPlainQuad(box, Red, Green, Blue, Alpha);
}

void DrawSpriteWorkAlpha(const TFrameRec &Frame, int32_t X, int32_t Y, uint8_t Red, uint8_t Green,
                         uint8_t Blue, uint8_t AlphaIndex, int32_t TagMin, int32_t TagMax, uint8_t FadeBase,
                         const uint8_t *Palette) {
    SetErrSite(3305);
    const TWorkBox box = PlainBox(Frame, X, Y, false);
    if (Skipped(box, true) || !ClearBox(box))
        return;
    DecodePalettedFade(Frame, box.Width, TagMin, TagMax, FadeBase, Palette);
    Upload(box);
    // Here the opacity is an index into AlphaTable, unlike the direct alpha of the two functions
    // above.
    DrawPlainQuad(box, Red, Green, Blue, AlphaTable[AlphaIndex]);
}

void DrawSpriteWorkMask(const TFrameRec &Frame, int32_t X, int32_t Y, uint8_t AlphaIndex,
                        const uint8_t *Palette) {
    SetErrSite(3306);
    TWorkBox box = PlainBox(Frame, X, Y, true);
    // Rows of the alpha texture are uploaded 4-byte aligned.
    box.Width = (box.Width + 3) / 4 * 4;
    if (Skipped(box, false) || !ClearBox(box))
        return;
    DecodeSpriteToWork(Frame, box.Width, 0, 1000, false, Palette);
    Upload(box);
    DrawPlainQuad(box, 0, 0, 0, AlphaTable[AlphaIndex]);
}

void DrawSpriteGlow(const TFrameRec &Frame, int32_t X, int32_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                    uint8_t AlphaIndex, int32_t TagMin, int32_t TagMax, const uint8_t *Palette) {
    SetErrSite(3307);
    // The + 10 is one for the inclusive end, twice GlowMargin and one spare texel, which leaves
    // room for the fringe of two texels on each side.
    const TWorkBox box{X - 256 + Frame.Left, Y - 256 + Frame.Top, Frame.Right - Frame.Left + 10,
                       Frame.Bottom - Frame.Top + 10, false};
    if (Skipped(box, true) || !ClearBox(box))
        return;
    DecodeGlow(Frame, box.Width, true, TagMin, TagMax, Palette);
    SoftenWorkBuffer(WorkBuffer.get(), box.Width, box.Height);
    Upload(box);
    // The image starts GlowMargin texels inside the box, so the quad moves up and left by as much
    // to put the frame's pixels back at X0, Y0.
    const int32_t x = box.X0 - GlowMargin, y = box.Y0 - GlowMargin;
    // The table index is halved, not the alpha looked up with it.
    EmitQuadI(x, y, x + box.Width, y + box.Height, 0.0f, 0.0f, static_cast<float>(box.Width) / Size,
              static_cast<float>(box.Height) / Size, Red, Green, Blue, AlphaTable[AlphaIndex / 2]);
}

void DrawSpriteGlowScaled(const TFrameRec &Frame, int16_t X, int16_t Y, uint8_t Red, uint8_t Green,
                          uint8_t Blue, uint8_t AlphaIndex, int16_t Scale, const uint8_t *Palette) {
    SetErrSite(3308);
    // Scales the distance from the anchor at (256, 256), truncating toward zero: X = 100, Left 200
    // and Scale 128 give 100 - 56 * 128 / 256 = 72.
    const int32_t x0 = X - (256 - Frame.Left) * Scale / 256, y0 = Y - (256 - Frame.Top) * Scale / 256;
    const int32_t x1 = x0 + (Frame.Right - Frame.Left) * Scale / 256;
    const int32_t y1 = y0 + (Frame.Bottom - Frame.Top) * Scale / 256;
    const TWorkBox box{x0, y0, Frame.Right - Frame.Left + 10, Frame.Bottom - Frame.Top + 10, false};
    // Skipped doesn't serve here: the view tests need the scaled rectangle, the size limits the
    // unscaled texel box. ClearBox comes last so that it never sees a box that is too large.
    if (x0 > ClipWidth || y0 > ClipHeight || x1 < 0 || y1 < 0 || box.Width > Size || box.Height > Size ||
        box.Width <= 0 || box.Height <= 0 || !ClearBox(box))
        return;
    // Plain alphas and no softening: this glow keeps the frame's own edge, and the tag range is
    // ignored when raised is false.
    DecodeGlow(Frame, box.Width, false, 0, 1000, Palette);
    Upload(box);
    EmitQuadI(x0, y0, x1, y1, 0.0f, 0.0f, static_cast<float>(box.Width) / Size,
              static_cast<float>(box.Height) / Size, Red, Green, Blue, AlphaTable[AlphaIndex]);
}
