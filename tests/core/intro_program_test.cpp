// The intro through the real program, headless, with the demo data's videos at ten 10-ms steps a tick:
// it plays first with its subtitles (F11 screenshots at two ticks show two pictures of it, each with the
// subtitle of its moment, compared with stored pictures reduced four times) and its sound (the fixed-step
// clock's capture), Esc or a click skips it, and a damaged intro is said once on the terminal and the
// game goes on.
#include "tests/support/bmp_reader.h"
#include "tests/support/game_state_test.h"
#include "tests/support/picture_compare.h"
#include "tests/support/png_file.h"
#include "tests/support/program_run.h"
#include "tests/support/sound_breaks.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/demo_videos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

TBmpPicture ReadShot(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TBmpPicture picture;
    std::string error;
    EXPECT_TRUE(ReadBmp(bytes, picture, error)) << path << ": " << error;
    return picture;
}

// The code of the video picture in the video panel of a screenshot; none when no video shows there.
TVideoCode CodeOf(const TBmpPicture &shot) {
    TVideoCode code;
    if (shot.Width == 800 && shot.Height == 600)
        ReadVideoCode(shot.Rgb.data(), shot.Width, 0, 90, 800, 420, code);
    return code;
}

void ExpectShotMatchesStored(const TBmpPicture &shot, const std::string &name) {
    ASSERT_EQ(shot.Width, 800);
    std::vector<uint8_t> rgba(static_cast<size_t>(shot.Width) * shot.Height * 4, 255);
    for (size_t i = 0; i < static_cast<size_t>(shot.Width) * shot.Height; ++i)
        std::copy_n(&shot.Rgb[i * 3], 3, &rgba[i * 4]);
    constexpr int Scale = 4;
    const std::vector<uint8_t> small = DownscalePicture(rgba, shot.Width, shot.Height, Scale);
    const int w = shot.Width / Scale, h = shot.Height / Scale;
    const std::string stored = std::string(DUSKVORTH_SOURCE_DIR) + "/tests/core/fixtures/" + name + ".png";
    if (UpdatingPictures()) {
        ASSERT_TRUE(SavePng(stored, w, h, small.data()));
        return;
    }
    ExpectMatchesStoredPicture(small, w, h, stored, TPictureTolerance{w * h / 200, 3.0},
                               std::string(DUSKVORTH_BINARY_DIR) + "/" + name + "_actual.png");
}

// The capture's left channel, in 10-ms windows: how loud each window is after a first difference, which
// lets the intro's 1000 Hz tick at the start of every second of the video stand out of its low chord.
std::vector<double> HighWindows(const std::string &wav) {
    constexpr size_t HeaderBytes = 44, FrameBytes = 4, WindowFrames = 441;
    std::vector<double> windows;
    if (wav.size() < HeaderBytes)
        return windows;
    const size_t frames = (wav.size() - HeaderBytes) / FrameBytes;
    auto left = [&](size_t frame) {
        const size_t at = HeaderBytes + frame * FrameBytes;
        return static_cast<int16_t>(static_cast<uint8_t>(wav[at]) | static_cast<uint8_t>(wav[at + 1]) << 8);
    };
    for (size_t w = 0; (w + 1) * WindowFrames <= frames; ++w) {
        double sum = 0;
        for (size_t i = std::max<size_t>(w * WindowFrames, 1); i < (w + 1) * WindowFrames; ++i) {
            const double d = left(i) - left(i - 1);
            sum += d * d;
        }
        windows.push_back(std::sqrt(sum / WindowFrames));
    }
    return windows;
}

class IntroRun : public GameStateTest {
protected:
    void SetUp() override {
        LinkDemoData(dir);
        LinkDemoVideos(dir);
        WriteTextFile(dir.File("game.ini"), "[Game initialization]\nSubtitles=1\n");
    }
    int Run(const std::string &script, int ticks) {
        WriteTextFile(dir.File("input.txt"), script);
        return RunProgram(dir, "--fixed-step 10 --seed 1 --input-script input.txt --sound-capture mix.wav "
                               "--exit-after " +
                                   std::to_string(ticks));
    }
    TBmpPicture Shot(int n) {
        char name[64];
        std::snprintf(name, sizeof name, "Screenshots/Screenshot %03d.bmp", n);
        return ReadShot(dir.File(name));
    }
    TempDir dir;
};

TEST_F(IntroRun, PlaysFirstAndTwoTicksShowTwoOfItsPicturesWithTheSubtitleOfTheirMoment) {
    ASSERT_EQ(Run("70 keydown 122\n71 keyup 122\n400 keydown 122\n401 keyup 122\n", 405), 0)
        << ReadTextFile(dir.File("run.log"));
    const TBmpPicture first = Shot(0), second = Shot(1);
    const TVideoCode a = CodeOf(first), b = CodeOf(second);
    EXPECT_EQ(a.Video, 5);
    EXPECT_EQ(b.Video, 5);
    // The frame shown when F11 is pressed, 6.5 s into the video (subtitle set 2) and 39.5 s (set 5).
    EXPECT_EQ(a.Picture, 162);
    EXPECT_EQ(b.Picture, 987);
    ExpectShotMatchesStored(first, "intro_tick70");
    ExpectShotMatchesStored(second, "intro_tick400");
    EXPECT_FALSE(std::filesystem::exists(dir.File("data/Error Map.txt")));

    // Its sound, heard without a gap from its start, with its ticks a second apart all through: the
    // sound keeps step with the pictures' clock.
    const std::vector<double> windows = HighWindows(ReadTextFile(dir.File("mix.wav")));
    ASSERT_GE(windows.size(), 4000u) << "some 400 ticks of ten 10-ms steps";
    const double loudest = *std::max_element(windows.begin(), windows.end());
    std::vector<size_t> onsets;
    for (size_t w = 1; w < windows.size(); ++w)
        if (windows[w] > loudest / 2 && windows[w - 1] <= loudest / 2)
            onsets.push_back(w);
    ASSERT_GE(onsets.size(), 39u);
    EXPECT_GE(onsets[0], 30u);
    EXPECT_LE(onsets[0], 60u) << "the first tick follows the wait before the video starts";
    for (size_t i = 1; i < onsets.size(); ++i)
        EXPECT_EQ(onsets[i] - onsets[i - 1], 100u) << "tick " << i;
    for (size_t w = onsets[0]; w < windows.size(); ++w)
        ASSERT_GT(windows[w], 1.0) << "a gap in the sound at " << w * 10 << " ms";
}

// At every step count a run may take (1 to 100 steps a tick) the capture holds the intro's sound whole,
// from where it comes in to the end of the run: no silence in it and no step from one sample to the next
// beyond the sound's own.
TEST_F(IntroRun, ItsSoundIsWholeAtEveryStepCount) {
    const float ownStep = LargestStep(VideoSoundOf(std::string(DUSKVORTH_BINARY_DIR) + "/data/04"), 2);
    ASSERT_GT(ownStep, 0.01f);
    constexpr uint32_t Rate = 44100;
    for (const int steps : {1, 20, 50, 100}) {
        SCOPED_TRACE(steps);
        ASSERT_EQ(RunProgram(dir, "--fixed-step " + std::to_string(steps) +
                                      " --seed 1 --sound-capture mix.wav --exit-after " +
                                      std::to_string(TicksFor(600, steps))),
                  0)
            << ReadTextFile(dir.File("run.log"));
        const std::vector<float> mix = CaptureSamples(dir.File("mix.wav"));
        ASSERT_GE(mix.size() / 2, 6 * Rate);
        // The last step of the capture is the game ending, where the sound fades out.
        const TSoundBreaks breaks = FindSoundBreaks(mix, Rate, Rate / 100);
        ASSERT_LT(breaks.Start, 2 * Rate) << breaks.Text(Rate);
        EXPECT_EQ(breaks.Silences, 0u) << breaks.Text(Rate);
        // The capture rounds each sample to 16 bits.
        EXPECT_LE(breaks.LargestStep, ownStep + 2.0f / 32768) << breaks.Text(Rate);
    }
}

TEST_F(IntroRun, EscOrAClickSkipsIt) {
    for (const char *skip :
         {"20 keydown 27\n21 keyup 27\n", "20 mousedown 1 400 300\n21 mouseup 1 400 300\n"}) {
        std::filesystem::remove_all(dir.File("Screenshots"));
        ASSERT_EQ(
            Run(std::string("15 keydown 122\n16 keyup 122\n") + skip + "40 keydown 122\n41 keyup 122\n", 45),
            0)
            << ReadTextFile(dir.File("run.log"));
        EXPECT_EQ(CodeOf(Shot(0)).Video, 5) << skip;
        EXPECT_EQ(CodeOf(Shot(1)).Video, -1) << skip << "the intro is over";
    }
}

TEST_F(IntroRun, ADamagedIntroIsSaidOnceAndTheGameGoesOn) {
    // The first seconds of the intro, with a stretch of bytes overwritten.
    std::ifstream in(std::string(DUSKVORTH_BINARY_DIR) + "/data/04", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 300000u);
    bytes.resize(200000);
    for (size_t i = 60000; i < 64000; i += 5)
        bytes[i] = static_cast<char>(i * 13);
    std::filesystem::remove(dir.File("data/04"));
    std::ofstream(dir.File("data/04"), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(Run("80 keydown 122\n81 keyup 122\n", 90), 0) << ReadTextFile(dir.File("run.log"));
    const std::string log = ReadTextFile(dir.File("run.log"));
    size_t said = 0;
    for (size_t at = log.find("Video"); at != std::string::npos; at = log.find("Video", at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << log;
    EXPECT_NE(log.find("is damaged"), std::string::npos) << log;
    // Some four seconds of it, then the logos and the menu: by tick 80 no video shows.
    EXPECT_EQ(CodeOf(Shot(0)).Video, -1);
}

} // namespace
