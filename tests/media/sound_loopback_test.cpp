// What the engine sounds like: the mix rendered into memory by an OpenAL loopback device (no sound card),
// measured.
#include "tests/support/sound_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t Rate = 44100;

struct Loopback {
    LoopbackAudioDevice *Device = nullptr;
    std::unique_ptr<TSounds> Engine;
    Loopback() {
        std::string error;
        auto device = OpenLoopbackAudioDevice(Rate, &error);
        EXPECT_TRUE(device) << error;
        Device = device.get();
        Engine = std::make_unique<TSounds>(std::move(device));
    }
    int32_t Add(std::vector<uint8_t> image, int32_t group = SoundGroupEffects, uint32_t bytes = 0,
                uint32_t parts = 0) {
        const uint32_t size = static_cast<uint32_t>(image.size());
        const int32_t id = Engine->AddSoundFromMemory(image, "sound", size, group);
        EXPECT_TRUE(Engine->PrepareSoundById(id, bytes, parts));
        return id;
    }
    // Renders `frames` frames of stereo (left, right, left, ...).
    std::vector<float> Render(size_t frames) {
        std::vector<float> out(frames * 2);
        Device->Render(out.data(), frames);
        return out;
    }
};

double Rms(const std::vector<float> &stereo, int channel) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = static_cast<size_t>(channel); i < stereo.size(); i += 2, ++n)
        sum += stereo[i] * stereo[i];
    return n == 0 ? 0 : std::sqrt(sum / n);
}

// Frames between rising zero crossings of the left channel, on average.
double Period(const std::vector<float> &stereo) {
    std::vector<size_t> crossings;
    for (size_t i = 2; i < stereo.size(); i += 2)
        if (stereo[i - 2] < 0 && stereo[i] >= 0)
            crossings.push_back(i / 2);
    if (crossings.size() < 2)
        return 0;
    return static_cast<double>(crossings.back() - crossings.front()) / (crossings.size() - 1);
}

TSoundParams Plain(int32_t volume = 100, int32_t frequency = 100) {
    TSoundParams r;
    r.Frequency = frequency;
    r.Volume = volume;
    r.NoPositioning = 1;
    return r;
}

TEST(SoundHeard, ALargerMapXIsLouderOnTheRight) {
    for (float x : {150.0f, -150.0f}) {
        Loopback l;
        const int32_t id = l.Add(ToneWav(440, Rate / 2, 1, Rate));
        l.Engine->SetListenerPosition(0, 0, 0);
        TSoundParams r = EffectAt(x, 0, 1000);
        r.MinDistance = 50;
        ASSERT_EQ(l.Engine->PlaySoundExById(id, r), id);
        l.Engine->CommitListener();
        const std::vector<float> out = l.Render(Rate / 4);
        const double left = Rms(out, 0), right = Rms(out, 1);
        EXPECT_GT(left + right, 0.01);
        if (x > 0)
            EXPECT_GT(right, 4 * left) << x;
        else
            EXPECT_GT(left, 4 * right) << x;
    }
}

TEST(SoundHeard, DistanceLowersTheLevelAndTheMaximumDistanceSilences) {
    const struct {
        float x;
        double level; // of the level at the minimum distance
    } table[] = {{50, 1.0}, {100, 0.5}, {200, 0.25}, {350, 0.0}};
    double nearLevel = 0;
    for (const auto &c : table) {
        Loopback l;
        const int32_t id = l.Add(ToneWav(440, Rate / 2, 1, Rate));
        TSoundParams r = EffectAt(c.x, 0, 300);
        r.MinDistance = 50;
        r.Loop = 1; // a looped sound starts beyond its range, but is not heard there
        ASSERT_EQ(l.Engine->PlaySoundExById(id, r), id);
        l.Engine->CommitListener();
        const double level = Rms(l.Render(Rate / 4), 1);
        if (c.x == 50)
            nearLevel = level;
        EXPECT_NEAR(level, nearLevel * c.level, 0.02 * nearLevel) << c.x;
    }
}

// A looped sound and the listener move after it started, one at a time: each move is heard, the listener's
// alone too, and the maximum distance silences the sound and lets it be heard again.
TEST(SoundHeard, EveryMoveOfASoundOrOfTheListenerReachesTheMix) {
    Loopback l;
    const int32_t id = l.Add(ToneWav(440, Rate / 2, 1, Rate));
    TSoundParams r = EffectAt(50, 0, 300);
    r.MinDistance = 50;
    r.Loop = 1;
    ASSERT_EQ(l.Engine->PlaySoundExById(id, r), id);
    l.Engine->CommitListener();
    const double nearLevel = Rms(l.Render(Rate / 8), 1);
    ASSERT_GT(nearLevel, 0.01);
    const struct {
        const char *What;
        float SoundX, ListenerX;
        double Level; // of the level at the minimum distance
    } moves[] = {{"the sound to 100", 100, 0, 0.5},
                 {"the listener to 50", 100, 50, 1.0},
                 {"the listener to -250", 100, -250, 0},
                 {"the listener to -100", 100, -100, 0.25},
                 {"the sound to 50", 50, -100, 1.0 / 3}};
    for (const auto &m : moves) {
        TSoundParams at = EffectAt(m.SoundX, 0, 300);
        l.Engine->ApplySoundParamsById(id, at, ParamPosition);
        l.Engine->SetListenerPosition(m.ListenerX, 0, 0);
        l.Engine->CommitListener();
        l.Render(4096); // a new gain fades in over the next block mixed
        const std::vector<float> out = l.Render(Rate / 8);
        EXPECT_NEAR(Rms(out, 0) + Rms(out, 1), nearLevel * m.Level, 0.03 * nearLevel) << m.What;
    }
}

// The listener walks to and fro across a looped sound's maximum distance, in small steps and in large
// ones, among other placed loops (silent, each with a range of its own): after every step the sound is
// heard exactly while the listener is within its range.
TEST(SoundHeard, AWalkingListenerHearsASoundExactlyWithinItsRange) {
    Loopback l;
    const int32_t id = l.Add(ToneWav(440, Rate / 2, 1, Rate));
    const int32_t other = l.Add(ToneWav(440, Rate / 2, 1, Rate));
    TSoundParams r = EffectAt(0, 0, 100);
    r.Loop = 1;
    ASSERT_EQ(l.Engine->PlaySoundExById(id, r), id);
    for (int k = 0; k < 30; ++k) {
        TSoundParams silent = EffectAt(static_cast<float>(k * 13 % 170 - 85), static_cast<float>(k % 5 * 7),
                                       static_cast<float>(20 + k * 7), IfPlayingNewInstance);
        silent.Loop = 1;
        silent.Volume = 0;
        ASSERT_GE(l.Engine->PlaySoundExById(other, silent), 0);
    }
    std::vector<float> walk;
    for (float x = 0; x < 130; x += 0.7f)
        walk.push_back(x);
    for (float x = 130; x > -130; x -= 2.3f)
        walk.push_back(x);
    for (float x = -130; x < 130; x += 37.9f)
        walk.push_back(x);
    walk.insert(walk.end(), {99.5f, 100.5f, -99.9f, 0, 250, 99, -101, 30});
    for (const float x : walk) {
        l.Engine->SetListenerPosition(x, 0, 0);
        l.Engine->CommitListener();
        l.Render(512); // a new gain fades in over the next block mixed
        const std::vector<float> out = l.Render(256);
        const bool heard = Rms(out, 0) + Rms(out, 1) > 1e-4;
        ASSERT_EQ(heard, std::fabs(x) <= 100) << "the listener at " << x;
    }
}

// A flood of copies of an effect: no more than the library's voices play at once, the copies beyond are
// not started, and once the flood has ended nothing holds a voice: round after round starts alike.
TEST(SoundHeard, AFloodOfEffectsKeepsToTheVoicesRoundAfterRound) {
    Loopback l;
    const int32_t id = l.Add(ToneWav(441, Rate / 10, 1, Rate));
    TSoundParams r = Plain();
    r.IfPlaying = IfPlayingNewInstance;
    for (int round = 0; round < 20; ++round) {
        for (int k = 0; k < 300; ++k)
            l.Engine->PlaySoundExById(id, r);
        int32_t playing = l.Engine->GetSoundStatusById(id) == SoundStatusPlaying ? 1 : 0;
        for (const auto &copy : l.Engine->Instances)
            playing += l.Engine->GetSoundStatus(copy.get()) == SoundStatusPlaying ? 1 : 0;
        EXPECT_GE(playing, 200) << "round " << round;
        EXPECT_LE(playing, 256) << "round " << round;
        EXPECT_EQ(static_cast<int32_t>(l.Engine->Instances.size()) + 1, playing)
            << "round " << round << ": copies made that could not start";
        l.Render(Rate / 5);
        l.Engine->FreeFinishedInstances();
        EXPECT_EQ(l.Engine->Instances.size(), 0u) << "round " << round;
        EXPECT_EQ(l.Engine->GetSoundStatusById(id), SoundStatusStopped) << "round " << round;
    }
}

// A copy that ends by itself is freed by the first frame after its end, whatever copies were stopped or
// moved before it: stopping one copy of many, or moving one towards its end, never hides another's end.
TEST(SoundHeard, CopiesThatEndAreFreedByTheNextFrameAfterOthersStopOrMove) {
    enum TAction { StopLong, StopShort, MoveLongToItsEnd };
    for (const TAction action : {StopLong, StopShort, MoveLongToItsEnd}) {
        Loopback l;
        const int32_t shortId = l.Add(ToneWav(441, Rate / 10, 1, Rate)); // 0.1 s
        const int32_t longId = l.Add(ToneWav(441, Rate, 1, Rate));       // 1 s
        TSoundParams r = Plain();
        r.IfPlaying = IfPlayingNewInstance;
        std::vector<int32_t> shortCopies, longCopies;
        for (const int32_t id : {shortId, longId}) {
            l.Engine->PlaySoundExById(id, r);
            for (int k = 0; k < 3; ++k)
                (id == shortId ? shortCopies : longCopies).push_back(l.Engine->PlaySoundExById(id, r));
        }
        const auto left = [&l] {
            std::vector<int32_t> ids;
            for (const auto &copy : l.Engine->Instances)
                ids.push_back(copy->Id);
            return ids;
        };
        for (int frame = 0; frame < 2; ++frame) {
            l.Render(Rate / 200);
            EXPECT_EQ(l.Engine->FreeFinishedInstances(), 0) << action;
        }
        std::vector<int32_t> expected = longCopies;
        if (action == StopShort) {
            l.Engine->StopSoundById(shortCopies[1]);
        } else if (action == StopLong) {
            l.Engine->StopSoundById(longCopies[1]);
            expected.erase(expected.begin() + 1);
        } else {
            TSoundParams near;
            near.StartPosition = 95; // 0.05 s before its end, before the short copies end
            l.Engine->ApplySoundParamsById(longCopies[1], near, ParamStartPosition);
            expected.erase(expected.begin() + 1);
        }
        l.Engine->FreeFinishedInstances();
        l.Render(Rate * 7 / 100); // the moved copy has ended, the short ones play
        l.Engine->FreeFinishedInstances();
        std::vector<int32_t> playing = shortCopies;
        if (action == StopShort)
            playing.erase(playing.begin() + 1);
        playing.insert(playing.end(), expected.begin(), expected.end());
        EXPECT_EQ(left(), playing) << action;
        l.Render(Rate / 5);
        l.Engine->FreeFinishedInstances();
        EXPECT_EQ(left(), expected) << action;
        for (const int32_t id : shortCopies)
            EXPECT_EQ(l.Engine->GetSoundStatusById(id), SoundStatusNone) << action;
    }
}

// What a sound is given while it does not play is heard from its start, before any commit; a sound that
// plays takes a new place at the commit, whether one sound moves or many move together.
TEST(SoundHeard, ChangesReachTheMixAtTheStartOrAtTheCommit) {
    struct TCase {
        const char *What;
        int Sounds;
    };
    for (const TCase &c : {TCase{"one sound", 1}, TCase{"twelve sounds", 12}}) {
        Loopback l;
        std::vector<int32_t> ids;
        TSoundParams right = EffectAt(50, 0, 1000);
        right.MinDistance = 50;
        right.Loop = 1;
        for (int k = 0; k < c.Sounds; ++k) {
            ids.push_back(l.Add(ToneWav(441, Rate / 2, 1, Rate)));
            ASSERT_EQ(l.Engine->PlaySoundExById(ids.back(), right), ids.back());
        }
        l.Engine->CommitListener();
        const std::vector<float> first = l.Render(Rate / 10);
        ASSERT_GT(Rms(first, 1), 4 * Rms(first, 0)) << c.What;
        const double level = Rms(first, 1);
        for (const int32_t id : ids)
            l.Engine->StopSoundById(id);
        l.Render(Rate / 10);

        // Started again on the left, at half the pitch and a lower volume: so from the first block mixed.
        TSoundParams left = right;
        left.X = -50;
        left.Frequency = 50;
        left.Volume = 50;
        for (const int32_t id : ids)
            ASSERT_EQ(l.Engine->PlaySoundExById(id, left), id);
        std::vector<float> out = l.Render(Rate / 10);
        EXPECT_GT(Rms(out, 0), 4 * Rms(out, 1)) << c.What << ": not on the left at its start";
        const double half = GainOfHundredthsDb(PercentToHundredthsDb(50)) * level;
        EXPECT_NEAR(Rms(out, 0), half, 0.05 * level) << c.What << ": not at the volume asked";
        EXPECT_NEAR(Period(out), 200, 2) << c.What << ": not at the pitch asked";

        // Moved back to the right while they play: heard there once committed, not before.
        for (const int32_t id : ids)
            l.Engine->ApplySoundParamsById(id, right, ParamPosition);
        out = l.Render(Rate / 20);
        EXPECT_GT(Rms(out, 0), 4 * Rms(out, 1)) << c.What << ": moved before the commit";
        l.Engine->CommitListener();
        l.Render(4096); // a new gain fades in over the next block mixed
        out = l.Render(Rate / 20);
        EXPECT_GT(Rms(out, 1), 4 * Rms(out, 0)) << c.What << ": not moved at the commit";
    }
}

// The largest step between two samples of the left channel, from `last` (the sample before) on.
float LargestStep(const std::vector<float> &stereo, float last) {
    float largest = 0;
    for (size_t i = 0; i < stereo.size(); i += 2) {
        largest = std::max(largest, std::fabs(stereo[i] - last));
        last = stereo[i];
    }
    return largest;
}

// The loudest sample of the left channel from frame `from` on.
float PeakFrom(const std::vector<float> &stereo, size_t from) {
    float peak = 0;
    for (size_t i = 2 * from; i < stereo.size(); i += 2)
        peak = std::max(peak, std::fabs(stereo[i]));
    return peak;
}

// A voice stopped while it is heard fades out over a few milliseconds of the mix instead of falling to
// silence in one sample, which clicks: an effect or a stream, stopped where it is, set back to its start
// or deleted with what it belongs to. To its owner it stops at once, and it can be started again at once.
TEST(SoundHeard, AVoiceCutWhileHeardFadesOutOverAFewMilliseconds) {
    enum class TCut { Stop, StopAtStart, Delete };
    for (const bool stream : {false, true}) {
        for (const TCut cut : {TCut::Stop, TCut::StopAtStart, TCut::Delete}) {
            const char *how = cut == TCut::Stop          ? "stopped"
                              : cut == TCut::StopAtStart ? "stopped at its start"
                                                         : "deleted";
            SCOPED_TRACE(std::string(stream ? "a stream, " : "an effect, ") + how);
            std::string error;
            std::unique_ptr<LoopbackAudioDevice> device = OpenLoopbackAudioDevice(Rate, &error);
            ASSERT_TRUE(device) << error;
            // A constant level, so that any step in the output is the cut's.
            AudioFormat format;
            format.Channels = stream ? 2 : 1;
            format.Rate = Rate;
            const std::vector<int16_t> level(Rate / 10 * format.Channels, 16384);
            const uint32_t bytes = static_cast<uint32_t>(level.size() * 2);
            const auto fill = [&](AudioVoice v) {
                for (uint32_t part = 0; part < 4; ++part)
                    ASSERT_TRUE(device->WriteStreamPart(v, part, level.data()));
            };
            AudioVoice v = 0;
            if (stream) {
                v = device->CreateStream(format, bytes, 4);
                fill(v);
            } else {
                v = device->CreateVoice(format, level.data(), bytes);
                device->SetPlaced(v, false);
                device->Commit();
            }
            ASSERT_NE(v, 0);
            ASSERT_TRUE(device->Play(v, true, AudioPlace::Software));
            std::vector<float> out(2 * (Rate / 20));
            device->Render(out.data(), Rate / 20);
            const float heard = out[out.size() - 2];
            ASSERT_GT(heard, 0.1f);

            if (cut == TCut::Delete)
                device->DeleteVoice(v);
            else if (cut == TCut::Stop)
                device->Stop(v);
            else
                device->StopAtStart(v);
            if (cut != TCut::Delete) {
                EXPECT_FALSE(device->IsPlaying(v)) << "still plays for its owner";
            }
            device->Render(out.data(), Rate / 20);
            // A ramp of 5 ms falls by 1/220 of the level a sample.
            EXPECT_LT(LargestStep(out, heard), heard / 50) << "cut in one step";
            EXPECT_GT(std::fabs(out[2 * (Rate / 500)]), heard / 4) << "not heard 2 ms after the cut";
            EXPECT_EQ(PeakFrom(out, Rate / 100), 0.0f) << "heard 10 ms after the cut";
            if (cut == TCut::Delete)
                continue;
            if (stream && cut == TCut::StopAtStart)
                fill(v);
            ASSERT_TRUE(device->Play(v, true, AudioPlace::Software));
            device->Render(out.data(), Rate / 20);
            // Started from its start it is heard at once; from within it (where it was stopped) the library
            // fades it in over the block it mixes first.
            if (stream || cut == TCut::StopAtStart) {
                EXPECT_NEAR(out[2], heard, heard / 100) << "not heard again at once";
            }
            EXPECT_NEAR(out[out.size() - 2], heard, heard / 100) << "not heard again at its level";
        }
    }
}

// At a level's end every sound is stopped at once: the mix fades out instead of falling silent in one
// sample.
TEST(SoundHeard, EverySoundStoppedAtOnceFadesOut) {
    Loopback l;
    for (int k = 0; k < 12; ++k) {
        const int32_t id = l.Add(ToneWav(110 + 37 * k, Rate, 1, Rate, 0.15));
        ASSERT_EQ(l.Engine->PlaySoundExById(id, Plain()), id);
    }
    l.Engine->CommitListener();
    const std::vector<float> before = l.Render(Rate / 20);
    const float within = LargestStep(before, before[0]);
    l.Engine->StopAll();
    const std::vector<float> after = l.Render(Rate / 20);
    EXPECT_LE(LargestStep(after, before[before.size() - 2]), within)
        << "a step larger than any of the sounds";
    EXPECT_EQ(PeakFrom(after, Rate / 100), 0.0f);
}

TEST(SoundHeard, MinusSixHundredTwoHundredthsOfADecibelHalvesTheAmplitude) {
    Loopback l;
    const int32_t loud = l.Add(ToneWav(440, Rate * 2, 1, Rate));
    ASSERT_EQ(l.Engine->PlaySoundExById(loud, Plain()), loud);
    l.Engine->CommitListener();
    const double full = Rms(l.Render(Rate / 4), 0);
    // A new gain fades in over the next block mixed: listen after it.
    l.Device->SetVolume(l.Engine->FindSound(loud)->Buffer, -602);
    l.Render(4096);
    const double half = Rms(l.Render(Rate / 8), 0);
    EXPECT_GT(full, 0.05);
    EXPECT_NEAR(half / full, 0.5, 0.01);
    // A volume of 50 % is -502 hundredths of a decibel.
    l.Engine->SetSoundVolumeById(loud, 50);
    l.Render(4096);
    const double fifty = Rms(l.Render(Rate / 8), 0);
    EXPECT_NEAR(fifty / full, std::pow(10.0, -502 / 2000.0), 0.01);
}

TEST(SoundHeard, TwiceTheFrequencyHalvesThePeriod) {
    Loopback l;
    const int32_t id = l.Add(ToneWav(441, Rate, 1, Rate));
    ASSERT_EQ(l.Engine->PlaySoundExById(id, Plain()), id);
    l.Engine->CommitListener();
    const double normal = Period(l.Render(Rate / 4));
    EXPECT_NEAR(normal, 100, 0.5);
    l.Engine->StopSoundById(id);
    ASSERT_EQ(l.Engine->PlaySoundExById(id, Plain(100, 200)), id);
    l.Engine->CommitListener();
    EXPECT_NEAR(Period(l.Render(Rate / 4)), normal / 2, 0.5);
}

// Several devices at once (the game's and a test's, or the stepped clock's beside the system's), each
// opened after others were closed: every call reaches its own device's mix, and only its own.
TEST(SoundHeard, EachOfSeveralDevicesHearsOnlyItsOwnSounds) {
    const auto start = [](Loopback &l, double hz) {
        const int32_t id = l.Add(ToneWav(hz, Rate, 1, Rate));
        EXPECT_EQ(l.Engine->PlaySoundExById(id, Plain()), id);
        l.Engine->CommitListener();
    };
    auto low = std::make_unique<Loopback>();
    for (int round = 0; round < 3; ++round) {
        Loopback high, quiet; // opened where the previous round's were
        start(*low, 441);
        start(high, 882);
        EXPECT_NEAR(Period(high.Render(Rate / 8)), 50, 0.5) << round;
        EXPECT_NEAR(Period(low->Render(Rate / 8)), 100, 0.5) << round;
        EXPECT_LT(Rms(quiet.Render(Rate / 8), 0), 1e-6) << round;
        low->Engine->StopAll();
        low->Render(Rate / 100); // what was cut fades out
        EXPECT_LT(Rms(low->Render(Rate / 8), 0), 1e-6) << round;
        EXPECT_GT(Rms(high.Render(Rate / 8), 0), 0.05) << round;
    }
}

// An effect counts as playing until the mix reaches its end, and from then on no longer: at its own
// pitch and at half of it, from a later start, and with its pitch raised while it plays. Asked after
// every 10 ms of output, as the game's frames ask.
TEST(SoundHeard, AnEffectPlaysUntilTheMixReachesItsEnd) {
    struct TCase {
        const char *What;
        int32_t Frequency;
        uint16_t Start;     // hundredths of a second
        int32_t ChangedTo;  // the frequency after 0.1 s, 0 unchanged
        int32_t EndsAtStep; // 10-ms steps of output
    };
    const TCase cases[] = {
        {"at its own pitch", 100, 0, 0, 50},
        {"at half its pitch", 50, 0, 0, 100},
        {"from 0.2 s on", 100, 20, 0, 30},
        {"at half its pitch, then its own from 0.1 s on", 50, 0, 100, 55},
    };
    for (const TCase &c : cases) {
        Loopback l;
        const int32_t id = l.Add(ToneWav(441, Rate / 2, 1, Rate));
        TSoundParams r = Plain(100, c.Frequency);
        r.StartPosition = c.Start;
        ASSERT_EQ(l.Engine->PlaySoundExById(id, r), id) << c.What;
        l.Engine->CommitListener();
        int32_t endedAt = -1;
        for (int32_t step = 1; step <= 150; ++step) {
            l.Render(441);
            if (step == 10 && c.ChangedTo != 0)
                l.Engine->SetSoundFrequencyById(id, static_cast<uint32_t>(c.ChangedTo));
            const bool playing = l.Engine->GetSoundStatusById(id) == SoundStatusPlaying;
            if (endedAt < 0 && !playing)
                endedAt = step;
            EXPECT_TRUE(endedAt < 0 || !playing) << c.What << ": plays again at step " << step;
        }
        EXPECT_NEAR(endedAt, c.EndsAtStep, 1) << c.What;
    }
}

// Plays a track through a ring of 4 parts of 2750 frames, refilling it after each 10 ms of output as
// the game's ticks do, except while `gap` says the game is busy; answers the output. The track must
// count as playing while its first `playing` frames are heard.
std::vector<float> StreamTrack(Loopback &l, int32_t id, size_t frames, size_t playing, size_t gapFrom = 0,
                               size_t gapFrames = 0, uint32_t ifPlaying = IfPlayingKeep) {
    TSoundParams r;
    r.IfPlaying = ifPlaying;
    r.Frequency = r.Volume = 100;
    EXPECT_EQ(l.Engine->PlaySoundExById(id, r), id);
    std::vector<float> out;
    for (size_t done = 0; done < frames; done += 441) {
        const std::vector<float> block = l.Render(441);
        out.insert(out.end(), block.begin(), block.end());
        const bool busy = gapFrames > 0 && done >= gapFrom && done < gapFrom + gapFrames;
        if (!busy)
            l.Engine->UpdateStreams();
        if (done + 441 <= playing) {
            EXPECT_EQ(l.Engine->GetSoundStatusById(id), SoundStatusPlaying) << "at frame " << done;
        }
    }
    return out;
}

TEST(SoundHeard, AStreamedTrackIsItsWholeDecodeSampleForSample) {
    const std::vector<uint8_t> ogg = ToneOgg(330, Rate * 2 + 1234);
    const std::vector<int16_t> whole = DecodeWhole(ogg);
    Loopback l;
    const int32_t id = l.Add(ogg, SoundGroupMusic, 44000, 4);
    ASSERT_EQ(l.Engine->FindSound(id)->Ring.PartSize, 11000u);
    // Over 32 laps of the ring, and its silent tail.
    const std::vector<float> out = StreamTrack(l, id, whole.size() / 2 + 4 * 2750, whole.size() / 2);
    ASSERT_GE(out.size(), whole.size());
    size_t differ = 0;
    for (size_t i = 0; i < whole.size(); ++i)
        differ += std::lround(out[i] * 32768.0f) != whole[i] ? 1 : 0;
    EXPECT_EQ(differ, 0u);
    for (size_t i = whole.size(); i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
    // It stopped once its last sample was heard: the silence the ring holds after it is not waited for.
    EXPECT_EQ(l.Engine->GetSoundStatusById(id), SoundStatusStopped);
}

TEST(SoundHeard, AnUnderrunPausesTheTrackWithoutEndingIt) {
    const std::vector<uint8_t> ogg = ToneOgg(330, Rate * 2);
    const std::vector<int16_t> whole = DecodeWhole(ogg);
    Loopback l;
    const int32_t id = l.Add(ogg, SoundGroupMusic, 44000, 4);
    // No refill for a third of a second (three laps of the ring run dry), then the game goes on.
    const std::vector<float> out = StreamTrack(l, id, Rate * 2 + Rate, Rate * 2, Rate / 2, Rate / 3);
    // What was heard, without the silence of the wait, is the whole track.
    std::vector<int16_t> heard;
    size_t silent = 0;
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        if (out[i] == 0 && out[i + 1] == 0) {
            ++silent;
            continue;
        }
        heard.push_back(static_cast<int16_t>(std::lround(out[i] * 32768.0f)));
        heard.push_back(static_cast<int16_t>(std::lround(out[i + 1] * 32768.0f)));
    }
    EXPECT_GT(silent, Rate / 4);
    ASSERT_GE(heard.size(), whole.size() - 200);
    size_t differ = 0;
    for (size_t i = 0; i < heard.size() && i < whole.size(); ++i)
        differ += heard[i] != whole[i] ? 1 : 0;
    EXPECT_EQ(differ, 0u);
}

} // namespace

// Copies of an effect come and go; a new copy over a source that an old one left sounds as asked, not as
// the old one was left: its pitch, its level and its place all reach the mix.
TEST(SoundHeard, ACopyOnASourceLeftByAnotherSoundsAsAsked) {
    Loopback l;
    const int32_t id = l.Add(ToneWav(441, Rate / 10, 1, Rate));
    l.Engine->SetListenerPosition(0, 0, 0);
    TSoundParams asked = EffectAt(50, 0, 1000, IfPlayingNewInstance);
    asked.MinDistance = 50;
    // How the sound itself is heard so.
    ASSERT_EQ(l.Engine->PlaySoundExById(id, asked), id);
    l.Engine->CommitListener();
    const std::vector<float> expected = l.Render(Rate / 20);
    l.Engine->StopSoundById(id);
    ASSERT_GT(Rms(expected, 1), 4 * Rms(expected, 0));

    TSoundParams other = asked;
    other.X = -100;
    other.Frequency = 50;
    other.Volume = 50;
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(l.Engine->PlaySoundExById(id, Plain()), id);
        for (int k = 0; k < 4; ++k)
            ASSERT_GE(l.Engine->PlaySoundExById(id, round == 0 ? other : asked), 0);
        l.Engine->StopSoundById(id);
        l.Engine->CommitListener();
        const std::vector<float> out = l.Render(Rate / 20);
        if (round == 1) {
            std::vector<float> right(out);
            for (size_t i = 0; i + 1 < right.size(); i += 2)
                right[i] = right[i + 1];
            EXPECT_NEAR(Period(right), 100, 2) << "not the pitch of the copies before";
            EXPECT_GT(Rms(out, 1), 4 * Rms(out, 0)) << "heard on the right";
            EXPECT_NEAR(Rms(out, 1), 4 * Rms(expected, 1), 0.1 * Rms(expected, 1)) << "at the level asked";
        }
        l.Render(Rate / 2); // every copy ends
        ASSERT_EQ(l.Engine->FreeFinishedInstances(), 4);
    }
}

// A track asked to start again while it plays (or played again after it was stopped) is heard from its
// first sample at once, as it was the first time: nothing of the old ring and no silence comes first. The
// old one only fades out over the first 5 ms (it was cut while heard).
TEST(SoundHeard, ATrackStartedAgainIsHeardFromItsFirstSample) {
    const std::vector<uint8_t> ogg = ToneOgg(330, Rate);
    const std::vector<int16_t> whole = DecodeWhole(ogg);
    for (const bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst ? "stopped, then played" : "restarted while it plays");
        Loopback l;
        const int32_t id = l.Add(ogg, SoundGroupMusic, 44000, 4);
        StreamTrack(l, id, Rate / 3, Rate / 3); // well into the track, the ring full
        if (stopFirst)
            l.Engine->StopSoundById(id);
        const std::vector<float> out = StreamTrack(l, id, Rate / 10, Rate / 10, 0, 0, IfPlayingRestart);
        const size_t fade = 2 * (Rate / 200);
        size_t firstDiffer = out.size();
        for (size_t i = fade; i < out.size() && i < whole.size(); ++i)
            if (std::lround(out[i] * 32768.0f) != whole[i]) {
                firstDiffer = i;
                break;
            }
        EXPECT_EQ(firstDiffer, out.size()) << "differs from frame " << firstDiffer / 2;
        // Before: the track from its start, and what is left of the old one fading.
        for (size_t i = 0; i < fade; ++i)
            ASSERT_NEAR(out[i] * 32768.0f, whole[i],
                        0.6 * 32768 * (1.0 - static_cast<double>(i / 2) / (fade / 2)) + 1)
                << "frame " << i / 2;
    }
}

// Copies stopped by the game are freed by the next look for finished copies, while those that play on
// (long, and surely still playing by the device's clock) are kept; after a render, ended ones go too.
TEST(SoundHeard, StoppedCopiesAreFreedAndPlayingOnesKept) {
    Loopback l;
    const int32_t longSound = l.Add(ToneWav(441, Rate, 1, Rate));
    const int32_t shortSound = l.Add(ToneWav(441, Rate / 100, 1, Rate));
    TSoundParams r = Plain();
    r.IfPlaying = IfPlayingNewInstance;
    ASSERT_EQ(l.Engine->PlaySoundExById(longSound, r), longSound);
    std::vector<int32_t> copies;
    for (int k = 0; k < 4; ++k)
        copies.push_back(l.Engine->PlaySoundExById(longSound, r));
    l.Render(441);
    EXPECT_EQ(l.Engine->FreeFinishedInstances(), 0);
    l.Engine->StopSoundById(copies[1]);
    l.Engine->StopSoundById(copies[3]);
    l.Engine->StopSoundById(copies[3]);
    EXPECT_EQ(l.Engine->FreeFinishedInstances(), 2);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(l.Engine->GetSoundStatusById(copies[k]), k % 2 == 1 ? SoundStatusNone : SoundStatusPlaying)
            << k;
    // A short copy ends by itself within the next render.
    ASSERT_EQ(l.Engine->PlaySoundExById(shortSound, r), shortSound);
    const int32_t shortCopy = l.Engine->PlaySoundExById(shortSound, r);
    l.Engine->StopSoundById(copies[0]);
    l.Render(2 * 441);
    EXPECT_EQ(l.Engine->FreeFinishedInstances(), 2);
    EXPECT_EQ(l.Engine->GetSoundStatusById(shortCopy), SoundStatusNone);
    EXPECT_EQ(l.Engine->GetSoundStatusById(copies[2]), SoundStatusPlaying);
}

// A one-shot placed sound whose range shrinks below its distance falls silent without being stopped
// (only a move of the listener stops it); the listener then walks back into the new range before any
// such stop: it is heard again.
TEST(SoundHeard, AOneShotPutOutOfItsRangeIsHeardAgainWhenTheListenerComesBack) {
    Loopback l;
    const int32_t id = l.Add(ToneWav(440, 2 * Rate, 1, Rate));
    TSoundParams r = EffectAt(80, 0, 300);
    r.MinDistance = 50;
    ASSERT_EQ(l.Engine->PlaySoundExById(id, r), id);
    const auto heard = [&l] {
        l.Engine->CommitListener();
        l.Render(512); // a new gain fades in over the next block mixed
        const std::vector<float> out = l.Render(256);
        return Rms(out, 0) + Rms(out, 1) > 1e-4;
    };
    ASSERT_TRUE(heard());
    r.MaxDistance = 50;
    l.Engine->ApplySoundParamsById(id, r, ParamMaxDistance);
    EXPECT_FALSE(heard());
    l.Engine->SetListenerPosition(40, 0, 0);
    EXPECT_TRUE(heard());
    EXPECT_EQ(l.Engine->GetSoundStatusById(id), SoundStatusPlaying);
}
