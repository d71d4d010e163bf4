/*
 * Rasterises simple shapes into a row-major pixel buffer that covers one window of a larger
 * canvas. Callers give full-canvas coordinates, and the origin is taken off only where the buffer
 * is indexed. The shapes write through Set, which drops points outside the window, so a shape may
 * hang over an edge. Ink replaces what was there, with no blending, so the order of drawing
 * decides what shows. Outline and Bounds look at the finished pixels and judge them by alpha
 * alone.
 */
#include "tools/lib/frame_canvas.h"

#include <algorithm>
#include <cstdlib>

// A negative size becomes 0 and gives an empty buffer. The buffer is sized from width_ and
// height_, so those members must stay declared before pixels_.
TFrameCanvas::TFrameCanvas(int width, int height, int originX, int originY)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), originX_(originX), originY_(originY),
      pixels_(static_cast<size_t>(width_) * height_, TInk{0, 0, 0, 0, 0, 0}) {}

bool TFrameCanvas::Contains(int x, int y) const {
    return x >= originX_ && y >= originY_ && x - originX_ < width_ && y - originY_ < height_;
}

TInk TFrameCanvas::At(int x, int y) const {
    if (!Contains(x, y))
        return TInk{0, 0, 0, 0, 0, 0};
    return pixels_[static_cast<size_t>(y - originY_) * width_ + (x - originX_)];
}

void TFrameCanvas::Clear() {
    std::fill(pixels_.begin(), pixels_.end(), TInk{0, 0, 0, 0, 0, 0});
}

void TFrameCanvas::Set(int x, int y, const TInk &ink) {
    if (Contains(x, y))
        pixels_[static_cast<size_t>(y - originY_) * width_ + (x - originX_)] = ink;
}

void TFrameCanvas::Fill(const TInk &ink) {
    std::fill(pixels_.begin(), pixels_.end(), ink);
}

void TFrameCanvas::FillRect(int left, int top, int right, int bottom, const TInk &ink) {
    // Clipping first keeps the loops within the window however large the rectangle is; a reversed
    // one draws nothing.
    left = std::max(left, originX_);
    top = std::max(top, originY_);
    right = std::min(right, originX_ + width_ - 1);
    bottom = std::min(bottom, originY_ + height_ - 1);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            Set(x, y, ink);
}

void TFrameCanvas::FrameRect(int left, int top, int right, int bottom, const TInk &ink) {
    for (int x = left; x <= right; ++x) {
        Set(x, top, ink);
        Set(x, bottom, ink);
    }
    for (int y = top; y <= bottom; ++y) {
        Set(left, y, ink);
        Set(right, y, ink);
    }
}

void TFrameCanvas::FillCircle(int cx, int cy, int radius, const TInk &ink) {
    // For radius 2 the limit is 6, so the offset (1, 2) with 5 is inside; a limit of 4 would drop
    // it.
    const long r2 = static_cast<long>(radius) * radius + radius; // rounder edge than r * r
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            long dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy <= r2)
                Set(x, y, ink);
        }
}

void TFrameCanvas::Circle(int cx, int cy, int radius, const TInk &ink) {
    const long outer = static_cast<long>(radius) * radius + radius;
    // The ring is the filled disc less the disc one smaller. Radius 0 takes -1, so that its single
    // pixel at distance 0 still passes d > inner.
    const long inner = radius > 0 ? static_cast<long>(radius - 1) * (radius - 1) + (radius - 1) : -1;
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            long dx = x - cx, dy = y - cy, d = dx * dx + dy * dy;
            if (d <= outer && d > inner)
                Set(x, y, ink);
        }
}

void TFrameCanvas::Line(int x0, int y0, int x1, int y1, const TInk &ink) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // Bresenham's line with both ends drawn. One pass may step in x and y together: (0, 0) to (2,
    // 1) sets (0, 0), (1, 1), (2, 1).
    int err = dx + dy;
    for (;;) {
        Set(x0, y0, ink);
        if (x0 == x1 && y0 == y1)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void TFrameCanvas::Outline(const TInk &ink) {
    // Marks are collected before any ink is placed; otherwise fresh outline pixels would count as
    // drawn neighbours and the outline would spread.
    std::vector<bool> mark(pixels_.size(), false);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            if (pixels_[static_cast<size_t>(y) * width_ + x].A != 0)
                continue;
            const int cx = x + originX_, cy = y + originY_;
            if (Present(cx - 1, cy) || Present(cx + 1, cy) || Present(cx, cy - 1) || Present(cx, cy + 1))
                mark[static_cast<size_t>(y) * width_ + x] = true;
        }
    for (size_t i = 0; i < mark.size(); ++i)
        if (mark[i])
            pixels_[i] = ink;
}

// When nothing is drawn, the four outputs keep the caller's values.
bool TFrameCanvas::Bounds(int &left, int &top, int &right, int &bottom) const {
    bool any = false;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            if (pixels_[static_cast<size_t>(y) * width_ + x].A == 0)
                continue;
            const int cx = x + originX_, cy = y + originY_;
            if (!any) {
                left = right = cx;
                top = bottom = cy;
                any = true;
            } else {
                left = std::min(left, cx);
                right = std::max(right, cx);
                top = std::min(top, cy);
                bottom = std::max(bottom, cy);
            }
        }
    return any;
}
