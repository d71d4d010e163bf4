// The game's front to the sound engine: every sound with a place on the map starts through PlaySound3D,
// which decides whether it may be heard, turns map positions into the listener's space and, in a
// split-screen game, places it so that the one listener hears it as both local players together would.
// Also the operations on sound handles, the master and music volumes, and the per-tick sound update.
// Handles are engine ids, -1 for none.
#pragma once

#include "media/music.h"
#include "media/sound_catalogue.h"
#include "media/sound_engine.h"

#include <cstdint>
#include <memory>

// The engine; none when sound could not start (SoundEnabled is then clear).
extern std::unique_ptr<TSounds> SoundSystem;
// The master volume in percent; at start-up the device's own.
extern int16_t SoundVolume;

struct TPlayerRec;
// The engine exists and sound is on.
bool SoundOn();
// A split-screen game: both local players play on this computer, heard through one listener.
bool SplitScreenGame();
// The record of player Index of the game, nullptr for an index outside it (-1 for none, too).
TPlayerRec *PlayerInGame(int32_t Index);

// The second argument of PlaySound3D and PlayMenuSound: what a sound that already plays does.
constexpr uint8_t SoundClassAmbience = 0;  // it plays on, and its handle is the answer
constexpr uint8_t SoundClassInterface = 1; // it starts again
constexpr uint8_t SoundClassMapEffect = 2; // another copy of it starts

// Starts sound Handle (-1 none) heard from map point (X, Y) on floor Level, unless it may not be heard: a
// positional sound plays only on the floor of a local player; NoPositioning plays it as it is. Frequency
// and Volume are percentages (above 100 they become 100); the distances are map units; StartPosition is
// in hundredths of a second. The handle that plays (an instance's when the sound already played), -1 when
// nothing does.
int32_t PlaySound3D(int32_t Handle, uint32_t IfPlaying, uint8_t Loop, uint32_t Frequency, int32_t Volume,
                    float MinDistance, float MaxDistance, float X, float Y, float Height,
                    uint8_t NoPositioning, uint8_t Software, uint16_t StartPosition, uint16_t Level);
// A sound of the menu screens, heard only while the menu runs: the handle that plays, or -1.
int32_t PlayMenuSound(int32_t Sound, uint32_t IfPlaying, bool Loop, uint32_t FrequencyPercent, int32_t Volume,
                      float MinDistance, float MaxDistance, float X, float Y, float Height,
                      bool NoPositioning, bool Software, uint16_t StartPosition);
// Stops a playing sound and sets its handle to -1; nothing for a negative handle.
void StopSound(int32_t &Handle);
bool IsSoundPlaying(int32_t Handle);
// Changes the volume (per cent) of a playing sound.
void SetHandleVolume(int32_t Handle, int32_t VolumePercent);
void StopAllSounds();

// Whether no local player hears map point (X, Y) of floor Level within Distance.
bool IsOutOfHearing(int32_t Level, float X, float Y, float Distance);
// In a split-screen game, the map point at which the one listener (local player 1) hears a sound of
// floor Level at (X, Y) as both local players together would; may raise R's distances. False outside
// split screen, out of hearing, or when neither player's weight counts.
bool SplitScreenSoundPos(int32_t Level, float &OutX, float &OutY, float X, float Y, TSoundParams &R);

// A split-screen sound placed again every frame.
struct TActiveSound {
    float X = 0, Y = 0; // the source's map position; moving sources move it
    int32_t Level = 0;  // its floor
    TSoundParams Params;
    int32_t Handle = -1;
};
constexpr int32_t ActiveSoundSlots = 201;
constexpr int32_t MaxActiveSounds = 200; // the last slot always stays empty
extern TActiveSound ActiveSounds[ActiveSoundSlots];
extern int32_t ActiveSoundCount;
// Appends an entry; at MaxActiveSounds the sound plays on unplaced.
void AddActiveSound(int32_t Level, const TSoundParams &Params, int32_t Handle, float X, float Y);
// Places every entry again; drops those whose sound ended or can no longer be placed.
void UpdateActiveSounds();
void ClearActiveSounds();
// The entry of a playing handle (the first, or the last one when FromEnd), nullptr when none.
TActiveSound *FindActiveSound(int32_t Handle, bool FromEnd = false);

// The per-tick sound update. Full = 0 services only the streamed buffers (music while loading).
void SoundFrame(uint8_t Full);
// The master volume (0..100), which every sound follows, music included; at once.
void SetSoundVolume(int16_t Percent);
// The music volume (0..100); the music plays at 65 % of it while a track other than the world's theme
// plays. At once.
void SetMusicVolume(int16_t Percent);
