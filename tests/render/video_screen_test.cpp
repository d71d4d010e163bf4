// The videos in the game's window on a real offscreen context, driven tick by tick by the video clock
// at one 10-ms step a tick: the intro's picture with the subtitle of its moment (compared with a stored
// picture reduced four times), what follows the intro and an ending, skipping, and files that cannot be
// played. Set DUSKVORTH_UPDATE_PICTURES=1 to store the picture again; the full-size frame is then written
// beside the build as video_intro_full.png, to be looked at first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/input.h"
#include "core/main_form.h"
#include "core/main_loop.h"
#include "core/settings.h"
#include "data/screenshots.h"
#include "data/texture_list.h"
#include "frontend/transitions.h"
#include "media/video.h"
#include "platform/window.h"
#include "render/gl_context.h"
#include "tests/render/stored_picture.h"
#include "tests/support/game_state_test.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/demo_videos.h"

namespace {

class VideoScreenTest : public GameStateTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv(AssumeAcceleratedVariable, "1", 1);
        GameConfig.ColorDepth = 32;
        ASSERT_TRUE(CreateGameWindow("Umbrathorn - Duskvorth", 800, 600, false));
        DataPath = dir.Path();
        PakPath = DataPath;
        Subtitles = 1;
        UseFixedStepClock(1);
        Timer1.SetEnabled(true);
        for (int k = 1; k <= SubtitlePictureCount; ++k) {
            std::vector<uint8_t> bmp;
            ASSERT_TRUE(DrawDemoSubtitle(k, bmp));
            std::string name = SubtitlePictureFile(k);
            name.replace(name.find('\\'), 1, "/");
            Write(name, bmp);
        }
    }
    void TearDown() override {
        SetBeforeSwapHook(nullptr);
        FreeVideoPlayer();
        CloseOpenGL();
        QuitWindowSystem();
        unsetenv(AssumeAcceleratedVariable); // later tests ask the renderer itself
    }
    void Write(const std::string &name, const std::vector<uint8_t> &bytes) {
        std::filesystem::create_directories(std::filesystem::path(dir.File(name)).parent_path());
        std::FILE *f = std::fopen(dir.File(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    void WriteClip(const std::string &pakName, int number, int seconds) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(EncodeDemoVideo(number, seconds, bytes, error)) << error;
        Write(pakName, bytes);
    }
    // Runs video-clock ticks until the video has ended (at most `limit`); returns how many ran.
    int TickUntilEnded(int limit) {
        int ticks = 0;
        while (VideoTimer.Enabled() && ticks < limit) {
            VideoTimerTimer();
            ++ticks;
        }
        return ticks;
    }
    TempDir dir;
};

TVideoCode CodeOnScreen() {
    const std::vector<uint8_t> rgba = ReadBackBufferTopLeft(800, 600);
    std::vector<uint8_t> rgb(800 * 600 * 3);
    for (size_t i = 0; i < 800 * 600; ++i)
        for (int c = 0; c < 3; ++c)
            rgb[i * 3 + c] = rgba[i * 4 + c];
    TVideoCode code;
    ReadVideoCode(rgb.data(), 800, VideoPanel.Left, VideoPanel.Top, VideoPanel.Width, VideoPanel.Height,
                  code);
    return code;
}

TEST_F(VideoScreenTest, TheIntroShowsItsPicturesWithTheSubtitleOfTheMomentThenTheLogos) {
    WriteClip("04", 5, 6);
    PlayVideo(5);
    EXPECT_EQ(VideoPlaying, 1);
    EXPECT_FALSE(Timer1.Enabled());
    EXPECT_TRUE(VideoTimer.Enabled());
    EXPECT_TRUE(VideoPanel.Visible);
    EXPECT_FALSE(Panel1.Visible);
    EXPECT_TRUE(Panel2.Visible);
    EXPECT_EQ(LogosRunning, 0);
    // 300 ms before the video starts, then 5.2 s of it.
    for (int i = 0; i < 30 + 520; ++i)
        VideoTimerTimer();
    TVideoCode code;
    SetBeforeSwapHook([&] {
        code = CodeOnScreen();
        ExpectBackBufferMatchesStored("video_intro", 800, 600, 4, 200, 3.0);
    });
    VideoTimerTimer();
    SetBeforeSwapHook(nullptr);
    EXPECT_EQ(code.Video, 5);
    EXPECT_EQ(code.Picture, 130); // 5.21 s into the video
    EXPECT_TRUE(Image2.Visible && Image3.Visible);
    EXPECT_EQ(Image2.Picture, 2);
    EXPECT_EQ(Image3.Picture, 3);

    const int ticks = TickUntilEnded(1000);
    EXPECT_LT(ticks, 100);
    EXPECT_EQ(VideoPlaying, 0);
    EXPECT_EQ(LogosRunning, 1);
    EXPECT_TRUE(Timer1.Enabled());
    EXPECT_FALSE(Panel2.Visible);
    EXPECT_FALSE(VideoPanel.Visible);
    EXPECT_TRUE(Panel1.Visible);
    EXPECT_TRUE(GlContextExists());
}

TEST_F(VideoScreenTest, EscOrAClickSkipsTheIntro) {
    WriteClip("04", 5, 6);
    for (int way = 0; way < 2; ++way) {
        LogosRunning = 0;
        PlayVideo(5);
        for (int i = 0; i < 100; ++i)
            VideoTimerTimer();
        ASSERT_EQ(VideoPlaying, 1);
        if (way == 0)
            FormKeyDown(27, 0);
        else
            FormMouseDown(1, 400, 300);
        EXPECT_EQ(VideoPlaying, 0) << way;
        EXPECT_EQ(LogosRunning, 1) << way;
        EXPECT_FALSE(VideoTimer.Enabled()) << way;
        EXPECT_TRUE(Timer1.Enabled()) << way;
        FormMouseDown(1, 400, 300); // no video: the press is the drawing panel's
        EXPECT_EQ(MouseState.X, 400);
    }
}

TEST_F(VideoScreenTest, EscDuringAnEndingLeadsToTheMainMenuThroughATransitionFromBlack) {
    WriteClip("11", 6, 2);
    SetupOpenGL();
    TextureList.AddTexture(12345); // a level texture, released before the ending
    InMenu = 0;
    MenuState = 14;
    TransitionActive = 0;
    PlayVideo(6);
    EXPECT_EQ(TextureList.Count, 0);
    EXPECT_TRUE(GlContextExists()) << "the window's context stays alive around a video";
    for (int i = 0; i < 250 + 50; ++i)
        VideoTimerTimer();
    ASSERT_EQ(VideoPlaying, 1);
    FormKeyDown(27, 0);
    EXPECT_EQ(VideoPlaying, 0);
    EXPECT_EQ(InMenu, 1);
    EXPECT_EQ(MenuState, 0);
    EXPECT_EQ(TransitionActive, 1);
    EXPECT_EQ(TransitionStyle, 1) << "the style is set to 0 first, so the star follows";
    EXPECT_NE(TransitionFromTexture, 0u) << "from black";
    // A second before the menu frame and the main timer.
    for (int i = 0; i < 99; ++i)
        VideoTimerTimer();
    EXPECT_FALSE(Timer1.Enabled());
    VideoTimerTimer();
    EXPECT_TRUE(Timer1.Enabled());
    EXPECT_FALSE(VideoTimer.Enabled());
    EXPECT_NE(TransitionToTexture, 0u) << "the menu frame drawn is the transition's target";
}

// A video that is missing, is no video, or is damaged: one message on the terminal, and the game goes
// on (at once, or when what could be read has played).
TEST_F(VideoScreenTest, AMissingUnplayableOrDamagedVideoIsSaidOnceAndSkipped) {
    std::vector<uint8_t> clip;
    std::string error;
    ASSERT_TRUE(EncodeDemoVideo(5, 2, clip, error));
    std::vector<uint8_t> damaged = clip;
    for (size_t i = damaged.size() / 3; i < damaged.size() / 3 + 4000; i += 7)
        damaged[i] = static_cast<uint8_t>(i * 31);
    struct Case {
        const char *Name;
        std::vector<uint8_t> Bytes;
        const char *Said;
        int MaxTicks;
    };
    const Case cases[] = {
        {"missing", {}, "is missing", 0},
        {"not a video", std::vector<uint8_t>(3000, 'x'), "cannot be played", 0},
        {"damaged", damaged, "is damaged", 30 + 260},
    };
    for (const Case &c : cases) {
        std::filesystem::remove(dir.File("04"));
        if (!c.Bytes.empty())
            Write("04", c.Bytes);
        LogosRunning = 0;
        ::testing::internal::CaptureStderr();
        PlayVideo(5);
        const int ticks = TickUntilEnded(1000);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_LE(ticks, c.MaxTicks) << c.Name;
        EXPECT_EQ(LogosRunning, 1) << c.Name;
        EXPECT_NE(said.find(c.Said), std::string::npos) << c.Name << ": " << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.Name << ": " << said;
    }
}

} // namespace
