/*
 * Sets the game's global sound state up for a test, lets time pass on the chosen device and puts
 * the state back afterwards. The constructor writes both archives into the scene's folder, starts
 * the sound system on a device and then sets the globals of a level in progress. Play and Tick
 * pass time on the device first and call SoundFrame after it, so each sound update acts on what is
 * rendered next. Since the state is global, two scenes must not be alive at once.
 */
#include "tests/support/sound_scene.h"

#include "core/debug_form.h"
#include "core/game_state.h"
#include "core/players.h"
#include "core/settings.h"
#include "creatures/beasts.h"
#include "data/map_data.h"
#include "media/ambience.h"
#include "media/sound.h"
#include "media/sound_time.h"
#include "tests/support/sound_fixture.h"
#include "tools/lib/sound_writers.h"
#include "world/flying_objects.h"
#include "world/map_objects.h"
#include "world/world_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

namespace {

// The archive bytes, made once per process for each length of sounds and of tracks.
const std::vector<uint8_t> &Archive(bool music, double seconds) {
    static std::map<std::pair<bool, double>, std::vector<uint8_t>> made;
    // The lookup inserts an empty entry for a new key, and empty means not built yet. References
    // into a std::map stay valid when other lengths are added later.
    std::vector<uint8_t> &pak = made[{music, seconds}];
    if (!pak.empty())
        return pak;
    std::vector<SoundPakEntry> entries;
    const uint32_t rate = 22050;
    // The length is stored in hundredths of a second, so 0.25 s gives 25.
    const int32_t length = static_cast<int32_t>(seconds * 100);
    if (music) {
        for (const char *name : MusicPakNames)
            entries.push_back(
                {name, ToneOgg(220, static_cast<uint32_t>(seconds * 44100)), SoundPakOgg, 1, length});
    } else {
        // Pitches climb by 7 Hz from 300 to 643 and start again after 50 names, so neighbours in
        // the catalogue differ in pitch.
        int k = 0;
        for (const TCatalogueName &c : CatalogueNames())
            entries.push_back({c.Name,
                               ToneWav(300 + 7 * (k++ % 50), static_cast<uint32_t>(seconds * rate), 1, rate),
                               SoundPakWav, 0, length});
    }
    std::string error;
    EXPECT_TRUE(BuildSoundPak(entries, pak, &error)) << error;
    return pak;
}

void WriteArchive(const std::string &path, const std::vector<uint8_t> &pak) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(pak.data()), static_cast<std::streamsize>(pak.size()));
    ASSERT_TRUE(out.good()) << path;
}

} // namespace

TSoundScene::TSoundScene(TSceneDevice device, uint32_t world, double soundSeconds, double trackSeconds) {
    DataPath = Dir.Path();
    PakPath = DataPath;
    MusicPakName = PakPath + "02";
    // The archives must be in place before SoundsInit below, with the paths already pointing at
    // the folder.
    WriteArchive(Dir.File("03"), Archive(false, soundSeconds));
    WriteArchive(Dir.File("02"), Archive(true, trackSeconds));

    SoundEnabled = 1;
    Form2.CheckBox24 = true;
    GameConfig.Dubbing = 1;
    SoundsFromPaks = 1;
    EffectSounds.Loaded = HeroSounds.Loaded = 0;
    if (device == TSceneDevice::Stepped) {
        UseSteppedSound("");
        SoundsInit();
    } else if (device == TSceneDevice::Card) {
        std::string error;
        std::unique_ptr<LoopbackAudioDevice> card = OpenLoopbackAudioDevice(SoundRate, &error);
        EXPECT_TRUE(card) << error;
        // Kept before ownership moves to the sound system. If opening failed this stays null, and
        // Play and Tick take their branches without a card.
        Card = card.get();
        SoundsInit(std::move(card));
    } else {
        auto fake = std::make_unique<FakeAudioDevice>();
        Fake = fake.get();
        SoundsInit(std::move(fake));
    }
    EXPECT_TRUE(SoundSystem != nullptr);
    // In a level.
    InMenu = MenuNeedsInit = LevelOver = TransitionActive = 0;
    NetGame = IsServer = ::SplitScreen = 0;
    WorldNumber = world;
    // No music and no gate unless a test asks for them.
    MusicVolume = 0;
    MusicStyle = MusicStyleBoth;
    MusicTrackIndex = 0;
    NonThemeTrack = VideoPlaying = 0;
    MenuState = 0;
    ExitGate = TExitGate{};
    ExitGate.Floor = 99;
    PlayerCount = 0;
    LocalPlayer1 = 0;
    LocalPlayer2 = -1;
    GameTime = 0;
    FrameTicks = 1;
}

TSoundScene::~TSoundScene() {
    // What the ambience hears of the map, and the handles it keeps, go with the scene.
    ClearBeasts();
    FreeFlyingObjects();
    Magnets.clear();
    MagnetCount = 0;
    RiverCount = 0;
    SwaySprites.clear();
    SwaySpriteCount = 0;
    // These handles are globals that outlive the engine. Left set, they could name unrelated
    // sounds in the next scene's engine.
    GateLoopSound = RiverLoopSound = TreesLoopSound = HeartbeatSound1 = HeartbeatSound2 = MusicHandle = -1;
    ClearActiveSounds();
    StopAllSounds();
    // The engine goes before the Dir member, whose destructor removes the folder with the archives
    // after this body ends.
    SoundSystem.reset();
}

int TSoundScene::AddPlayer(int heroClass, int floor, int x, int y) {
    // The old count is the new player's index, so the first call gives player 0, which the
    // constructor made the local player.
    const int i = PlayerCount++;
    TPlayerRec &p = PlayerRecords[i];
    p = TPlayerRec{};
    p.Index = static_cast<int16_t>(i);
    p.HeroClass = static_cast<uint8_t>(heroClass);
    p.Floor = static_cast<uint8_t>(floor);
    p.X = x;
    p.Y = y;
    p.Mana = 100;
    // Marks the voices as holding no sound; 0 would not do, as only negative ids count as failure.
    for (int32_t &h : p.VoiceHandles)
        h = -1;
    return i;
}

void TSoundScene::SplitScreen() {
    // Only flags and local indices are set; the two players come from AddPlayer. The global needs
    // its :: below because this method has the same name.
    NetGame = 1;
    IsServer = 1;
    ::SplitScreen = 1;
    LocalPlayer1 = 0;
    LocalPlayer2 = 1;
}

std::vector<float> TSoundScene::Play(int32_t steps, int32_t stepsPerTick) {
    std::vector<float> mix;
    // Whole ticks are played, so the result may be longer than asked: 5 steps at 2 a tick render
    // 6. The tick length must be above zero or the loop never ends.
    for (int32_t done = 0; done < steps; done += stepsPerTick) {
        if (Card != nullptr) {
            const size_t frames = FramesPerStep * static_cast<size_t>(stepsPerTick);
            // The buffer grows first and the write position is taken from its new end, since
            // growing may move the data.
            mix.resize(mix.size() + 2 * frames);
            Card->Render(mix.data() + mix.size() - 2 * frames, frames);
        } else {
            AdvanceSoundTime(stepsPerTick, &mix);
        }
        SoundFrame(1);
    }
    return mix;
}

void TSoundScene::Tick(int32_t steps) {
    if (Card != nullptr) {
        // The mix is thrown away; rendering it is what moves the card's time on. With the fake
        // device no time passes, only the sound frame runs.
        std::vector<float> mix(2 * FramesPerStep * static_cast<size_t>(steps));
        Card->Render(mix.data(), FramesPerStep * static_cast<size_t>(steps));
    } else if (Fake == nullptr) {
        AdvanceSoundTime(steps);
    }
    SoundFrame(1);
}

bool TSoundScene::FakePlays(int32_t handle) const {
    const TSound *s = SoundSystem->FindSound(handle);
    // An unknown handle, a sound without a voice and a scene on another device all give false.
    const FakeAudioDevice::Voice *v = s == nullptr || Fake == nullptr ? nullptr : Fake->Get(s->Buffer);
    return v != nullptr && v->Playing;
}

double Rms(const std::vector<float> &stereo, int channel) {
    double sum = 0;
    size_t n = 0;
    // Even positions are left and odd ones right. For {1, 0, 1, 0} channel 0 gives 1, channel 1
    // gives 0 and both together about 0.707; no samples give 0.
    for (size_t i = 0; i < stereo.size(); ++i)
        if (channel < 0 || static_cast<int>(i % 2) == channel) {
            sum += static_cast<double>(stereo[i]) * stereo[i];
            ++n;
        }
    return n == 0 ? 0 : std::sqrt(sum / static_cast<double>(n));
}
