// The music: which track follows at the end of one, by world and style; the menu's track; what stops the
// music and what brings it back; a track heard to its end and the next one after it.
#include "tests/support/sound_breaks.h"
#include "tests/support/sound_fixture.h"
#include "tests/support/sound_scene.h"
#include "tools/lib/sound_writers.h"

#include "core/game_state.h"
#include "core/random.h"
#include "core/settings.h"
#include "data/map_data.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "media/sound_time.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

std::string Playing() {
    const TSound *s = SoundSystem->FindSound(MusicHandle);
    return s != nullptr && SoundSystem->GetSoundStatusById(MusicHandle) == SoundStatusPlaying ? s->Name : "";
}

// The track that plays ends (its stream stops itself when played out); the next sound frame follows.
void EndTrack(TSoundScene &scene) {
    SoundSystem->StopSoundById(MusicHandle);
    scene.Tick();
}

TEST(Music, TheNextTrackByWorldAndStyle) {
    const struct {
        uint32_t World;
        uint8_t Style;
        int16_t Index;
        const char *Next; // the archive's name
        int16_t NextIndex;
        int32_t GroupVolume; // with a music volume of 55
    } table[] = {
        {2, MusicStyleBoth, 5, "wood", 6, 55},     // the theme at the full music volume
        {2, MusicStyleBoth, 6, "track15", 0, 35},  // the list wraps; 65 % beside the theme
        {3, MusicStyleBoth, 10, "track02", 0, 35}, // an index from the Prisons wraps in the Rocks
        {3, MusicStyleBoth, -7, "track19", 1, 35}, // an index below 0 counts from 0
        {3, MusicStyleScenic, 2, "rocks", 6, 55},  // the theme only
        {2, MusicStyleScenic, 6, "wood", 6, 55},   // again
        {3, MusicStyleRock, 4, "track12", 5, 35},  // the other tracks in order
        {0, MusicStyleBoth, 0, "track03", 1, 35},  // in the Prisons "Track01" has no entry: see below
        {3, 7, 5, "rocks", 6, 55},                 // a style beyond the three counts as both
    };
    for (const auto &c : table) {
        // Tracks longer than a level's ring, which a track fills as it starts: the next is picked only as
        // the one that plays nears its end.
        TSoundScene scene(TSceneDevice::Fake, c.World, 0.25, 2.5);
        MusicVolume = 55;
        MusicStyle = c.Style;
        MusicTrackIndex = c.Index;
        scene.Tick();
        EXPECT_EQ(Playing(), c.Next) << "world " << c.World << " style " << int(c.Style) << " index "
                                     << c.Index;
        EXPECT_EQ(MusicTrackIndex, c.NextIndex);
        EXPECT_EQ(NonThemeTrack, c.GroupVolume == 55 ? 0 : 1);
        EXPECT_EQ(SoundSystem->MusicGroupVolume, c.GroupVolume);
    }
}

TEST(Music, TracksFollowEachOtherAsTheyEnd) {
    TSoundScene scene(TSceneDevice::Fake, 0, 0.25, 2.5); // longer than a level's ring, as above
    MusicVolume = 55;
    MusicStyle = MusicStyleBoth;
    MusicTrackIndex = MusicTrackCounts[0] - 2; // a new hero's first level begins with the theme
    // "Prisons" and "Track01" have no archive entries: each is tried in one frame, the next frame moves on.
    const char *const order[] = {"", "", "track03", "", "", "", "track04", "track09", "", "track12"};
    for (const char *name : order) {
        if (Playing().empty())
            scene.Tick();
        else
            EndTrack(scene);
        EXPECT_EQ(Playing(), name) << "index " << MusicTrackIndex;
    }
}

TEST(Music, TheRockStyleDrawsAnotherTrackWhereTheThemeWouldCome) {
    TSoundScene scene(TSceneDevice::Fake, 3);
    MusicVolume = 55;
    MusicStyle = MusicStyleRock;
    std::set<int16_t> drawn;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        StopMusic();
        MusicTrackIndex = 5;
        RandSeed = seed;
        scene.Tick();
        drawn.insert(MusicTrackIndex);
    }
    EXPECT_EQ(drawn, (std::set<int16_t>{0, 1, 2, 3, 4, 5}));
}

TEST(Music, MenuMusicInTheMenusAndWorldMusicInALevel) {
    TSoundScene scene(TSceneDevice::Fake, 2);
    MusicVolume = 55;
    InMenu = 1;
    scene.Tick();
    EXPECT_EQ(Playing(), "menu");
    EXPECT_EQ(SoundSystem->FindSound(MusicHandle)->Ring.Parts, 20u) << "the menu's track has the large ring";
    EXPECT_EQ(SoundSystem->MusicGroupVolume, 55);
    // Entering a level does not switch the track by itself; the start of the game stops the music.
    InMenu = 0;
    scene.Tick();
    EXPECT_EQ(Playing(), "menu");
    StopMusic();
    scene.Tick();
    EXPECT_EQ(Playing(), "track09");
    EXPECT_EQ(SoundSystem->FindSound(MusicHandle)->Ring.Parts, 8u);
    // The level's end leaves the music to the menu.
    LevelOver = 1;
    EndTrack(scene);
    EXPECT_EQ(Playing(), "");
    StopMusic();
    InMenu = 1;
    scene.Tick();
    EXPECT_EQ(Playing(), "menu");
}

TEST(Music, WhatStopsTheMusicAndWhatHoldsIt) {
    TSoundScene scene(TSceneDevice::Fake, 3);
    MusicVolume = 55;
    MusicStyle = MusicStyleBoth;
    scene.Tick();
    const std::string first = Playing();
    ASSERT_FALSE(first.empty());
    // A music volume of 0 stops it and keeps it stopped; raising it starts the next track.
    SetMusicVolume(0);
    scene.Tick();
    scene.Tick();
    EXPECT_EQ(Playing(), "");
    SetMusicVolume(40);
    scene.Tick();
    EXPECT_NE(Playing(), "");
    EXPECT_NE(Playing(), first);
    // A video stops it.
    VideoPlaying = 1;
    scene.Tick();
    EXPECT_EQ(Playing(), "");
    VideoPlaying = 0;
    // During a transition and on the world introduction the music is neither advanced nor stopped.
    TransitionActive = 1;
    scene.Tick();
    EXPECT_EQ(Playing(), "");
    TransitionActive = 0;
    InMenu = 1;
    MenuState = 24;
    scene.Tick();
    EXPECT_EQ(Playing(), "");
    MenuState = 0;
    scene.Tick();
    EXPECT_EQ(Playing(), "menu");
    // Choosing the Scenic style in the game stops another track; the next frame starts the theme.
    InMenu = 0;
    StopMusic();
    MusicTrackIndex = 1;
    scene.Tick();
    EXPECT_EQ(Playing(), "track07");
    MusicStyle = MusicStyleScenic;
    ASSERT_TRUE(ApplyMusicStyle());
    StopMusic();
    scene.Tick();
    EXPECT_EQ(Playing(), "rocks");
    EXPECT_FALSE(ApplyMusicStyle());
}

TEST(Music, TheArchivesNames) {
    EXPECT_EQ(MusicPakIndex("MENU"), 0);
    EXPECT_EQ(MusicPakIndex("Wood"), 13);
    EXPECT_EQ(MusicPakIndex("Track01"), -1);
    EXPECT_EQ(MusicPakIndex("Prisons"), -1);
    InitMusicTable();
    EXPECT_EQ(MusicTrackCounts[0], 11);
    EXPECT_EQ(MusicTrackCounts[2], 7);
    EXPECT_EQ(MusicTracks[1][10], "Caves");
    EXPECT_EQ(MusicTracks[3][7], "");
}

// A music archive that is missing, holds too few tracks, is cut short, or has damaged pages in a track is
// said once on the terminal, naming the file, however often the music tries it again.
TEST(Music, AMissingOrDamagedMusicArchiveIsSaidOnce) {
    std::vector<uint8_t> menuOnly;
    ASSERT_TRUE(BuildSoundPak({{"menu", ToneOgg(220, 4410), SoundPakOgg, 1, 10}}, menuOnly));
    const struct {
        const char *what;
        std::string said; // after the path
    } cases[] = {
        {"missing", " is missing: the game plays without music"},
        {"too few tracks", " is damaged: it holds no track 1 (\"rocks\")"},
        {"cut short", " is damaged: track 1 (\"rocks\") cannot be played"},
        {"damaged pages", " is damaged: track \"rocks\" cannot be read whole"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ClearSoundFileReports();
        const std::string what = c.what;
        TSoundScene scene(what == "damaged pages" ? TSceneDevice::Stepped : TSceneDevice::Fake, 3, 0.25, 2.0);
        const std::string pak = NativePath(MusicPakName);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(pak, bytes));
        if (what == "missing") {
            ASSERT_TRUE(DeleteFile(pak));
        } else if (what == "too few tracks") {
            bytes = menuOnly;
        } else if (what == "cut short") {
            bytes.resize(8 + 14 * 64 + 100);
        } else {
            // Bytes changed in the middle of the second entry's body ("rocks"): its pages fail their checks.
            const uint32_t offset = bytes[8 + 64 + 56] | bytes[8 + 64 + 57] << 8 | bytes[8 + 64 + 58] << 16 |
                                    uint32_t{bytes[8 + 64 + 59]} << 24;
            const uint32_t size = bytes[8 + 64 + 48] | bytes[8 + 64 + 49] << 8 | bytes[8 + 64 + 50] << 16 |
                                  uint32_t{bytes[8 + 64 + 51]} << 24;
            for (uint32_t i = offset + size / 2; i < offset + size / 2 + 200; ++i)
                bytes[i] ^= 0x5A;
        }
        if (what != "missing") {
            ASSERT_TRUE(WriteFileAtomic(pak, bytes.data(), bytes.size()));
        }
        MusicVolume = 55;
        MusicStyle = MusicStyleScenic; // the Rocks theme, "rocks", the archive's second entry
        MusicTrackIndex = 6;
        if (what == "damaged pages")
            scene.Play(300, 10);
        else
            for (int i = 0; i < 5; ++i)
                scene.Tick();
        EXPECT_EQ(SoundFileReports, std::vector<std::string>{"Music pak " + pak + c.said});
    }
    ClearSoundFileReports();
}

TEST(Music, ATrackHeardToItsEndIsFollowedByTheNext) {
    TSoundScene scene(TSceneDevice::Stepped, 2, 0.25, 0.5);
    MusicVolume = 55;
    MusicStyle = MusicStyleBoth;
    MusicTrackIndex = 5;
    const std::vector<float> start = scene.Play(20);
    EXPECT_EQ(Playing(), "wood");
    EXPECT_GT(Rms(start), 0.05);
    // Half a second of music from the end of the first step, in ticks of ten steps.
    int32_t steps = 20;
    while (Playing() == "wood" && steps < 1000)
        steps += static_cast<int32_t>(scene.Play(10, 10).size() / (2 * 441));
    EXPECT_EQ(Playing(), "track15");
    EXPECT_GT(steps, 50) << "the whole track was heard";
    EXPECT_LT(steps, 300);
    EXPECT_GT(Rms(scene.Play(20)), 0.02);
}

// The largest step between two samples of either channel, from the frame `last` (the one before) on.
float LargestStep(const std::vector<float> &stereo, float lastLeft, float lastRight) {
    float largest = 0;
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
        largest = std::max({largest, std::fabs(stereo[i] - lastLeft), std::fabs(stereo[i + 1] - lastRight)});
        lastLeft = stereo[i];
        lastRight = stereo[i + 1];
    }
    return largest;
}

// Music turned off in the options (its volume dragged to 0), in the menus or in a level, fades out over a
// few milliseconds like any stop instead of falling to silence in one sample: the volume and the stop
// come in the same tick, before the mix.
TEST(Music, MusicTurnedOffFadesOut) {
    for (const uint8_t menus : {1, 0}) {
        SCOPED_TRACE(menus ? "in the menus" : "in a level");
        TSoundScene scene(TSceneDevice::Stepped, 2, 0.25, 2.0);
        MusicVolume = 100;
        InMenu = menus;
        scene.Play(20, 10);
        ASSERT_NE(Playing(), "");
        // The track's own largest step, well after its start.
        const std::vector<float> before = scene.Play(10, 10);
        const float within = LargestStep(before, before[0], before[1]);
        ASSERT_GT(within, 0.005f);
        SetMusicVolume(0);
        SoundFrame(1);
        EXPECT_EQ(Playing(), "");
        const std::vector<float> after = scene.Play(10, 10);
        EXPECT_LE(LargestStep(after, before[before.size() - 2], before.back()), 1.5f * within)
            << "cut in one step";
        float late = 0;
        for (size_t i = 2 * 441; i < after.size(); ++i)
            late = std::max(late, std::fabs(after[i]));
        EXPECT_EQ(late, 0.0f) << "heard 10 ms after the stop";
    }
}

// The longest run of frames in which both channels are silent, in frames.
size_t LongestSilence(const std::vector<float> &stereo) {
    size_t longest = 0, run = 0;
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
        run = stereo[i] == 0 && stereo[i + 1] == 0 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// In the menus the menu's track goes on from its start as soon as it ends, with no silence between; out
// of them it ends as before, and the rules pick the next track.
TEST(Music, TheMenuTrackGoesOnWithoutAGapInTheMenus) {
    TSoundScene scene(TSceneDevice::Stepped, 2, 0.25, 0.5);
    MusicVolume = 55;
    InMenu = 1;
    scene.Play(10, 10);
    ASSERT_EQ(Playing(), "menu");
    const int32_t handle = MusicHandle;
    // Four times the track, in ticks of ten steps.
    const std::vector<float> heard = scene.Play(200, 10);
    EXPECT_EQ(MusicHandle, handle) << "the same stream plays on";
    EXPECT_GT(Rms(heard), 0.05);
    EXPECT_LT(LongestSilence(heard), 441u) << "no 10 ms of silence";
    // Out of the menus the track ends at the end of the lap it is decoding (as when nothing stops it for
    // a level; its ring holds up to 5 s decoded ahead): then the world's next track.
    InMenu = 0;
    int32_t steps = 0;
    while (Playing() == "menu" && steps < 1000)
        steps += static_cast<int32_t>(scene.Play(10, 10).size() / (2 * 441));
    EXPECT_EQ(Playing(), "track09");
    EXPECT_LT(steps, 500 + 50 + 100) << "its ring, the lap decoded last, then the ring's silence";
}

// In a level each track goes on from the last sample of the one before, with no silence between, however
// the list goes on (tracks that cannot be had passed over): the next one is the one MusicHandle names from
// the moment its first sample is heard, and the volume of its kind (65 % beside the theme) comes with it.
TEST(Music, LevelTracksFollowEachOtherWithoutAGap) {
    const struct {
        uint32_t World;
        int16_t Index;
        std::vector<std::string> Order;
    } cases[] = {
        {2, 5, {"wood", "track15", "track09"}},    // the theme, then two others at 65 %
        {2, 4, {"track19", "wood", "track15"}},    // the theme after another: at the full volume
        {0, 0, {"track03", "track04", "track09"}}, // "Track05", "Track13" and "Track17" have no entries
    };
    const size_t tick = 441, track = 22050; // frames: a step, a track of half a second
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Order[0]);
        TSoundScene scene(TSceneDevice::Stepped, c.World, 0.25, 0.5);
        MusicVolume = 55;
        MusicStyle = MusicStyleBoth;
        MusicTrackIndex = c.Index;
        // The first track starts after the first step, then one step at a time.
        std::vector<float> mix = scene.Play(1);
        ASSERT_EQ(Playing(), c.Order[0]);
        std::vector<std::string> heard = {Playing()};
        std::vector<size_t> switchedAt = {tick};
        while (heard.size() < c.Order.size() && mix.size() < 2 * 4 * track) {
            const std::vector<float> step = scene.Play(1);
            mix.insert(mix.end(), step.begin(), step.end());
            const std::string now = Playing();
            if (now != heard.back()) {
                heard.push_back(now);
                switchedAt.push_back(mix.size() / 2);
            }
            const bool theme = now == "wood";
            EXPECT_EQ(SoundSystem->MusicGroupVolume, theme ? 55 : 35)
                << now << " at frame " << mix.size() / 2;
        }
        EXPECT_EQ(heard, c.Order);
        // Each next one named in the step that hears its first sample.
        for (size_t k = 1; k < switchedAt.size(); ++k) {
            EXPECT_GE(switchedAt[k], tick + k * track) << heard[k];
            EXPECT_LE(switchedAt[k], tick + k * track + tick) << heard[k];
        }
        // From the first track's start (the output comes about a millisecond after the mix) on.
        const std::vector<float> played(mix.begin() + 2 * (tick + 100), mix.end());
        EXPECT_LT(LongestSilence(played), 44u) << "a millisecond of silence between tracks";
        if (switchedAt.size() > 1) {
            // The first track's end at the volume of its kind, the next one's start at its own (every
            // track is the same tune).
            const auto volume = [](const std::string &name) { return name == "wood" ? 55 : 35; };
            const size_t at = tick + track, w = tick * 8;
            const auto window = [&](size_t from) {
                return std::vector<float>(mix.begin() + 2 * from, mix.begin() + 2 * (from + w));
            };
            const double ratio = Rms(window(at + 4 * tick)) / Rms(window(at - 2 * tick - w));
            EXPECT_NEAR(ratio,
                        std::pow(10.0, (PercentToHundredthsDb(volume(heard[1])) -
                                        PercentToHundredthsDb(volume(heard[0]))) /
                                           2000.0),
                        0.02);
        }
    }
}

// A level's track that ends while the game shows a menu (the level was left before it ended) is not held
// for a level track to follow: it ends, and the menu's track comes after it.
TEST(Music, ALevelTrackEndingInTheMenusHandsOverToTheMenuTrack) {
    TSoundScene scene(TSceneDevice::Stepped, 2, 0.25, 0.5);
    MusicVolume = 55;
    MusicStyle = MusicStyleBoth;
    MusicTrackIndex = 5;
    scene.Play(10, 10);
    ASSERT_EQ(Playing(), "wood");
    InMenu = 1;
    int32_t steps = 0;
    while (Playing() != "menu" && steps < 1000)
        steps += static_cast<int32_t>(scene.Play(10, 10).size() / (2 * 441));
    EXPECT_EQ(Playing(), "menu");
    // The track's rest, then its ring's last lap (one second) at most.
    EXPECT_LT(steps, 50 + 100 + 50);
    EXPECT_GT(Rms(scene.Play(20, 10)), 0.02) << "the menu's track is heard";
}

// On a sound card the music plays on while the game works, and its ring is refilled by the sound frame
// once a tick; on the fixed-step clock's device a tick mixes its steps in one go. However long the ticks,
// up to the game clock's longest (a second, or a hundred steps), the menu's track and a level's tracks,
// each following the one before, play whole from the first tick on: no silence and no step from one
// sample to the next beyond the tune's own. (Each track is three seconds of the same tune.)
TEST(Music, TracksPlayWholeThroughTicksOfEveryLength) {
    constexpr double TrackSeconds = 3.0;
    // The tune's own steps, and the one from its end to its start.
    std::vector<int16_t> twice = DecodeWhole(ToneOgg(220, static_cast<uint32_t>(TrackSeconds * 44100)));
    twice.insert(twice.end(), twice.begin(), twice.end());
    const float ownStep = ::LargestStep(twice, 2);
    ASSERT_GT(ownStep, 0.01f);
    const struct {
        TSceneDevice Device;
        std::vector<int32_t> TicksMs;
    } cases[] = {{TSceneDevice::Card, {10, 100, 250, 500, 800, 1000}},
                 {TSceneDevice::Stepped, {10, 500, 1000}}};
    for (const auto &c : cases) {
        for (const uint8_t menus : {1, 0}) {
            for (const int32_t tickMs : c.TicksMs) {
                SCOPED_TRACE(std::string(c.Device == TSceneDevice::Card ? "a sound card" : "fixed steps") +
                             (menus ? ", in the menus" : ", in a level") + ", ticks of " +
                             std::to_string(tickMs) + " ms");
                TSoundScene scene(c.Device, 2, 0.25, TrackSeconds);
                MusicVolume = 100;
                MusicStyle = MusicStyleScenic;
                InMenu = menus;
                const std::vector<float> heard = scene.Play(1000, tickMs / 10);
                EXPECT_EQ(Playing(), menus ? "menu" : "wood");
                const TSoundBreaks breaks = FindSoundBreaks(heard, SoundRate);
                EXPECT_LE(breaks.Start, FramesPerStep * static_cast<size_t>(tickMs / 10) + 100)
                    << breaks.Text(SoundRate);
                EXPECT_EQ(breaks.Silences, 0u) << breaks.Text(SoundRate);
                EXPECT_LE(breaks.LargestStep, ownStep) << breaks.Text(SoundRate);
            }
        }
    }
}

} // namespace
