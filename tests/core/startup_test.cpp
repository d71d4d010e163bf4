#include "core/game_state.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/window_layout.h"
#include "data/game_graphics.h"
#include "data/graphics_sets.h"
#include "data/paks.h"
#include "frontend/play_list.h"
#include "media/sound_catalogue.h"
#include "platform/net_address.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
TEST(Startup, LoadsTheStartUpGraphicsFromTheDemoData) {
    // The demo data beside the build, written by the same generator.
    DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
    PakPath = DataPath;
    ClearGraphicsSetFrameCounts();
    LoadGameTextures();
    EXPECT_EQ(GraphicsSets[SetShadeMask].FrameCount, 2u);
    for (int c = 1; c <= 7; ++c) {
        EXPECT_NE(GetFrame(c, 0), nullptr) << c;
        EXPECT_NE(GetFrame(HeroShadowSetBase + c, 0), nullptr) << c;
        EXPECT_NE(GetFrame(HeroShadow2SetBase + c, 0), nullptr) << c;
    }
    for (int set : {8, 9, 18, 19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 50})
        EXPECT_GT(GraphicsSets[set].FrameCount, 0u) << set;
    for (int i = 0; i < HeroPaletteCount; ++i)
        EXPECT_NE(HeroPalettes[i], nullptr) << i;
    CloseDataPaks();
}

// The first tick loads only what the intro needs; the sound engine comes at the intro's first tick, and
// the rest waits for its first picture and then comes a piece at a time, or all at once at its end.
TEST(Startup, TheIntroDoesNotWaitForTheStartUpGraphics) {
    DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
    PakPath = DataPath;
    SoundsFromPaks = 1;
    // Nothing left from another test: the font's first glyph and the first hero palette.
    FrameTable[SetFont][0].reset();
    HeroPalettes[0].reset();
    PlayList = tCurrent_Map_List{};
    BeginGameStartup();
    EXPECT_EQ(GetFrame(SetFont, 0), nullptr);
    ASSERT_TRUE(GameStartupStep(false)) << "the sound engine, which the intro's sound plays on";
    EXPECT_FALSE(GameStartupStep(false)) << "the rest waits for the intro's first picture";
    EXPECT_EQ(GraphicsSets[SetFont].FrameCount, 0u);
    ASSERT_TRUE(GameStartupStep(true));
    ASSERT_TRUE(GameStartupStep(true));
    EXPECT_NE(HeroPalettes[0], nullptr) << "the start-up graphics' first piece";
    EXPECT_EQ(GetFrame(SetFont, 0), nullptr);
    FinishGameStartup();
    EXPECT_FALSE(GameStartupStep(true));
    EXPECT_NE(GetFrame(SetFont, 0), nullptr);
    EXPECT_EQ(GraphicsSets[SetShadeMask].FrameCount, 2u);
    EXPECT_GT(PlayList.Count, 0) << "the last play list";
    CloseDataPaks();
}

TEST(Startup, DirectionAndEaseTables) {
    InitWindowLayout();
    EXPECT_NEAR(DirCos[0], 0.0f, 1e-6); // direction 0 points up
    EXPECT_NEAR(DirSin[0], -1.0f, 1e-6);
    EXPECT_NEAR(DirCos[4], 1.0f, 1e-6); // 90 degrees: right
    EXPECT_NEAR(DirSin[8], 1.0f, 1e-6); // 180 degrees: down
    EXPECT_FLOAT_EQ(EaseTable[0], 0.0f);
    EXPECT_NEAR(EaseTable[255], 1.0f, 1e-6);
    for (int i = 1; i < 256; ++i)
        EXPECT_GE(EaseTable[i], EaseTable[i - 1]) << i;
    EXPECT_EQ(ViewRect.Right, 720);
    EXPECT_EQ(TerrainRect7.Bottom, -89);
}

TEST(Startup, DisplayModeKeepsTheDepthInUseWhenNoModeCanBeSet) {
    // No display is open here, so no mode matches: the other depth is tried once at 60 Hz, and when that
    // fails too the depth in use stays (a split game's switch to 1024 x 768 and back changes nothing).
    const struct {
        int32_t Depth, Width, Height, Kept;
    } cases[] = {{16, 800, 600, 16},
                 {32, 800, 600, 32},
                 {16, 1024, 768, 16},
                 {32, 1024, 768, 32},
                 {7, 800, 600, 16}}; // 7 counts as 16
    for (const auto &c : cases) {
        GameConfig.ColorDepth = c.Depth;
        EXPECT_FALSE(SetDisplayMode(c.Width, c.Height));
        EXPECT_EQ(GameConfig.ColorDepth, c.Kept) << c.Depth << " at " << c.Width;
        EXPECT_EQ(DisplayModeRec.RefreshRate, 60);
        EXPECT_EQ(DisplayModeRec.BitsPerPixel, c.Kept == 16 ? 32 : 16) << "the other depth was tried";
        EXPECT_EQ(GameConfig.DisplayWidth, c.Width);
    }
}

TEST(Startup, ComputerNameKeepsFifteenCharacters) {
    struct Case {
        std::string (*host)();
        const char *expected;
    };
    const Case cases[] = {
        {[] { return std::string("build-machine-number-42.example.org"); }, "build-machine-n"},
        {[] { return std::string("fifteen-chars15"); }, "fifteen-chars15"},
        {[] { return std::string("short"); }, "short"},
        {[] { return std::string(); }, ""},
    };
    for (const Case &c : cases) {
        ReadHostName = c.host;
        GetComputerIdentity();
        EXPECT_EQ(ComputerName, c.expected);
    }
    ReadHostName = &LocalHostName;
}
} // namespace
