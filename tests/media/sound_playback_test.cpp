// Sounds at map positions: who may hear them, where the one listener hears them in split screen, the
// split-screen sounds placed again every frame, and the volumes.
#include "tests/support/sound_scene.h"

#include "core/debug_form.h"
#include "core/game_state.h"
#include "core/players.h"
#include "core/settings.h"
#include "media/hero_sounds.h"
#include "media/sound.h"
#include "media/sound_call_time.h"
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

int32_t Step() {
    return HeroSoundSet(1).Walk[0];
}

// A sound at (x, y) on the floor, heard to 300 units.
int32_t PlayAt(int32_t handle, float x, float y, int floor, bool noPositioning = false) {
    return PlaySound3D(handle, SoundClassMapEffect, 0, 100, 100, 50, 300, x, y, 0, noPositioning ? 1 : 0, 1,
                       0, static_cast<uint16_t>(floor));
}

TEST(SoundPlayback, WhoMayHearASound) {
    struct TCase {
        const char *What;
        std::function<void()> Set;
        std::function<int32_t()> Handle;
        int Floor;
        bool NoPositioning;
        bool Plays;
    };
    const auto voice = [] { return EffectSounds.HeroVoices[1][0][0]; };
    const TCase cases[] = {
        {"a step on the listener's floor", [] {}, Step, 1, false, true},
        {"no sound", [] {}, [] { return -1; }, 1, false, false},
        {"the sound switch off", [] { Form2.CheckBox24 = false; }, Step, 1, false, false},
        {"a phrase without dubbing", [] { GameConfig.Dubbing = 0; }, voice, 1, true, false},
        {"a step without dubbing", [] { GameConfig.Dubbing = 0; }, Step, 1, false, true},
        {"a phrase with dubbing", [] {}, voice, 1, true, true},
        {"sound off", [] { SoundEnabled = 0; }, Step, 1, false, false},
        {"in the menu", [] { InMenu = 1; }, Step, 1, true, false},
        {"the frame before a screen change", [] { MenuNeedsInit = 1; }, Step, 1, true, false},
        {"on another floor", [] {}, Step, 2, false, false},
        {"on another floor, not positioned", [] {}, Step, 2, true, true},
        {"split screen: on the second player's floor", [] { NetGame = SplitScreen = 1; }, Step, 2, false,
         true},
        {"split screen: on neither player's floor", [] { NetGame = SplitScreen = 1; }, Step, 3, false, false},
    };
    for (const TCase &c : cases) {
        TSoundScene scene(TSceneDevice::Fake);
        scene.AddPlayer(1, 1, 100, 100);
        scene.AddPlayer(2, 2, 150, 100);
        LocalPlayer2 = 1;
        c.Set();
        const int32_t id = PlayAt(c.Handle(), 120, 100, c.Floor, c.NoPositioning);
        EXPECT_EQ(id != -1, c.Plays) << c.What;
    }
}

TEST(SoundPlayback, FrequencyAndVolumeAreLimitedToAHundred) {
    TSoundScene scene(TSceneDevice::Fake);
    scene.AddPlayer(1, 0, 100, 100);
    const struct {
        uint32_t Frequency;
        int32_t Volume;
        int32_t HeardFrequency, HeardVolume;
    } table[] = {{150, 120, 100, 100}, {80, -5, 80, -5}, {0xFFFFFFFFu, 50, 100, 50}};
    for (const auto &c : table) {
        const int32_t id = PlaySound3D(Step(), SoundClassInterface, 0, c.Frequency, c.Volume, 10, 300, 100,
                                       100, 0, 1, 1, 0, 0);
        ASSERT_NE(id, -1);
        EXPECT_EQ(SoundSystem->FindSound(id)->Params.Frequency, c.HeardFrequency);
        EXPECT_EQ(SoundSystem->FindSound(id)->Params.Volume, c.HeardVolume);
    }
}

TEST(SoundPlayback, OutOfHearing) {
    const struct {
        bool Split;
        int Floor;
        float X, Y, D;
        bool Out;
    } table[] = {
        {false, 0, 100, 100, 50, false},  // at the listener
        {false, 0, 150, 100, 50, true},   // at the distance exactly
        {false, 0, 149, 100, 50, false},  // just within
        {false, 0, 140, 140, 50, true},   // within the box, beyond the circle
        {false, 1, 100, 100, 50, true},   // another floor
        {true, 0, 1040, 100, 50, false},  // near the second player
        {true, 1, 1040, 100, 50, true},   // on neither floor
        {true, 0, 590, 100, 500, false},  // within both boxes
        {true, 0, 2000, 2000, 500, true}, // far from both
    };
    for (const auto &c : table) {
        TSoundScene scene(TSceneDevice::Fake);
        scene.AddPlayer(1, 0, 100, 100);
        scene.AddPlayer(1, 0, 1000, 100);
        if (c.Split)
            scene.SplitScreen();
        EXPECT_EQ(IsOutOfHearing(c.Floor, c.X, c.Y, c.D), c.Out) << c.X << "," << c.Y << " split " << c.Split;
    }
}

TEST(SoundPlayback, SplitScreenPlacesASoundByBothPlayersWeights) {
    TSoundScene scene(TSceneDevice::Fake);
    scene.AddPlayer(1, 0, 0, 0);
    scene.AddPlayer(1, 0, 540, 0);
    scene.SplitScreen();
    TSoundParams r;
    r.MinDistance = 50;
    r.MaxDistance = 300;
    float x = 0, y = 0;
    ASSERT_TRUE(SplitScreenSoundPos(0, x, y, 40, 0, r));
    EXPECT_NEAR(x, 50, 1e-3);
    EXPECT_NEAR(y, 0, 1e-3);
    // A source 100 units from each player, off the line between them.
    PlayerRecords[1].X = 0;
    PlayerRecords[1].Y = 200;
    ASSERT_TRUE(SplitScreenSoundPos(0, x, y, 0, 100, r));
    // w1 = w2 = 0.5, s = 1, g = 50: player 1's pull (25 towards the source) and player 2's (25 away
    // from it, seen from player 1) cancel.
    EXPECT_NEAR(x, 0, 1e-3);
    EXPECT_NEAR(y, 0, 1e-3);
    // Player 1 on another floor: the offset from player 2, taken from player 1.
    PlayerRecords[0].Floor = 1;
    ASSERT_TRUE(SplitScreenSoundPos(0, x, y, 30, 220, r));
    EXPECT_NEAR(x, 30, 1e-3);
    EXPECT_NEAR(y, 20, 1e-3);
    // Beyond the maximum distance of both: not placed, so not played.
    PlayerRecords[0].Floor = 0;
    EXPECT_FALSE(SplitScreenSoundPos(0, x, y, 320, 320, r));
    EXPECT_EQ(PlayAt(Step(), 320, 320, 0), -1);
}

TEST(SoundPlayback, SplitScreenSoundsAreTrackedUntilTheyEndOrLeaveHearing) {
    TSoundScene scene(TSceneDevice::Fake);
    scene.AddPlayer(1, 0, 0, 0);
    scene.AddPlayer(1, 0, 540, 0);
    scene.SplitScreen();
    const int32_t near = PlayAt(Step(), 40, 0, 0);
    const int32_t middle = PlayAt(Step(), 270, 0, 0);
    ASSERT_NE(near, -1);
    ASSERT_NE(middle, -1);
    ASSERT_EQ(ActiveSoundCount, 2);
    EXPECT_EQ(FindActiveSound(near)->X, 40);
    // The first one ends; the second one's listeners walk away from it.
    scene.Fake->Finish(SoundSystem->FindSound(near)->Buffer);
    scene.Tick();
    EXPECT_EQ(ActiveSoundCount, 1);
    EXPECT_NE(FindActiveSound(middle), nullptr);
    PlayerRecords[0].X = 2000;
    PlayerRecords[1].X = 2000;
    scene.Tick();
    EXPECT_EQ(ActiveSoundCount, 0);
    ClearActiveSounds();
    EXPECT_EQ(ActiveSoundCount, 0);
}

TEST(SoundPlayback, AtMostTwoHundredSplitScreenSoundsAreTrackedAndALoopKeepsItsOne) {
    TSoundScene scene(TSceneDevice::Fake);
    scene.AddPlayer(1, 0, 0, 0);
    scene.AddPlayer(1, 0, 540, 0);
    scene.SplitScreen();
    // A loop asked for every frame has one entry.
    for (int i = 0; i < 3; ++i)
        PlaySound3D(EffectSounds.GateLoop, SoundClassAmbience, 1, 100, 100, 50, 500, 100, 0, 0, 0, 1, 0, 0);
    EXPECT_EQ(ActiveSoundCount, 1);
    for (int i = 0; i < 199; ++i)
        ASSERT_NE(PlayAt(Step(), 40, 0, 0), -1);
    EXPECT_EQ(ActiveSoundCount, 200);
    const int32_t extra = PlayAt(Step(), 40, 0, 0);
    EXPECT_NE(extra, -1) << "it plays";
    EXPECT_EQ(FindActiveSound(extra), nullptr) << "but is not placed again";
    EXPECT_EQ(ActiveSounds[200].Handle, -1) << "the last slot stays empty";
}

TEST(SoundPlayback, TheMusicPlaysAtSixtyFivePerCentOfItsVolumeBesideTheTheme) {
    TSoundScene scene(TSceneDevice::Fake);
    const struct {
        uint8_t NonTheme;
        int16_t Volume;
        int16_t Stored;
        int32_t Group;
    } table[] = {{1, 55, 55, 35}, {0, 55, 55, 55}, {0, 130, 100, 100}, {1, -4, 0, 0}};
    for (const auto &c : table) {
        NonThemeTrack = c.NonTheme;
        SetMusicVolume(c.Volume);
        EXPECT_EQ(MusicVolume, c.Stored);
        EXPECT_EQ(SoundSystem->MusicGroupVolume, c.Group) << c.Volume;
    }
    SetSoundVolume(140);
    EXPECT_EQ(SoundVolume, 100);
    SetSoundVolume(50);
    EXPECT_EQ(SoundSystem->GetMasterVolume(), 49);
}

// What the local player hears of another hero's step at a distance, through the stepped device.
double StepHeardAt(int distance, bool split) {
    TSoundScene scene(TSceneDevice::Stepped);
    scene.AddPlayer(3, 0, 1000, 1000);
    scene.AddPlayer(3, 0, 3000, 1000); // far away: the second local player in split screen
    const int other = scene.AddPlayer(3, 0, (split ? 3000 : 1000) + distance, 1000);
    if (split)
        scene.SplitScreen();
    scene.Play(2);
    PlayHeroStep(static_cast<int16_t>(other));
    return Rms(scene.Play(15));
}

TEST(SoundPlayback, AStepNearTheListenerIsLouderThanFarAndSilentBeyondHearing) {
    const double near = StepHeardAt(70, false), far = StepHeardAt(250, false);
    const double beyond = StepHeardAt(400, false);
    EXPECT_GT(near, 0.05);
    EXPECT_GT(near, 2.5 * far) << "60 / 70 against 60 / 250 of the level";
    EXPECT_GT(far, 0.01);
    EXPECT_EQ(beyond, 0.0);
}

TEST(SoundPlayback, InSplitScreenTheNearerPlayerDecides) {
    // The step 70 units from the second player, 2070 from the first (where the listener stands): heard
    // as near as from the first player alone.
    const double alone = StepHeardAt(70, false), split = StepHeardAt(70, true);
    EXPECT_GT(split, 0.05);
    EXPECT_NEAR(split, alone, 0.25 * alone);
    // Beyond hearing of both, as of one.
    EXPECT_EQ(StepHeardAt(400, true), 0.0);
}

TEST(SoundPlayback, TheMasterVolumeAppliesAtOnce) {
    TSoundScene scene(TSceneDevice::Stepped);
    scene.AddPlayer(3, 0, 1000, 1000);
    ASSERT_NE(
        PlaySound3D(EffectSounds.GateLoop, SoundClassAmbience, 1, 100, 100, 50, 500, 0, 0, 0, 1, 1, 0, 0),
        -1);
    const double full = Rms(scene.Play(10));
    SetSoundVolume(25);
    scene.Play(2); // the new gain fades in over a block
    const double quarter = Rms(scene.Play(10));
    EXPECT_GT(full, 0.05);
    EXPECT_NEAR(quarter / full, std::pow(10.0, PercentToHundredthsDb(25) / 2000.0), 0.02);
}

// The fixed-step run's own device, which --sound-capture records, mixes as the system's output does:
// through the sound library's output limiter, which holds many loud sounds at once where a mix without it
// goes beyond full scale. It holds them a little below full scale, at the output's ceiling: no sample of a
// capture is at full scale (which the file's readers count as clipped).
TEST(SoundPlayback, TheSteppedDeviceHoldsALoudMixBelowFullScale) {
    TSoundScene scene(TSceneDevice::Stepped);
    scene.AddPlayer(1, 0, 1000, 1000);
    TSoundParams r;
    r.Frequency = r.Volume = 100;
    r.NoPositioning = 1;
    // Twenty tones of half full scale at once: their sum goes far beyond it.
    int started = 0;
    for (size_t i = 0; i < SoundSystem->SoundList.Items.size() && started < 20; ++i) {
        TSound &sound = SoundSystem->SoundList.Items[i];
        if (sound.Group == SoundGroupEffects && SoundSystem->PlaySoundEx(&sound, r) >= 0)
            ++started;
    }
    ASSERT_EQ(started, 20);
    float peak = 0;
    for (const float v : scene.Play(20))
        peak = std::max(peak, std::fabs(v));
    const float ceiling = GainOfHundredthsDb(OutputCeilingHundredthsDb);
    ASSERT_LT(std::lround(ceiling * 32767.0f), 32767) << "a ceiling below full scale";
    EXPECT_GT(peak, 0.9f * ceiling) << "held at the ceiling";
    EXPECT_LE(peak, ceiling);
    // Three tenths of a decibel: room for what comes after the mix, and hardly a loss of level.
    EXPECT_NEAR(20 * std::log10(peak), -0.3, 0.05);
}

} // namespace

TEST(SoundPlayback, TheTimeInsideTheSoundCallsCountsEachOutermostCallOnce) {
    TSoundScene scene(TSceneDevice::Fake);
    scene.AddPlayer(1, 1, 100, 100);
    const auto calls = [] {
        int32_t id = PlayAt(Step(), 120, 100, 1);
        SoundFrame(1); // the ambience's plays and stops within it are part of it
        StopSound(id);
    };
    SoundCallTime = TSoundCallTime{};
    calls();
    EXPECT_EQ(SoundCallTime.Calls, 0u) << "counted while off";
    SoundCallTime.On = true;
    calls();
    SoundCallTime.On = false;
    EXPECT_EQ(SoundCallTime.Calls, 3u);
    EXPECT_EQ(SoundCallTime.Depth, 0);
    EXPECT_GT(SoundCallTime.Ticks, 0u);
    SoundCallTime = TSoundCallTime{};
}
