// A video's sound as it is heard: the player sends it to a stream voice of the sound engine's device,
// here an OpenAL loopback device rendered tick by tick beside the video clock and measured. The game's
// master volume applies to it; the music volume does not.
#include "core/game_state.h"
#include "core/main_form.h"
#include "media/sound.h"
#include "media/sound_engine.h"
#include "media/video_player.h"
#include "platform/audio.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/demo_videos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint32_t Rate = 44100;

// The mix of two seconds of the intro's sound (left, right, ...), played with the given master and music
// volumes for `ticks` ticks of 10 ms.
std::vector<float> Heard(const std::string &clip, int32_t master, int32_t music, int ticks = 200) {
    std::string error;
    auto device = OpenLoopbackAudioDevice(Rate, &error);
    EXPECT_TRUE(device) << error;
    if (!device)
        return {};
    LoopbackAudioDevice *loopback = device.get();
    SoundSystem = std::make_unique<TSounds>(std::move(device));
    SoundEnabled = 1;
    SoundSystem->SetMasterVolume(master);
    SoundSystem->SetMusicGroupVolume(music);
    std::vector<float> mix;
    {
        TVideo player(&VideoPanel);
        player.Open(clip);
        EXPECT_TRUE(player.PlayInRect(0, 0, 800, 420));
        std::vector<float> tick(Rate / 100 * 2);
        for (int i = 0; i < ticks; ++i) {
            player.Advance(10);
            loopback->Render(tick.data(), Rate / 100);
            mix.insert(mix.end(), tick.begin(), tick.end());
        }
        // The player is closed with the video: whatever of its sound still plays is cut then.
    }
    std::vector<float> tick(Rate / 100 * 2);
    loopback->Render(tick.data(), Rate / 100);
    mix.insert(mix.end(), tick.begin(), tick.end());
    SoundSystem.reset();
    return mix;
}

// The RMS of both channels over the second half of the two seconds.
double HeardLevel(const std::string &clip, int32_t master, int32_t music) {
    const std::vector<float> mix = Heard(clip, master, music);
    double sum = 0;
    for (size_t i = mix.size() / 2; i < mix.size(); ++i)
        sum += static_cast<double>(mix[i]) * mix[i];
    return std::sqrt(sum / static_cast<double>(mix.size() / 2));
}

// Two seconds of the intro, written to the folder.
std::string WriteClip(TempDir &dir) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(EncodeDemoVideo(5, 2, bytes, error, 64, 48)) << error;
    std::FILE *f = std::fopen(dir.File("intro.mpg").c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f != nullptr) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return dir.File("intro.mpg");
}

TEST(VideoSound, TheSoundIsHeardAtTheMasterVolumeWhateverTheMusicVolume) {
    TempDir dir;
    WriteClip(dir);

    const double full = HeardLevel(dir.File("intro.mpg"), 100, 100);
    EXPECT_GT(full, 0.05);
    EXPECT_NEAR(HeardLevel(dir.File("intro.mpg"), 100, 0), full, full * 0.02);
    const double half = GainOfHundredthsDb(PercentToHundredthsDb(50));
    EXPECT_NEAR(HeardLevel(dir.File("intro.mpg"), 50, 100), full * half, full * 0.05);
    EXPECT_LT(HeardLevel(dir.File("intro.mpg"), 0, 100), full * 0.001);
}

// Where a video ends or is closed while its sound is heard, the sound fades out over a few milliseconds
// instead of falling from its level to silence in one sample, which clicks.
TEST(VideoSound, TheSoundFadesOutWhereTheVideoEnds) {
    TempDir dir;
    const std::string clip = WriteClip(dir);
    for (const int ticks : {150, 300}) { // closed halfway, and played to its end
        SCOPED_TRACE(ticks);
        const std::vector<float> mix = Heard(clip, 100, 100, ticks);
        size_t end = 0; // the frame after the last one heard
        for (size_t i = 0; i < mix.size(); i += 2)
            if (std::fabs(mix[i]) > 1e-4f || std::fabs(mix[i + 1]) > 1e-4f)
                end = i / 2 + 1;
        ASSERT_GT(end, Rate / 2);
        const auto peak = [&](size_t from, size_t to) {
            float p = 0;
            for (size_t i = 2 * from; i < 2 * to; ++i)
                p = std::max(p, std::fabs(mix[i]));
            return p;
        };
        const float before = peak(end - Rate / 20, end - Rate / 50), last = peak(end - Rate / 1000, end);
        EXPECT_GT(before, 0.05f);
        EXPECT_LT(last, before / 3) << "cut at full level at " << end << " of " << mix.size() / 2;
    }
}

} // namespace
