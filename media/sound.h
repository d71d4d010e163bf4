// The game's front to the sound engine: the engine instance, the operations on sound handles, the menu
// sounds and the per-tick sound update. Handles are engine ids, -1 for none.
#pragma once

#include "media/sound_catalogue.h"

#include <cstdint>
#include <memory>

class TSounds;
struct TSoundParams;

// The engine; none when sound could not start (SoundEnabled is then clear).
extern std::unique_ptr<TSounds> SoundSystem;
// The master volume in percent; at start-up the device's own.
extern int16_t SoundVolume;

// The per-tick sound update. Full = 0 services only the streamed buffers.
void SoundFrame(uint8_t Full);
void UpdateMusic();
void StopAllSounds();
void StopMusic();
// Stops a playing sound and sets its handle to -1; nothing for a negative handle.
void StopSound(int32_t &Handle);

// The second argument of PlaySound3D and PlayMenuSound: what a sound that already plays does.
constexpr uint8_t SoundClassAmbience = 0;  // it plays on, and its handle is the answer
constexpr uint8_t SoundClassInterface = 1; // it starts again
constexpr uint8_t SoundClassMapEffect = 2; // another copy of it starts
// Starts catalogue sound Sound (a handle of the catalogue, -1 none) at a map point; a positional sound
// plays only on the floor (Level) of a local player. The playing sound's handle, -1 when nothing plays.
int32_t PlaySound3D(int32_t Sound, uint8_t SoundClass, bool Loop, int32_t FrequencyPercent, int32_t Volume,
                    float MinDistance, float MaxDistance, float X, float Y, int32_t Height,
                    bool NonPositional, bool Software, int32_t Reserved, int32_t Level);
// A sound of the menu screens, heard only while the menu runs: the handle that plays, or -1.
int32_t PlayMenuSound(int32_t Sound, uint32_t IfPlaying, bool Loop, uint32_t FrequencyPercent, int32_t Volume,
                      float MinDistance, float MaxDistance, float X, float Y, float Height,
                      bool NoPositioning, bool Software, uint16_t StartPosition);
bool IsSoundPlaying(int32_t Handle);
// The hero class's long shout, also its victory voice; returns the sound's handle (-1 none).
int32_t PlayHeroHeee(uint16_t Hero);
// Empties the list of active sounds.
void ClearActiveSounds();
// Changes the volume (per cent) of a playing sound.
void SetHandleVolume(int32_t Handle, int32_t VolumePercent);
// The master volume (0..100), which every sound follows, music included.
void SetSoundVolume(int16_t Percent);
