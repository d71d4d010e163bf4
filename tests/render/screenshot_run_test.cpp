// Screenshots taken with F11 while the real program plays a level headless: they show the status panel
// and the level, which scrolls under the hero as he walks.
#include <gtest/gtest.h>

#include <algorithm>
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
    EXPECT_TRUE(ReadBmp(std::vector<uint8_t>(text.begin(), text.end()), picture, error))
        << path << ": " << error;
    return picture;
}

// The picture with every pixel the mean of the 4 x 4 pixels around it: a shot in 16-bit colour is
// dithered in a pattern fixed to the screen, which does not move with the level and must not count.
TBmpPicture Smoothed(const TBmpPicture &p) {
    TBmpPicture s = p;
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0, n = 0;
                for (int v = std::max(y - 2, 0); v < std::min(y + 2, p.Height); ++v)
                    for (int u = std::max(x - 2, 0); u < std::min(x + 2, p.Width); ++u, ++n)
                        sum += p.Rgb[(static_cast<size_t>(v) * p.Width + u) * 3 + c];
                s.Rgb[(static_cast<size_t>(y) * p.Width + x) * 3 + c] = static_cast<uint8_t>(sum / n);
            }
    return s;
}

// Mean difference per channel of picture a at (x, y) and picture b at (x - dx, y - dy) over the map area,
// every step-th pixel.
double ShiftedDifference(const TBmpPicture &a, const TBmpPicture &b, int dx, int dy, int step) {
    long total = 0, count = 0;
    for (int y = std::max(40, dy); y < std::min(420, 600 + dy); y += step)
        for (int x = std::max(200, dx); x < 700; x += step) {
            total += std::abs(a.R(x, y) - b.R(x - dx, y - dy)) + std::abs(a.G(x, y) - b.G(x - dx, y - dy)) +
                     std::abs(a.B(x, y) - b.B(x - dx, y - dy));
            count += 3;
        }
    return count < 3000 ? 1e9 : static_cast<double>(total) / count;
}

struct TShift {
    int Dx = 0, Dy = 0;
    double Difference = 1e9;
};

// The shift of the level between two shots: a coarse search, then a fine one around its best.
TShift BestShift(const TBmpPicture &a, const TBmpPicture &b) {
    TShift best;
    for (int dy = -160; dy <= 160; dy += 8)
        for (int dx = 0; dx <= 480; dx += 8)
            if (const double d = ShiftedDifference(a, b, dx, dy, 4); d < best.Difference)
                best = {dx, dy, d};
    const TShift coarse = best;
    best.Difference = 1e9;
    for (int dy = coarse.Dy - 6; dy <= coarse.Dy + 6; dy += 2)
        for (int dx = std::max(0, coarse.Dx - 6); dx <= coarse.Dx + 6; dx += 2)
            if (const double d = ShiftedDifference(a, b, dx, dy, 2); d < best.Difference)
                best = {dx, dy, d};
    return best;
}

TEST(ScreenshotRun, TwoShotsShowThePanelAndTheLevelMovingUnderTheHero) {
    TempDir dir;
    LinkDemoData(dir);
    // The first player on the keyboard alone, with Right on the arrow key, held from tick 110, once the level
    // has come in through its transition; F11 at ticks 161 and 261 (each shot holds the frame on the screen
    // then: that of ticks 160 and 260).
    WriteTextFile(dir.File("game.ini"), "[Game initialization]\nJoy_Device=3\nDev_KeybOnly_Right=39\n");
    WriteTextFile(dir.File("input.txt"),
                  "110 keydown 39\n161 keydown 122\n162 keyup 122\n261 keydown 122\n262 keyup 122\n");
    ASSERT_EQ(RunProgram(dir, "--play 0 --seed 10 --fixed-step --input-script input.txt --exit-after 300"), 0)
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

    // The view follows the hero: the second shot shows the level moved left (and a little up or down)
    // by his walk. The light he carries moves with him, so even the best shift leaves a difference.
    const TBmpPicture smoothFirst = Smoothed(first), smoothSecond = Smoothed(second);
    const double unshifted = ShiftedDifference(smoothFirst, smoothSecond, 0, 0, 2);
    const TShift best = BestShift(smoothFirst, smoothSecond);
    EXPECT_GT(unshifted, 3.0) << "the map area changed between the shots";
    EXPECT_GE(best.Dx, 60);
    EXPECT_LT(best.Difference, unshifted * 0.7) << "shifted by " << best.Dx << ", " << best.Dy;
}

// A paused game draws no new frames: F11 still writes what is on the screen at each press, the paused
// level with its "P A U S E D" (drawn in the interface colour under the middle of the view).
TEST(ScreenshotRun, EachPressDuringAPauseWritesThePausedScreen) {
    // Paused once the level has come in through its transition.
    TempDir dir;
    LinkDemoData(dir);
    WriteTextFile(dir.File("game.ini"), "[Game initialization]\nJoy_Device=3\n");
    WriteTextFile(
        dir.File("input.txt"),
        "150 keydown 19\n151 keyup 19\n180 keydown 122\n181 keyup 122\n182 keydown 122\n183 keyup 122\n");
    ASSERT_EQ(RunProgram(dir, "--play 0 --seed 1 --fixed-step --input-script input.txt --exit-after 190"), 0)
        << ReadTextFile(dir.File("run.log"));
    ASSERT_TRUE(std::filesystem::exists(dir.File("Screenshots/Screenshot 001.bmp")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("Screenshots/Screenshot 002.bmp")));
    EXPECT_EQ(ReadTextFile(dir.File("Screenshots/Screenshot 000.bmp")),
              ReadTextFile(dir.File("Screenshots/Screenshot 001.bmp")));
    const TBmpPicture shot = ReadShot(dir.File("Screenshots/Screenshot 000.bmp"));
    int text = 0;
    for (int y = 395; y < 425; ++y)
        for (int x = 300; x < 500; ++x)
            text += std::abs(shot.R(x, y) - 230) <= 8 && std::abs(shot.G(x, y) - 180) <= 8 &&
                    std::abs(shot.B(x, y) - 120) <= 8;
    EXPECT_GT(text, 100) << "the pause text";
}

} // namespace
