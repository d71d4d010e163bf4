/*
 * Turns the ink bands of a sprite frame into a few window boxes, so that a software rasterizer can
 * skip the transparent borders. InkWindowBoxes drives the work: it takes the bands in texture
 * space, maps each to window pixels with FanWindowBox and has DisjointRows make the boxes free of
 * overlap. The caller supplies the mapping from units to pixels, then draws the fan after each
 * ScissorTo and ends with ScissorOff. Only those two change GL state.
 */
#include "render/ink_scissor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "data/atlas_opacity.h"
#include "platform/gl.h"

namespace {

// About what a software rasterizer spends on one more small draw, in pixels it could texture instead.
constexpr int64_t PixelsOfADraw = 400;

} // namespace

TUnitsToWindow MenuSpaceToWindow() {
    // These values stand when GetIntegerv is not loaded, and give one pixel per unit.
    GLint v[4] = {0, 0, 800, 600};
    if (gl.GetIntegerv != nullptr)
        gl.GetIntegerv(GL_VIEWPORT, v);
    TUnitsToWindow m;
    m.Sx = static_cast<float>(v[2]) / 800.0f;
    m.Ox = static_cast<float>(v[0]);
    // Negative because GL counts rows from the bottom: on a 1600 x 1200 viewport at (0, 0), unit
    // (10, 20) lands on pixel (20, 1160).
    m.Sy = -static_cast<float>(v[3]) / 600.0f;
    m.Oy = static_cast<float>(v[1] + v[3]);
    return m;
}

bool FanWindowBox(const float X[4], const float Y[4], const float U[4], const float V[4], float U0, float V0,
                  float U1, float V1, const TUnitsToWindow &Window, TWindowBox &Box) {
    double left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
    // Each triangle maps texture space onto the window by an affine map; the part of the texture box in
    // the triangle lands inside the map's image of the whole box, the parallelogram of its corners' images.
    constexpr int Triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto &t : Triangles) {
        const int a = t[0], b = t[1], c = t[2];
        const double du1 = double{U[b]} - U[a], dv1 = double{V[b]} - V[a];
        const double du2 = double{U[c]} - U[a], dv2 = double{V[c]} - V[a];
        const double det = du1 * dv2 - du2 * dv1;
        // The determinant divides below, so a triangle flat in texture space has no inverse map.
        // The negated test also turns down NaN.
        if (!(std::fabs(det) > 1e-12))
            return false;
        for (const double u : {double{U0}, double{U1}})
            for (const double v : {double{V0}, double{V1}}) {
                // s and r are the shares of edges a-b and a-c that lead to (u, v). With U running
                // 0 to 1 over x 100 to 164, an ink edge at U 0.25 falls on x 116.
                const double s = ((u - U[a]) * dv2 - du2 * (v - V[a])) / det;
                const double r = (du1 * (v - V[a]) - (u - U[a]) * dv1) / det;
                const double x = X[a] + s * (double{X[b]} - X[a]) + r * (double{X[c]} - X[a]);
                const double y = Y[a] + s * (double{Y[b]} - Y[a]) + r * (double{Y[c]} - Y[a]);
                const double px = x * Window.Sx + Window.Ox, py = y * Window.Sy + Window.Oy;
                left = std::min(left, px), right = std::max(right, px);
                bottom = std::min(bottom, py), top = std::max(top, py);
            }
    }
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(bottom) || !std::isfinite(top))
        return false;
    // A pixel belongs where its centre falls; a pixel more on each side leaves room for rounding.
    constexpr double Limit = 1 << 20;
    // Clamped while still double, since converting a value outside int's range is undefined. The
    // limit also keeps later widths and areas from overflowing.
    Box.Left = static_cast<int>(std::clamp(std::floor(left) - 1, -Limit, Limit));
    Box.Bottom = static_cast<int>(std::clamp(std::floor(bottom) - 1, -Limit, Limit));
    Box.Right = static_cast<int>(std::clamp(std::ceil(right) + 1, -Limit, Limit));
    Box.Top = static_cast<int>(std::clamp(std::ceil(top) + 1, -Limit, Limit));
    return true;
}

std::vector<TWindowBox> DisjointRows(const std::vector<TWindowBox> &Boxes, int64_t JoinBelowPixels) {
    std::vector<int> cuts;
    for (const TWindowBox &b : Boxes)
        if (b.Left < b.Right && b.Bottom < b.Top) {
            cuts.push_back(b.Bottom);
            cuts.push_back(b.Top);
        }
    // With every edge a cut, a box fills a strip between two neighbouring cuts entirely or not at
    // all.
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::vector<TWindowBox> rows;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        TWindowBox run{INT32_MAX, cuts[i], INT32_MIN, cuts[i + 1]};
        for (const TWindowBox &b : Boxes)
            if (b.Left < b.Right && b.Bottom < run.Top && b.Top > run.Bottom)
                run.Left = std::min(run.Left, b.Left), run.Right = std::max(run.Right, b.Right);
        // A strip that no box reaches still has its starting extremes; it must go before area()
        // subtracts them.
        if (run.Left >= run.Right)
            continue;
        rows.push_back(run);
    }
    // A run is joined to the one below it when the pixels that adds cost less than drawing it apart.
    const auto area = [](const TWindowBox &b) {
        return static_cast<int64_t>(b.Right - b.Left) * (b.Top - b.Bottom);
    };
    std::vector<TWindowBox> joined;
    for (const TWindowBox &run : rows) {
        if (!joined.empty()) {
            TWindowBox &below = joined.back();
            const TWindowBox both{std::min(below.Left, run.Left), below.Bottom,
                                  std::max(below.Right, run.Right), run.Top};
            // Rows in a gap between the two count as added pixels too. Boxes of 10 x 10 and 30 x
            // 10 stacked from x 0 join into 600 pixels, 200 more than apart, which is within a
            // limit of 400.
            if (area(both) - area(below) - area(run) <= JoinBelowPixels) {
                below = both;
                continue;
            }
        }
        joined.push_back(run);
    }
    return joined;
}

bool InkWindowBoxes(const TFrameRec &Frame, const float X[4], const float Y[4], const float U[4],
                    const float V[4], const TUnitsToWindow &Window, std::vector<TWindowBox> &Boxes) {
    TTextureBox bands[InkBandCount];
    int count = 0;
    Boxes.clear();
    if (!FrameInkBandsInAtlas(Frame, bands, count))
        return false;
    std::vector<TWindowBox> boxes;
    for (int i = 0; i < count; ++i) {
        TWindowBox box;
        // One band that cannot be mapped fails the whole frame, because leaving it out would lose
        // ink; DrawInkOnly then draws without limits.
        if (!FanWindowBox(X, Y, U, V, bands[i].U0, bands[i].V0, bands[i].U1, bands[i].V1, Window, box))
            return false;
        // A box wholly left of or below the window becomes empty here, and DisjointRows drops it.
        box.Left = std::max(box.Left, 0), box.Bottom = std::max(box.Bottom, 0);
        boxes.push_back(box);
    }
    Boxes = DisjointRows(boxes, PixelsOfADraw);
    return true;
}

void ScissorTo(const TWindowBox &Box) {
    gl.Enable(GL_SCISSOR_TEST);
    // GL rejects a negative size; zero lets no pixel through.
    gl.Scissor(Box.Left, Box.Bottom, std::max(Box.Right - Box.Left, 0), std::max(Box.Top - Box.Bottom, 0));
}

void ScissorOff() {
    gl.Disable(GL_SCISSOR_TEST);
}
