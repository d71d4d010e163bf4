/*
 * Prepares, scrolls and draws water as textured strips over a grid of points. PrepareRiver trims
 * the rows to the points present and builds one box per pair of neighbouring rows; DrawRivers uses
 * these boxes both as its list of strips and to skip those outside the view. TickRivers changes
 * only TexOffset, which drawing adds to the V coordinate, so the water moves while its points stay
 * put.
 */
#include "world/rivers.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "platform/gl.h"
#include "render/gl_context.h"
#include "render/quad.h"

TRiver Rivers[RiverTableSize];

namespace {

constexpr int32_t SiteTickRivers = 4610;
constexpr int32_t SiteDrawRivers = 4611;

bool SegmentMeetsView(const TRiverSegmentBox &b) {
    // Box and view are both in map coordinates, and a box that just touches the view's edge still
    // counts as meeting it.
    return b.MaxX >= ViewX && b.MaxY >= ViewY && b.MinX <= ViewX + ViewWidth && b.MinY <= ViewY + ViewHeight;
}

void RiverVertexAt(const TRiverVertex &p, float texOffset) {
    gl.TexCoord2f(p.U, p.V + texOffset);
    // The point's alpha is cut to three quarters before the table look-up: 200 reads entry 150.
    gl.Color4ub(p.Red, p.Green, p.Blue, AlphaTable[(p.Alpha * 3) >> 2]);
    gl.Vertex2i(p.X - ViewX, p.Y - ViewY);
}

} // namespace

void PrepareRiver(TRiver &River) {
    SetErrSite(2601);
    // Scaled in place, so a second call on the same river would divide the speed again.
    River.Speed /= 10000.0f;
    River.SegmentBoxes.clear();
    const int64_t n = River.PointsPerRow;
    // Only the rows the points fill are kept.
    const int64_t rowsFilled = n > 0 ? static_cast<int64_t>(River.Points.size()) / n : 0;
    // With 5 points per row, 23 points fill 4 rows, so a NumRows of 6 becomes 4 and three boxes
    // follow. A PointsPerRow of zero or less leaves no rows.
    const int64_t rows = std::clamp<int64_t>(River.NumRows, 0, rowsFilled);
    if (rows != River.NumRows)
        ReportError("River rows without points dropped");
    River.NumRows = static_cast<int32_t>(rows);
    for (int64_t i = 0; i + 1 < rows; ++i) {
        const TRiverVertex &first = River.Points[static_cast<size_t>(i * n)];
        int32_t minX = first.X, minY = first.Y, maxX = first.X, maxY = first.Y;
        // Covers rows i and i + 1 together: with n = 5 and i = 2 these are points 10 to 19.
        for (int64_t k = i * n; k < (i + 2) * n; ++k) {
            const TRiverVertex &p = River.Points[static_cast<size_t>(k)];
            minX = std::min(minX, p.X);
            minY = std::min(minY, p.Y);
            maxX = std::max(maxX, p.X);
            maxY = std::max(maxY, p.Y);
        }
        River.SegmentBoxes.push_back(TRiverSegmentBox{static_cast<int16_t>(minX), static_cast<int16_t>(minY),
                                                      static_cast<int16_t>(maxX),
                                                      static_cast<int16_t>(maxY)});
    }
}

void TickRivers() {
    SetErrSite(SiteTickRivers);
    for (int32_t r = 0; r < RiversInMap(); ++r) {
        TRiver &river = Rivers[r];
        const float step = static_cast<float>(FrameTicks) * river.Speed;
        // An offset of 0.98 with a step of 0.05 gives 1.03 and is kept as 0.03. Dropping whole
        // textures doesn't show, because the texture repeats.
        const float offset = river.Forward ? river.TexOffset + step : river.TexOffset - step;
        // Only the fraction is kept, so the offset stays within (-1, 1) with the sign of its motion.
        river.TexOffset = offset - std::trunc(offset);
    }
}

void DrawRivers() {
    SetErrSite(SiteDrawRivers);
    const TFrameRec *frame = GetFrame(SetEffects, RiverFrame);
    if (frame == nullptr)
        return;
    BindSpriteTexture(frame->Texture);
    // The texture runs past its edges as it scrolls.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    for (int32_t r = 0; r < RiversInMap(); ++r) {
        const TRiver &river = Rivers[r];
        const size_t n = static_cast<size_t>(std::max(river.PointsPerRow, 0));
        for (size_t i = 0; i < river.SegmentBoxes.size(); ++i) {
            if (!SegmentMeetsView(river.SegmentBoxes[i]) || (i + 2) * n > river.Points.size())
                continue;
            gl.Begin(GL_TRIANGLE_STRIP);
            for (size_t j = 0; j < n; ++j) {
                const size_t a = i * n + j;
                RiverVertexAt(river.Points[a], river.TexOffset);
                RiverVertexAt(river.Points[a + n], river.TexOffset);
            }
            gl.End();
            // A strip of 2n vertices holds 2n - 2 triangles, so 5 points per row count as 8.
            TriangleCount += static_cast<int32_t>(2 * n) - 2;
        }
    }
}
