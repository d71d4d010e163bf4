// A video's sound as it is heard: the player sends it to a stream voice of the sound engine's device,
// here an OpenAL loopback device rendered tick by tick beside the video clock and measured. The game's
// master volume applies to it; the music volume does not.
#include "core/game_state.h"
#include "core/main_form.h"
#include "media/sound.h"
#include "media/sound_engine.h"
#include "media/video_player.h"
#include "platform/audio.h"
#include "tests/support/sound_breaks.h"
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

// What is heard of a clip of the intro (left, right, ...) with the given master and music volumes, over
// ticks of the given lengths, and the player's position after each. In each tick the device plays the
// tick's time first (as a sound card plays on while the game works, or as the fixed-step clock's device
// mixes the tick's steps), then the player catches up with the clock. 10 ms more follow the player's close.
struct THeard {
    std::vector<float> Mix;
    std::vector<double> Positions;
};
THeard Play(const std::string &clip, int32_t master, int32_t music, const std::vector<int32_t> &ticksMs) {
    THeard heard;
    std::string error;
    auto device = OpenLoopbackAudioDevice(Rate, &error);
    EXPECT_TRUE(device) << error;
    if (!device)
        return heard;
    LoopbackAudioDevice *loopback = device.get();
    SoundSystem = std::make_unique<TSounds>(std::move(device));
    SoundEnabled = 1;
    SoundSystem->SetMasterVolume(master);
    SoundSystem->SetMusicGroupVolume(music);
    std::vector<float> &mix = heard.Mix;
    {
        TVideo player(&VideoPanel);
        player.Open(clip);
        EXPECT_TRUE(player.PlayInRect(0, 0, 800, 420));
        for (const int32_t ms : ticksMs) {
            const size_t frames = Rate * static_cast<uint32_t>(ms) / 1000;
            mix.resize(mix.size() + 2 * frames);
            loopback->Render(mix.data() + mix.size() - 2 * frames, frames);
            player.Advance(ms);
            heard.Positions.push_back(player.GetPosition());
        }
        // The player is closed with the video: whatever of its sound still plays is cut then.
    }
    std::vector<float> tick(Rate / 100 * 2);
    loopback->Render(tick.data(), Rate / 100);
    mix.insert(mix.end(), tick.begin(), tick.end());
    SoundSystem.reset();
    return heard;
}

// The mix of `ticks` ticks of 10 ms.
std::vector<float> Heard(const std::string &clip, int32_t master, int32_t music, int ticks = 200) {
    return Play(clip, master, music, std::vector<int32_t>(static_cast<size_t>(ticks), 10)).Mix;
}

// The first of `frames` frames where what is heard is not the video's own sound; `frames` when none.
size_t FirstDifference(const std::vector<float> &heard, const std::vector<int16_t> &own, size_t frames) {
    for (size_t i = 0; i < 2 * frames; ++i)
        if (i >= heard.size() || i >= own.size() || std::fabs(heard[i] - own[i] / 32768.0f) > 1e-6f)
            return i / 2;
    return frames;
}

// The RMS of both channels over the second half of the two seconds.
double HeardLevel(const std::string &clip, int32_t master, int32_t music) {
    const std::vector<float> mix = Heard(clip, master, music);
    double sum = 0;
    for (size_t i = mix.size() / 2; i < mix.size(); ++i)
        sum += static_cast<double>(mix[i]) * mix[i];
    return std::sqrt(sum / static_cast<double>(mix.size() / 2));
}

// The first seconds of the intro, written to the folder.
std::string WriteClip(TempDir &dir, int seconds = 2) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(EncodeDemoVideo(5, seconds, bytes, error, 64, 48)) << error;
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
        // (Played to its end, the sound's own fade-out over its last quarter second has begun there.)
        EXPECT_GT(before, 0.02f);
        EXPECT_LT(last, before / 3) << "cut at full level at " << end << " of " << mix.size() / 2;
    }
}

// However long the ticks of the video clock, up to the longest a slow frame in real time or a hundred steps
// of the fixed-step clock make, the sound plays on whole from the first tick on: no silence in it and no
// step from one sample to the next beyond the sound's own; what is heard is the video's sound, sample for
// sample.
TEST(VideoSound, TheSoundPlaysWholeThroughTicksOfEveryLength) {
    TempDir dir;
    constexpr int Seconds = 6;
    const std::string clip = WriteClip(dir, Seconds);
    const std::vector<int16_t> own = VideoSoundOf(clip);
    const float ownStep = LargestStep(own, 2);
    ASSERT_GT(ownStep, 0.01f);
    for (const int32_t tickMs : {10, 20, 200, 500, 1000}) {
        SCOPED_TRACE(tickMs);
        const THeard heard = Play(clip, 100, 100, std::vector<int32_t>(Seconds * 1000 / tickMs, tickMs));
        // The clip's last 50 ms fade out into the padding of its last piece of sound.
        const TSoundBreaks breaks = FindSoundBreaks(heard.Mix, Rate, Rate / 20);
        EXPECT_EQ(breaks.Silences, 0u) << breaks.Text(Rate);
        EXPECT_LE(breaks.LargestStep, ownStep * 1.01f) << breaks.Text(Rate);
        EXPECT_EQ(FirstDifference(heard.Mix, own, Seconds * Rate), Seconds * Rate);
    }
}

// The program stood still for three seconds, longer than the sound queued ahead lasts: the sound card falls
// silent where that sound runs out, and the picture waits there. Both go on from there together: after the
// one silence, the sound goes on where it stopped, none of it left out.
TEST(VideoSound, AfterATickLongerThanItsSoundQueuedAheadThePictureGoesOnWhereTheSoundRanOut) {
    TempDir dir;
    constexpr int Seconds = 6;
    const std::string clip = WriteClip(dir, Seconds);
    const std::vector<int16_t> own = VideoSoundOf(clip);
    std::vector<int32_t> ticks(100, 10);
    ticks.push_back(3000);
    ticks.resize(ticks.size() + (Seconds * 1000 - 1000 - VideoSoundAheadMs) / 10, 10);
    THeard heard = Play(clip, 100, 100, ticks);
    EXPECT_NEAR(heard.Positions[100], 1.0 + VideoSoundAheadMs / 1000.0, 1e-9);
    const TSoundBreaks breaks = FindSoundBreaks(heard.Mix, Rate, Rate / 20);
    EXPECT_EQ(breaks.Silences, 1u) << breaks.Text(Rate);
    // The card held more than the longest tick of the fixed-step clock, a second.
    EXPECT_GE(breaks.LongestSilence, (3000 - VideoSoundAheadMs - 10) * Rate / 1000) << breaks.Text(Rate);
    EXPECT_LE(breaks.LongestSilence, 2000 * Rate / 1000) << breaks.Text(Rate);
    heard.Mix.erase(heard.Mix.begin() + static_cast<ptrdiff_t>(2 * breaks.SilenceAt),
                    heard.Mix.begin() +
                        static_cast<ptrdiff_t>(2 * (breaks.SilenceAt + breaks.LongestSilence)));
    EXPECT_EQ(FirstDifference(heard.Mix, own, (Seconds - 1) * Rate), (Seconds - 1) * Rate);
}

} // namespace
