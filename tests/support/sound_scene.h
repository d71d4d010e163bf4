// A game whose sound plays on a device the test holds: every sound of the catalogue as a short tone in
// the sound archive, every track as a short tune in the music archive, the catalogue loaded, and the game
// in a level of the given world with no players yet. The fake device records what happens; the stepped
// device (a loopback device whose time follows the game's steps) is heard by rendering it, and so is the
// card (a loopback device that plays on as a sound card does while the game works: a tick's time is
// mixed in one go, then the tick's sound frame comes).
#pragma once

#include "core/player_types.h"
#include "platform/audio_fake.h"
#include "tests/support/temp_dir.h"

#include <cstdint>
#include <vector>

enum class TSceneDevice { Fake, Stepped, Card };

struct TSoundScene {
    TempDir Dir;
    FakeAudioDevice *Fake = nullptr;     // with TSceneDevice::Fake
    LoopbackAudioDevice *Card = nullptr; // with TSceneDevice::Card
    // Catalogue sounds last `soundSeconds`, tracks `trackSeconds`.
    explicit TSoundScene(TSceneDevice device, uint32_t world = 0, double soundSeconds = 0.25,
                         double trackSeconds = 0.3);
    ~TSoundScene();
    TSoundScene(const TSoundScene &) = delete;
    TSoundScene &operator=(const TSoundScene &) = delete;

    // A player of the class on the floor at the point (also the local player 1 when the first); its index.
    int AddPlayer(int heroClass, int floor, int x, int y);
    // Split screen with players 0 and 1 as the local players.
    void SplitScreen();
    // The stepped device's (or the card's) mix of the next `steps` game steps (stereo, left first); the
    // sound update follows every `stepsPerTick` steps as the main loop's tick.
    std::vector<float> Play(int32_t steps, int32_t stepsPerTick = 1);
    // One tick of the main loop's sound: the sound frame (and on the stepped device or the card the tick's
    // steps before it).
    void Tick(int32_t steps = 1);
    // Whether the fake's voice of the handle plays.
    bool FakePlays(int32_t handle) const;
};

// The root mean square of one channel (0 left, 1 right), or of both for -1.
double Rms(const std::vector<float> &stereo, int channel = -1);
