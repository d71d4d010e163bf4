// The heroes' sounds: which sound each event plays by the heroes' classes and the world, at what pitch,
// and when it stays quiet.
#include "tests/support/sound_scene.h"

#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/settings.h"
#include "data/map_data.h"
#include "media/hero_sounds.h"
#include "media/sound.h"
#include "net/client_frame.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The catalogue sound a handle plays (an instance's source), by name; empty for none.
std::string SoundName(const TSoundScene &scene, int32_t id) {
    // An id that SoundSystem no longer holds gives the empty name, so a caller sees a missing
    // sound as "" and not as a crash.
    const TSound *s = SoundSystem->FindSound(id);
    if (s == nullptr)
        return "";
    const FakeAudioDevice::Voice *v = scene.Fake->Get(s->Buffer);
    // A copy plays on a voice of its own, which no catalogue entry has as its Buffer. DuplicateOf
    // leads back to the voice it was made from; 0 marks a voice that is no copy.
    const AudioVoice source = v != nullptr && v->DuplicateOf != 0 ? v->DuplicateOf : s->Buffer;
    for (const TSound &loaded : SoundSystem->SoundList.Items)
        if (loaded.Buffer == source)
            return loaded.Name;
    return "";
}

// The sounds started since the last call, by name, with their frequencies.
struct TStarted {
    std::string Name;
    // Read from the sound's Params when Started collects it, not when the play was logged.
    int32_t Frequency;
};
// `seen` is the caller's place in the device's call log and moves to its end here, so each call
// reports only what is new. Starting it at 0 takes in the whole log; starting it at Calls.size()
// leaves out what came before.
std::vector<TStarted> Started(const TSoundScene &scene, size_t &seen) {
    std::vector<TStarted> started;
    for (; seen < scene.Fake->Calls.size(); ++seen) {
        const std::string &call = scene.Fake->Calls[seen];
        // With a start position of 0, rfind matches only at the beginning, so this tests for the
        // prefix. Other calls are skipped but still count as seen.
        if (call.rfind("Play ", 0) != 0)
            continue;
        // The voice number follows the five characters of "Play ": "Play 12" gives 12.
        const AudioVoice voice = std::stoi(call.substr(5));
        // A voice belongs to a catalogue entry or to one of the copies in Instances, so both are
        // searched. A voice found in neither adds nothing to the result.
        for (const TSound &loaded : SoundSystem->SoundList.Items)
            if (loaded.Buffer == voice)
                started.push_back({loaded.Name, loaded.Params.Frequency});
        // A copy has its own frequency, but its name has to be found through its source.
        for (const auto &copy : SoundSystem->Instances)
            if (copy->Buffer == voice)
                started.push_back({SoundName(scene, copy->Id), copy->Params.Frequency});
    }
    return started;
}

TEST(HeroSounds, TheHitCryFollowsBothClasses) {
    TSoundScene scene(TSceneDevice::Fake);
    // Rows: victim classes 1..7; columns: attacker classes 1..7; "" no cry.
    const char *const table[8][8] = {
        {},
        {"", "H1_Au1", "", "H1_Au3", "H1_Au1", "H1_Au5", "H1_Au3", "H1_Au3"},
        {"", "H1_Au1", "", "H1_Au3", "H1_Au1", "H1_Au5", "H1_Au3", "H1_Au3"},
        {"", "H3_Au1", "H3_Au1", "H3_Au1", "H3_Au1", "H3_Au1", "H3_Au1", "H3_Au1"},
        {"", "H1_Au1", "", "H1_Au3", "H1_Au1", "H1_Au5", "H1_Au3", "H1_Au3"},
        {"", "H5_Au1", "", "H5_Au3", "H5_Au4", "H5_Au5", "H5_Au3", "H5_Au3"},
        {"", "H6_Au1", "", "H6_Au3", "H6_Au4", "H6_Au5", "H6_Au6", "H6_Au7"},
        {"", "H1_Au1", "", "H1_Au3", "H1_Au1", "H1_Au5", "H1_Au3", "H1_Au3"},
    };
    // Row 0 and column 0 are fillers that let the classes index the table directly. Attackers run
    // from 0 to 8 to try one value beyond each end of the classes.
    for (int victim = 1; victim <= 7; ++victim)
        for (int attacker = 0; attacker <= 8; ++attacker) {
            int32_t sound = -1;
            const bool cry = HeroHitCry(victim, attacker, sound);
            // For attackers 0 and 8 the table is not read: victim 3 cries "H3_Au1" whoever
            // strikes, the others stay quiet. So victim 5 hit by 8 expects "", which the next
            // check reads as no cry.
            const std::string expected = attacker >= 1 && attacker <= 7 ? table[victim][attacker]
                                         : victim == 3                  ? "H3_Au1"
                                                                        : "";
            EXPECT_EQ(cry, !expected.empty()) << victim << " hit by " << attacker;
            if (cry) {
                EXPECT_EQ(SoundSystem->FindSound(sound)->Name, expected) << victim << " hit by " << attacker;
            }
        }
}

TEST(HeroSounds, AKnightsAndAnOrcsBlowsLowerTheCry) {
    TSoundScene scene(TSceneDevice::Fake);
    // The range depends on the victim too: attacker 6 brings victims 1 and 5 down to 45..60, while
    // victim 3 stays at 85..100.
    const struct {
        int Victim, Attacker, Low, High;
    } table[] = {{1, 6, 45, 60},  {1, 7, 60, 75},  {5, 6, 45, 60},
                 {6, 7, 85, 100}, {3, 6, 85, 100}, {2, 1, 85, 100}};
    for (const auto &c : table) {
        // One scene serves all the rows, so the players of the row before are dropped before three
        // new ones are added.
        PlayerCount = 0;
        scene.AddPlayer(1, 0, 100, 100);
        const int victim = scene.AddPlayer(c.Victim, 0, 150, 100);
        const int attacker = scene.AddPlayer(c.Attacker, 0, 170, 100);
        // Starts at the end of the log, so that the plays of earlier rows are not counted again.
        size_t seen = scene.Fake->Calls.size();
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            // A fixed seed before each hit makes the forty draws the same on every run.
            RandSeed = seed;
            PlayHeroHit(static_cast<int16_t>(victim), static_cast<int16_t>(attacker));
        }
        const std::vector<TStarted> started = Started(scene, seen);
        // Forty hits must give forty starts although no voice is finished in between: a hit cry is
        // not held back by one still playing.
        ASSERT_EQ(started.size(), 40u) << c.Victim << " hit by " << c.Attacker;
        std::set<int32_t> frequencies;
        for (const TStarted &s : started)
            frequencies.insert(s.Frequency);
        // The set is sorted, so its first and last elements are the lowest and highest frequency
        // drawn. Both ends must really turn up in the forty draws, so a change to the seeds or to
        // the order of random draws can fail this with the range unchanged.
        EXPECT_EQ(*frequencies.begin(), c.Low) << c.Victim << " hit by " << c.Attacker;
        EXPECT_EQ(*frequencies.rbegin(), c.High) << c.Victim << " hit by " << c.Attacker;
    }
}

TEST(HeroSounds, StepsByClassAndWorld) {
    const struct {
        int Class;
        // In these rows world 2 takes the "Walk2" names and worlds 0, 1 and 3 the plain ones. Each
        // class is tried in world 2 and in one other.
        uint32_t World;
        std::set<std::string> Names;
    } table[] = {
        {1, 0, {"H1_Walk 01", "H1_Walk 02", "H1_Walk 03"}},
        {1, 2, {"H1_Walk2 01", "H1_Walk2 02", "H1_Walk2 03"}},
        {2, 3, {"H2_Walk 10", "H2_Walk 11", "H2_Walk 12"}},
        {2, 2, {"H2_Walk2 10", "H2_Walk2 11", "H2_Walk2 12"}},
        {3, 0, {"H3_Walk 01"}},
        {3, 2, {"H3_Walk2 02"}},
        {4, 1, {"H4_Walk 02", "H4_Walk 03"}},
        {4, 2, {"H4_Walk2 01"}},
        {5, 0, {"H5_Walk 01", "H5_Walk 02", "H5_Walk 03"}},
        {5, 2, {"H5_Walk2 03"}},
        {6, 3, {"H6_Walk 01", "H6_Walk 02", "H6_Walk 03"}},
        {6, 2, {"H6_Walk2 02"}},
        {7, 1, {"H7_Walk 01", "H7_Walk 02", "H7_Walk 03"}},
        {7, 2, {"H7_Walk2 01"}},
    };
    for (const auto &c : table) {
        // The world is given when the scene is built, so each row needs a new one.
        TSoundScene scene(TSceneDevice::Fake, c.World);
        const int p = scene.AddPlayer(c.Class, 0, 100, 100);
        size_t seen = 0;
        std::set<std::string> names;
        std::set<int32_t> frequencies;
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            RandSeed = seed;
            PlayHeroStep(static_cast<int16_t>(p));
        }
        for (const TStarted &s : Started(scene, seen)) {
            names.insert(s.Name);
            frequencies.insert(s.Frequency);
        }
        // The sets must be equal: every listed variant is drawn at least once in the sixty steps,
        // and no other sound is heard.
        EXPECT_EQ(names, c.Names) << "class " << c.Class << " world " << c.World;
        EXPECT_EQ(*frequencies.begin(), 90);
        EXPECT_EQ(*frequencies.rbegin(), 100);
    }
}

TEST(HeroSounds, TheVaporizedFogWomanMakesNoStepAndNoShoutButCriesWhenHurt) {
    TSoundScene scene(TSceneDevice::Fake);
    const int p = scene.AddPlayer(4, 0, 100, 100);
    PlayerRecords[p].SpecialPowerOn = 1;
    size_t seen = 0;
    PlayHeroStep(static_cast<int16_t>(p));
    PlayHeroFight(static_cast<int16_t>(p));
    // This also moves `seen` past the two silent calls, so the next check counts the pain cry
    // alone.
    EXPECT_TRUE(Started(scene, seen).empty());
    PlayHeroPain(static_cast<int16_t>(p));
    const std::vector<TStarted> started = Started(scene, seen);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].Name, "H4_Au");
    // No seed is set here, so only the lower end is checked, not an exact frequency.
    EXPECT_GE(started[0].Frequency, 90);
    // With the power off the same call is heard, which shows that the silence above came from the
    // power and not from the class.
    PlayerRecords[p].SpecialPowerOn = 0;
    PlayHeroFight(static_cast<int16_t>(p));
    EXPECT_EQ(Started(scene, seen).size(), 1u);
}

TEST(HeroSounds, OnePainCryAtATimeWhileEveryHitCries) {
    TSoundScene scene(TSceneDevice::Fake);
    scene.AddPlayer(2, 0, 100, 100); // the listener
    const int victim = scene.AddPlayer(1, 0, 150, 100);
    const int attacker = scene.AddPlayer(6, 0, 170, 100);
    size_t seen = 0;
    // Four calls but three starts: the second PlayHeroPain finds the first cry still playing and
    // adds nothing, while both hits are heard.
    for (int hit = 0; hit < 2; ++hit) {
        PlayHeroPain(static_cast<int16_t>(victim));
        PlayHeroHit(static_cast<int16_t>(victim), static_cast<int16_t>(attacker));
    }
    const std::vector<TStarted> started = Started(scene, seen);
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0].Name, "H1_Au");
    EXPECT_EQ(started[1].Name, "H1_Au3");
    EXPECT_EQ(started[2].Name, "H1_Au3") << "a second copy";
    // Once the cry has ended, the next hurt cries again.
    scene.Fake->Finish(SoundSystem->FindSound(PlayerRecords[victim].VoiceHandles[VoicePain])->Buffer);
    PlayHeroPain(static_cast<int16_t>(victim));
    EXPECT_EQ(Started(scene, seen).size(), 1u);
    // Out of hearing of the listener nothing is cried.
    PlayerRecords[victim].X = 500;
    // The last pain cry is ended first, so that the silence below comes from the distance and not
    // from a cry still playing.
    scene.Fake->Finish(SoundSystem->FindSound(PlayerRecords[victim].VoiceHandles[VoicePain])->Buffer);
    PlayHeroPain(static_cast<int16_t>(victim));
    PlayHeroHit(static_cast<int16_t>(victim), static_cast<int16_t>(attacker));
    EXPECT_TRUE(Started(scene, seen).empty());
}

TEST(HeroSounds, VoicesOfTheLocalPlayers) {
    TSoundScene scene(TSceneDevice::Fake);
    const int me = scene.AddPlayer(2, 0, 100, 100);
    const int other = scene.AddPlayer(5, 0, 120, 100);
    size_t seen = 0;
    // Boost announcements: only a local player's, only boosts 1..5, one at a time.
    PlayBoostVoice(static_cast<int16_t>(other), 1);
    PlayBoostVoice(static_cast<int16_t>(me), 0);
    PlayBoostVoice(static_cast<int16_t>(me), 6);
    EXPECT_TRUE(Started(scene, seen).empty());
    PlayBoostVoice(static_cast<int16_t>(me), 4);
    // Asked for while boost 4 is still being announced, boost 5 is dropped, so a single start is
    // logged.
    PlayBoostVoice(static_cast<int16_t>(me), 5);
    std::vector<TStarted> started = Started(scene, seen);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].Name, "H2_boost_sword");
    EXPECT_TRUE(SoundSystem->FindSound(PlayerRecords[me].VoiceHandles[VoiceBoost])->Params.NoPositioning);
    // Without dubbing the announcement is refused and its slot cleared.
    scene.Fake->Finish(SoundSystem->FindSound(PlayerRecords[me].VoiceHandles[VoiceBoost])->Buffer);
    // The announcement before was finished first, so the refusal is due to this setting and not to
    // a busy voice.
    GameConfig.Dubbing = 0;
    PlayBoostVoice(static_cast<int16_t>(me), 2);
    EXPECT_EQ(PlayerRecords[me].VoiceHandles[VoiceBoost], -1);
    // The message cue: a playing one starts again; another computer's player hears nothing here.
    PlayMessageSound(static_cast<int16_t>(me));
    PlayMessageSound(static_cast<int16_t>(me));
    PlayMessageSound(static_cast<int16_t>(other));
    started = Started(scene, seen);
    // Two starts for the three message calls; the count also covers the refused announcement
    // above, which must have started nothing.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].Name, "Nothing");
    EXPECT_EQ(scene.Fake->CountCalls("DuplicateVoice"), 0u) << "restarted, not copied";
    // The long shout, not positioned; none for a class outside 1..7.
    EXPECT_EQ(PlayHeroHeee(8), -1);
    const int32_t heee = PlayHeroHeee(3);
    ASSERT_NE(heee, -1);
    EXPECT_EQ(SoundName(scene, heee), "H3_Heee");
    EXPECT_TRUE(SoundSystem->FindSound(heee)->Params.NoPositioning);
}

} // namespace

// A network client hears what changed with a frame: a hero's step when its walk frame crosses the middle
// of its cycle, a Magician's special turning on, a container opening.
TEST(HeroSounds, ClientHearsTheChangesAFrameBrings) {
    struct Case {
        const char *Name;
        int Class;
        // The step falls between 7 and 8 within the cycle, counted from 16 for class 6 and from
        // 500 in the skeleton's row. It sounds in both directions: 7 to 8 and 9 to 6 cross it, 3
        // to 5 does not.
        int32_t From, To; // animation frames before and after the frame
        uint8_t SpecialOn;
        // The names allowed, not all expected: one of them must be heard, and an empty set means
        // silence.
        std::set<std::string> Heard;
    } cases[] = {
        {"step", 6, 16 + 7, 16 + 8, 0, {"H6_Walk 01", "H6_Walk 02", "H6_Walk 03"}},
        {"step back", 6, 16 + 9, 16 + 6, 0, {"H6_Walk 01", "H6_Walk 02", "H6_Walk 03"}},
        {"no crossing", 6, 16 + 3, 16 + 5, 0, {}},
        {"outside the walk", 6, 300, 310, 0, {}},
        {"skeleton's run", 3, 500 + 7, 500 + 9, 0, {"H3_Walk 01"}},
        {"magician's special", 2, 0, 0, 1, {"H2_Magic"}},
    };
    for (const Case &c : cases) {
        TSoundScene scene(TSceneDevice::Fake);
        const int p = scene.AddPlayer(c.Class, 0, 100, 100);
        TPlayerRec &r = PlayerRecords[p];
        NetGame = 1;
        IsServer = 0;
        r.FromServer = 1;
        // The two frames are written straight into the record, as if a server's frame had just
        // moved the hero from one to the other.
        r.PrevAnimFrame = c.From;
        r.AnimFrame = c.To;
        r.SpecialActive = c.SpecialOn;
        size_t seen = 0;
        PlayClientStateSounds();
        std::set<std::string> heard;
        for (const TStarted &s : Started(scene, seen))
            heard.insert(s.Name);
        if (c.Heard.empty())
            EXPECT_TRUE(heard.empty()) << c.Name;
        else
            EXPECT_EQ(heard.size(), 1u) << c.Name;
        for (const std::string &name : heard)
            EXPECT_TRUE(c.Heard.count(name)) << c.Name << ": " << name;
        // NetGame is global and is put back by hand. The checks above are EXPECTs, which do not
        // leave the loop, so a failing case still gets here.
        NetGame = 0;
    }
}
