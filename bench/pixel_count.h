// What a recorded frame asks of the rasterizer, pass by pass: the tape is played once more into a small
// software rasterizer that keeps the GL state the calls set (matrices, viewport, scissor, blending, alpha
// and depth tests, bound texture) and, for every pixel a primitive covers, works out whether it is
// written (it passes the alpha and depth tests), whether it really blends (blending is on and its alpha
// is below 255), whether blending was on for nothing (alpha 255), and whether a later opaque write covers
// it again (it was drawn for nothing). Texture alphas are read back from the real textures when first
// used and follow the uploads the tape makes. Lines and points are not counted.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "bench/gl_tape.h"
#include "render/draw_pass.h"

// Replays a recorded GL frame twice on the CPU and adds up, for each draw pass, how many pixels
// were covered, written, blended and later overwritten. CountTapePixels puts a table of
// captureless functions in place of the tape's real one, and these drive one TCounter through the
// global Counter. The counter gathers vertices between Begin and End, splits them into triangles
// and tests each pixel. The first play only records the number of the last opaque write to each
// pixel; the second does the counting and compares against it, so both plays must number and test
// everything alike. PrintPixelCount then shows the totals in screens.
struct TPassPixels {
    // Begin/End pairs, so a batch of 100 quads counts once. Clears are not counted here, though
    // their pixels are.
    int64_t Primitives = 0;
    int64_t Covered = 0;         // pixels the primitives cover (shaded, whether written or not)
    int64_t Written = 0;         // pixels written (after the alpha and depth tests)
    int64_t Blended = 0;         // of those, blended with an alpha below 255
    int64_t BlendForNothing = 0; // written with blending on but an alpha of 255
    int64_t Hidden = 0;          // written, then covered by a later opaque write

    TPassPixels &operator+=(const TPassPixels &o) {
        Primitives += o.Primitives, Covered += o.Covered, Written += o.Written, Blended += o.Blended;
        BlendForNothing += o.BlendForNothing, Hidden += o.Hidden;
        return *this;
    }
};

// The result for one frame. Pixel counts are kept raw, and Screens divides them by the frame's
// size only when they are read.
struct TPixelCount {
    int Width = 0, Height = 0;
    std::array<TPassPixels, static_cast<size_t>(TDrawPass::Count)> Passes{};

    TPassPixels Total() const {
        TPassPixels t;
        for (const auto &p : Passes)
            t += p;
        return t;
    }
    // At 800 x 600 a screen is 480000 pixels, so 960000 pixels give 2.0. A frame without area
    // gives 0 instead of dividing by zero.
    double Screens(int64_t pixels) const {
        return Width * Height > 0 ? static_cast<double>(pixels) / (static_cast<double>(Width) * Height) : 0;
    }
    // Pixels written per pixel of the screen, clears left out.
    double Overdraw() const {
        return Screens(Total().Written - Passes[static_cast<size_t>(TDrawPass::Clear)].Written);
    }
    double BlendedScreens() const { return Screens(Total().Blended); }
};

namespace pixel_count {

using TMatrix = std::array<double, 16>; // column-major, as GL keeps it

inline TMatrix Identity() {
    TMatrix m{};
    m[0] = m[5] = m[10] = m[15] = 1;
    return m;
}

// The product a * b, which applies b to a vertex first and a after it. The GL calls below multiply
// the new matrix on the right for this reason: after a translation by 10 and then a scale by 2, x
// = 3 lands at 3 * 2 + 10 = 16.
inline TMatrix Multiply(const TMatrix &a, const TMatrix &b) {
    TMatrix r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = s;
        }
    return r;
}

// The counter's own copy of a texture, reduced to what decides a pixel's alpha. Filter and
// wrapping keep these defaults until the tape sets them.
struct TTexture {
    int W = 0, H = 0;
    std::vector<uint8_t> Alpha; // W x H, rows from the bottom as GL keeps them
    bool Linear = true;
    bool RepeatS = false, RepeatT = false;
};

struct TVertex {
    double X, Y, Z; // window coordinates
    double A;       // 0..1
    double S, T;
};

// A GL comparison function (of the depth or the alpha test) applied to a value and its reference.
template <typename T> bool Passes(GLenum Func, T Value, T Reference) {
    switch (Func) {
    case GL_NEVER:
        return false;
    case GL_LESS:
        return Value < Reference;
    case GL_EQUAL:
        return Value == Reference;
    case GL_LEQUAL:
        return Value <= Reference;
    case GL_GREATER:
        return Value > Reference;
    case GL_NOTEQUAL:
        return Value != Reference;
    case GL_GEQUAL:
        return Value >= Reference;
    // GL_ALWAYS, and any value that is not a comparison, lets the pixel through.
    default:
        return true;
    }
}

// The GL state machine and rasterizer behind the counting table. Its members follow the calls in
// the order the tape plays them, and a vertex or pixel uses whatever state is current at that
// moment.
struct TCounter {
    GlTable Real; // the context, for reading textures back
    int Width = 0, Height = 0;
    bool SecondPass = false;         // the first pass finds each pixel's last opaque write
    // LastOpaque holds these numbers, so the two plays must arrive at the same number for the same
    // call. Whatever raises it has to do so in both plays.
    int64_t Primitive = 0;           // running number of primitives and clears
    std::vector<int64_t> LastOpaque; // per pixel, in the first pass
    std::vector<float> Depth;
    TPixelCount Count;

    // State.
    int Vx = 0, Vy = 0, Vw = 0, Vh = 0;
    // The scissor box, which counts only while Scissor is on; the viewport above it always does.
    int Sx = 0, Sy = 0, Sw = 0, Sh = 0;
    bool Blend = false, Texturing = false, AlphaTest = false, DepthTest = false, Scissor = false;
    bool DepthWrite = true, ColourWrite = true;
    GLenum BlendSrc = GL_ONE, BlendDst = GL_ZERO, AlphaFunc = GL_ALWAYS, DepthFunc = GL_LESS;
    float AlphaRef = 0;
    GLint EnvMode = GL_MODULATE;
    GLenum Mode = GL_MODELVIEW;
    // Each stack starts with one matrix and PopMatrix leaves the last one in place, so back() is
    // valid at all times.
    std::vector<TMatrix> Projection{Identity()}, ModelView{Identity()}, TextureM{Identity()};
    double A = 1, S = 0, T = 0;
    GLuint Bound = 0;
    std::unordered_map<GLuint, TTexture> Textures;
    GLenum Primitive_Mode = 0;
    std::vector<TVertex> Vertices;

    // The stack that the matrix calls change. Any mode other than projection or texture falls to
    // the model view.
    std::vector<TMatrix> &Stack() {
        return Mode == GL_PROJECTION ? Projection : Mode == GL_TEXTURE ? TextureM : ModelView;
    }

    // The cached copy of a texture, read from the real context on first use; null for name 0. The
    // pointer stays good while other textures are added, because the map does not move its
    // elements, but not after the texture is deleted.
    TTexture *Texture(GLuint name) {
        if (name == 0)
            return nullptr;
        auto it = Textures.find(name);
        if (it != Textures.end())
            return &it->second;
        // Read back once. The table has no size query: the alpha is read twice into rows of a known
        // length over two different fillings, and the size is where the two readings agree.
        TTexture t;
        // The longest row and the greatest height the search below can find. Each of the two
        // buffers takes 16 MiB while the texture is read.
        constexpr int Stride = 4096;
        std::vector<uint8_t> first(static_cast<size_t>(Stride) * Stride, 0x00),
            second(static_cast<size_t>(Stride) * Stride, 0xff);
        // These calls go through Real and not Tape.Real, which is the counting table during a
        // play.
        Real.BindTexture(GL_TEXTURE_2D, name);
        Real.PixelStorei(GL_PACK_ALIGNMENT, 1);
        // With this row length texel (x, y) lies at y * Stride + x whatever the texture's width,
        // which is not known yet.
        Real.PixelStorei(GL_PACK_ROW_LENGTH, Stride);
        Real.GetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, first.data());
        Real.GetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, second.data());
        // Back to GL's default packing, 0 and 4, for later reads by other code.
        Real.PixelStorei(GL_PACK_ROW_LENGTH, 0);
        Real.PixelStorei(GL_PACK_ALIGNMENT, 4);
        // A byte GL wrote is the same in both buffers, while an untouched one is 0x00 in the first
        // and 0xff in the second. For a texture of 64 x 32 the first row agrees up to index 63 and
        // differs at 64, so W is 64; column 0 then agrees for rows 0 to 31, so H is 32.
        const auto written = [&](size_t i) { return first[i] == second[i]; };
        while (t.W < Stride && written(static_cast<size_t>(t.W)))
            ++t.W;
        // Without a width there is no column to follow. Such a texture stays 0 x 0, and Triangle
        // then leaves it out of the alpha.
        while (t.W > 0 && t.H < Stride && written(static_cast<size_t>(t.H) * Stride))
            ++t.H;
        t.Alpha.resize(static_cast<size_t>(t.W) * t.H);
        for (int j = 0; j < t.H; ++j)
            std::copy_n(first.begin() + static_cast<ptrdiff_t>(j) * Stride, t.W,
                        t.Alpha.begin() + static_cast<ptrdiff_t>(j) * t.W);
        return &Textures.emplace(name, std::move(t)).first->second;
    }

    // The alpha of a texel box, in bytes, taken from an upload's pixels.
    static void Upload(TTexture &t, int x, int y, int w, int h, GLenum format, const void *pixels) {
        // A box that reaches outside the texture is dropped whole, which keeps every index into
        // Alpha in range.
        if (x < 0 || y < 0 || x + w > t.W || y + h > t.H)
            return;
        const size_t channels = format == GL_RGBA || format == GL_BGRA ? 4
                                : format == GL_RGB || format == GL_BGR ? 3
                                : format == GL_LUMINANCE_ALPHA         ? 2
                                                                       : 1;
        // Rows start at multiples of 4 bytes, GL's default unpack alignment: 5 RGB texels take 15
        // bytes and the next row starts at 16.
        const size_t row = (static_cast<size_t>(w) * channels + 3) / 4 * 4;
        const auto *p = static_cast<const uint8_t *>(pixels);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                // Stays opaque when there are no pixels or the format carries no alpha, such as
                // RGB or luminance.
                uint8_t a = 255;
                if (p != nullptr) {
                    const uint8_t *texel = p + j * row + i * channels;
                    if (format == GL_RGBA || format == GL_BGRA)
                        a = texel[3];
                    else if (format == GL_LUMINANCE_ALPHA)
                        a = texel[1];
                    else if (format == GL_ALPHA)
                        a = texel[0];
                }
                t.Alpha[static_cast<size_t>(y + j) * t.W + x + i] = a;
            }
    }

    double TexelAlpha(const TTexture &t, int i, int j) const {
        // The remainder of a negative number is negative in C++, so the width is added before the
        // second one: with W = 64, i = -1 gives 63 when repeating and 0 when clamped. Both ways
        // need W and H above 0, which SampleAlpha checks.
        i = t.RepeatS ? ((i % t.W) + t.W) % t.W : std::clamp(i, 0, t.W - 1);
        j = t.RepeatT ? ((j % t.H) + t.H) % t.H : std::clamp(j, 0, t.H - 1);
        return t.Alpha[static_cast<size_t>(j) * t.W + i] / 255.0;
    }

    double SampleAlpha(const TTexture &t, double s, double tt) const {
        if (t.W <= 0 || t.H <= 0)
            return 1;
        const double x = s * t.W, y = tt * t.H;
        if (!t.Linear)
            return TexelAlpha(t, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
        // Texel centres lie at half coordinates, hence the shift by 0.5. With W = 4 and s = 0.5, x
        // is 2 and fx 1.5, so texels 1 and 2 count half each. The rounding is by floor because a
        // plain cast would turn -0.5 into 0 and not -1.
        const double fx = x - 0.5, fy = y - 0.5;
        const int i = static_cast<int>(std::floor(fx)), j = static_cast<int>(std::floor(fy));
        const double ax = fx - i, ay = fy - j;
        return (TexelAlpha(t, i, j) * (1 - ax) + TexelAlpha(t, i + 1, j) * ax) * (1 - ay) +
               (TexelAlpha(t, i, j + 1) * (1 - ax) + TexelAlpha(t, i + 1, j + 1) * ax) * ay;
    }

    bool DepthPasses(double z, float stored) const {
        return Passes(DepthFunc, z, static_cast<double>(stored));
    }

    // Compared in whole bytes, the unit Triangle rounds alpha to. A reference of 0.5 becomes 128,
    // so GL_GREATER passes from 129 on.
    bool AlphaPasses(int a) const {
        return Passes(AlphaFunc, a, static_cast<int>(std::lround(AlphaRef * 255)));
    }

    // Blending with the factors one and zero merely replaces the pixel, so it counts as no
    // blending at all.
    bool Blends() const { return Blend && !(BlendSrc == GL_ONE && BlendDst == GL_ZERO); }

    // The pass is taken from the tape at each count. An index past the end goes to the last entry
    // instead of outside the array.
    TPassPixels &PassNow() {
        return Count.Passes[std::min(static_cast<size_t>(Tape.Pass), Count.Passes.size() - 1)];
    }

    // One written pixel; opaque when it replaces what lay there.
    void Write(size_t pixel, bool opaque, int alpha) {
        TPassPixels &p = PassNow();
        // The first play adds to no totals. Numbers only grow, so the last opaque write to a pixel
        // is the one that stays.
        if (!SecondPass) {
            if (opaque)
                LastOpaque[pixel] = Primitive;
            return;
        }
        ++p.Written;
        if (Blends()) {
            if (alpha < 255)
                ++p.Blended;
            else
                ++p.BlendForNothing;
        }
        // Strictly greater, so a primitive does not hide its own pixels. If a clear is number 1
        // and an opaque sprite number 5 is the last to replace a pixel, the clear's write is
        // hidden, while the sprite's own and a blended one at number 7 are not.
        if (LastOpaque[pixel] > Primitive)
            ++p.Hidden;
    }

    // Narrows a box whose upper ends are exclusive to the viewport, the screen and the scissor.
    // The screen's limits are what keep pixel indices inside Depth and LastOpaque. The box may
    // come out empty or reversed, and the loops over it then do nothing.
    void Clip(int &x0, int &y0, int &x1, int &y1) const {
        x0 = std::max({x0, Vx, 0});
        y0 = std::max({y0, Vy, 0});
        x1 = std::min({x1, Vx + Vw, Width});
        y1 = std::min({y1, Vy + Vh, Height});
        if (Scissor) {
            x0 = std::max(x0, Sx), y0 = std::max(y0, Sy);
            x1 = std::min(x1, Sx + Sw), y1 = std::min(y1, Sy + Sh);
        }
    }

    // Twice the signed area of a, b and the point, positive when the point lies left of the way
    // from a to b with y upwards: for (0,0), (4,0) and the point (0,3) it is 12.
    static double Edge(const TVertex &a, const TVertex &b, double px, double py) {
        return (b.X - a.X) * (py - a.Y) - (b.Y - a.Y) * (px - a.X);
    }
    // With the triangle turned counter-clockwise, pixels on a left or top edge belong to it.
    static bool TopLeft(const TVertex &a, const TVertex &b) { return b.Y < a.Y || (b.Y == a.Y && b.X < a.X); }

    // Fills one triangle by testing the centre of each pixel in its bounding box against the three
    // edges. The same edge values, divided by the area, are the weights that interpolate alpha,
    // texture coordinates and depth.
    void Triangle(TVertex v0, TVertex v1, TVertex v2) {
        double area = Edge(v0, v1, v2.X, v2.Y);
        if (area == 0 || !std::isfinite(area))
            return;
        // Turns a clockwise triangle round, so that inside means three values of at least 0. The
        // order in which EndPrimitive hands over vertices therefore does not matter.
        if (area < 0) {
            std::swap(v1, v2);
            area = -area;
        }
        int x0 = static_cast<int>(std::floor(std::min({v0.X, v1.X, v2.X})));
        int y0 = static_cast<int>(std::floor(std::min({v0.Y, v1.Y, v2.Y})));
        int x1 = static_cast<int>(std::ceil(std::max({v0.X, v1.X, v2.X}))) + 1;
        int y1 = static_cast<int>(std::ceil(std::max({v0.Y, v1.Y, v2.Y}))) + 1;
        Clip(x0, y0, x1, y1);
        const bool t12 = TopLeft(v1, v2), t20 = TopLeft(v2, v0), t01 = TopLeft(v0, v1);
        TTexture *texture = Texturing ? Texture(Bound) : nullptr;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                const double w0 = Edge(v1, v2, px, py), w1 = Edge(v2, v0, px, py), w2 = Edge(v0, v1, px, py);
                // A centre exactly on an edge belongs to the triangle only if the edge is a left
                // or top one. Two triangles on either side of a shared edge run along it in
                // opposite directions, so just one of them takes the pixel, and a quad's diagonal
                // is not counted twice.
                if (w0 < 0 || w1 < 0 || w2 < 0 || (w0 == 0 && !t12) || (w1 == 0 && !t20) || (w2 == 0 && !t01))
                    continue;
                // Counted before the alpha and depth tests, since a rejected pixel has been shaded
                // too.
                if (SecondPass)
                    ++PassNow().Covered;
                const double l0 = w0 / area, l1 = w1 / area, l2 = w2 / area;
                double a = l0 * v0.A + l1 * v1.A + l2 * v2.A;
                if (texture != nullptr && texture->W > 0) {
                    const double ta = SampleAlpha(*texture, l0 * v0.S + l1 * v1.S + l2 * v2.S,
                                                  l0 * v0.T + l1 * v1.T + l2 * v2.T);
                    // Replace takes the texture's alpha, decal keeps the vertex's, and the other
                    // modes multiply: 0.5 times 0.5 gives 0.25, which rounds to 64 in bytes.
                    a = EnvMode == GL_REPLACE ? ta : EnvMode == GL_DECAL ? a : a * ta;
                }
                const int alpha = std::clamp(static_cast<int>(std::lround(a * 255)), 0, 255);
                // Comes before the depth test, so a pixel that fails here leaves the depth buffer
                // as it was.
                if (AlphaTest && !AlphaPasses(alpha))
                    continue;
                const size_t pixel = static_cast<size_t>(y) * Width + x;
                // As in GL, depth is neither tested nor written while the test is off. This runs
                // in both plays, because the first has to reject the same pixels as the second.
                if (DepthTest) {
                    const double z = l0 * v0.Z + l1 * v1.Z + l2 * v2.Z;
                    if (!DepthPasses(z, Depth[pixel]))
                        continue;
                    if (DepthWrite)
                        Depth[pixel] = static_cast<float>(z);
                }
                // With the colour mask off a pixel may still have set its depth above, but it does
                // not count as written.
                if (ColourWrite)
                    Write(pixel, !Blends() || alpha == 255, alpha);
            }
    }

    void EndPrimitive() {
        // One number for the whole Begin/End batch, taken even if nothing is drawn. Overlapping
        // triangles of one batch therefore never count as hiding each other.
        ++Primitive;
        if (SecondPass)
            ++PassNow().Primitives;
        const auto &v = Vertices;
        const size_t n = v.size();
        switch (Primitive_Mode) {
        case GL_TRIANGLES:
            // The bounds are written as i + 2 < n because n is unsigned and n - 2 would wrap round
            // for short batches. Vertices left over at the end are ignored.
            for (size_t i = 0; i + 2 < n; i += 3)
                Triangle(v[i], v[i + 1], v[i + 2]);
            break;
        case GL_TRIANGLE_STRIP:
            for (size_t i = 0; i + 2 < n; ++i)
                Triangle(v[i], v[i + 1], v[i + 2]);
            break;
        case GL_TRIANGLE_FAN:
        case 0x0009: // polygon
            for (size_t i = 1; i + 1 < n; ++i)
                Triangle(v[0], v[i], v[i + 1]);
            break;
        case GL_QUADS:
            // Each quad is split along the diagonal from its first to its third vertex.
            for (size_t i = 0; i + 3 < n; i += 4) {
                Triangle(v[i], v[i + 1], v[i + 2]);
                Triangle(v[i], v[i + 2], v[i + 3]);
            }
            break;
        case 0x0008: // quad strip
            // Vertices come in pairs across the strip, so the outline of a quad runs 0, 1, 3, 2,
            // and the next quad starts two vertices on.
            for (size_t i = 0; i + 3 < n; i += 2) {
                Triangle(v[i], v[i + 1], v[i + 3]);
                Triangle(v[i], v[i + 3], v[i + 2]);
            }
            break;
        default:
            break;
        }
        Vertices.clear();
    }

    // Takes a vertex to window coordinates at once, with the matrices, viewport, alpha and texture
    // coordinates current at the call, so later changes do not touch it. In a viewport 800 wide at
    // 0, a clip position of 0.5 becomes (0.5 + 1) * 0.5 * 800 = 600.
    void Vertex(double x, double y, double z) {
        const TMatrix m = Multiply(Projection.back(), ModelView.back());
        const double cx = m[0] * x + m[4] * y + m[8] * z + m[12];
        const double cy = m[1] * x + m[5] * y + m[9] * z + m[13];
        const double cz = m[2] * x + m[6] * y + m[10] * z + m[14];
        double cw = m[3] * x + m[7] * y + m[11] * z + m[15];
        if (cw == 0)
            cw = 1;
        TVertex v;
        v.X = Vx + (cx / cw + 1) * 0.5 * Vw;
        v.Y = Vy + (cy / cw + 1) * 0.5 * Vh;
        v.Z = std::clamp((cz / cw + 1) * 0.5, 0.0, 1.0);
        v.A = A, v.S = S, v.T = T;
        Vertices.push_back(v);
    }

    void ClearBuffers(GLbitfield mask) {
        if (mask & GL_DEPTH_BUFFER_BIT)
            std::fill(Depth.begin(), Depth.end(), 1.0f);
        if (!(mask & GL_COLOR_BUFFER_BIT) || !ColourWrite)
            return;
        // A colour clear takes a number like a primitive, so that writes before it count as
        // hidden.
        ++Primitive;
        int x0 = 0, y0 = 0, x1 = Width, y1 = Height;
        // A clear obeys the scissor but not the viewport, which is why Clip is not used here.
        if (Scissor) {
            x0 = std::max(x0, Sx), y0 = std::max(y0, Sy);
            x1 = std::min(x1, Sx + Sw), y1 = std::min(y1, Sy + Sh);
        }
        const bool blend = Blend;
        // Without this, Write would see blending on and count the whole clear as blended for
        // nothing.
        Blend = false; // a clear replaces
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                if (SecondPass)
                    ++PassNow().Covered;
                Write(static_cast<size_t>(y) * Width + x, true, 255);
            }
        Blend = blend;
    }

    void SetCap(GLenum cap, bool on) {
        switch (cap) {
        case GL_BLEND:
            Blend = on;
            break;
        case GL_TEXTURE_2D:
            Texturing = on;
            break;
        case GL_ALPHA_TEST:
            AlphaTest = on;
            break;
        case GL_DEPTH_TEST:
            DepthTest = on;
            break;
        case GL_SCISSOR_TEST:
            Scissor = on;
            break;
        default:
            break;
        }
    }
};

// The table holds plain function pointers, so its lambdas cannot capture the counter and reach it
// through this. It is set only while CountTapePixels plays the tape.
inline TCounter *Counter = nullptr;

// The counting table: every call the tape plays lands here.
inline GlTable CountingTable() {
    GlTable t;
    // Must come first, as it fills the table. Calls not replaced below then do nothing during a
    // play.
    FillGlTableWithNoOps(t);
    t.Begin = [](GLenum mode) {
        Counter->Primitive_Mode = mode;
        Counter->Vertices.clear();
    };
    t.End = [] { Counter->EndPrimitive(); };
    t.Vertex2f = [](GLfloat x, GLfloat y) { Counter->Vertex(x, y, 0); };
    t.Vertex2i = [](GLint x, GLint y) { Counter->Vertex(x, y, 0); };
    t.Vertex3f = [](GLfloat x, GLfloat y, GLfloat z) { Counter->Vertex(x, y, z); };
    t.TexCoord2f = [](GLfloat s, GLfloat tt) { Counter->S = s, Counter->T = tt; };
    // Only alpha is kept of a colour, because nothing counted here depends on the rest.
    t.Color4ub = [](GLubyte, GLubyte, GLubyte, GLubyte a) { Counter->A = a / 255.0; };
    // A colour of three components sets alpha to 1, as in GL.
    t.Color3ub = [](GLubyte, GLubyte, GLubyte) { Counter->A = 1; };
    t.Color4f = [](GLfloat, GLfloat, GLfloat, GLfloat a) { Counter->A = std::clamp<double>(a, 0, 1); };
    t.Color3f = [](GLfloat, GLfloat, GLfloat) { Counter->A = 1; };
    t.Enable = [](GLenum cap) { Counter->SetCap(cap, true); };
    t.Disable = [](GLenum cap) { Counter->SetCap(cap, false); };
    t.BlendFunc = [](GLenum s, GLenum d) { Counter->BlendSrc = s, Counter->BlendDst = d; };
    t.AlphaFunc = [](GLenum f, GLclampf ref) { Counter->AlphaFunc = f, Counter->AlphaRef = ref; };
    t.TexEnvi = [](GLenum, GLenum pname, GLint v) {
        if (pname == GL_TEXTURE_ENV_MODE)
            Counter->EnvMode = v;
    };
    t.TexParameteri = [](GLenum, GLenum pname, GLint v) {
        TTexture *tex = Counter->Texture(Counter->Bound);
        if (tex == nullptr)
            return;
        // The magnifying filter alone chooses between nearest and linear sampling; the minifying
        // one is not followed.
        if (pname == GL_TEXTURE_MAG_FILTER)
            tex->Linear = v == GL_LINEAR;
        else if (pname == GL_TEXTURE_WRAP_S)
            tex->RepeatS = v == GL_REPEAT;
        else if (pname == GL_TEXTURE_WRAP_T)
            tex->RepeatT = v == GL_REPEAT;
    };
    // Only the name is noted. The texture is read back when a triangle, a parameter or a partial
    // upload first needs it.
    t.BindTexture = [](GLenum, GLuint name) { Counter->Bound = name; };
    t.DeleteTextures = [](GLsizei n, const GLuint *names) {
        for (GLsizei i = 0; i < n; ++i)
            Counter->Textures.erase(names[i]);
    };
    t.TexImage2D = [](GLenum, GLint level, GLint internal, GLsizei w, GLsizei h, GLint, GLenum format, GLenum,
                      const void *pixels) {
        if (level != 0 || Counter->Bound == 0)
            return;
        // The whole image is replaced, so a new entry is made without a read-back. An existing one
        // keeps its filter and wrapping.
        TTexture &tex = Counter->Textures[Counter->Bound];
        tex.W = w, tex.H = h;
        tex.Alpha.assign(static_cast<size_t>(std::max(w, 0)) * std::max(h, 0), 255);
        // A texture stored without alpha stays at the 255 just filled in, even if the uploaded
        // pixels have an alpha byte.
        const bool noAlpha =
            internal == 3 || internal == GL_RGB || internal == GL_RGB8 || internal == GL_RGB5;
        if (!noAlpha)
            TCounter::Upload(tex, 0, 0, w, h, format, pixels);
    };
    t.TexSubImage2D = [](GLenum, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum,
                         const void *pixels) {
        // Reads the texture back if it is not cached yet, since the texels outside the box keep
        // their old alpha.
        TTexture *tex = Counter->Texture(Counter->Bound);
        if (level == 0 && tex != nullptr)
            TCounter::Upload(*tex, x, y, w, h, format, pixels);
    };
    t.CopyTexSubImage2D = [](GLenum, GLint level, GLint x, GLint y, GLint, GLint, GLsizei w, GLsizei h) {
        TTexture *tex = Counter->Texture(Counter->Bound);
        if (level == 0 && tex != nullptr)
            TCounter::Upload(*tex, x, y, w, h, GL_RGB, nullptr);
    };
    t.CopyTexImage2D = [](GLenum, GLint level, GLenum, GLint, GLint, GLsizei w, GLsizei h, GLint) {
        if (level != 0 || Counter->Bound == 0)
            return;
        TTexture &tex = Counter->Textures[Counter->Bound];
        tex.W = w, tex.H = h;
        tex.Alpha.assign(static_cast<size_t>(std::max(w, 0)) * std::max(h, 0), 255);
    };
    t.Viewport = [](GLint x, GLint y, GLsizei w, GLsizei h) {
        Counter->Vx = x, Counter->Vy = y, Counter->Vw = w, Counter->Vh = h;
    };
    t.Scissor = [](GLint x, GLint y, GLsizei w, GLsizei h) {
        Counter->Sx = x, Counter->Sy = y, Counter->Sw = w, Counter->Sh = h;
    };
    t.MatrixMode = [](GLenum mode) { Counter->Mode = mode; };
    t.LoadIdentity = [] { Counter->Stack().back() = Identity(); };
    // Maps the box to -1..1 on each axis. With l = 0 and r = 800, x = 200 gives 200 * 2 / 800 - 1
    // = -0.5, which Vertex turns back into 200 in a viewport 800 wide.
    t.Ortho = [](GLdouble l, GLdouble r, GLdouble b, GLdouble tp, GLdouble n, GLdouble f) {
        TMatrix m = Identity();
        m[0] = 2 / (r - l), m[5] = 2 / (tp - b), m[10] = -2 / (f - n);
        m[12] = -(r + l) / (r - l), m[13] = -(tp + b) / (tp - b), m[14] = -(f + n) / (f - n);
        Counter->Stack().back() = Multiply(Counter->Stack().back(), m);
    };
    t.Frustum = [](GLdouble l, GLdouble r, GLdouble b, GLdouble tp, GLdouble n, GLdouble f) {
        // Starts from zeros and not the identity: m[15] has to be 0 and m[11] -1, so that w
        // becomes -z and Vertex's division gives the perspective.
        TMatrix m{};
        m[0] = 2 * n / (r - l), m[5] = 2 * n / (tp - b);
        m[8] = (r + l) / (r - l), m[9] = (tp + b) / (tp - b), m[10] = -(f + n) / (f - n), m[11] = -1;
        m[14] = -2 * f * n / (f - n);
        Counter->Stack().back() = Multiply(Counter->Stack().back(), m);
    };
    t.MultMatrixf = [](const GLfloat *p) {
        TMatrix m;
        // The caller's 16 floats are column by column too, so they are copied in order.
        for (int i = 0; i < 16; ++i)
            m[i] = p[i];
        Counter->Stack().back() = Multiply(Counter->Stack().back(), m);
    };
    t.Translatef = [](GLfloat x, GLfloat y, GLfloat z) {
        TMatrix m = Identity();
        m[12] = x, m[13] = y, m[14] = z;
        Counter->Stack().back() = Multiply(Counter->Stack().back(), m);
    };
    t.Scalef = [](GLfloat x, GLfloat y, GLfloat z) {
        TMatrix m = Identity();
        m[0] = x, m[5] = y, m[10] = z;
        Counter->Stack().back() = Multiply(Counter->Stack().back(), m);
    };
    t.Rotatef = [](GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
        const double len = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
        // An axis without length has no direction, and dividing by it would fill the matrix with
        // NaN. The matrix stays as it is.
        if (len == 0)
            return;
        const double a = angle * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
        const double ux = x / len, uy = y / len, uz = z / len;
        TMatrix m = Identity();
        // The rotation about the unit axis, counter-clockwise for a positive angle. For 90 degrees
        // about z, m[1] is 1 and m[4] is -1, which turns the x axis onto the y axis.
        m[0] = ux * ux * (1 - c) + c, m[4] = ux * uy * (1 - c) - uz * s, m[8] = ux * uz * (1 - c) + uy * s;
        m[1] = uy * ux * (1 - c) + uz * s, m[5] = uy * uy * (1 - c) + c, m[9] = uy * uz * (1 - c) - ux * s;
        m[2] = ux * uz * (1 - c) - uy * s, m[6] = uy * uz * (1 - c) + ux * s, m[10] = uz * uz * (1 - c) + c;
        Counter->Stack().back() = Multiply(Counter->Stack().back(), m);
    };
    t.PushMatrix = [] { Counter->Stack().push_back(Counter->Stack().back()); };
    t.PopMatrix = [] {
        // The last matrix is never taken away, which Stack().back() relies on throughout.
        if (Counter->Stack().size() > 1)
            Counter->Stack().pop_back();
    };
    t.Clear = [](GLbitfield mask) { Counter->ClearBuffers(mask); };
    t.DepthFunc = [](GLenum f) { Counter->DepthFunc = f; };
    t.DepthMask = [](GLboolean on) { Counter->DepthWrite = on != 0; };
    t.ColorMask = [](GLboolean r, GLboolean g, GLboolean b, GLboolean) {
        // Colour counts as written if any of red, green and blue is; the alpha mask does not
        // matter.
        Counter->ColourWrite = r != 0 || g != 0 || b != 0;
    };
    return t;
}

} // namespace pixel_count

// Plays the tape into the counter twice (the first play finds where opaque writes end up) and gives the
// pixels of each pass. The GL state the frame set at its start is assumed: the frame sets what it uses.
// The real context's bound texture changes; the caller makes the next sprite bind again.
inline TPixelCount CountTapePixels(int Width, int Height) {
    using namespace pixel_count;
    TCounter counter;
    // Taken before the tape's table is exchanged below. Otherwise reading a texture back would
    // call the counting table itself.
    counter.Real = Tape.Real;
    counter.Width = Width, counter.Height = Height;
    counter.Count.Width = Width, counter.Count.Height = Height;
    // -1 stands for no opaque write. It is below every primitive number, so such a pixel never
    // counts as hidden.
    counter.LastOpaque.assign(static_cast<size_t>(Width) * Height, -1);
    const GlTable real = Tape.Real;
    Counter = &counter;
    Tape.Real = CountingTable();
    for (bool second : {false, true}) {
        // The state before the play, for going back to after the first one.
        const TCounter start = counter;
        counter.SecondPass = second;
        // Numbering, depth, viewport and pass start over for each play, so a call gets the same
        // number and the same test results both times.
        counter.Primitive = 0;
        counter.Depth.assign(static_cast<size_t>(Width) * Height, 1.0f);
        counter.Vx = counter.Vy = 0, counter.Vw = Width, counter.Vh = Height;
        Tape.Pass = TDrawPass::Other;
        Tape.Replay();
        if (!second) {
            // The second play starts from the same state; only the opaque writes found are kept.
            std::vector<int64_t> last = std::move(counter.LastOpaque);
            auto textures = std::move(counter.Textures);
            // Overwrites every member, so the opaque writes and the textures are moved out before
            // it and put back after it. Textures still in the cache need no second read-back.
            counter = start;
            counter.LastOpaque = std::move(last);
            counter.Textures = std::move(textures);
        }
    }
    // Put back before Counter is cleared, because a GL call through the counting table would then
    // use a null pointer. The counter itself is local and ends with this function.
    Tape.Real = real;
    Counter = nullptr;
    return counter.Count;
}

inline void PrintPixelCount(const char *Title, const TPixelCount &Count) {
    const auto screens = [&](int64_t n) { return Count.Screens(n); };
    std::printf("%s: pixels a frame writes, in screens of %d x %d (overdraw %.2f, blended %.2f)\n", Title,
                Count.Width, Count.Height, Count.Overdraw(), Count.BlendedScreens());
    std::printf("  %-16s %10s %8s %8s %8s %13s %13s\n", "pass", "primitives", "covered", "written", "blended",
                "blend, alpha 255", "covered later");
    for (size_t i = 0; i < Count.Passes.size(); ++i) {
        const TPassPixels &p = Count.Passes[i];
        // Passes without any work get no row. A pass that only clears has no primitives but does
        // have written pixels, so it is still shown.
        if (p.Primitives == 0 && p.Written == 0)
            continue;
        // int64_t is not long long on every platform, hence the casts for %lld.
        std::printf("  %-16s %10lld %8.2f %8.2f %8.2f %13.2f %13.2f\n",
                    DrawPassName(static_cast<TDrawPass>(i)), static_cast<long long>(p.Primitives),
                    screens(p.Covered), screens(p.Written), screens(p.Blended), screens(p.BlendForNothing),
                    screens(p.Hidden));
    }
    const TPassPixels t = Count.Total();
    std::printf("  %-16s %10lld %8.2f %8.2f %8.2f %13.2f %13.2f\n", "all",
                static_cast<long long>(t.Primitives), screens(t.Covered), screens(t.Written),
                screens(t.Blended), screens(t.BlendForNothing), screens(t.Hidden));
    std::fflush(stdout);
}
