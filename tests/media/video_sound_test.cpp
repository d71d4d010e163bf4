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

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint32_t Rate = 44100;

// The RMS of both channels over the second half of two seconds of the intro's sound, played with the
// given master and music volumes.
double HeardLevel(const std::string &clip, int32_t master, int32_t music) {
    std::string error;
    auto device = OpenLoopbackAudioDevice(Rate, &error);
    EXPECT_TRUE(device) << error;
    if (!device)
        return -1;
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
        for (int i = 0; i < 200; ++i) {
            player.Advance(10);
            loopback->Render(tick.data(), Rate / 100);
            mix.insert(mix.end(), tick.begin(), tick.end());
        }
    }
    SoundSystem.reset();
    double sum = 0;
    for (size_t i = mix.size() / 2; i < mix.size(); ++i)
        sum += static_cast<double>(mix[i]) * mix[i];
    return std::sqrt(sum / static_cast<double>(mix.size() / 2));
}

TEST(VideoSound, TheSoundIsHeardAtTheMasterVolumeWhateverTheMusicVolume) {
    TempDir dir;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(EncodeDemoVideo(5, 2, bytes, error, 64, 48)) << error;
    std::FILE *f = std::fopen(dir.File("intro.mpg").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    const double full = HeardLevel(dir.File("intro.mpg"), 100, 100);
    EXPECT_GT(full, 0.05);
    EXPECT_NEAR(HeardLevel(dir.File("intro.mpg"), 100, 0), full, full * 0.02);
    const double half = GainOfHundredthsDb(PercentToHundredthsDb(50));
    EXPECT_NEAR(HeardLevel(dir.File("intro.mpg"), 50, 100), full * half, full * 0.05);
    EXPECT_LT(HeardLevel(dir.File("intro.mpg"), 0, 100), full * 0.001);
}

} // namespace
