// Level after level on the stepped device: the sound of a level (steps, cries, the gate's hum, a magnet's
// hum, the heartbeat, the music) and its end as the game ends a level, twenty times over. The sources the
// device holds stay within a bound: nothing piles up.
#include "tests/support/sound_scene.h"

#include "core/game_state.h"
#include "core/players.h"
#include "core/settings.h"
#include "media/ambience.h"
#include "media/hero_sounds.h"
#include "media/music.h"
#include "media/sound.h"
#include "world/magnets.h"
#include "world/map_objects.h"
#include "world/world_tables.h"

#include <gtest/gtest.h>

namespace {

TEST(SoundRounds, TheSourcesHeldStayBoundedLevelAfterLevel) {
    TSoundScene scene(TSceneDevice::Stepped);
    auto *device = dynamic_cast<LoopbackAudioDevice *>(SoundSystem->Device());
    ASSERT_NE(device, nullptr);
    const size_t loaded = device->SourceCount();
    for (int k = 0; k < 3; ++k)
        scene.AddPlayer(1 + 2 * k, 0, 100 + 40 * k, 100);
    std::vector<size_t> held;
    for (int level = 0; level < 20; ++level) {
        LevelOver = 0;
        MusicVolume = 55;
        ExitGate.Floor = 0;
        Magnets.assign(1, TMagnet{});
        Magnets[0].X = 130;
        Magnets[0].Y = 100;
        Magnets[0].Radius = 65;
        MagnetCount = 1;
        PlayerRecords[0].Mana = 10;
        for (int step = 0; step < 120; ++step) {
            for (int16_t p = 0; p < 3; ++p)
                if ((step + p) % 5 == 0)
                    PlayHeroStep(p);
            if (step % 40 == 0)
                PlayHeroPain(1);
            scene.Play(1);
        }
        // The level ends as the game ends it, and the menus stop what still plays.
        LevelOver = 1;
        ClearActiveSounds();
        StopMusic();
        SoundFrame(1);
        StopAllSounds();
        Magnets.clear();
        MagnetCount = 0;
        scene.Play(20);
        EXPECT_LT(SoundSystem->Instances.size(), 1u) << "level " << level;
        held.push_back(device->SourceCount());
    }
    // Beside the loaded sounds' own, only sources kept for copies to come: a few for each sound that had
    // copies at once, and one for each sound that was stopped while it was heard (it faded out on a source
    // of its own, kept for reuse after).
    EXPECT_GT(held[0], loaded);
    for (size_t level = 0; level < held.size(); ++level)
        EXPECT_LE(held[level], loaded + 64) << "level " << level;
}

} // namespace
