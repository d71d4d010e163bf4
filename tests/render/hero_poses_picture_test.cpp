// The demo heroes walking and fighting, drawn from the demo data through the work texture as the game
// draws a hero, one column per hero class, and compared with stored pictures: four steps of a walk
// (facing right, a quarter of the stride apart) and four steps of a fight (from the wind-up through the
// blow on the seventh step to the end). The test measures how far the poses differ, in the picture it
// stores: every step of a walk moves a good share of the figure, and the blow moves it further from the
// fight's first step. Set DUSKVORTH_UPDATE_PICTURES=1 to store them again after a deliberate change; the
// full-size pictures are then written beside the build (hero_walk_full.png, hero_fight_full.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/player_types.h"
#include "data/game_graphics.h"
#include "data/graphics_sets.h"
#include "data/screenshots.h"
#include "render/work_sprites.h"
#include "tests/render/map_picture_view.h"
#include "tests/render/stored_picture.h"

namespace {

constexpr int CellW = 110, CellH = 140;
constexpr int PictureW = CellW * HeroClassCount, PictureH = CellH * 4;
constexpr int Facing = 4; // to the right: the stride shows side on
constexpr int FightSteps[HeroClassCount] = {15, 8, 15, 7, 16, 15, 17};

class HeroPosesPicture : public MapPictureTest {
protected:
    void SetUp() override {
        MapPictureTest::SetUp();
        LoadStartupGraphics();
        StartMapView(0, 0, PictureW, PictureH, 0.18f, 0.22f, 0.17f);
    }

    // Draws frame `frame` of each class in row `row`, its feet low in the cell.
    void DrawRow(int row, const std::function<int(int)> &frameOf) {
        for (int c = 1; c <= HeroClassCount; ++c) {
            const TFrameRec *f = GetFrame(HeroSetBase + c, frameOf(c));
            ASSERT_NE(f, nullptr) << "class " << c << " frame " << frameOf(c);
            DrawSpriteWorkMode(*f, (c - 1) * CellW + CellW / 2, row * CellH + CellH - 20, 255, 255, 255, 255,
                               false, HeroPalettes[(c - 1) * 3].get());
        }
    }

    // The share of the figure's pixels (those of either cell that differ from the background) that
    // differ between the cells of two rows in the column of a class.
    static double PoseDifference(const std::vector<uint8_t> &picture, int heroClass, int rowA, int rowB) {
        auto at = [&](int row, int x, int y) {
            return &picture[(static_cast<size_t>(row * CellH + y) * PictureW +
                             static_cast<size_t>((heroClass - 1) * CellW + x)) *
                            4];
        };
        const uint8_t *background = at(0, 0, 0);
        auto differs = [](const uint8_t *a, const uint8_t *b) {
            return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])}) > 24;
        };
        int figure = 0, moved = 0;
        for (int y = 0; y < CellH; ++y)
            for (int x = 0; x < CellW; ++x) {
                const uint8_t *a = at(rowA, x, y), *b = at(rowB, x, y);
                if (!differs(a, background) && !differs(b, background))
                    continue;
                ++figure;
                moved += differs(a, b) ? 1 : 0;
            }
        return figure > 0 ? static_cast<double>(moved) / figure : 0;
    }
};

TEST_F(HeroPosesPicture, AWalkSwingsLegsAndArms) {
    for (int phase = 0; phase < 4; ++phase)
        DrawRow(phase, [phase](int) { return 16 + 16 * Facing + 4 * phase; });
    const std::vector<uint8_t> picture = ReadBackBufferTopLeft(PictureW, PictureH);
    for (int c = 1; c <= HeroClassCount; ++c)
        for (int row = 0; row < 4; ++row) {
            const double d = PoseDifference(picture, c, row, (row + 1) % 4);
            std::printf("class %d walk step %d to %d: %.0f %% of the figure moved\n", c, 4 * row,
                        4 * ((row + 1) % 4), 100 * d);
            EXPECT_GE(d, 0.15) << "class " << c << " step " << 4 * row;
        }
    ExpectBackBufferMatchesStored("hero_walk", PictureW, PictureH, 2, 200, 1.0);
}

TEST_F(HeroPosesPicture, AFightSwingsFromTheWindUpToTheBlow) {
    const int steps[4] = {0, 3, 6, -1}; // -1: the last step
    for (int row = 0; row < 4; ++row)
        DrawRow(row, [&](int c) {
            const int n = FightSteps[c - 1];
            return 1000 + n * Facing + (steps[row] < 0 ? n - 1 : steps[row]);
        });
    const std::vector<uint8_t> picture = ReadBackBufferTopLeft(PictureW, PictureH);
    for (int c = 1; c <= HeroClassCount; ++c) {
        const double windUp = PoseDifference(picture, c, 0, 1), blow = PoseDifference(picture, c, 0, 2);
        std::printf(
            "class %d fight: the wind-up moved %.0f %%, the blow %.0f %% of the figure from the first step\n",
            c, 100 * windUp, 100 * blow);
        EXPECT_GE(windUp, 0.15) << "class " << c;
        EXPECT_GE(blow, 0.25) << "class " << c;
    }
    ExpectBackBufferMatchesStored("hero_fight", PictureW, PictureH, 2, 200, 1.0);
}

} // namespace
