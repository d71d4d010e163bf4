// The catalogue: every sound the game plays by name, loaded at start-up from the sound archive or from
// loose files.
#include "tests/support/sound_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/sound_writers.h"

#include "core/debug_form.h"
#include "core/game_state.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A data folder whose sound archive holds the given sounds; the game's paths point at it.
struct SoundData {
    TempDir Dir;
    FakeAudioDevice *Device = nullptr;
    explicit SoundData(const std::vector<SoundPakEntry> &entries) {
        DataPath = Dir.Path();
        PakPath = DataPath;
        SoundsFromPaks = 1;
        SoundEnabled = 1;
        std::vector<uint8_t> pak;
        EXPECT_TRUE(BuildSoundPak(entries, pak));
        EXPECT_TRUE(WriteFileAtomic(Dir.File("03"), pak.data(), pak.size()));
    }
    void Init() {
        auto device = std::make_unique<FakeAudioDevice>();
        Device = device.get();
        SoundsInit(std::move(device));
    }
};

SoundPakEntry Effect(const std::string &name, double hz = 440) {
    return {name, ToneWav(hz, 500), SoundPakWav, 0, 2};
}

TEST(SoundCatalogue, ArchiveSoundsAreFoundByNameInAnyCase) {
    std::vector<SoundPakEntry> entries = {Effect("GATE LOOP"), Effect("H2_0b"),  Effect("H7_boost_vision"),
                                          Effect("h1_au"),     Effect("Select"), Effect("Heart")};
    entries.push_back({"Logos", ToneOgg(300, 44100), SoundPakOgg, 1, 100});
    // An entry that cannot be prepared is removed: its name is no longer found.
    std::vector<uint8_t> broken = ToneOgg(300, 2000);
    broken.resize(80);
    entries.push_back({"Nothing", broken, SoundPakOgg, 0, 1});
    SoundData data(entries);
    InMenu = 0;
    data.Init();
    ASSERT_TRUE(SoundSystem);
    EXPECT_EQ(SoundEnabled, 1);
    EXPECT_EQ(InMenu, 1);
    EXPECT_EQ(SoundSystem->SoundList.Count, 7);
    EXPECT_EQ(EffectSounds.GateLoop, 0);
    EXPECT_EQ(EffectSounds.HeroVoices[2][0][1], 1);
    EXPECT_EQ(HeroSounds.Heroes[7].Boosts[5], 2);
    EXPECT_EQ(HeroSoundSet(1).Au, 3);
    EXPECT_EQ(MenuSounds.Select, 4);
    EXPECT_EQ(EffectSounds.Heart, 5);
    EXPECT_EQ(MenuSounds.Logos, 6);
    EXPECT_EQ(EffectSounds.Nothing, -1);
    EXPECT_EQ(EffectSounds.GateLoop, FindPakSound("gate loop"));
    EXPECT_EQ(FindPakSound("Gate Loop"), -1) << "the name asked for is lower case already";
    // The logo music is a stream of ten parts.
    EXPECT_EQ(SoundSystem->FindSound(MenuSounds.Logos)->Ring.PartSize, 44100u);
    EXPECT_EQ(HeroSounds.Loaded, 1);
    EXPECT_EQ(EffectSounds.Loaded, 1);
    // Loaded once: a second call changes nothing.
    EffectSounds.GateLoop = 77;
    LoadGameSounds();
    EXPECT_EQ(EffectSounds.GateLoop, 77);
}

TEST(SoundCatalogue, VoicesAreThePhrasesAndTheBoostAnnouncements) {
    std::vector<SoundPakEntry> entries;
    for (const std::string name : {"H1_0a", "H3_9b", "H5_boost_mana", "H1_Au", "H1_Heee"})
        entries.push_back(Effect(name));
    SoundData data(entries);
    data.Init();
    EXPECT_TRUE(IsVoiceSound(EffectSounds.HeroVoices[1][0][0]));
    EXPECT_TRUE(IsVoiceSound(EffectSounds.HeroVoices[3][9][1]));
    EXPECT_TRUE(IsVoiceSound(HeroSounds.Heroes[5].Boosts[2]));
    EXPECT_FALSE(IsVoiceSound(HeroSounds.Heroes[1].Au));
    EXPECT_FALSE(IsVoiceSound(HeroSounds.Heroes[1].Heee));
}

TEST(SoundCatalogue, LooseFilesWithoutPaks) {
    TempDir dir;
    DataPath = dir.Path();
    ASSERT_TRUE(MakeDir(dir.File("sounds")));
    for (const char *name : {"Gate Loop", "select", "H4_Magic 02"}) {
        const std::vector<uint8_t> wav = ToneWav(440, 300);
        ASSERT_TRUE(
            WriteFileAtomic(dir.File(std::string("sounds/") + name + ".wav"), wav.data(), wav.size()));
    }
    SoundsFromPaks = 0;
    SoundEnabled = 1;
    SoundsInit(std::make_unique<FakeAudioDevice>());
    ASSERT_TRUE(SoundSystem);
    EXPECT_GE(EffectSounds.GateLoop, 0);
    EXPECT_GE(MenuSounds.Select, 0); // the folder and the file are found whatever their letter case
    EXPECT_GE(HeroSounds.Heroes[4].Magic02, 0);
    EXPECT_EQ(EffectSounds.Heart, -1); // no file
    EXPECT_EQ(SoundSystem->SoundList.Count, 3);
    EXPECT_EQ(SoundSystem->GetSoundStatusById(EffectSounds.GateLoop), SoundStatusStopped); // prepared
    SoundsFromPaks = 1;
}

TEST(SoundCatalogue, WithoutASoundDeviceTheGamePlaysSilent) {
    SoundData data({Effect("Select")});
    SoundsInit(nullptr);
    EXPECT_FALSE(SoundSystem);
    EXPECT_EQ(SoundEnabled, 0);
    EXPECT_EQ(MenuSounds.Select, -1);
    EXPECT_EQ(PlayMenuSound(0, 0, false, 100, 100, 0, 0, 0, 0, 0, true, true, 0), -1);
    EXPECT_FALSE(IsSoundPlaying(0));
    SoundFrame(1);
    StopAllSounds();
    int32_t handle = 3;
    StopSound(handle);
    EXPECT_EQ(handle, 3);
}

TEST(SoundCatalogue, MenuSoundsPlayOnlyWhileTheMenuRuns) {
    SoundData data({Effect("MenuTick")});
    data.Init();
    const int32_t tick = MenuSounds.MenuTick;
    ASSERT_GE(tick, 0);
    const struct {
        uint8_t inMenu, needsInit;
        bool switchOn, plays;
    } table[] = {{1, 0, true, true}, {0, 0, true, false}, {1, 1, true, false}, {1, 0, false, false}};
    for (const auto &c : table) {
        SoundSystem->StopAll();
        InMenu = c.inMenu;
        MenuNeedsInit = c.needsInit;
        Form2.CheckBox24 = c.switchOn;
        const int32_t id =
            PlayMenuSound(tick, IfPlayingNewInstance, false, 80, 150, 0, 0, 0, 0, 0, true, true, 0);
        EXPECT_EQ(id >= 0, c.plays);
    }
    Form2.CheckBox24 = true;
    MenuNeedsInit = 0;
    InMenu = 1;
    SoundSystem->StopAll();
    const int32_t id =
        PlayMenuSound(tick, IfPlayingNewInstance, false, 80, 150, 0, 0, 0, 0, 0, true, true, 0);
    const FakeAudioDevice::Voice &v = *data.Device->Get(SoundSystem->FindSound(id)->Buffer);
    EXPECT_EQ(v.Volume, 0); // lowered to 100 %
    EXPECT_EQ(v.Frequency, 22050u * 80 / 100);
    EXPECT_FALSE(v.Pending.Placed);
    // Another click while it plays is another copy of it.
    EXPECT_NE(PlayMenuSound(tick, IfPlayingNewInstance, false, 70, 100, 0, 0, 0, 0, 0, true, true, 0), id);
    // A sound frame frees the copies that ended.
    data.Device->Finish(SoundSystem->FindSound(id)->Buffer);
    SoundFrame(1);
    EXPECT_EQ(SoundSystem->Instances.size(), 1u);
}

TEST(SoundCatalogue, EveryNameOnceAndWithinTheArchiveLimit) {
    const std::vector<TCatalogueName> names = CatalogueNames();
    EXPECT_EQ(names.size(), 4u + 51 + 12 + 140 + 105 + 35);
    std::set<std::string> seen;
    std::set<int32_t *> handles;
    for (const TCatalogueName &c : names) {
        EXPECT_LE(c.Name.size(), 23u) << c.Name;
        EXPECT_TRUE(seen.insert(c.Name).second) << c.Name;
        EXPECT_TRUE(handles.insert(c.Handle).second) << c.Name;
    }
}

} // namespace

namespace {
// The sounds of an archive whose body of `name` holds no samples (a zero-length WAV image).
SoundPakEntry EmptyEffect(const std::string &name) {
    return {name, BuildWavImage({}, 1, 22050), SoundPakWav, 0, 0};
}
} // namespace

// An effect of no samples gets no voice: its buffer cannot be made, so the archive's sound is removed and
// its handle is -1, and nothing starts when it is played.
TEST(SoundCatalogue, AZeroLengthSoundIsRemovedAndNeverPlays) {
    ClearSoundFileReports();
    SoundData data({Effect("Select"), EmptyEffect("Heart")});
    data.Init();
    ASSERT_TRUE(SoundSystem);
    EXPECT_EQ(EffectSounds.Heart, -1);
    EXPECT_GE(MenuSounds.Select, 0);
    EXPECT_EQ(SoundSystem->SoundList.Count, 1);
    EXPECT_EQ(data.Device->VoiceCount(), 1u) << "a voice for Select only";
}

// A sound archive that is missing or damaged is said once on the terminal, with its path and what is
// wrong; a whole one is not. (Samples changed inside a WAV body cannot be told from sound: they play.)
TEST(SoundCatalogue, AMissingOrDamagedSoundArchiveIsSaidOnce) {
    std::vector<uint8_t> brokenOgg = ToneOgg(300, 20000);
    for (size_t i = brokenOgg.size() / 2; i < brokenOgg.size() / 2 + 64; ++i)
        brokenOgg[i] ^= 0x5A;
    std::vector<uint8_t> whole;
    ASSERT_TRUE(BuildSoundPak({Effect("Select"), Effect("Heart")}, whole));
    std::vector<uint8_t> badSignature = whole;
    badSignature[1] ^= 0xFF;
    std::vector<uint8_t> cutShort(whole.begin(), whole.end() - 100);
    const struct {
        const char *what;
        std::vector<uint8_t> pak; // empty: no archive at all
        std::string said;         // after the path
    } cases[] = {
        {"missing", {}, " is missing: the game plays without its sounds"},
        {"not an archive", badSignature,
         " is damaged (its header, its directory or a sound does not fit the file): the game plays without "
         "its "
         "sounds"},
        {"cut short", cutShort,
         " is damaged (its header, its directory or a sound does not fit the file): only 1 of its sounds can "
         "be "
         "played"},
        {"sounds that cannot be played",
         {},
         " is damaged: 2 of its sounds cannot be played (\"Nothing\", \"Heart\")"},
        {"whole", whole, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ClearSoundFileReports();
        SoundData data({Effect("Select"), {"Nothing", brokenOgg, SoundPakOgg, 0, 45}, EmptyEffect("Heart")});
        const std::string pak = data.Dir.File("03");
        if (std::string(c.what) == "missing") {
            ASSERT_TRUE(DeleteFile(pak));
        } else if (!c.pak.empty()) {
            ASSERT_TRUE(WriteFileAtomic(pak, c.pak.data(), c.pak.size()));
        }
        data.Init();
        data.Init(); // a second start-up says nothing new
        if (c.said.empty())
            EXPECT_TRUE(SoundFileReports.empty());
        else
            EXPECT_EQ(SoundFileReports, std::vector<std::string>{"Sound pak " + pak + c.said});
    }
    ClearSoundFileReports();
}
