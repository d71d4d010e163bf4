// The ambience: each source's sound starts with its object, follows it and stops with it; the loops
// leveled by the nearest river point or tree; the heartbeat at low mana.
#include "tests/support/sound_scene.h"

#include "core/game_state.h"
#include "core/players.h"
#include "creatures/beasts.h"
#include "data/map_data.h"
#include "media/ambience.h"
#include "media/sound.h"
#include "world/flying_objects.h"
#include "world/magnets.h"
#include "world/map_objects.h"
#include "world/rivers.h"
#include "world/world_tables.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The returned reference points into Beasts, so it should not be kept across another AddBeast,
// which may move the elements. The beast is already moving when added, which a bat needs to be
// heard: the first test silences one by setting Moving to 0.
TBeastRec &AddBeast(int kind, int x, int y) {
    TBeastRec b;
    b.Kind = kind;
    b.X = x;
    b.Y = y;
    // Only a ghost carries a flight record. Its exact place is the whole-number one with half a
    // unit added on x, so 150 becomes 150.5.
    if (kind == BeastGhost) {
        b.Ghost = std::make_unique<TGhostFlight>();
        b.Ghost->ExactX = static_cast<float>(x) + 0.5f;
        b.Ghost->ExactY = static_cast<float>(y);
    }
    b.Moving = 1;
    Beasts.push_back(std::move(b));
    // The count is held apart from the container and must be brought in line after each addition.
    BeastCount = static_cast<uint32_t>(Beasts.size());
    return Beasts.back();
}

// The tests read Magnets[0], so they rely on the list being empty when a scene starts.
void LayMagnet(int x, int y, float radius) {
    TMagnet m;
    m.X = x;
    m.Y = y;
    m.Radius = radius;
    Magnets.push_back(m);
    MagnetCount = static_cast<int32_t>(Magnets.size());
}

// Puts the new object at the head of the doubly linked list, so FlyingObjects is the latest one
// launched. The list holds the only lasting pointer to it unless the caller keeps the returned
// one.
TFlyingObject *Launch(float x, float y) {
    auto *o = new TFlyingObject;
    o->X = x;
    o->Y = y;
    o->Next = FlyingObjects;
    // The old head must point back at the new one; an empty list has no old head.
    if (FlyingObjects != nullptr)
        FlyingObjects->Prev = o;
    FlyingObjects = o;
    return o;
}

// One source: the world it lives in, how it appears, the handle its sound has, and what ends it.
struct TSource {
    const char *What;
    uint32_t World;
    std::function<void()> Appear;
    // A function rather than a value, because the handle exists only after the tick that follows
    // Appear, and is read again later to see whether it changed.
    std::function<int32_t()> Handle;
    std::function<void()> End;
};

TEST(Ambience, EachSourceSoundsWhileItsObjectIsThere) {
    // The listener stands at (100, 100). A magnet at x 130 is 30 away, inside its radius of 65;
    // moving the listener to x 20 makes that 110, out of reach.
    const TSource sources[] = {
        {"the gate while the listener is on its floor", 0, [] { ExitGate.Floor = 0; },
         [] { return GateLoopSound; }, [] { PlayerRecords[0].Floor = 1; }},
        {"a magnet's hum, removed", 0, [] { LayMagnet(130, 100, 65); }, [] { return Magnets[0].SoundHandle; },
         [] { RemoveMagnet(0); }},
        {"a magnet's hum, the map cleared", 0, [] { LayMagnet(130, 100, 65); },
         [] { return Magnets[0].SoundHandle; }, [] { ClearMapObjects(); }},
        {"a magnet's hum, the listener out of its reach", 0, [] { LayMagnet(130, 100, 65); },
         [] { return Magnets[0].SoundHandle; }, [] { PlayerRecords[0].X = 20; }},
        {"a bat's wings, landed", 1, [] { AddBeast(BeastBat, 150, 100); }, [] { return Beasts[0].LoopSound; },
         [] { Beasts[0].Moving = 0; }},
        {"a ghost's voice, flown off", 2, [] { AddBeast(BeastGhost, 150, 100); },
         [] { return Beasts[0].LoopSound; }, [] { Beasts[0].X = 900; }},
        {"a fireball's flight, burst", 3, [] { Launch(150, 100); }, [] { return FlyingObjects->Sound; },
         [] {
             FlyingObjects->Exploded = 1;
             StopSound(FlyingObjects->Sound); // as its burst does
         }},
    };
    for (const TSource &s : sources) {
        TSoundScene scene(TSceneDevice::Fake, s.World);
        scene.AddPlayer(1, 0, 100, 100);
        // One tick passes before the source appears, so its sound has to start in a scene that is
        // already running.
        scene.Tick();
        s.Appear();
        scene.Tick();
        const int32_t playing = s.Handle();
        EXPECT_TRUE(scene.FakePlays(playing)) << s.What;
        scene.Tick();
        EXPECT_EQ(s.Handle(), playing) << s.What << ": the same sound goes on";
        EXPECT_TRUE(scene.FakePlays(playing)) << s.What;
        // Taken before End, which may remove the object the handle is read from, or let the next
        // tick put another sound in its field, as the burst fireball's crash does.
        const int32_t handle = s.Handle();
        s.End();
        scene.Tick();
        EXPECT_FALSE(scene.FakePlays(handle)) << s.What << " stops";
    }
}

TEST(Ambience, SoundsFollowTheirMovingSources) {
    TSoundScene scene(TSceneDevice::Fake, 1);
    scene.AddPlayer(1, 0, 100, 100);
    AddBeast(BeastBat, 150, 100);
    scene.Tick();
    const int32_t wings = Beasts[0].LoopSound;
    ASSERT_TRUE(scene.FakePlays(wings));
    Beasts[0].X = 170;
    Beasts[0].Y = 130;
    scene.Tick();
    EXPECT_EQ(SoundSystem->FindSound(wings)->Params.X, 170);
    // The map's y becomes the sound's Z with its sign turned: 130 gives -130.
    EXPECT_EQ(SoundSystem->FindSound(wings)->Params.Z, -130);
    // Its one-shot ends: the wings start again, at a new pitch.
    scene.Fake->Finish(SoundSystem->FindSound(wings)->Buffer);
    scene.Tick();
    EXPECT_TRUE(scene.FakePlays(Beasts[0].LoopSound));
    // In split screen the placement entry follows the bat instead.
    scene.AddPlayer(1, 0, 300, 100);
    scene.SplitScreen();
    // Stopped by hand so that the next tick has to start the wings afresh under split screen,
    // which gives them a placement entry.
    StopSound(Beasts[0].LoopSound);
    scene.Tick();
    ASSERT_NE(FindActiveSound(Beasts[0].LoopSound), nullptr);
    Beasts[0].X = 200;
    scene.Tick();
    EXPECT_EQ(FindActiveSound(Beasts[0].LoopSound)->X, 200);
}

TEST(Ambience, AMagnetsHumReachesAsFarAsItPulls) {
    TSoundScene scene(TSceneDevice::Fake);
    scene.AddPlayer(1, 0, 100, 100);
    LayMagnet(130, 100, 65);
    scene.Tick();
    const int32_t hum = Magnets[0].SoundHandle;
    EXPECT_EQ(SoundSystem->FindSound(hum)->Params.MaxDistance, 65);
    EXPECT_TRUE(SoundSystem->FindSound(hum)->Params.Loop);
    // The reach must go from 65 to 90 on the hum already playing, so the handle has to stay the
    // same.
    Magnets[0].Radius = 90;
    scene.Tick();
    EXPECT_EQ(Magnets[0].SoundHandle, hum);
    EXPECT_EQ(SoundSystem->FindSound(hum)->Params.MaxDistance, 90);
}

TEST(Ambience, AFireballCrashesOnceAtItsLastPlace) {
    TSoundScene scene(TSceneDevice::Fake, 3);
    scene.AddPlayer(1, 0, 100, 100);
    TFlyingObject *o = Launch(150, 100);
    scene.Tick();
    const int32_t flight = o->Sound;
    ASSERT_TRUE(scene.FakePlays(flight));
    // No tick comes between this move and the burst, so a crash heard at 160 proves that it takes
    // the object's present place and not the 150 of the last tick.
    o->X = 160;
    o->Exploded = 1;
    StopSound(o->Sound); // as the flying object's burst does
    scene.Tick();
    ASSERT_TRUE(scene.FakePlays(o->Sound));
    EXPECT_EQ(SoundSystem->FindSound(o->Sound)->Params.X, 160);
    EXPECT_FALSE(SoundSystem->FindSound(o->Sound)->Params.Loop);
    const size_t plays = scene.Fake->CountCalls("Play ");
    scene.Tick();
    EXPECT_EQ(scene.Fake->CountCalls("Play "), plays) << "the crash is not started again while it plays";
    // Kept aside because the object must not be read once it is removed. No tick follows the
    // removal, so the removal itself has to silence the crash.
    const int32_t crash = o->Sound;
    RemoveFlyingObject(o);
    EXPECT_FALSE(scene.FakePlays(crash));
}

TEST(Ambience, TheRiverAndTheTreesAreLeveledByTheNearestPoint) {
    // The values fit full volume up to 50 and a straight fall to 0 at 300: at 175, (300 - 175) /
    // 250 gives 50 percent. At 299 the line gives 0.4, yet 1 is expected, so the sound is silent
    // only from 300 on.
    const struct {
        float Best;
        int32_t Volume;
    } levels[] = {{10, 100}, {50, 100}, {175, 50}, {299, 1}, {300, 0}, {10000, 0}};
    for (const auto &c : levels)
        EXPECT_EQ(NearnessVolume(c.Best), c.Volume) << c.Best;

    // The third row differs from the second only in Small: a small tree adds nothing to the trees'
    // loop, while the river keeps its 50.
    const struct {
        int Distance;
        uint8_t Small;
        int32_t River, Trees;
    } table[] = {{50, 0, 100, 100}, {175, 0, 50, 50}, {175, 1, 50, 0}, {320, 0, 0, 0}};
    for (const auto &c : table) {
        TSoundScene scene(TSceneDevice::Fake, 2);
        scene.AddPlayer(1, 0, 1000, 1000);
        PlayerRecords[0].GroundHeight = 20; // the river is measured from the feet
        RiverCount = 1;
        Rivers[0].Points = {TRiverVertex{}, TRiverVertex{}};
        // The first point is 3000 away, so the expected volume comes out only if the nearest point
        // is chosen.
        Rivers[0].Points[0].X = 4000;
        Rivers[0].Points[1].X = 1000 + c.Distance;
        // Level with the feet, 1000 - 20 = 980, so the distance to this point is exactly
        // c.Distance.
        Rivers[0].Points[1].Y = 980;
        SwaySprites.assign(1, TSwaySprite{});
        SwaySprites[0].X = static_cast<int16_t>(1000 - c.Distance);
        // The tree stands at the player's own y, without the ground height taken off, and on the
        // side away from the river.
        SwaySprites[0].Y = 1000;
        SwaySprites[0].Small = c.Small;
        SwaySpriteCount = 1;
        scene.Tick();
        EXPECT_EQ(SoundSystem->FindSound(RiverLoopSound)->Params.Volume, c.River) << c.Distance;
        EXPECT_EQ(SoundSystem->FindSound(TreesLoopSound)->Params.Volume, c.Trees) << c.Distance;
        // Far from every point they play on, silent.
        EXPECT_TRUE(scene.FakePlays(RiverLoopSound));
        EXPECT_TRUE(scene.FakePlays(TreesLoopSound));
        // The river was set by hand in globals, so it is emptied here before the next row.
        Rivers[0].Points.clear();
        RiverCount = 0;
    }
}

TEST(Ambience, TheHeartbeatBeatsAtLowManaAndFollowsIt) {
    TSoundScene scene(TSceneDevice::Fake);
    const int me = scene.AddPlayer(1, 0, 100, 100);
    // The rows run in order within one scene: 21 is silent, 20 starts the beat, 10 finds it
    // playing, and 20.5 stops it, so 20 itself still beats. Mana below 0 sounds the same as 0.
    const struct {
        float Mana;
        bool Beats;
        int32_t Volume, Frequency;
    } table[] = {
        {21, false, 0, 0},   {20, true, 0, 70}, // starts quiet and slow
        {10, true, 75, 75},                     // later frames follow the mana
        {0, true, 100, 100}, {-30, true, 100, 100}, {20.5f, false, 0, 0},
    };
    for (const auto &c : table) {
        PlayerRecords[me].Mana = c.Mana;
        scene.Tick();
        EXPECT_EQ(scene.FakePlays(HeartbeatSound1), c.Beats) << c.Mana;
        if (!c.Beats) {
            // A silent heart must also give up its handle; there is then no sound whose volume
            // could be looked up.
            EXPECT_EQ(HeartbeatSound1, -1) << c.Mana;
            continue;
        }
        EXPECT_EQ(SoundSystem->FindSound(HeartbeatSound1)->Params.Volume, c.Volume) << c.Mana;
        EXPECT_EQ(SoundSystem->FindSound(HeartbeatSound1)->Params.Frequency, c.Frequency) << c.Mana;
    }
    // A player out of the level, a transition, a second local player's own heart.
    PlayerRecords[me].Mana = 5;
    // The beat has to be running first, or the -1 after the player goes out would prove nothing.
    scene.Tick();
    PlayerRecords[me].IsOut = 1;
    scene.Tick();
    EXPECT_EQ(HeartbeatSound1, -1);
    PlayerRecords[me].IsOut = 0;
    // No tick has run since the player came back, so this checks that a transition keeps the beat
    // from starting, not that it stops one.
    TransitionActive = 1;
    scene.Tick();
    EXPECT_EQ(HeartbeatSound1, -1);
    TransitionActive = 0;
    const int second = scene.AddPlayer(3, 0, 200, 100);
    scene.SplitScreen();
    // The first player's mana is still 5, so both hearts are under the threshold and each needs a
    // handle of its own.
    PlayerRecords[second].Mana = 15;
    scene.Tick();
    EXPECT_TRUE(scene.FakePlays(HeartbeatSound1));
    EXPECT_TRUE(scene.FakePlays(HeartbeatSound2));
}

// Here the mixed samples are measured, not handles. Before each measurement a short stretch is
// played and dropped, so that what is measured comes after the change has taken hold.
TEST(Ambience, HeardOnTheSteppedDevice) {
    TSoundScene scene(TSceneDevice::Stepped);
    const int me = scene.AddPlayer(1, 0, 100, 100);
    scene.Play(2);
    EXPECT_EQ(Rms(scene.Play(10)), 0.0) << "nothing sounds yet";
    // The gate hums while the listener is on its floor.
    ExitGate.Floor = 0;
    ExitGate.X = 150;
    ExitGate.Y = 100;
    scene.Play(2);
    EXPECT_GT(Rms(scene.Play(10)), 0.02);
    // Leaving the gate's floor silences the hum, so the heart tested next is the only source
    // expected in the mix.
    PlayerRecords[me].Floor = 1;
    scene.Play(2);
    EXPECT_EQ(Rms(scene.Play(10)), 0.0);
    // The heart beats below the threshold, and stops above it.
    PlayerRecords[me].Mana = 2;
    scene.Play(2);
    EXPECT_GT(Rms(scene.Play(10)), 0.02);
    PlayerRecords[me].Mana = 40;
    scene.Play(2);
    EXPECT_EQ(Rms(scene.Play(10)), 0.0);
}

} // namespace
