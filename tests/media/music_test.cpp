// The music: which track follows at the end of one, by world and style; the menu's track; what stops the
// music and what brings it back; a track heard to its end and the next one after it.
#include "tests/support/sound_fixture.h"
#include "tests/support/sound_scene.h"
#include "tools/lib/sound_writers.h"

#include "core/game_state.h"
#include "core/random.h"
#include "core/settings.h"
#include "data/map_data.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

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
        TSoundScene scene(TSceneDevice::Fake, c.World);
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
    TSoundScene scene(TSceneDevice::Fake, 0);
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
    EXPECT_EQ(SoundSystem->FindSound(MusicHandle)->Parts, 20u) << "the menu's track has the large ring";
    EXPECT_EQ(SoundSystem->MusicGroupVolume, 55);
    // Entering a level does not switch the track by itself; the start of the game stops the music.
    InMenu = 0;
    scene.Tick();
    EXPECT_EQ(Playing(), "menu");
    StopMusic();
    scene.Tick();
    EXPECT_EQ(Playing(), "track09");
    EXPECT_EQ(SoundSystem->FindSound(MusicHandle)->Parts, 4u);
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
    // Half a second of music, then the silent parts of its ring, in ticks of ten steps.
    int32_t steps = 0;
    while (Playing() == "wood" && steps < 1000)
        steps += static_cast<int32_t>(scene.Play(10, 10).size() / (2 * 441));
    EXPECT_EQ(Playing(), "track15");
    EXPECT_GT(steps, 50) << "the whole track was heard";
    EXPECT_LT(steps, 300);
    EXPECT_GT(Rms(scene.Play(20)), 0.02);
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

} // namespace
