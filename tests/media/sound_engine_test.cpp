// The sound engine's own rules, on a fake device that records every call.
#include "tests/support/sound_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Drives the engine by sound id and then looks at both sides of the result: what the engine keeps
// for a sound (its parameters, status and LastError) and what reached the voices of the fake
// device. A sound is added, then played by its id; played again while it sounds, it can yield
// copies, which draw ids from the same counter and duplicate its voice. Stopping and freeing are
// separate steps: an ended or stopped copy can still be found until FreeFinishedInstances runs. 3D
// settings wait in the voice until CommitListener, while stops for leaving a range happen at once.
// The tests start from a new engine, often one for each table row, so ids begin at 0 and no state
// carries over.
TEST(SoundVolumes, PercentAndHundredthsOfADecibel) {
    // The values fit 5000/3 * log10(percent/100), rounded down: 50 gives -501.7 and so -502, 90
    // gives -76.3 and so -77. Zero has no logarithm and gets the floor of -10000, as do negative
    // percentages; above 100 the result stays at 0, so nothing is amplified.
    const struct {
        int32_t percent, hundredths;
    } table[] = {{-5, -10000}, {0, -10000}, {1, -3334}, {50, -502},
                 {65, -312},   {90, -77},   {100, 0},   {130, 0}};
    for (const auto &c : table)
        EXPECT_EQ(PercentToHundredthsDb(c.percent), c.hundredths) << c.percent;
    // The way back loses one percent: -502 is already rounded down, so it converts to 49.98, and
    // the fraction is dropped. Code that reads a volume and sets it again must expect such a
    // drift.
    EXPECT_EQ(HundredthsDbToPercent(-502), 49);
    EXPECT_EQ(HundredthsDbToPercent(-10000), 0);
    EXPECT_EQ(HundredthsDbToPercent(0), 100);

    FakeEngine f;
    EXPECT_EQ(f.Engine->GetMasterVolume(), 100); // a new device plays at full volume
    // The engine reads the master volume back from the device, in hundredths of a decibel, so it
    // shows the same loss: 50 goes in, 49 comes out.
    f.Engine->SetMasterVolume(50);
    EXPECT_EQ(f.Engine->GetMasterVolume(), 49);
}

TEST(SoundVolumes, GroupVolumesScaleEachSound) {
    FakeEngine f;
    const int32_t effect = f.Add(ToneWav(440, 100), "effect");
    // Music is streamed, so it also needs a ring: 22000 bytes in 2 parts, the least ring accepted
    // (see RingSizes).
    const int32_t music = f.Add(ToneOgg(440, 4410), "music", SoundGroupMusic, 22000, 2);
    ASSERT_GE(effect, 0);
    ASSERT_GE(music, 0);
    f.Engine->SetMusicGroupVolume(65);
    // The sound's own volume is scaled by its group's before the conversion to decibels: 100 * 65
    // / 100 = 65, which is -312.
    f.Engine->SetSoundVolumeById(music, 100);
    EXPECT_EQ(f.VoiceOf(music).Volume, -312);
    // The effects group, whatever the sound's group.
    TSoundParams r;
    // The flag is taken over although the mask passed with it is 0. From here the music sound
    // follows the effects group: 100 * 50 / 100 = 50 gives -502, where the music group's 65 would
    // give -312 again.
    r.UseEffectsVolume = 1;
    f.Engine->ApplySoundParamsById(music, r, 0);
    f.Engine->SetSoundGroupVolume(50);
    f.Engine->SetSoundVolumeById(music, 100);
    EXPECT_EQ(f.VoiceOf(music).Volume, -502);
    // A group change applies at once to the effects, with their own volume.
    f.Engine->SetSoundVolumeById(effect, 80);
    f.Engine->SetSoundGroupVolume(130); // kept at 100
    EXPECT_EQ(f.Engine->EffectsGroupVolume, 100);
    EXPECT_EQ(f.VoiceOf(effect).Volume, PercentToHundredthsDb(80));
    // 80 * 50 / 100 = 40 is what the voice must get.
    f.Engine->SetSoundGroupVolume(50);
    EXPECT_EQ(f.VoiceOf(effect).Volume, PercentToHundredthsDb(40));
    // The stored volume stays the unscaled 80. If the scaled 40 were stored instead, group changes
    // would compound and raising the group again could not bring the sound back.
    EXPECT_EQ(f.Engine->FindSound(effect)->Params.Volume, 80);
}

TEST(SoundFrequency, PercentOfTheOwnRateWithinLimits) {
    FakeEngine f;
    const int32_t slow = f.Add(ToneWav(440, 100, 1, 22050), "slow");
    const int32_t fast = f.Add(ToneWav(440, 100, 1, 44100), "fast");
    // The percentage applies to the sound's own rate and the result is kept within 100 to 100000
    // Hz: 22050 * 50 / 100 = 11025, while 44100 * 1000 / 100 = 441000 is cut to 100000. The fourth
    // row follows the third on the same sound and gives 44100, so the rate set before does not
    // count.
    const struct {
        int32_t id;
        uint32_t percent, hz;
    } table[] = {{slow, 50, 11025},
                 {slow, 0, 100},
                 {fast, 1000, 100000},
                 {fast, 100, 44100},
                 {slow, 0xFFFFFFFFu, 100000}};
    for (const auto &c : table) {
        f.Engine->SetSoundFrequencyById(c.id, c.percent);
        EXPECT_EQ(f.VoiceOf(c.id).Frequency, c.hz) << c.percent;
        // The parameters keep the percentage as asked, not the limited one. The largest unsigned
        // value is therefore stored as -1, though the voice runs at the upper limit.
        EXPECT_EQ(f.Engine->FindSound(c.id)->Params.Frequency, static_cast<int32_t>(c.percent));
    }
}

TEST(SoundIds, SharedByLoadedSoundsAndInstancesUntilAllAreFreed) {
    FakeEngine f;
    EXPECT_EQ(f.Add(ToneWav(300, 100), "a"), 0);
    EXPECT_EQ(f.Add(ToneWav(400, 100), "b"), 1);
    // The sound is not playing yet, so it starts itself and keeps its id; no copy is made.
    EXPECT_EQ(f.Engine->PlaySoundExById(0, EffectAt(0, 0)), 0);
    // Now it plays, so a copy is made and takes the next id of the counter shared with loaded
    // sounds. That is why the sound loaded next gets 3, not 2.
    EXPECT_EQ(f.Engine->PlaySoundExById(0, EffectAt(0, 0, 300, IfPlayingNewInstance)), 2);
    EXPECT_EQ(f.Add(ToneWav(500, 100), "c"), 3);
    EXPECT_EQ(f.Engine->FindSound(-1), nullptr);
    // A copy is named after its source with its own id appended: "a" and 2.
    EXPECT_EQ(f.Engine->FindSound(2)->Name, "a2");
    // Frees copies as well as loaded sounds, together with their voices, and sets the id counter
    // back to 0. Ids held from before must be dropped, since the next sound loaded reuses them.
    f.Engine->FreeAllSounds();
    EXPECT_EQ(f.Engine->FindSound(0), nullptr);
    EXPECT_EQ(f.Device->VoiceCount(), 0u);
    EXPECT_EQ(f.Add(ToneWav(300, 100), "again"), 0);
}

TEST(SoundPlaying, WhatPlayingAnEffectThatPlaysDoes) {
    FakeEngine f;
    const int32_t id = f.Add(ToneWav(300, 100), "Steam");
    ASSERT_EQ(f.Engine->PlaySoundExById(id, EffectAt(10, 20)), id);
    const AudioVoice voice = f.Engine->FindSound(id)->Buffer;

    // Keep: the same id, nothing changes, not even the position.
    f.Device->Calls.clear();
    // The call log was emptied just before, so a single device call made by this play would show.
    EXPECT_EQ(f.Engine->PlaySoundExById(id, EffectAt(50, 60, 300, IfPlayingKeep)), id);
    EXPECT_TRUE(f.Device->Calls.empty());
    EXPECT_EQ(f.Engine->FindSound(id)->Params.X, 10);

    // Restart: stopped, rewound and started again at the new place.
    f.Device->MoveCursor(voice, 400);
    // The cursor was moved to 400 first; without that, a restart that forgot to rewind would look
    // the same.
    EXPECT_EQ(f.Engine->PlaySoundExById(id, EffectAt(50, 60, 300, IfPlayingRestart)), id);
    EXPECT_EQ(f.Device->CountCalls("Stop " + std::to_string(voice)), 1u);
    EXPECT_EQ(f.Device->Get(voice)->Cursor, 0u);
    EXPECT_TRUE(f.Device->Get(voice)->Playing);
    EXPECT_EQ(f.Engine->FindSound(id)->Params.X, 50);

    // New instances: three new ids over copies of the voice.
    std::vector<int32_t> copies;
    for (int i = 0; i < 3; ++i)
        copies.push_back(f.Engine->PlaySoundExById(id, EffectAt(0, 0, 300, IfPlayingNewInstance)));
    EXPECT_EQ(copies, (std::vector<int32_t>{1, 2, 3}));
    for (int32_t c : copies) {
        // Copies duplicate the voice of the loaded sound, not that of the copy made before them.
        EXPECT_EQ(f.VoiceOf(c).DuplicateOf, voice);
        EXPECT_TRUE(f.VoiceOf(c).Playing);
    }
    // An instance lives until the first sound frame after it ended.
    f.Device->Finish(f.Engine->FindSound(copies[0])->Buffer);
    f.Device->Finish(f.Engine->FindSound(copies[2])->Buffer);
    // The first and the third copy have ended, with one still playing between them, so freeing
    // must not disturb the copy in the middle. The result is the number freed.
    EXPECT_EQ(f.Engine->FreeFinishedInstances(), 2);
    // SoundStatusNone means that no sound has this id any more; a sound that exists but is silent
    // reports SoundStatusStopped.
    EXPECT_EQ(f.Engine->GetSoundStatusById(copies[0]), SoundStatusNone);
    EXPECT_EQ(f.Engine->GetSoundStatusById(copies[1]), SoundStatusPlaying);
    EXPECT_EQ(f.Engine->GetSoundStatusById(copies[2]), SoundStatusNone);
    f.Engine->StopSoundById(copies[2]); // no such sound: nothing happens
}

TEST(SoundPlaying, InstanceNamesFitTwentyThreeCharacters) {
    FakeEngine f;
    const int32_t id = f.Add(ToneWav(300, 100), "Twenty Three Characters");
    // Forces a six-digit id, so that the name and the id no longer fit together.
    f.Engine->NextId = 123456;
    f.Engine->PlaySoundExById(id, EffectAt(0, 0));
    const int32_t copy = f.Engine->PlaySoundExById(id, EffectAt(0, 0, 300, IfPlayingNewInstance));
    // The source name already has 23 characters. It is cut to 17 to leave room for the 6 digits,
    // so the id at the end, which tells copies apart, stays whole.
    EXPECT_EQ(f.Engine->FindSound(copy)->Name, "Twenty Three Char123456");
}

// Copies freed here and there among others: every copy left is found by its id with its own settings, and
// copies made after (in the records of freed ones) are as new, from their own source.
TEST(SoundIds, CopiesFreedAmongOthersLeaveTheRestAndNewCopiesAsNew) {
    FakeEngine f;
    const int32_t first = f.Add(ToneWav(300, 100), "A much longer name");
    const int32_t second = f.Add(ToneWav(400, 100, 1, 44100), "b");
    // The sound itself must be playing first; otherwise the first play below would start it
    // instead of making a copy.
    f.Engine->PlaySoundExById(first, EffectAt(0, 0));
    std::vector<int32_t> copies;
    for (int k = 0; k < 12; ++k) {
        // X is set to k as a mark, so that a record mixed up with another one shows in the checks
        // below.
        TSoundParams r = EffectAt(static_cast<float>(k), 0, 300, IfPlayingNewInstance);
        r.Loop = k % 2;
        r.Volume = 50;
        copies.push_back(f.Engine->PlaySoundExById(first, r));
    }
    std::vector<bool> freed(copies.size(), false);
    for (size_t k = 0; k < copies.size(); ++k) {
        // Copies 0, 3, 6 and 9 end by themselves, 1 and 5 are stopped by a call. Copy 9 meets both
        // conditions and takes the first branch. Six of the twelve go, some next to each other and
        // some alone.
        if (k % 3 == 0)
            f.Device->Finish(f.Engine->FindSound(copies[k])->Buffer);
        else if (k % 4 == 1)
            f.Engine->StopSoundById(copies[k]);
        freed[k] = k % 3 == 0 || k % 4 == 1;
    }
    // Stopped copies are released here too, not in StopSoundById, so the count covers both kinds:
    // 6.
    EXPECT_EQ(f.Engine->FreeFinishedInstances(),
              static_cast<int32_t>(std::count(freed.begin(), freed.end(), true)));
    for (size_t k = 0; k < copies.size(); ++k) {
        const TSound *s = f.Engine->FindSound(copies[k]);
        if (freed[k]) {
            EXPECT_EQ(s, nullptr) << k;
            continue;
        }
        ASSERT_NE(s, nullptr) << k;
        EXPECT_EQ(s->Id, copies[k]);
        EXPECT_EQ(s->Params.X, static_cast<float>(k));
        EXPECT_EQ(s->Params.Loop, k % 2);
    }
    // Played once so that the plays in the loop find it playing and make copies.
    f.Engine->PlaySoundExById(second, EffectAt(0, 0));
    for (int k = 0; k < 3; ++k) {
        const int32_t id = f.Engine->PlaySoundExById(second, EffectAt(7, 0, 300, IfPlayingNewInstance));
        const TSound *s = f.Engine->FindSound(id);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Name, "b" + std::to_string(id));
        EXPECT_TRUE(s->IsInstance);
        // The copies freed above had volume 50 and some of them looped. Loop 0 and volume 100 show
        // that nothing of a record's former use remains.
        EXPECT_EQ(s->Params.Loop, 0);
        EXPECT_EQ(s->Params.Volume, 100);
        EXPECT_EQ(s->Source.Data,
                  f.Engine->FindSound(second)->Source.Data); // its source's header: rate 44100
        EXPECT_EQ(f.VoiceOf(id).DuplicateOf, f.Engine->FindSound(second)->Buffer);
        EXPECT_EQ(f.VoiceOf(id).Frequency, 44100u);
    }
    // 12 copies made, 6 freed, 3 made since: 9.
    EXPECT_EQ(f.Engine->Instances.size(), copies.size() - std::count(freed.begin(), freed.end(), true) + 3);
}

TEST(SoundPlaying, OneShotPositionalSoundsOutOfRangeDoNotStart) {
    // A one-shot sound starts at 299 with a range of 300 but not at 301. A looped one starts even
    // out there, since it may come into range later, and an unplaced one has no range to leave.
    const struct {
        uint8_t loop, noPositioning;
        float x;
        bool starts;
    } table[] = {{0, 0, 299, true}, {0, 0, 301, false}, {1, 0, 301, true}, {0, 1, 5000, true}};
    for (const auto &c : table) {
        FakeEngine f;
        const int32_t id = f.Add(ToneWav(300, 100), "far");
        TSoundParams r = EffectAt(c.x, 0, 300);
        r.Loop = c.loop;
        r.NoPositioning = c.noPositioning;
        // A refused start answers -1 instead of the id, so callers must check the result before
        // they use it as an id.
        EXPECT_EQ(f.Engine->PlaySoundExById(id, r), c.starts ? id : -1) << c.x;
        EXPECT_EQ(f.VoiceOf(id).Playing, c.starts);
    }
}

TEST(SoundPlacement, ThreeDSettingsWaitForTheCommit) {
    FakeEngine f;
    const int32_t id = f.Add(ToneWav(300, 100), "placed");
    f.Engine->PlaySoundExById(id, EffectAt(30, -40, 300));
    // Held by reference, so the later checks see the voice change. Nothing in between may delete
    // or replace it.
    const FakeAudioDevice::Voice &v = f.VoiceOf(id);
    // Playing hands the place to the voice as pending; it takes effect for the mix at the commit.
    EXPECT_EQ(v.Pending.X, 30);
    EXPECT_NE(v.Applied.X, 30);
    f.Engine->SetListenerPosition(5, 0, 5);
    EXPECT_EQ(f.Device->ListenerX(), 0);
    f.Engine->CommitListener();
    EXPECT_EQ(v.Applied.X, 30);
    // The second map coordinate arrives as Z, the device's depth, not as its height.
    EXPECT_EQ(v.Applied.Z, -40);
    EXPECT_EQ(v.Applied.MaxDistance, 300);
    // The listener's own place waits for the same commit, so sounds and listener change together.
    EXPECT_EQ(f.Device->ListenerX(), 5);
    // Without placement the sound is heard as it is.
    TSoundParams r = EffectAt(0, 0);
    r.NoPositioning = 1;
    f.Engine->ApplySoundParamsById(id, r, ParamNoPositioning);
    f.Engine->CommitListener();
    EXPECT_FALSE(v.Applied.Placed);
}

TEST(SoundPlacement, OneShotSoundsBeyondTheirRangeStop) {
    FakeEngine f;
    const int32_t oneShot = f.Add(ToneWav(300, 100), "one");
    const int32_t looped = f.Add(ToneWav(300, 100), "loop");
    const int32_t unplaced = f.Add(ToneWav(300, 100), "plain");
    const int32_t moved = f.Add(ToneWav(300, 100), "moved");
    // In range at the start: 120 from the listener at 0, with a range of 200.
    f.Engine->PlaySoundExById(moved, EffectAt(-120, 0, 200));
    TSoundParams r = EffectAt(100, 0, 200);
    f.Engine->PlaySoundExById(oneShot, r);
    r.Loop = 1;
    f.Engine->PlaySoundExById(looped, r);
    // Back to one-shot, so that being unplaced is the one thing that keeps this sound playing.
    r.Loop = 0;
    r.NoPositioning = 1;
    f.Engine->PlaySoundExById(unplaced, r);
    // The listener walks away: the one-shot sound stops, the looped and the unplaced ones play on.
    f.Engine->SetListenerPosition(-150, 0, 0);
    EXPECT_EQ(f.Engine->GetSoundStatusById(oneShot), SoundStatusStopped);
    EXPECT_EQ(f.Engine->GetSoundStatusById(looped), SoundStatusPlaying);
    EXPECT_EQ(f.Engine->GetSoundStatusById(unplaced), SoundStatusPlaying);
    // A one-shot sound moved out of its range stops too; moved within it, it plays on.
    EXPECT_EQ(f.Engine->GetSoundStatusById(moved), SoundStatusPlaying);
    // From the listener at -150 this is 50 away, within 200; the next place, 300, is 450 away.
    f.Engine->ApplySoundParamsById(moved, EffectAt(-100, 0, 200), ParamPosition);
    EXPECT_EQ(f.Engine->GetSoundStatusById(moved), SoundStatusPlaying);
    f.Engine->ApplySoundParamsById(moved, EffectAt(300, 0, 200), ParamPosition);
    EXPECT_EQ(f.Engine->GetSoundStatusById(moved), SoundStatusStopped);
}

// The listener walks to and fro in small and large steps among one-shot sounds, each with a range of its
// own (one of them looped, one moved and one given a shorter range on the way): after every step exactly
// the sounds that have been within their range at every step so far play.
TEST(SoundPlacement, AWalkingListenerStopsEachOneShotSoundAsItLeavesItsRange) {
    FakeEngine f;
    const int32_t id = f.Add(ToneWav(300, 100), "step");
    std::vector<int32_t> ids;
    for (int k = 0; k < 24; ++k) {
        TSoundParams r = EffectAt(static_cast<float>(k) * 12.5f - 60, static_cast<float>(k % 4) * 9.25f,
                                  static_cast<float>(100 + k * 11), IfPlayingNewInstance);
        r.Loop = k == 5 ? 1 : 0;
        // The first pass starts the loaded sound itself, as it is not playing yet, and the later
        // passes make copies. So ids[0] is the sound and the other 23 are its copies. They start
        // within their ranges: number 0 is 60 away with a range of 100, number 23 about 229 away
        // with 353.
        const int32_t copy = f.Engine->PlaySoundExById(id, r);
        ASSERT_GE(copy, 0) << k;
        ids.push_back(copy);
    }
    std::vector<float> walk;
    for (float x = 0; x < 200; x += 0.9f)
        walk.push_back(x);
    walk.insert(walk.end(), {-40, 40, 100, 400});
    for (float x = 400; x > -300; x -= 13.1f)
        walk.push_back(x);
    // The expected state, worked out beside the engine: a sound that has dropped out stays false,
    // even when the listener comes back into its range.
    std::vector<bool> playing(ids.size(), true);
    for (size_t step = 0; step < walk.size(); ++step) {
        // At step 60 the listener comes to 54. Number 7 moves to -80, and the mask keeps its range
        // of 177 although 0 is passed. Number 9, at 52.5, has its range cut from 199 to 40. Both
        // are still within range at that moment, so a stop must come from a later step, judged by
        // the new values and not by a distance worked out earlier.
        if (step == 60) {
            f.Engine->ApplySoundParamsById(ids[7], EffectAt(-80, 0, 0), ParamPosition);
            TSoundParams shorter = EffectAt(0, 0, 40);
            f.Engine->ApplySoundParamsById(ids[9], shorter, ParamMaxDistance);
        }
        f.Engine->SetListenerPosition(walk[step], 0, 0);
        for (size_t k = 0; k < ids.size(); ++k) {
            const TSound *s = f.Engine->FindSound(ids[k]);
            // Finished copies are not freed in this test, so a stopped one must still be found.
            ASSERT_NE(s, nullptr);
            playing[k] =
                playing[k] && (s->Params.Loop || f.Engine->DistanceToListener(s) <= s->Params.MaxDistance);
            EXPECT_EQ(f.Engine->GetSoundStatusById(ids[k]) == SoundStatusPlaying, playing[k])
                << "sound " << k << " with the listener at " << walk[step];
        }
    }
    // Number 5 sits at 2.5 with a range of 155 and the walk goes as far as 400, so it was out of
    // range and played on because it loops.
    EXPECT_TRUE(playing[5]);
}

TEST(SoundPlaying, StartPositionInHundredthsOfASecond) {
    FakeEngine f;
    const int32_t id = f.Add(ToneWav(300, 22050, 1, 22050), "second"); // 100 hundredths
    TSoundParams r = EffectAt(0, 0);
    r.StartPosition = 25;
    f.Engine->PlaySoundExById(id, r);
    // One second of 22050 two-byte samples is 44100 bytes, so a hundredth is 441 bytes and the
    // cursor stands at 11025.
    EXPECT_EQ(f.VoiceOf(id).Cursor, 25u * 441);
    // Stopped first, so that the second play is a new start. The cursor is then 0: the 11025 from
    // before does not survive.
    f.Engine->StopSoundById(id);
    r.StartPosition = 100; // not below the length: left where it is
    f.Engine->PlaySoundExById(id, r);
    EXPECT_EQ(f.VoiceOf(id).Cursor, 0u);
}

TEST(SoundPlaying, HardwareVoicesGoToTheNearestSounds) {
    FakeEngine f;
    f.Device->HardwareVoiceCount = 2;
    const int32_t near = f.Add(ToneWav(300, 100), "near");
    const int32_t far = f.Add(ToneWav(300, 100), "far");
    const int32_t newer = f.Add(ToneWav(300, 100), "newer");
    const int32_t soft = f.Add(ToneWav(300, 100), "soft");
    f.Engine->PlaySoundExById(near, EffectAt(10, 0));
    f.Engine->PlaySoundExById(far, EffectAt(200, 0));
    EXPECT_TRUE(f.VoiceOf(near).Hardware);
    EXPECT_TRUE(f.VoiceOf(far).Hardware);
    // Both voices are taken: the farthest one-shot sound gives its voice up.
    f.Engine->PlaySoundExById(newer, EffectAt(50, 0));
    EXPECT_TRUE(f.VoiceOf(newer).Hardware);
    EXPECT_FALSE(f.VoiceOf(far).Playing);
    EXPECT_TRUE(f.VoiceOf(near).Playing);
    // A sound that asks for software never takes a voice.
    TSoundParams r = EffectAt(5, 0);
    r.Software = 1;
    f.Engine->PlaySoundExById(soft, r);
    EXPECT_TRUE(f.VoiceOf(soft).Playing);
    EXPECT_FALSE(f.VoiceOf(soft).Hardware);
    // A new sound beyond its own range takes no voice: it plays in software.
    f.Engine->StopSoundById(soft);
    TSoundParams looped = EffectAt(1000, 0, 300);
    looped.Loop = 1;
    // It starts because it loops, but at 1000 with a range of 300 it would be silent, so no
    // audible sound is cut for it.
    f.Engine->PlaySoundExById(soft, looped);
    EXPECT_TRUE(f.VoiceOf(near).Hardware);
    EXPECT_FALSE(f.VoiceOf(soft).Hardware);
    EXPECT_TRUE(f.VoiceOf(soft).Playing);
}

TEST(SoundErrors, DeviceFailuresSetTheirNumbers) {
    // Without a device the error is set by the constructor, before any call.
    EXPECT_EQ(TSounds(nullptr).LastError, SoundErrDevice);
    const struct {
        const char *call;
        int32_t error;
    } table[] = {{"CreateVoice", SoundErrBuffer},        {"DuplicateVoice", SoundErrBuffer},
                 {"SetVolume", SoundErrVolume},          {"SetFrequency", SoundErrFrequency},
                 {"GetMasterVolume", SoundErrGetVolume}, {"SetMasterVolume", SoundErrVolume}};
    for (const auto &c : table) {
        FakeEngine f;
        const int32_t id = f.Add(ToneWav(300, 100), "x");
        // Loaded and playing before the failure is switched on, so that the copy, volume and
        // frequency calls below have a working voice to act on.
        f.Engine->PlaySoundExById(id, EffectAt(0, 0));
        f.Device->Failing.insert(c.call);
        // Cleared so that just the failure under test can set it.
        f.Engine->LastError = 0;
        std::vector<uint8_t> image = ToneWav(300, 100);
        const int32_t other = f.Engine->AddSoundFromMemory(image, "y", 244, 0);
        const bool prepared = f.Engine->PrepareSoundById(other, 0, 0);
        const int32_t copy = f.Engine->PlaySoundExById(id, EffectAt(0, 0, 300, IfPlayingNewInstance));
        f.Engine->SetSoundVolumeById(id, 50);
        f.Engine->SetSoundFrequencyById(id, 50);
        f.Engine->SetMasterVolume(50);
        f.Engine->GetMasterVolume();
        // Later calls that succeed do not clear the number: in the "CreateVoice" row the failure
        // comes first and is still there after the calls that follow it.
        EXPECT_EQ(f.Engine->LastError, c.error) << c.call;
        // A failed volume or frequency is noted in LastError but does not undo the preparing or
        // the copy; just a missing voice does.
        EXPECT_EQ(prepared, std::string(c.call) != "CreateVoice") << c.call;
        EXPECT_EQ(copy >= 0, std::string(c.call) != "DuplicateVoice") << c.call;
    }
}

// An effect of no samples (a zero-length WAV, or an Ogg image that decodes to nothing) cannot have a
// buffer: preparing it fails with the buffer error, it takes no voice, and playing it starts nothing.
TEST(SoundErrors, AnEffectWithoutSamplesGetsNoVoice) {
    FakeEngine f;
    std::vector<uint8_t> empty = ToneWav(300, 0);
    const int32_t id = f.Engine->AddSoundFromMemory(empty, "empty", static_cast<uint32_t>(empty.size()), 0);
    // Loading accepts the empty sound. The failure comes when a voice is asked for, so an id of 0
    // or more does not promise that the sound can be played.
    ASSERT_GE(id, 0);
    EXPECT_FALSE(f.Engine->PrepareSoundById(id, 0, 0));
    EXPECT_EQ(f.Engine->LastError, SoundErrBuffer);
    EXPECT_EQ(f.Device->VoiceCount(), 0u);
    EXPECT_EQ(f.Engine->PlaySoundExById(id, EffectAt(0, 0)), -1);
    EXPECT_EQ(f.Device->CountCalls("Play"), 0u);
}

TEST(SoundStreams, RingSizes) {
    // Part sizes must be a multiple of 4, one frame of 16-bit stereo. 100000 / 3 gives 33333 and
    // is refused. The last row is first cut to 1764000 bytes and 32 parts, which makes 55125, also
    // refused. Raising, cutting or rounding the size is no error by itself.
    const struct {
        uint32_t bytes, parts;
        bool ok;
        uint32_t bufferBytes, partCount, partSize;
    } table[] = {
        {100000, 3, false, 100000, 3, 33333}, // error 8
        {882000, 20, true, 882000, 20, 44100},
        {10, 1, true, 22000, 2, 11000},           // raised to the least ring in the fewest parts
        {176401, 4, true, 176400, 4, 44100},      // an odd size is rounded down
        {5000000, 40, false, 1764000, 32, 55125}, // not a multiple of 4
    };
    for (const auto &c : table) {
        FakeEngine f;
        std::vector<uint8_t> image = ToneOgg(440, 1000);
        const int32_t id = f.Engine->AddSoundFromMemory(image, "music", static_cast<uint32_t>(image.size()),
                                                        SoundGroupMusic);
        EXPECT_EQ(f.Engine->PrepareSoundById(id, c.bytes, c.parts), c.ok) << c.bytes;
        const TSound &s = *f.Engine->FindSound(id);
        // The adjusted sizes are kept even when the ring is refused, so a filled Ring does not
        // mean that there is a stream; the voice then has no part size.
        EXPECT_EQ(s.Ring.BufferBytes, c.bufferBytes);
        EXPECT_EQ(s.Ring.Parts, c.partCount);
        EXPECT_EQ(s.Ring.PartSize, c.partSize);
        EXPECT_EQ(f.Engine->LastError, c.ok ? 0 : SoundErrParts);
        EXPECT_EQ(f.VoiceOf(id).PartBytes, c.ok ? c.partSize : 0u);
    }
}

TEST(SoundStopping, StopAllAndRemove) {
    FakeEngine f;
    const int32_t a = f.Add(ToneWav(300, 100), "a");
    const int32_t b = f.Add(ToneWav(300, 100), "b");
    f.Engine->PlaySoundExById(a, EffectAt(0, 0));
    f.Engine->PlaySoundExById(b, EffectAt(0, 0));
    const int32_t copy = f.Engine->PlaySoundExById(a, EffectAt(0, 0, 300, IfPlayingNewInstance));
    f.Engine->StopAll();
    // The copy reports Stopped, not None: stopping it does not free it.
    for (int32_t id : {a, b, copy})
        EXPECT_EQ(f.Engine->GetSoundStatusById(id), SoundStatusStopped) << id;
    f.Engine->RemoveSound(f.Engine->FindSound(a));
    // The list holds loaded sounds; copies are kept elsewhere and do not count, so just "b" is
    // left.
    EXPECT_EQ(f.Engine->SoundList.Count, 1);
    EXPECT_EQ(f.Engine->FindSound(a), nullptr);
    // The copy keeps its own voice.
    EXPECT_EQ(f.Engine->GetSoundStatusById(copy), SoundStatusStopped);
    // The voices of "b" and of the copy. The voice of "a" is deleted with it, though the copy was
    // duplicated from it.
    EXPECT_EQ(f.Device->VoiceCount(), 2u);
}

} // namespace
