#include "world/rivers.h"

#include <algorithm>

#include "core/err_sites.h"

TRiver Rivers[RiverTableSize];

void PrepareRiver(TRiver &River) {
    SetErrSite(2601);
    River.Speed /= 10000.0f;
    River.SegmentBoxes.clear();
    const int64_t cols = River.PointsPerRow;
    const int64_t rows = River.NumRows;
    // The loader guarantees the grid holds cols x rows points; check again so a hand-made record is safe.
    if (cols <= 0 || rows <= 1 || cols * rows > static_cast<int64_t>(River.Points.size()))
        return;
    // A row's box covers its own points and those of the next row.
    for (int64_t r = 0; r + 1 < rows; ++r) {
        TRiverBox box{INT16_MAX, INT16_MAX, INT16_MIN, INT16_MIN};
        for (int64_t i = r * cols; i < (r + 2) * cols; ++i) {
            const TRiverVertex &v = River.Points[static_cast<size_t>(i)];
            box.Left = static_cast<int16_t>(std::min<int32_t>(box.Left, v.X));
            box.Top = static_cast<int16_t>(std::min<int32_t>(box.Top, v.Y));
            box.Right = static_cast<int16_t>(std::max<int32_t>(box.Right, v.X));
            box.Bottom = static_cast<int16_t>(std::max<int32_t>(box.Bottom, v.Y));
        }
        River.SegmentBoxes.push_back(box);
    }
}

// River scrolling is not built yet.
void TickRivers() {}

// Rivers are not drawn yet.
void DrawRivers() {}
