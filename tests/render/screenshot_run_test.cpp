// Screenshots taken with F11 while the real program plays a level headless: they show the status panel
// and the level, which scrolls under the hero as he walks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/bmp_reader.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

TBmpPicture ReadShot(const std::string &path) {
    std::string text = ReadTextFile(path), error;
    TBmpPicture picture;
    EXPECT_TRUE(ReadBmp(std::vector<uint8_t>(text.begin(), text.end()), picture, error)) << path << ": " << error;
    return picture;
}

// Mean difference per channel of picture a at (x, y) and picture b at (x - dx, y) over the map area.
double ShiftedDifference(const TBmpPicture &a, const TBmpPicture &b, int dx) {
    long total = 0, count = 0;
    for (int y = 40; y < 420; y += 2)
        for (int x = std::max(200, dx); x < 700; x += 2) {
            total += std::abs(a.R(x, y) - b.R(x - dx, y)) + std::abs(a.G(x, y) - b.G(x - dx, y)) +
                     std::abs(a.B(x, y) - b.B(x - dx, y));
            count += 3;
        }
    return count == 0 ? 1e9 : static_cast<double>(total) / count;
}

TEST(ScreenshotRun, TwoShotsShowThePanelAndTheLevelMovingUnderTheHero) {
    TempDir dir;
    LinkDemoData(dir);
    // The first player on the keyboard alone, with Right on the arrow key, held from tick 10; F11 at
    // ticks 60 and 260.
    WriteTextFile(dir.File("game.ini"), "[Game initialization]\nJoy_Device=3\nDev_KeybOnly_Right=39\n");
    WriteTextFile(dir.File("input.txt"),
                  "10 keydown 39\n60 keydown 122\n61 keyup 122\n260 keydown 122\n261 keyup 122\n");
    ASSERT_EQ(RunProgram(dir, "--play 0 --seed 1 --fixed-step --input-script input.txt --exit-after 300"), 0)
        << ReadTextFile(dir.File("run.log"));
    ASSERT_TRUE(std::filesystem::exists(dir.File("Screenshots/Screenshot 001.bmp")));
    const TBmpPicture first = ReadShot(dir.File("Screenshots/Screenshot 000.bmp"));
    const TBmpPicture second = ReadShot(dir.File("Screenshots/Screenshot 001.bmp"));
    ASSERT_EQ(first.Width, 800);
    ASSERT_EQ(first.Height, 600);
    ASSERT_EQ(second.Width, 800);

    // The panel's lower-left corner, where nothing moves: drawn, and the same in both.
    long brightness = 0, changed = 0;
    for (int y = 495; y < 590; ++y)
        for (int x = 10; x < 190; ++x) {
            brightness += first.R(x, y) + first.G(x, y) + first.B(x, y);
            changed += first.R(x, y) != second.R(x, y) || first.G(x, y) != second.G(x, y);
        }
    EXPECT_GT(brightness / (95 * 180 * 3), 25) << "the panel is drawn";
    EXPECT_EQ(changed, 0);

    // The view follows the hero: the second shot shows the level moved left by his walk.
    int bestShift = 0;
    double best = ShiftedDifference(first, second, 0);
    const double unshifted = best;
    for (int dx = 4; dx <= 480; dx += 2)
        if (const double d = ShiftedDifference(first, second, dx); d < best)
            best = d, bestShift = dx;
    EXPECT_GT(unshifted, 3.0) << "the map area changed between the shots";
    EXPECT_GE(bestShift, 60);
    EXPECT_LT(best, unshifted / 2) << "shifted by " << bestShift;
}

} // namespace
