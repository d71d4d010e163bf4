// The logo screens without a GL context: the mask's patterns at the edges of their phases, the time the
// ticks count, Esc as the settings allow it, and the end into the menu through a transition from black.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "core/game_state.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "core/settings.h"
#include "frontend/logos.h"
#include "frontend/transitions.h"
#include "platform/files.h"
#include "render/draw_record.h"
#include "tests/support/game_state_test.h"
#include "tests/support/menu_driver.h"
#include "tests/support/temp_dir.h"

namespace {

int CountAlpha(int32_t alpha) {
    int n = 0;
    for (const auto &column : LogoGrid)
        for (const TLogoNode &node : column)
            n += node.Alpha == alpha;
    return n;
}

TEST(LogoMask, EachPhaseUncoversOrCoversTheWholePictureByItsTime) {
    constexpr int all = LogoGridColumns * LogoGridRows;
    struct {
        int32_t time, phase, alpha, nodes;
    } const cases[] = {
        {0, 0, 255, all}, // the sequence starts black
        {220, 0, 0, all}, // the first picture is uncovered row by row
        {219, 0, 0, all - LogoGridColumns},
        {280, 1, 255, all}, // covered again from the centre out
        {250, 2, 0, all},   // the second picture uncovered from the middle row out
        {0, 3, 0, all},
    };
    for (const auto &c : cases) {
        ComputeLogoGrid(c.time, c.phase);
        EXPECT_EQ(CountAlpha(c.alpha), c.nodes) << c.time << " " << c.phase;
    }
    // The last phase does not finish: at its last frame the bottom-right node is still clear in part.
    ComputeLogoGrid(299, 3);
    EXPECT_EQ(LogoGrid[30][10].Alpha, 226);
    EXPECT_EQ(LogoGrid[0][0].Alpha, 255);
    // Rows lie 8 units further right and 20 lower than the row above, each a sine wave.
    EXPECT_FLOAT_EQ(LogoGrid[0][1].X - LogoGrid[0][0].X, 8.0f);
    EXPECT_FLOAT_EQ(LogoGrid[30][0].X, 49.0f + 720.0f);
    EXPECT_NEAR(LogoGrid[0][1].Y - LogoGrid[0][0].Y, 20.0f + 30.0f * std::sin(25.0f * 3.14159265f / 180.0f),
                1e-3);
}

class LogoRun : public GameStateTest {
protected:
    void SetUp() override {
        GameIniPath = dir.File("game.ini");
        driver.emplace();
        TransitionActive = 0;
        TransitionStyle = 5;
        InMenu = 1;
        StartLogos();
    }
    void TearDown() override {
        LogosRunning = 0;
        TransitionActive = 0;
        DeleteTransitionTextures();
        driver.reset();
    }
    TempDir dir;
    std::optional<TMenuDriver> driver;
};

TEST_F(LogoRun, TheTimeRisesByOneAndAHalfUnitsAStepAndTheEndLeadsIntoTheMenuFromBlack) {
    driver->Ticks(1);
    EXPECT_EQ(LogoTime, 1);
    driver->Ticks(1);
    EXPECT_EQ(LogoTime, 3);
    for (int i = 0; i < 1000 && LogosRunning; ++i)
        driver->Ticks(1);
    EXPECT_EQ(LogosRunning, 0);
    EXPECT_EQ(LogoTime, LogoEndTime);
    EXPECT_EQ(TransitionActive, 1);
    EXPECT_EQ(TransitionStyle, 1) << "the menu comes in through the star";
    EXPECT_NE(ReadTextFile(GameIniPath).find("ESC_Logos=1"), std::string::npos);
}

TEST_F(LogoRun, EscapeSkipsOnlyWhenTheSettingsAllowIt) {
    for (int allowed : {0, 1}) {
        GameConfig.EscSkipsLogos = allowed;
        StartLogos();
        driver->Ticks(2);
        driver->Key(27);
        EXPECT_EQ(LogosRunning, allowed ? 0 : 1) << allowed;
        if (allowed) {
            EXPECT_EQ(TransitionActive, 1);
        }
    }
}

} // namespace
