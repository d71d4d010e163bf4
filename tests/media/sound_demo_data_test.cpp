// The demo data's sounds and music, as the game loads them.
#include "tests/support/sound_fixture.h"

#include "core/game_state.h"
#include "media/sound.h"
#include "tools/lib/mix_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace {

const std::string DemoData = std::string(DUSKVORTH_BINARY_DIR) + "/data/";

TEST(DemoSounds, StartUpLoadsEverySoundOfTheCatalogue) {
    DataPath = DemoData;
    PakPath = DemoData;
    SoundEnabled = SoundsFromPaks = 1;
    std::string error;
    std::unique_ptr<LoopbackAudioDevice> device = OpenLoopbackAudioDevice(44100, &error);
    ASSERT_TRUE(device) << error;
    SoundsInit(std::move(device));
    ASSERT_TRUE(SoundSystem);
    EXPECT_EQ(SoundSystem->LastError, 0);
    // Nothing failed to prepare: every entry of the archive is there, each with its buffer.
    TSounds probe(std::make_unique<FakeAudioDevice>());
    probe.LoadSoundPak(PakPath + "03");
    EXPECT_EQ(SoundSystem->SoundList.Count, probe.SoundList.Count);
    for (const TSound &s : SoundSystem->SoundList.Items)
        EXPECT_NE(s.Buffer, 0) << s.Name;
    std::string missing;
    for (const TCatalogueName &c : CatalogueNames())
        if (*c.Handle < 0)
            missing += " \"" + c.Name + "\"";
    EXPECT_EQ(missing, "") << "not in the demo data";
    EXPECT_EQ(SoundSystem->FindSound(MenuSounds.Logos)->Group, SoundGroupMusic);
    EXPECT_EQ(SoundSystem->FindSound(MenuSounds.Logos)->Ring.PartSize, 44100u);
}

// The samples of every sound of the archive, by name.
std::vector<std::pair<std::string, std::vector<int16_t>>> ArchiveSamples() {
    FakeAudioDevice *device = new FakeAudioDevice;
    TSounds engine{std::unique_ptr<AudioDevice>(device)};
    engine.LoadSoundPak(DemoData + "03");
    std::vector<std::pair<std::string, std::vector<int16_t>>> out;
    for (TSound &s : engine.SoundList.Items) {
        if (s.Group != SoundGroupEffects || !engine.PrepareSound(&s, 0, 0))
            continue;
        const std::vector<uint8_t> &bytes = device->Get(s.Buffer)->Samples;
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        out.push_back({s.Name, samples});
    }
    return out;
}

TEST(DemoSounds, EachSoundIsItsOwnShortAndLoopsHaveNoSeam) {
    const std::set<std::string> loops = {"Gate Loop",  "Magnet ActiveLoop", "Ghost", "FireBall Loop",
                                         "River Loop", "Trees Loop",        "Heart", "Zemtras"};
    std::set<std::vector<int16_t>> seen;
    size_t loopsChecked = 0;
    for (const auto &[name, samples] : ArchiveSamples()) {
        EXPECT_TRUE(seen.insert(samples).second) << name << " sounds like another";
        const double seconds = samples.size() / 22050.0;
        EXPECT_GT(seconds, 0.02) << name;
        EXPECT_LT(seconds, 2.5) << name;
        // Every sound is heard, K-weighted and gated as the game's loudness is measured; footsteps, heard
        // all the time from every hero, stand well below the rest.
        const bool step = name.find("_Walk") != std::string::npos;
        const double loudness = MeasureMix(samples.data(), samples.size(), 1, 22050).LoudnessDb;
        EXPECT_GT(loudness, step ? -44.0 : -36.0) << name << " is too quiet";
        if (loops.count(name) != 0) {
            // The step from the end back to the start is no larger than the loudest step inside.
            int largest = 0;
            for (size_t i = 1; i < samples.size(); ++i)
                largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
            EXPECT_LE(std::abs(samples.front() - samples.back()), largest) << name;
            ++loopsChecked;
        }
    }
    EXPECT_EQ(loopsChecked, loops.size());
}

// A level mixes up to 40 voices over its music: every sound leaves headroom below full scale, the most
// for those many heroes and beasts make at once in a fight.
TEST(DemoSounds, EverySoundLeavesTheHeadroomOfAFight) {
    const std::set<std::string> beasts = {
        "Rat",          "Rat_Death",     "Frog",           "Frog_Death",      "Bat",   "Bat_Whistle",
        "Spider_Death", "Spider_Attack", "Scorpion_Death", "Scorpion_Attack", "Ghost", "Snake"};
    const auto hero = [](const std::string &name, const char *what) {
        return name.size() > 3 && name[0] == 'H' && name[2] == '_' &&
               name.compare(3, std::strlen(what), what) == 0;
    };
    struct Class {
        const char *What;
        double MaxDb; // peak, dB of full scale
        size_t Seen = 0;
    };
    Class cries{"cries", -13}, steps{"footsteps", -18}, beastly{"beasts", -8}, rest{"other effects", -4};
    for (const auto &[name, samples] : ArchiveSamples()) {
        Class &c = hero(name, "Walk") ? steps
                   : hero(name, "Fight") || hero(name, "Au") || hero(name, "He") || hero(name, "Death")
                       ? cries
                   : beasts.count(name) != 0 ? beastly
                                             : rest;
        int peak = 0;
        for (int16_t v : samples)
            peak = std::max(peak, std::abs(int{v}));
        EXPECT_LE(20 * std::log10(peak / 32768.0), c.MaxDb) << name << " (" << c.What << ")";
        ++c.Seen;
    }
    for (const Class *c : {&cries, &steps, &beastly, &rest})
        EXPECT_GT(c->Seen, 0u) << c->What;
}

// The samples of an Ogg Vorbis entry of an archive ("02" the music's, "03" the sounds'), decoded whole;
// none when it is not there.
std::vector<int16_t> OggSamples(const std::string &archive, const std::string &name, TWaveFormat &format) {
    TSounds engine(std::make_unique<FakeAudioDevice>());
    engine.LoadSoundPak(DemoData + archive);
    for (TSound &s : engine.SoundList.Items)
        if (s.Name == name && engine.DecodeWholeOgg(&s, format)) {
            std::vector<int16_t> samples(s.SampleBytes / 2);
            std::memcpy(samples.data(), s.Source.Data.data() + 44, samples.size() * 2);
            return samples;
        }
    return {};
}

// No single sound is heard louder than the music the game plays at its default volume (the menu's
// track, as loud as every other track as heard): a level, whatever it holds, sounds about as loud as the
// menus and as any other level. The sounds are played at the full effects volume, the music at 55 %.
TEST(DemoSounds, NoSoundIsHeardLouderThanTheMusic) {
    TWaveFormat format;
    const std::vector<int16_t> track = OggSamples("02", "menu", format);
    ASSERT_FALSE(track.empty());
    const double heard = MeasureMix(track.data(), track.size() / 2, 2, format.SamplesPerSec).LoudnessDb +
                         PercentToHundredthsDb(55) / 100.0;
    size_t checked = 0;
    for (const auto &[name, samples] : ArchiveSamples()) {
        EXPECT_LE(MeasureMix(samples.data(), samples.size(), 1, 22050).LoudnessDb, heard)
            << name << " is louder than the music, heard at " << heard << " dB";
        ++checked;
    }
    EXPECT_GT(checked, 300u);
    // The logo screens' music, before the menus, is a menu sound as well: the menus' music that follows
    // comes in neither much softer nor louder.
    const std::vector<int16_t> logos = OggSamples("03", "Logos", format);
    ASSERT_FALSE(logos.empty());
    const double logosDb = MeasureMix(logos.data(), logos.size() / 2, 2, format.SamplesPerSec).LoudnessDb;
    EXPECT_LE(logosDb, heard) << "the logo screens' music";
    EXPECT_GE(logosDb, heard - 3) << "the logo screens' music";
}

// The music plays under the effects: its peaks leave room for them.
TEST(DemoMusic, TracksLeaveHeadroom) {
    TSounds engine(std::make_unique<FakeAudioDevice>());
    engine.LoadSoundPak(DemoData + "02");
    size_t checked = 0;
    for (TSound &s : engine.SoundList.Items) {
        if (s.Name != "menu" && s.Name != "track03" && s.Name != "rocks")
            continue;
        TWaveFormat format;
        ASSERT_TRUE(engine.DecodeWholeOgg(&s, format)) << s.Name;
        std::vector<int16_t> samples(s.SampleBytes / 2);
        std::memcpy(samples.data(), s.Source.Data.data() + 44, samples.size() * 2);
        int peak = 0;
        for (int16_t v : samples)
            peak = std::max(peak, std::abs(int{v}));
        EXPECT_LE(20 * std::log10(peak / 32768.0), -2.0) << s.Name;
        ++checked;
    }
    EXPECT_EQ(checked, 3u);
}

// The menu's track (also the results screen's), the worlds' themes and their other tracks sound about as
// loud as each other as the game plays them (the tracks beside a theme at 65 % of the music volume):
// leaving a level for the results, or one track following another, does not jump louder or softer.
// Loudness K-weighted and gated, as broadcasters measure it.
TEST(DemoMusic, EveryTrackAboutAsLoudAsTheGamePlaysIt) {
    TSounds engine(std::make_unique<FakeAudioDevice>());
    engine.LoadSoundPak(DemoData + "02");
    double softest = 0, loudest = -200;
    std::string softestName, loudestName, all;
    for (TSound &s : engine.SoundList.Items) {
        TWaveFormat format;
        ASSERT_TRUE(engine.DecodeWholeOgg(&s, format)) << s.Name;
        ASSERT_EQ(format.Channels, 2) << s.Name;
        std::vector<int16_t> samples(s.SampleBytes / 2);
        std::memcpy(samples.data(), s.Source.Data.data() + 44, samples.size() * 2);
        const MixMeasure m = MeasureMix(samples.data(), samples.size() / 2, 2, format.SamplesPerSec);
        const bool fullVolume = s.Name == "menu" || s.Name == "wood" || s.Name == "rocks";
        const double heard = m.LoudnessDb + (fullVolume ? 0 : PercentToHundredthsDb(65) / 100.0);
        all += s.Name + " " + std::to_string(heard) + " dB\n";
        if (heard < softest || softestName.empty()) {
            softest = heard;
            softestName = s.Name;
        }
        if (heard > loudest) {
            loudest = heard;
            loudestName = s.Name;
        }
    }
    EXPECT_LE(loudest - softest, 3.0)
        << loudestName << " " << loudest << " dB, " << softestName << " " << softest << " dB\n"
        << all;
}

TEST(DemoMusic, FourteenTracksOfTwentyToSixtySeconds) {
    const char *names[] = {"menu",    "rocks",   "track02", "track03", "track04", "track06", "track07",
                           "track09", "track12", "track14", "track15", "track18", "track19", "wood"};
    FakeEngine f;
    TSoundParams r;
    r.Frequency = r.Volume = 100;
    for (int32_t i = 0; i < 14; ++i) {
        const int32_t id = f.Engine->LoadSoundFromPak(DemoData + "02", i, r, 1, 100000, 40000, 176400, 4, 1);
        ASSERT_GE(id, 0) << names[i];
        const TSound &s = *f.Engine->FindSound(id);
        EXPECT_EQ(s.Name, names[i]);
        EXPECT_GE(s.Length, 2000) << names[i];
        EXPECT_LE(s.Length, 6000) << names[i];
        EXPECT_EQ(f.VoiceOf(id).Format.Channels, 2) << names[i];
        EXPECT_EQ(f.VoiceOf(id).Format.Rate, 44100u) << names[i];
        f.Engine->StopSoundById(id); // and it is gone
        EXPECT_EQ(f.Engine->FindSound(id), nullptr);
    }
    EXPECT_EQ(f.Engine->LoadSoundFromPak(DemoData + "02", 14, r, 1, 100000, 40000, 176400, 4, 1), -1);
}

// The menu's track plays again as soon as it ends: the loop holds no silence, neither inside the track
// nor where its end meets its start.
TEST(DemoMusic, TheMenuTrackLoopsWithoutASilence) {
    TWaveFormat format;
    const std::vector<int16_t> samples = OggSamples("02", "menu", format);
    ASSERT_FALSE(samples.empty());
    ASSERT_EQ(format.Channels, 2);
    // Windows of 10 ms, silent below -60 dB of full scale; a silence at the end goes on at the start.
    const size_t window = 2 * format.SamplesPerSec / 100;
    std::vector<bool> silent;
    for (size_t at = 0; at + window <= samples.size(); at += window) {
        double power = 0;
        for (size_t i = at; i < at + window; ++i)
            power += static_cast<double>(samples[i]) * samples[i];
        silent.push_back(std::sqrt(power / window) < 32768 * 0.001);
    }
    size_t longest = 0, run = 0;
    for (size_t k = 0; k < 2 * silent.size(); ++k) {
        run = silent[k % silent.size()] ? run + 1 : 0;
        longest = std::max(longest, std::min(run, silent.size()));
    }
    EXPECT_LT(longest * 10, 50u) << "ms of silence";
}

} // namespace
