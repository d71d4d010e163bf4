/*
 * Decodes a frame's pixel stream onto a page and afterwards pads the frames' rectangles on an
 * atlas page. The drawing functions all go through PlaceSpans, which walks the stream, scales and
 * clips each pixel's position and hands source and destination to a small function that converts
 * the colour. Pixels replace what the page held, without blending. BleedAtlasBorders averages
 * pixels already on the page, so it has to run after the frames have been drawn.
 */
#include "data/frame_raster.h"

#include "core/err_sites.h"
#include "data/page_buffer.h"
#include "data/pixel_streams.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t SiteRasterizeFrameRGBA = 2720;
constexpr int32_t SiteRasterizeTrueColour = 2721;
constexpr int32_t SiteRasterizeColour16A = 2722;
constexpr int32_t SiteRasterizeColour16 = 2723;
constexpr int32_t SiteRasterizeFrame = 2724;
constexpr int32_t SiteBleedAtlasBorders = 2725;

// Channels are clamped both ways: a saturation above 1.0 can push a channel below zero.
inline uint8_t Clamp8(int c) {
    return static_cast<uint8_t>(c < 0 ? 0 : (c > 255 ? 255 : c));
}

// Where the pixels of a span go: the page row and the column of each pixel, or -1 when clipped.
// Widened to 64 bits so that a damaged scale or position cannot overflow.
struct TPlacement {
    int64_t X0, Y0, W, H, Scale, Left, Top;

    // Scale is in percent, and the frame's Top lands on Y0. With Y0 = 100, Top = 10 and Scale =
    // 50, source rows 16 and 17 both land on row 103, so when shrinking the pixel put last stays.
    int64_t Row(int32_t y) const {
        const int64_t row = Y0 + (static_cast<int64_t>(y) - Top) * Scale / 100;
        return row >= 0 && row < H ? row : -1;
    }
    // The span's start and the index within it are scaled and truncated separately. At Scale 50 a
    // start 3 right of Left with i = 1 gives 1 + 0 = 1, where scaling the sum would give 2;
    // joining the two divisions would shift pixels.
    int64_t Column(int32_t x0, int32_t i) const {
        const int64_t col =
            X0 + (static_cast<int64_t>(x0) - Left) * Scale / 100 + static_cast<int64_t>(i) * Scale / 100;
        return col >= 0 && col < W ? col : -1;
    }
};

// Walks the frame's stream read as `encoding` and calls put(pixelBody, destination) for every pixel
// that lands inside the W x H page of `bytesPerPixel` bytes.
template <typename Put>
void PlaceSpans(const TFrameRec &f, TPixelEncoding encoding, int32_t X0, int32_t Y0, int32_t W, int32_t H,
                uint8_t *Page, int32_t Scale, size_t srcBytes, size_t bytesPerPixel, Put put) {
    if (Page == nullptr || W <= 0 || H <= 0 || !f.Pixels)
        return;
    const TPlacement at{X0, Y0, W, H, Scale, f.Left, f.Top};
    WalkPixelStream(
        encoding, f.Pixels.get(), f.PixelSize, f.RowCount, f.Left, f.Top, f.Right, f.Bottom,
        [&](const TPixelSpan &span) {
            // A span lies on one row, so a clipped row drops it whole, while columns are tested
            // pixel by pixel.
            const int64_t row = at.Row(span.Y);
            if (row < 0)
                return;
            uint8_t *line = Page + static_cast<size_t>(row) * static_cast<size_t>(W) * bytesPerPixel;
            for (int32_t i = 0; i < span.Count; ++i) {
                const int64_t col = at.Column(span.X, i);
                if (col >= 0)
                    put(span.Body + srcBytes * i, line + static_cast<size_t>(col) * bytesPerPixel);
            }
        });
}

// Brightness of the 16-bit and three-byte paths: c * K / 255 with K = Brightness * 255.
struct TBrightness255 {
    int K;
    // Brightness 1.0 gives K = 255, which returns channels untouched. 0.5 gives K = 128, turning
    // 200 into 100; 2.0 gives 510, turning 200 into 400, so callers have to clamp the result.
    explicit TBrightness255(float b) : K(static_cast<int>(std::lround(b * 255.0))) {}
    int operator()(int c) const { return K == 255 ? c : c * K / 255; }
};

template <bool WithAlpha>
void Rasterize16(const TFrameRec &Frame, TPixelEncoding encoding, int32_t X0, int32_t Y0, int32_t W,
                 int32_t H, uint8_t *Page, int32_t Scale, float Brightness) {
    const TBrightness255 bright(Brightness);
    // With alpha a pixel is three bytes: the little-endian colour, then a byte whose low five bits
    // are the alpha.
    const size_t srcBytes = WithAlpha ? 3 : 2;
    PlaceSpans(Frame, encoding, X0, Y0, W, H, Page, Scale, srcBytes, 4,
               [&](const uint8_t *src, uint8_t *dst) {
                   int r, g, b;
                   ExpandColour16(static_cast<uint16_t>(src[0] | (src[1] << 8)), r, g, b);
                   dst[0] = Clamp8(bright(r));
                   dst[1] = Clamp8(bright(g));
                   dst[2] = Clamp8(bright(b));
                   // 31 becomes 255 and 16 becomes 131; the upper three bits of the byte are
                   // ignored.
                   dst[3] = WithAlpha ? static_cast<uint8_t>((src[2] & 31) * 255 / 31) : 255;
               });
}

} // namespace

void ExpandColour16(uint16_t Colour, int &Red, int &Green, int &Blue) {
    // Multiplying before dividing maps the highest field value to exactly 255, which a plain left
    // shift would not. 0x8410 holds 16, 32, 16 and gives 131, 129, 131.
    Red = ((Colour >> 11) & 31) * 255 / 31;
    Green = ((Colour >> 5) & 63) * 255 / 63;
    Blue = (Colour & 31) * 255 / 31;
}

void RasterizeFrameRGBA(const TFrameRec &Frame, int32_t X0, int32_t Y0, int32_t W, int32_t H, uint8_t *Page,
                        int32_t Scale, float Brightness, float Saturation) {
    SetErrSite(SiteRasterizeFrameRGBA);
    // True colour is tested first, so it wins when both flags are set. Saturation has no effect on
    // the 16-bit encodings.
    if (Frame.IsTrueColour)
        RasterizeTrueColour(Frame, X0, Y0, W, H, Page, Scale, Brightness, Saturation);
    else if (Frame.HasAlpha)
        RasterizeColour16A(Frame, X0, Y0, W, H, Page, Scale, Brightness);
    else
        RasterizeColour16(Frame, X0, Y0, W, H, Page, Scale, Brightness);
}

void RasterizeTrueColour(const TFrameRec &Frame, int32_t X0, int32_t Y0, int32_t W, int32_t H, uint8_t *Page,
                         int32_t Scale, float Brightness, float Saturation) {
    SetErrSite(SiteRasterizeTrueColour);
    // Both factors are fixed-point numbers with 256 for 1.0; at that value the step is skipped and
    // the channels keep their exact bytes.
    const int kb = static_cast<int>(std::lround(Brightness * 256.0));
    const int ks = static_cast<int>(std::lround(Saturation * 256.0));
    PlaceSpans(Frame, TPixelEncoding::TrueColour, X0, Y0, W, H, Page, Scale, 4, 4,
               [&](const uint8_t *src, uint8_t *dst) { // src: blue, green, red, alpha
                   int r = src[2], g = src[1], b = src[0];
                   if (ks != 256) {
                       // Moves each channel towards or away from the pixel's mean. At saturation
                       // 0.5 (ks = 128) the colour 200, 100, 60 has grey 120 and becomes 160, 110,
                       // 90.
                       const int grey = (r + g + b) / 3;
                       r = (r - grey) * ks / 255 + grey;
                       g = (g - grey) * ks / 255 + grey;
                       b = (b - grey) * ks / 255 + grey;
                   }
                   // Brightness works on the unclamped result of the saturation step, so values
                   // below 0 or above 255 survive until the final clamp.
                   if (kb != 256) {
                       r = (r * kb) >> 8;
                       g = (g * kb) >> 8;
                       b = (b * kb) >> 8;
                   }
                   dst[0] = Clamp8(r);
                   dst[1] = Clamp8(g);
                   dst[2] = Clamp8(b);
                   dst[3] = src[3];
               });
}

void RasterizeColour16A(const TFrameRec &Frame, int32_t X0, int32_t Y0, int32_t W, int32_t H, uint8_t *Page,
                        int32_t Scale, float Brightness) {
    SetErrSite(SiteRasterizeColour16A);
    Rasterize16<true>(Frame, TPixelEncoding::Rgb565Alpha, X0, Y0, W, H, Page, Scale, Brightness);
}

void RasterizeColour16(const TFrameRec &Frame, int32_t X0, int32_t Y0, int32_t W, int32_t H, uint8_t *Page,
                       int32_t Scale, float Brightness) {
    SetErrSite(SiteRasterizeColour16);
    Rasterize16<false>(Frame, TPixelEncoding::Rgb565, X0, Y0, W, H, Page, Scale, Brightness);
}

void RasterizeFrame(const TFrameRec &Frame, int32_t X0, int32_t Y0, int32_t W, int32_t H, uint8_t *Page,
                    int32_t Scale, float Brightness) {
    SetErrSite(SiteRasterizeFrame);
    const TBrightness255 bright(Brightness);
    // Reads the stream as true colour without looking at the frame's flags, so the frame must hold
    // such a stream. The page has three bytes per pixel, and the source alpha is dropped.
    PlaceSpans(Frame, TPixelEncoding::TrueColour, X0, Y0, W, H, Page, Scale, 4, 3,
               [&](const uint8_t *src, uint8_t *dst) {
                   dst[0] = Clamp8(bright(src[2]));
                   dst[1] = Clamp8(bright(src[1]));
                   dst[2] = Clamp8(bright(src[0]));
               });
}

void BleedAtlasBorders(uint8_t *Page, size_t Size, int32_t W, int32_t H, const TAtlasEntry *Entries,
                       int32_t N) {
    SetErrSite(SiteBleedAtlasBorders);
    if (Page == nullptr || W <= 0 || H <= 0 || N <= 0 || Entries == nullptr)
        return;
    const size_t pixels = static_cast<size_t>(W) * static_cast<size_t>(H);
    if (Size < pixels * 4)
        return;

    // Which page pixels lie inside some entry's rectangle (clipped to the page). Built row by row from
    // the rectangles' edges, so that many large, overlapping rectangles cost no more than one pass
    // over their box: every rectangle adds one at its left column and takes it away after its right.
    TPageBuffer inside(pixels);
    struct TSpan {
        int64_t X0, X1, Y0, Y1;
    };
    std::vector<TSpan> spans;
    spans.reserve(static_cast<size_t>(N));
    // The box starts inverted, so when no rectangle is kept the row loop below does not run at
    // all.
    int64_t boxX0 = W, boxX1 = -1, boxY0 = H, boxY1 = -1;
    for (int32_t e = 0; e < N; ++e) {
        const TAtlasEntry &r = Entries[e];
        // X1 and Y1 are inclusive: a rectangle with X1 equal to X0 is one pixel wide. Inverted
        // rectangles and those wholly off the page are left out.
        if (r.X1 < r.X0 || r.Y1 < r.Y0 || r.X1 < 0 || r.Y1 < 0 || r.X0 >= W || r.Y0 >= H)
            continue;
        const TSpan sp{std::max<int64_t>(r.X0, 0), std::min<int64_t>(r.X1, W - 1), std::max<int64_t>(r.Y0, 0),
                       std::min<int64_t>(r.Y1, H - 1)};
        spans.push_back(sp);
        boxX0 = std::min(boxX0, sp.X0), boxX1 = std::max(boxX1, sp.X1);
        boxY0 = std::min(boxY0, sp.Y0), boxY1 = std::max(boxY1, sp.Y1);
    }
    // One element more than the page is wide, because a rectangle ending in column W - 1 takes its
    // one away at index W.
    std::vector<int32_t> edges(static_cast<size_t>(W) + 1);
    for (int64_t y = boxY0; y <= boxY1; ++y) {
        // Clears up to and including boxX1 + 1, the furthest index a rectangle's end can touch.
        std::fill(edges.begin() + boxX0, edges.begin() + boxX1 + 2, 0);
        bool any = false;
        for (const TSpan &sp : spans)
            if (y >= sp.Y0 && y <= sp.Y1) {
                ++edges[static_cast<size_t>(sp.X0)];
                --edges[static_cast<size_t>(sp.X1) + 1];
                any = true;
            }
        if (!any)
            continue;
        // The running sum is the number of rectangles covering the column. Spans 2..5 and 4..8
        // give depth 1 at columns 2 and 3, 2 at 4 and 5, and 1 from 6 to 8.
        int32_t depth = 0;
        uint8_t *row = inside.data() + static_cast<size_t>(y) * W;
        for (int64_t x = boxX0; x <= boxX1; ++x) {
            depth += edges[static_cast<size_t>(x)];
            row[x] = depth > 0 ? 1 : 0;
        }
    }
    // The bounds come first, so the ring positions -1, W and H count as outside without being used
    // as an index. Pixels beyond the common box were not written above, so the buffer has to start
    // out as zeros.
    auto isInside = [&](int64_t x, int64_t y) {
        return x >= 0 && y >= 0 && x < W && y < H && inside[static_cast<size_t>(y) * W + x] != 0;
    };

    // A ring pixel is written from pixels inside entries only, and no pixel inside is written: the page
    // is filled in place.
    static const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static const int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    // Gives a page pixel outside all rectangles the mean of its neighbours inside one. Because
    // those sources never change, a pixel shared by two rings, or visited twice, gets the same
    // value each time.
    auto fill = [&](int64_t x, int64_t y) {
        if (x < 0 || y < 0 || x >= W || y >= H || isInside(x, y))
            return;
        int sum[4] = {0, 0, 0, 0};
        int counted = 0;
        for (int k = 0; k < 8; ++k) {
            const int64_t nx = x + dx[k], ny = y + dy[k];
            if (!isInside(nx, ny))
                continue;
            const uint8_t *p = Page + (static_cast<size_t>(ny) * W + nx) * 4;
            for (int c = 0; c < 4; ++c)
                sum[c] += p[c];
            // Beside a straight edge three neighbours usually count, at the outer corner of a lone
            // rectangle just one. The divisor has to be this count, not 8, or the ring would come
            // out darker and more transparent than the frame's edge.
            ++counted;
        }
        // With no neighbour inside a rectangle the page pixel stays as it is.
        if (counted == 0)
            return;
        uint8_t *q = Page + (static_cast<size_t>(y) * W + x) * 4;
        for (int c = 0; c < 4; ++c)
            q[c] = static_cast<uint8_t>(sum[c] / counted);
    };
    // The ring loops stay within one pixel of the page, however far a damaged rectangle reaches.
    auto ringX = [W](int64_t v) { return v < -1 ? -1 : (v > W ? W : v); };
    auto ringY = [H](int64_t v) { return v < -1 ? -1 : (v > H ? H : v); };
    // This also runs for entries left out of the mask. That adds nothing foreign, since any pixel
    // fill writes touches a kept rectangle and so belongs to that rectangle's ring.
    for (int32_t e = 0; e < N; ++e) {
        const TAtlasEntry &r = Entries[e];
        const int64_t x0 = ringX(static_cast<int64_t>(r.X0) - 1), x1 = ringX(static_cast<int64_t>(r.X1) + 1);
        const int64_t y0 = ringY(static_cast<int64_t>(r.Y0) - 1), y1 = ringY(static_cast<int64_t>(r.Y1) + 1);
        // The rows above and below include the corners, which the column loop visits again. The
        // fixed coordinate is not clamped here; fill turns away what lies off the page.
        for (int64_t x = x0; x <= x1; ++x) {
            fill(x, static_cast<int64_t>(r.Y0) - 1);
            fill(x, static_cast<int64_t>(r.Y1) + 1);
        }
        for (int64_t y = y0; y <= y1; ++y) {
            fill(static_cast<int64_t>(r.X0) - 1, y);
            fill(static_cast<int64_t>(r.X1) + 1, y);
        }
    }
}
