// The demo data's whole mix, level by level: every campaign level and the tutorial, played by a computer
// hero with the music at its default volume, sounds about as loud as the others and as the menus, so that
// no level jumps louder or softer than the one before it or than the menus around it. Each is played on the
// fixed-step clock's own sound device for its first 30 seconds, from the transition into it on, without
// drawing, and measured K-weighted and gated, as loudness meters measure it (and as the music is levelled).
// So is every video, whole: the intro before the menus and each hero's ending before the main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/game_frame.h"
#include "core/game_state.h"
#include "core/main_form.h"
#include "core/play_aid.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/startup.h"
#include "frontend/menu.h"
#include "frontend/transitions.h"
#include "media/music.h"
#include "media/sound.h"
#include "media/sound_time.h"
#include "media/video.h"
#include "media/video_player.h"
#include "platform/gl.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/mix_measure.h"

namespace {

constexpr int32_t Seconds = 30;

// The mix of the next `Seconds` of game steps.
std::vector<float> Listen(bool level) {
    std::vector<float> mix;
    for (int32_t step = 0; step < Seconds * 100 && !(level && LevelOver); ++step) {
        FrameTicks = 1;
        AdvanceSoundTime(1, &mix);
        if (TransitionActive) {
            RunTransition();
        } else if (level) {
            GameFrame();
            GameTime += FrameTicks;
        }
        SoundFrame(1);
    }
    return mix;
}

// The mix of a video played to its end (at most ten minutes) in steps of 10 ms, as the video clock plays it.
bool VideoEnded = false;
std::vector<float> ListenToVideo(uint16_t number) {
    std::vector<float> mix;
    TVideo player(&VideoPanel);
    player.Open(VideoFileName(number, true));
    EXPECT_EQ(player.ErrorCode, 0) << number << ": " << player.ErrorText();
    player.OnFinish = [](TVideo *) { VideoEnded = true; };
    VideoEnded = false;
    if (!player.PlayInRect(0, 0, 800, 420))
        return mix;
    for (int32_t step = 0; step < 60000 && !VideoEnded; ++step) {
        AdvanceSoundTime(1, &mix);
        player.Advance(10);
    }
    EXPECT_TRUE(VideoEnded) << number;
    return mix;
}

double Loudness(const std::vector<float> &mix) {
    return MeasureMix(mix.data(), mix.size() / 2, 2, SoundRate).LoudnessDb;
}

TEST(DemoLoudness, EveryLevelAndVideoSoundsAboutAsLoudAsTheOthersAndTheMenus) {
    // The demo data's archives, in a folder of the test's own for whatever the game writes.
    TempDir dir;
    LinkDemoData(dir);
    LinkDemoVideos(dir);
    FillGlTableWithNoOps(gl);
    DataPath = dir.File("data") + "/";
    PakPath = DataPath;
    MusicPakName = PakPath + "02";
    GameIniPath = dir.File("game.ini");
    UseSteppedSound("");
    GameStartup();
    ASSERT_TRUE(SoundSystem != nullptr);
    ASSERT_EQ(MusicVolume, 55) << "the default music volume";

    // The main menu: its track.
    InMenu = 1;
    MenuState = msMainMenu;
    struct THeard {
        std::string What;
        double Db;
    };
    std::vector<THeard> heard = {{"the menus", Loudness(Listen(false))}};
    ComputerHeroAid = true;
    for (int32_t level = -1; level < 20; ++level) {
        RandSeed = 3;
        RequestPlayLevel(level < 0 ? PlayTutorial : level);
        MenuFrame();
        ASSERT_EQ(InMenu, 0) << level;
        // The level's first frame, which the opening transition moves to, is drawn at once; without a GL
        // context here nothing is drawn, so that frame is taken as drawn.
        MenuNeedsInit = 0;
        heard.push_back(
            {level < 0 ? "the tutorial" : "level " + std::to_string(level), Loudness(Listen(true))});
    }
    // The videos play with the game's sounds and music stopped (and faded out).
    StopAllSounds();
    StopMusic();
    AdvanceSoundTime(10);
    for (const TVideoFile &f : VideoFiles)
        heard.push_back({"video " + std::to_string(f.Number), Loudness(ListenToVideo(f.Number))});
    const auto [softest, loudest] = std::minmax_element(
        heard.begin(), heard.end(), [](const THeard &a, const THeard &b) { return a.Db < b.Db; });
    std::string all;
    for (const THeard &h : heard) {
        char line[80];
        std::snprintf(line, sizeof line, "%s %.1f dB\n", h.What.c_str(), h.Db);
        all += line;
    }
    EXPECT_LE(loudest->Db - softest->Db, 3.0)
        << loudest->What << " is the loudest, " << softest->What << " the softest:\n"
        << all;
}

} // namespace
