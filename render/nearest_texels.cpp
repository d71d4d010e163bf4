/*
 * Keeps one record of the open scope and of the atlas pages it has switched to nearest sampling.
 * The answer of DrawnTexelForPixel about a quad is what BindFramePage takes as its Nearest
 * argument; it binds the page and touches the filter only when the page is not yet in the wanted
 * state. The outermost TNearestTexels opens the record, and its destructor turns the listed pages
 * linear again.
 */
#include "render/nearest_texels.h"

#include <algorithm>
#include <cmath>

#include "data/graphics_sets.h"
#include "platform/gl.h"
#include "render/gl_context.h"
#include "render/pixel_space.h"
#include "render/quad.h"

namespace {

// A panel draws from a handful of pages; one past these stays linear.
constexpr int MaxNearestPages = 8;

struct TScope {
    bool Open = false;
    bool Exact = false;
    uint32_t Nearest[MaxNearestPages] = {};
    int NearestCount = 0;
};
TScope Scope;

// Acts on whichever texture is bound, so callers bind the page first.
void SetBoundFilter(GLint filter) {
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

int NearestSlot(uint32_t texture) {
    for (int i = 0; i < Scope.NearestCount; ++i)
        if (Scope.Nearest[i] == texture)
            return i;
    return -1;
}

// 31.9995 counts as whole, 31.99 does not.
bool Whole(double v) {
    return std::fabs(v - std::round(v)) <= 1e-3;
}

} // namespace

TNearestTexels::TNearestTexels(bool On) {
    if (!On || Scope.Open)
        return;
    outer_ = true;
    Scope = TScope{};
    Scope.Open = true;
    Scope.Exact = gl.TexParameteri != nullptr && gl.BindTexture != nullptr && SpaceIsPixelExact();
}

TNearestTexels::~TNearestTexels() {
    if (!outer_)
        return;
    for (int i = 0; i < Scope.NearestCount; ++i) {
        BindTextureOnce(Scope.Nearest[i]);
        SetBoundFilter(GL_LINEAR);
    }
    Scope = TScope{};
    SomePageNearest = false;
}

// A box from texel 10 to 42 of its page needs a quad 32 units wide; 33 units, or a corner at 10.5,
// gives false. Differences are taken without sign, so mirrored quads pass too.
bool DrawnTexelForPixel(const TFrameRec &Frame, double X0, double Y0, double X1, double Y1) {
    if (!Scope.Exact || !Frame.InAtlas || Frame.Texture == 0)
        return false;
    // Far out, a float vertex or texture coordinate would no longer hold a whole unit.
    constexpr double Far = 1 << 22;
    for (const double v : {X0, Y0, X1, Y1})
        if (!(std::fabs(v) < Far) || !Whole(v))
            return false;
    const double w = Frame.PageWidth, h = Frame.PageHeight;
    const double u0 = Frame.U0 * w, u1 = Frame.U1 * w, v0 = Frame.V0 * h, v1 = Frame.V1 * h;
    if (!Whole(u0) || !Whole(u1) || !Whole(v0) || !Whole(v1))
        return false;
    return std::round(std::fabs(u1 - u0)) == std::round(std::fabs(X1 - X0)) &&
           std::round(std::fabs(v1 - v0)) == std::round(std::fabs(Y1 - Y0)) && std::fabs(X1 - X0) >= 1 &&
           std::fabs(Y1 - Y0) >= 1;
}

void BindFramePage(const TFrameRec &Frame, bool Nearest) {
    const uint32_t texture = Frame.Texture;
    BindTextureOnce(texture);
    const int slot = NearestSlot(texture);
    // With the table full, the page stays linear and unlisted.
    if (Nearest && slot < 0 && Scope.Exact && Scope.NearestCount < MaxNearestPages) {
        Scope.Nearest[Scope.NearestCount++] = texture;
        SomePageNearest = true;
        SetBoundFilter(GL_NEAREST);
    } else if (!Nearest && slot >= 0) {
        SampleLinearly(texture);
    }
}

void SampleLinearly(uint32_t Texture) {
    const int slot = NearestSlot(Texture);
    if (slot < 0)
        return;
    SetBoundFilter(GL_LINEAR);
    // The last entry fills the gap, since order does not matter: removing 5 from 5, 8, 9 leaves 9,
    // 8.
    Scope.Nearest[slot] = Scope.Nearest[--Scope.NearestCount];
    SomePageNearest = Scope.NearestCount > 0;
}
