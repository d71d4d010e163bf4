/*
 * Answers whether points lie in rectangles or triangles, turns vectors, and finds where segments
 * cross one another, the edges of a rectangle or a circle. The triangle, segment and circle
 * functions are thin shells: they record their own number through SetErrSite, adapt the arguments
 * and leave the work to InTriangle, CrossPoint16 or CircleCandidates, so a change in one of these
 * helpers reaches every variant built on it. The rectangle tests and the rotation are worked out
 * in place. Nothing is kept between calls; results leave through the return value and the
 * reference parameters.
 */
#include "core/geometry.h"

#include <cmath>
#include <cstdlib>

#include "core/err_sites.h"

namespace {

// The inclusive point-in-triangle test in single precision: for each edge the point must lie on the
// side of the opposite corner or on the edge's line.
bool InTriangle(float x0, float y0, float x1, float y1, float x2, float y2, float qx, float qy) {
    // The sign of this cross product tells on which side of the line a-b the point p lies; 0 means
    // on the line.
    auto side = [](float ax, float ay, float bx, float by, float px, float py) {
        return (px - ax) * (by - ay) - (py - ay) * (bx - ax);
    };
    // s fixes the sign that counts as inside, so the corners may come in either winding order. For
    // corners (0,0), (10,0), (0,10) and the point (2,3): s = 100, a = 20, b = -30, c = 50, which
    // passes the second return. b is tested with the opposite sign because its edge is walked the
    // other way round.
    const float s = side(x0, y0, x2, y2, x1, y1);
    const float a = side(x0, y0, x2, y2, qx, qy);
    const float b = side(x0, y0, x1, y1, qx, qy);
    const float c = side(x2, y2, x1, y1, qx, qy);
    if (s <= 0)
        return a <= 0 && b >= 0 && c <= 0;
    return a >= 0 && b <= 0 && c >= 0;
}

// The bounds may come in either order, since a segment's ends are not sorted; both bounds count as
// inside.
bool Between(int32_t v, int32_t a, int32_t b) {
    return a <= b ? (a <= v && v <= b) : (b <= v && v <= a);
}

bool Between(float v, float a, float b) {
    return a <= b ? (a <= v && v <= b) : (b <= v && v <= a);
}

// The crossing test shared by the two 16-bit segment routines. Products are taken in 32 bits: they
// overflow 16 bits for ordinary map coordinates.
bool CrossPoint16(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
                  int32_t y4, int32_t &ix, int32_t &iy) {
    // t / u is how far along segment 1 the crossing lies; u is 0 for parallel lines. For
    // (0,0)-(10,10) against (0,10)-(10,0), t = 100 and u = 200, so the crossing is halfway, at
    // (5,5).
    const float t = static_cast<float>((y3 - y1) * (x4 - x3) - (x3 - x1) * (y4 - y3));
    const float u = static_cast<float>((y2 - y1) * (x4 - x3) - (x2 - x1) * (y4 - y3));
    if (t == 0 || u == 0)
        return false;
    // The point is rounded to whole units before the range test, so a crossing at 10.4 still
    // counts for a segment ending at 10. Both outputs are written even when the result is false.
    ix = static_cast<int32_t>(std::nearbyint(static_cast<float>(x1) + static_cast<float>(x2 - x1) * t / u));
    iy = static_cast<int32_t>(std::nearbyint(static_cast<float>(y1) + static_cast<float>(y2 - y1) * t / u));
    return Between(ix, x1, x2) && Between(ix, x3, x4) && Between(iy, y1, y2) && Between(iy, y3, y4);
}

// Walks the candidate points where a segment meets a circle's boundary, in candidate order; `onHit`
// returns false to stop early.
template <typename F>
void CircleCandidates(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cx, int32_t cy, int32_t r,
                      F onHit) {
    // A segment of no length has no direction to solve for, and a zero radius is treated as no
    // circle.
    if ((x1 == x2 && y1 == y2) || r == 0)
        return;
    // Working relative to the centre drops cx and cy from the equations; they are added back when
    // a point is reported.
    float fx1 = static_cast<float>(x1 - cx), fy1 = static_cast<float>(y1 - cy);
    float fx2 = static_cast<float>(x2 - cx), fy2 = static_cast<float>(y2 - cy);
    // Sorting by x lets the last test use fx1 <= x <= fx2 directly. The y values may still run
    // either way, hence Between for them.
    if (fx1 > fx2) {
        std::swap(fx1, fx2);
        std::swap(fy1, fy2);
    }
    const float fr = static_cast<float>(r);
    // The line is a*x + b*y + c = 0. Putting its x into x*x + y*y = r*r leaves a quadratic in y
    // with the discriminant d; a negative d means that the line misses the circle.
    const float a = fy2 - fy1;
    const float b = fx1 - fx2;
    const float c = -(fx1 * a + fy1 * b);
    float d = (2 * b * c) * (2 * b * c) - 4 * (a * a + b * b) * (c * c - a * a * fr * fr);
    if (d < 0)
        return;
    d = std::sqrt(d);
    // A horizontal segment would divide by a = 0 below, so x is taken from the radius instead: at
    // y = 3 with radius 5 the candidates are x = 4 and x = -4.
    if (a == 0) {
        if (std::fabs(fy1) > std::fabs(fr))
            return;
        const float h = std::sqrt(fr * fr - fy1 * fy1);
        const float xs[2] = {h, -h};
        for (float x : xs)
            if (Between(x, fx1, fx2) && !onHit(x + static_cast<float>(cx), fy1 + static_cast<float>(cy)))
                return;
        return;
    }
    // For the segment (0,-10)-(0,10) and radius 5 around the origin, a = 20, b = c = 0 and d =
    // 4000 after the root, giving y = 5 and y = -5. Roots off the segment are dropped by the range
    // tests that follow.
    const float ys[2] = {(-2 * b * c + d) / (2 * (a * a + b * b)), (-2 * b * c - d) / (2 * (a * a + b * b))};
    for (float y : ys) {
        const float x = (-b * y - c) / a;
        if (Between(y, fy1, fy2) && fx1 <= x && x <= fx2 &&
            !onHit(x + static_cast<float>(cx), y + static_cast<float>(cy)))
            return;
    }
}

} // namespace

void MakePoint(int32_t x, int32_t y, TPoint &p) {
    SetErrSite(1500);
    p.x = x;
    p.y = y;
}

bool PointInRect(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    SetErrSite(1501);
    return left <= x && x <= right && top <= y && y <= bottom;
}

bool PointInRect2(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    SetErrSite(1502);
    return left <= x && x <= right && top <= y && y <= bottom;
}

bool PointInRect16(int16_t x, int16_t y, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    SetErrSite(1503);
    return left <= x && x <= right && top <= y && y <= bottom;
}

bool PointInRectP(int16_t x, int16_t y, const int16_t *r) {
    SetErrSite(1504);
    return r[0] <= x && x <= r[2] && r[1] <= y && y <= r[3];
}

bool PointInRectF(float x, float y, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    SetErrSite(1505);
    return left <= x && x <= right && top <= y && y <= bottom;
}

void RotateByCosSin(float &x, float &y, float c, float s) {
    SetErrSite(1506);
    // Both old values are kept because y needs the x from before the turn. With c = 0 and s = 1,
    // (10,0) becomes (0,-10).
    const float ox = x, oy = y;
    x = ox * c + oy * s;
    y = oy * c - ox * s;
}

void RotateVector(float &x, float &y, float a) {
    SetErrSite(1507);
    RotateByCosSin(x, y, std::cos(a), std::sin(a));
}

void RotateVector2(float &x, float &y, float a) {
    SetErrSite(1508);
    RotateByCosSin(x, y, std::cos(a), std::sin(a));
}

// The test runs in floats, which hold whole numbers exactly only up to 16777216; larger
// coordinates are rounded before they are compared.
bool PointInTriangle(const TPoint &p0, const TPoint &p1, const TPoint &p2, const TPoint &q) {
    SetErrSite(1509);
    return InTriangle(static_cast<float>(p0.x), static_cast<float>(p0.y), static_cast<float>(p1.x),
                      static_cast<float>(p1.y), static_cast<float>(p2.x), static_cast<float>(p2.y),
                      static_cast<float>(q.x), static_cast<float>(q.y));
}

bool PointInTriangle16(const TSmallPoint &p0, const TSmallPoint &p1, const TSmallPoint &p2,
                       const TSmallPoint &q) {
    SetErrSite(1510);
    return InTriangle(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, q.x, q.y);
}

bool PointInTriangleI(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t qx,
                      int32_t qy) {
    SetErrSite(1511);
    return InTriangle(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                      static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
                      static_cast<float>(qx), static_cast<float>(qy));
}

bool PointInTriangleF(const TPoint &p0, const TPoint &p1, const TPoint &p2, float qx, float qy) {
    SetErrSite(1512);
    return InTriangle(static_cast<float>(p0.x), static_cast<float>(p0.y), static_cast<float>(p1.x),
                      static_cast<float>(p1.y), static_cast<float>(p2.x), static_cast<float>(p2.y), qx, qy);
}

bool SegmentsCross16(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t x4,
                     int16_t y4) {
    SetErrSite(1513);
    int32_t ix = 0, iy = 0;
    return CrossPoint16(x1, y1, x2, y2, x3, y3, x4, y4, ix, iy);
}

bool SegmentIntersection16(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t x4,
                           int16_t y4, int16_t &ix, int16_t &iy) {
    SetErrSite(1514);
    int32_t px = 0, py = 0;
    // The locals shield the caller's ix and iy, since CrossPoint16 writes its outputs before it
    // knows whether the ranges fit.
    if (!CrossPoint16(x1, y1, x2, y2, x3, y3, x4, y4, px, py))
        return false;
    ix = static_cast<int16_t>(px);
    iy = static_cast<int16_t>(py);
    return true;
}

bool SegmentHitsRect16(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t left, int16_t top,
                       int16_t right, int16_t bottom) {
    SetErrSite(1515);
    int32_t ix = 0, iy = 0;
    // Tests top, right, bottom and left in turn and stops at the first crossing; the point itself
    // is discarded.
    return CrossPoint16(x1, y1, x2, y2, left, top, right, top, ix, iy) ||
           CrossPoint16(x1, y1, x2, y2, right, top, right, bottom, ix, iy) ||
           CrossPoint16(x1, y1, x2, y2, right, bottom, left, bottom, ix, iy) ||
           CrossPoint16(x1, y1, x2, y2, left, bottom, left, top, ix, iy);
}

bool SegmentCrossesCircle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cx, int32_t cy, int32_t r) {
    SetErrSite(1516);
    bool hit = false;
    CircleCandidates(x1, y1, x2, y2, cx, cy, r, [&](float, float) {
        // One hit settles the answer, so returning false skips the second candidate.
        hit = true;
        return false;
    });
    return hit;
}

bool SegmentCircleHits(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cx, int32_t cy, int32_t r,
                       std::vector<TPoint> &points, int16_t &count) {
    SetErrSite(1517);
    bool any = false;
    CircleCandidates(x1, y1, x2, y2, cx, cy, r, [&](float x, float y) {
        // The cast cuts the fraction off towards zero, unlike the rounding in CrossPoint16.
        // Neither points nor count is reset here, so hits of several calls add up.
        points.push_back(TPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)});
        ++count;
        any = true;
        return true;
    });
    return any;
}
