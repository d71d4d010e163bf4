#include <gtest/gtest.h>

#include <cmath>

#include "core/geometry.h"

TEST(Geometry, PointInRectIsInclusiveOnEveryEdge) {
    EXPECT_TRUE(PointInRect(5, 5, 5, 5, 5, 5));
    EXPECT_FALSE(PointInRect(4, 5, 5, 5, 5, 5));
    EXPECT_FALSE(PointInRect(6, 5, 5, 5, 5, 5));
    EXPECT_FALSE(PointInRect(5, 4, 5, 5, 5, 5));
    EXPECT_FALSE(PointInRect(5, 6, 5, 5, 5, 5));
    EXPECT_TRUE(PointInRect2(0, 10, 0, 0, 10, 10));
    // Both x bounds first.
    EXPECT_TRUE(PointInRect16(3, 20, 0, 5, 10, 30));
    EXPECT_FALSE(PointInRect16(3, 20, 0, 2, 10, 30));
    const int16_t r[4] = {0, 0, 10, 10};
    EXPECT_TRUE(PointInRectP(10, 10, r));
    EXPECT_FALSE(PointInRectP(11, 10, r));
    EXPECT_TRUE(PointInRectF(9.5f, 0.0f, 0, 0, 10, 10));
    EXPECT_FALSE(PointInRectF(10.5f, 0.0f, 0, 0, 10, 10));
}

TEST(Geometry, PointInTriangleHoldsCornersAndEdgesInBothWindings) {
    const TPoint a{0, 0}, b{100, 0}, c{0, 100};
    struct Case {
        TPoint q;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0}, true},   {{100, 0}, true}, {{0, 100}, true},  {{50, 0}, true},  {{0, 50}, true},
        {{50, 50}, true}, {{10, 10}, true}, {{51, 50}, false}, {{-1, 0}, false}, {{0, 101}, false},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(PointInTriangle(a, b, c, k.q), k.inside) << k.q.x << "," << k.q.y;
        EXPECT_EQ(PointInTriangle(a, c, b, k.q), k.inside) << "reversed " << k.q.x << "," << k.q.y;
        EXPECT_EQ(PointInTriangleI(a.x, a.y, b.x, b.y, c.x, c.y, k.q.x, k.q.y), k.inside);
        const TSmallPoint s0{0, 0}, s1{100, 0}, s2{0, 100};
        const TSmallPoint sq{static_cast<int16_t>(k.q.x), static_cast<int16_t>(k.q.y)};
        EXPECT_EQ(PointInTriangle16(s0, s1, s2, sq), k.inside);
    }
    EXPECT_TRUE(PointInTriangleF(a, b, c, 49.5f, 49.5f));
    EXPECT_FALSE(PointInTriangleF(a, b, c, 50.5f, 50.5f));
    // A degenerate triangle holds its whole line.
    EXPECT_TRUE(PointInTriangle({0, 0}, {10, 10}, {20, 20}, {30, 30}));
    EXPECT_FALSE(PointInTriangle({0, 0}, {10, 10}, {20, 20}, {30, 31}));
}

TEST(Geometry, SegmentCrossingCases) {
    // A plain X.
    EXPECT_TRUE(SegmentsCross16(0, 0, 10, 10, 0, 10, 10, 0));
    int16_t ix = -1, iy = -1;
    EXPECT_TRUE(SegmentIntersection16(0, 0, 10, 10, 0, 10, 10, 0, ix, iy));
    EXPECT_EQ(ix, 5);
    EXPECT_EQ(iy, 5);
    // End to end at segment 1's start: no crossing; given the other way round they cross.
    EXPECT_FALSE(SegmentsCross16(0, 0, 10, 0, 0, -10, 0, 0));
    EXPECT_TRUE(SegmentsCross16(0, -10, 0, 0, 0, 0, 10, 0));
    // On one line, or parallel: never.
    EXPECT_FALSE(SegmentsCross16(0, 0, 10, 0, 5, 0, 20, 0));
    EXPECT_FALSE(SegmentsCross16(0, 0, 10, 0, 0, 5, 10, 5));
    // Lines cross beyond the segments' ends.
    EXPECT_FALSE(SegmentsCross16(0, 0, 10, 0, 20, -5, 20, 5));
    // The out-arguments stay untouched on false.
    ix = 77;
    iy = 88;
    EXPECT_FALSE(SegmentIntersection16(0, 0, 10, 0, 20, -5, 20, 5, ix, iy));
    EXPECT_EQ(ix, 77);
    EXPECT_EQ(iy, 88);
    // Map-sized coordinates overflow 16-bit products; the result must still be right.
    EXPECT_TRUE(SegmentsCross16(0, 0, 12000, 12000, 0, 12000, 12000, 0));
}

TEST(Geometry, SegmentAgainstRectangle) {
    EXPECT_TRUE(SegmentHitsRect16(50, 50, 200, 50, 0, 0, 100, 100));  // from the centre out
    EXPECT_FALSE(SegmentHitsRect16(20, 20, 80, 80, 0, 0, 100, 100));  // wholly inside
    EXPECT_TRUE(SegmentHitsRect16(-10, 50, 110, 50, 0, 0, 100, 100)); // straight through
    EXPECT_FALSE(SegmentHitsRect16(-10, -10, -10, 200, 0, 0, 100, 100));
}

TEST(Geometry, SegmentAgainstCircle) {
    EXPECT_TRUE(SegmentCrossesCircle(-20, 0, 20, 0, 0, 0, 10));         // a chord in and out
    EXPECT_FALSE(SegmentCrossesCircle(-5, 0, 5, 0, 0, 0, 10));          // inside
    EXPECT_TRUE(SegmentCrossesCircle(-20, 10, 20, 10, 0, 0, 10));       // touching, horizontal
    EXPECT_TRUE(SegmentCrossesCircle(10, -20, 10, 20, 0, 0, 10));       // touching, vertical
    EXPECT_FALSE(SegmentCrossesCircle(-20, 11, 20, 11, 0, 0, 10));      // passing by
    EXPECT_FALSE(SegmentCrossesCircle(5, 5, 5, 5, 0, 0, 10));           // zero length
    EXPECT_FALSE(SegmentCrossesCircle(-20, 0, 20, 0, 0, 0, 0));         // zero radius
    EXPECT_TRUE(SegmentCrossesCircle(100, 80, 100, 120, 100, 100, 10)); // off-origin, vertical chord

    std::vector<TPoint> pts;
    int16_t count = 0;
    SegmentCircleHits(-20 + 100, 0 + 50, 20 + 100, 0 + 50, 100, 50, 10, pts, count);
    ASSERT_EQ(count, 2);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0].x, 110);
    EXPECT_EQ(pts[0].y, 50);
    EXPECT_EQ(pts[1].x, 90);
    // A tangent gives its point twice; one end inside gives one point.
    SegmentCircleHits(-20, 10, 20, 10, 0, 0, 10, pts, count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(pts[2].x, 0);
    EXPECT_EQ(pts[3].x, 0);
    SegmentCircleHits(0, 0, 20, 0, 0, 0, 10, pts, count);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(pts[4].x, 10);
    // Ends given right to left are swapped first: the same points.
    std::vector<TPoint> back;
    int16_t backCount = 0;
    SegmentCircleHits(20, 0, -20, 0, 0, 0, 10, back, backCount);
    EXPECT_EQ(backCount, 2);
}

TEST(Geometry, RotationTurnsClockwiseOnTheScreen) {
    float x = 1, y = 0;
    RotateVector(x, y, static_cast<float>(M_PI / 2));
    EXPECT_NEAR(x, 0.0f, 1e-6f);
    EXPECT_NEAR(y, -1.0f, 1e-6f);
    x = 0;
    y = 1;
    RotateVector2(x, y, static_cast<float>(M_PI / 2));
    EXPECT_NEAR(x, 1.0f, 1e-6f);
    EXPECT_NEAR(y, 0.0f, 1e-6f);
    x = 3;
    y = 4;
    RotateByCosSin(x, y, 1, 0);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    TPoint p;
    MakePoint(-7, 9, p);
    EXPECT_EQ(p.x, -7);
    EXPECT_EQ(p.y, 9);
}
