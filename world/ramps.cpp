/*
 * Turns each ramp's four corners into height triangles and can outline them for debugging.
 * BuildRamps converts the corners, has SampleRampEdge cut two opposite edges at the grid lines,
 * and joins the samples as two fans in the shared Ramps table. The order matters: sampling asks
 * for floor heights while the table is still being filled, so all triangle counts are cleared
 * first and a ramp built earlier can shape a later one. DrawRampOutlines only reads the result.
 */
#include "world/ramps.h"

#include <algorithm>
#include <vector>

#include "core/err_sites.h"
#include "core/player_view.h"
#include "data/map_types.h"
#include "platform/gl.h"
#include "world/floors.h"

TRamp Ramps[RampCapacity];
uint16_t RampCount = 0;

namespace {

// Rounds towards zero, so -2.7 becomes -2. The step through int32_t matters because converting a
// float straight to a 16-bit type is undefined once the value doesn't fit.
int16_t Trunc16(float v) {
    return static_cast<int16_t>(static_cast<int32_t>(v));
}

// Grid lines strictly after the one holding lo, up to the one holding hi (truncating division).
template <typename F> void ForGridLines(int16_t a, int16_t b, F f) {
    // An edge from half a cell to two and a half cells gives lo 0 and hi 2, so f gets one and two
    // times CellSize. Equal ends give no calls, which keeps the divisions in SampleRampEdge away
    // from a zero length.
    const int32_t lo = std::min(a, b) / CellSize, hi = std::max(a, b) / CellSize;
    for (int32_t g = lo + 1; g <= hi; ++g)
        f(g * CellSize);
}

TRampTriangle Triangle(const TRampSample &p0, const TRampSample &p1, const TRampSample &p2) {
    TRampTriangle t;
    t.X0 = p0.X, t.Y0 = p0.Y, t.H0 = p0.H;
    t.X1 = p1.X, t.Y1 = p1.Y, t.H1 = p1.H;
    t.X2 = p2.X, t.Y2 = p2.Y, t.H2 = p2.H;
    return t;
}

} // namespace

void SampleRampEdge(int16_t X0, int16_t Y0, int16_t X1, int16_t Y1, TRampSample Samples[RampSampleCapacity],
                    int16_t &Count) {
    SetErrSite(2660);
    std::vector<TRampSample> s;
    s.push_back({X0, Y0, 0});
    ForGridLines(X0, X1, [&](int32_t x) {
        const float t = static_cast<float>(x - X0) / static_cast<float>(X1 - X0);
        s.push_back({static_cast<int16_t>(x),
                     static_cast<int16_t>(Trunc16(static_cast<float>(Y1 - Y0) * t) + Y0), 0});
    });
    ForGridLines(Y0, Y1, [&](int32_t y) {
        const float t = static_cast<float>(y - Y0) / static_cast<float>(Y1 - Y0);
        s.push_back({static_cast<int16_t>(Trunc16(static_cast<float>(X1 - X0) * t) + X0),
                     static_cast<int16_t>(y), 0});
    });
    s.push_back({X1, Y1, 0});
    // Heights of floor 0 whatever the ramp's floor; ramps already built in this pass count.
    for (TRampSample &p : s)
        p.H = static_cast<int16_t>(GetFloorHeight(0, p.X, p.Y));
    // Ordered from (X0, Y0) to (X1, Y1): by x, then (deciding) by y, keeping the order of ties.
    std::stable_sort(s.begin(), s.end(), [&](const TRampSample &a, const TRampSample &b) {
        return X0 < X1 ? a.X < b.X : a.X > b.X;
    });
    // The y order decides and the x order survives only among equal y. On a level edge every
    // comparison here is false, so the x order from the first sort stands.
    std::stable_sort(s.begin(), s.end(), [&](const TRampSample &a, const TRampSample &b) {
        return Y0 < Y1 ? a.Y < b.Y : a.Y > b.Y;
    });
    if (s.size() > static_cast<size_t>(RampSampleCapacity)) {
        ReportError("Ramp edge crosses too many grid lines");
        s.resize(RampSampleCapacity);
    }
    std::copy(s.begin(), s.end(), Samples);
    Count = static_cast<int16_t>(s.size());
}

void BuildRamps() {
    SetErrSite(2661);
    const uint16_t count = RampsInMap();
    // The height look-ups below see only the ramps already built in this pass.
    for (uint16_t r = 0; r < count; ++r)
        Ramps[r].NumTriangles = 0;
    for (uint16_t r = 0; r < count; ++r) {
        TRamp &ramp = Ramps[r];
        for (TMapPoint32 &c : ramp.Corners)
            ScreenToMapYRefined(ramp.Floor, c.X, c.Y);
        const auto cx = [&](int k) { return static_cast<int16_t>(ramp.Corners[k].X); };
        const auto cy = [&](int k) { return static_cast<int16_t>(ramp.Corners[k].Y); };
        TRampSample a[RampSampleCapacity], b[RampSampleCapacity];
        int16_t na = 0, nb = 0;
        SampleRampEdge(cx(0), cy(0), cx(1), cy(1), a, na);
        SampleRampEdge(cx(3), cy(3), cx(2), cy(2), b, nb);
        // Two fans: from corner 3 over edge A, then from corner 1 over edge B.
        uint16_t n = 0;
        bool full = false;
        const auto add = [&](const TRampSample &p0, const TRampSample &p1, const TRampSample &p2) {
            if (n < RampTriangleCapacity)
                ramp.Triangles[n++] = Triangle(p0, p1, p2);
            else
                full = true;
        };
        // An edge of n samples gives n - 1 triangles, so 4 and 3 samples make 3 + 2 = 5. Both fans
        // share the diagonal between corners 3 and 1, which leaves no gap between them.
        for (int i = 0; i + 1 < na; ++i)
            add(b[0], a[i], a[i + 1]);
        for (int i = 0; i + 1 < nb; ++i)
            add(a[na - 1], b[i], b[i + 1]);
        if (full)
            ReportError("Ramp has too many triangles");
        ramp.NumTriangles = n;
    }
}

void DrawRampOutlines() {
    SetErrSite(2662);
    gl.Disable(GL_TEXTURE_2D);
    gl.Color3ub(0, 0, 255);
    const uint16_t count = RampsInMap();
    for (uint16_t r = 0; r < count; ++r) {
        const TRamp &ramp = Ramps[r];
        const uint16_t n = std::min<uint16_t>(ramp.NumTriangles, RampTriangleCapacity);
        for (uint16_t i = 0; i < n; ++i) {
            const TRampTriangle &t = ramp.Triangles[i];
            const int32_t x[3] = {t.X0 - ViewX, t.X1 - ViewX, t.X2 - ViewX};
            // Height is subtracted because screen y grows downwards: a vertex with H 40 is drawn
            // 40 units higher.
            const int32_t y[3] = {t.Y0 - t.H0 - ViewY, t.Y1 - t.H1 - ViewY, t.Y2 - t.H2 - ViewY};
            gl.Begin(GL_LINES);
            for (int k = 0; k < 3; ++k) {
                gl.Vertex2i(x[k], y[k]);
                gl.Vertex2i(x[(k + 1) % 3], y[(k + 1) % 3]);
            }
            gl.End();
        }
    }
    gl.Enable(GL_TEXTURE_2D);
}
