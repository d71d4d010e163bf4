// The window boxes a sprite's fan is limited to: every pixel whose centre maps into the frame's ink lies
// inside them, and the boxes never overlap (a pixel drawn twice would blend twice).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/ink_scissor.h"

namespace {

// The menu drawing space on an 800 x 600 window.
constexpr TUnitsToWindow Menu{1, 0, -1, 600};

struct TFan {
    float X[4], Y[4], U[4], V[4];
};

// A quad from (x0, y0) to (x1, y1) over texture [0, 1] x [0, 1], its top corners moved by the sway.
TFan Quad(float x0, float y0, float x1, float y1, float leftSway = 0, float rightSway = 0) {
    return {{x0 + leftSway, x1 + rightSway, x1, x0}, {y0, y0, y1, y1}, {0, 1, 1, 0}, {0, 0, 1, 1}};
}

bool Inside(const TWindowBox &b, double x, double y) {
    return x >= b.Left && x < b.Right && y >= b.Bottom && y < b.Top;
}

// The window point a texture point lands on within the fan's triangle 0-1-2 or 0-2-3.
bool Maps(const TFan &f, double u, double v, double &x, double &y) {
    constexpr int Triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto &t : Triangles) {
        const int a = t[0], b = t[1], c = t[2];
        const double du1 = f.U[b] - f.U[a], dv1 = f.V[b] - f.V[a], du2 = f.U[c] - f.U[a],
                     dv2 = f.V[c] - f.V[a];
        const double det = du1 * dv2 - du2 * dv1;
        const double s = ((u - f.U[a]) * dv2 - du2 * (v - f.V[a])) / det;
        const double r = (du1 * (v - f.V[a]) - (u - f.U[a]) * dv1) / det;
        if (s < -1e-9 || r < -1e-9 || s + r > 1 + 1e-9)
            continue;
        x = (f.X[a] + s * (f.X[b] - f.X[a]) + r * (f.X[c] - f.X[a])) * Menu.Sx + Menu.Ox;
        y = (f.Y[a] + s * (f.Y[b] - f.Y[a]) + r * (f.Y[c] - f.Y[a])) * Menu.Sy + Menu.Oy;
        return true;
    }
    return false;
}

TEST(InkScissor, HoldsEveryPointOfTheTextureBoxAsTheFanMapsIt) {
    struct TCase {
        const char *Name;
        TFan Fan;
        float U0, V0, U1, V1;
    };
    const TCase cases[] = {
        {"still quad, right half of the top", Quad(10, 20, 110, 70), 0.5f, 0, 1, 0.5f},
        {"still quad, a middle patch", Quad(300, 100, 500, 400), 0.25f, 0.4f, 0.6f, 0.7f},
        {"top swayed apart", Quad(200, 50, 360, 330, -9, 7), 0.1f, 0, 0.9f, 0.3f},
        {"top swayed the same way", Quad(200, 50, 360, 330, 12, 12), 0.3f, 0.05f, 0.7f, 0.95f},
        {"mirrored", {{100, 20, 20, 100}, {10, 10, 90, 90}, {1, 0, 0, 1}, {0, 0, 1, 1}}, 0, 0.2f, 0.3f, 0.6f},
    };
    for (const TCase &c : cases) {
        TWindowBox box;
        ASSERT_TRUE(FanWindowBox(c.Fan.X, c.Fan.Y, c.Fan.U, c.Fan.V, c.U0, c.V0, c.U1, c.V1, Menu, box))
            << c.Name;
        int mapped = 0;
        for (int i = 0; i <= 40; ++i)
            for (int j = 0; j <= 40; ++j) {
                double x = 0, y = 0;
                if (!Maps(c.Fan, c.U0 + (c.U1 - c.U0) * i / 40.0, c.V0 + (c.V1 - c.V0) * j / 40.0, x, y))
                    continue;
                ++mapped;
                // The pixel whose centre lies nearest, and its neighbours' edges, are inside.
                EXPECT_TRUE(Inside(box, std::floor(x), std::floor(y))) << c.Name << " at " << x << ", " << y;
                EXPECT_TRUE(Inside(box, std::ceil(x), std::ceil(y))) << c.Name << " at " << x << ", " << y;
            }
        EXPECT_GT(mapped, 1000) << c.Name;
        // Not the whole window: the box follows the part of the texture asked for.
        EXPECT_LT((box.Right - box.Left) * (box.Top - box.Bottom), 800 * 600 / 4) << c.Name;
    }
}

TEST(InkScissor, StillQuadGivesTheBoxOfItsPartWithAPixelMore) {
    const TFan f = Quad(10, 20, 110, 70);
    TWindowBox box;
    ASSERT_TRUE(FanWindowBox(f.X, f.Y, f.U, f.V, 0.5f, 0, 1, 0.5f, Menu, box));
    // Units 60..110 across, 20..45 down: window rows 555..580 from the bottom.
    EXPECT_EQ(box.Left, 59);
    EXPECT_EQ(box.Right, 111);
    EXPECT_EQ(box.Bottom, 554);
    EXPECT_EQ(box.Top, 581);
}

TEST(InkScissor, FanFlatInTextureSpaceIsNotLimited) {
    const TFan f{{0, 10, 10, 0}, {0, 0, 10, 10}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 1, 1}};
    TWindowBox box;
    EXPECT_FALSE(FanWindowBox(f.X, f.Y, f.U, f.V, 0, 0, 1, 1, Menu, box));
}

TEST(InkScissor, DisjointRowsHoldEveryBoxAndNeverOverlap) {
    struct TCase {
        const char *Name;
        std::vector<TWindowBox> Boxes;
        int64_t Join;
        size_t Count;
    };
    const TCase cases[] = {
        {"one box", {{10, 10, 50, 40}}, 0, 1},
        {"two apart", {{10, 10, 50, 40}, {0, 60, 30, 90}}, 0, 2},
        {"overlapping rows", {{10, 10, 50, 40}, {30, 30, 90, 70}}, 0, 3},
        {"overlapping rows joined", {{10, 10, 50, 40}, {30, 30, 90, 70}}, 1000000, 1},
        {"same span runs joined at no cost", {{10, 10, 50, 40}, {10, 40, 50, 70}}, 0, 1},
        {"an empty box is left out", {{10, 10, 50, 40}, {60, 60, 60, 90}}, 0, 1},
        {"a tree: crown over trunk", {{100, 300, 200, 400}, {90, 200, 210, 310}, {140, 0, 160, 210}}, 0, 3},
    };
    for (const TCase &c : cases) {
        const std::vector<TWindowBox> rows = DisjointRows(c.Boxes, c.Join);
        EXPECT_EQ(rows.size(), c.Count) << c.Name;
        for (size_t i = 0; i < rows.size(); ++i)
            for (size_t j = i + 1; j < rows.size(); ++j)
                EXPECT_TRUE(rows[i].Top <= rows[j].Bottom || rows[j].Top <= rows[i].Bottom ||
                            rows[i].Right <= rows[j].Left || rows[j].Right <= rows[i].Left)
                    << c.Name << ": boxes " << i << " and " << j << " overlap";
        for (const TWindowBox &b : c.Boxes)
            for (int y = b.Bottom; y < b.Top; ++y)
                for (int x = b.Left; x < b.Right; ++x) {
                    int holding = 0;
                    for (const TWindowBox &r : rows)
                        holding += Inside(r, x, y);
                    ASSERT_EQ(holding, 1) << c.Name << " at " << x << ", " << y;
                }
    }
}

} // namespace
