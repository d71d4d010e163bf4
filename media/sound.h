// The sound engine's services used by the rest of the game.
#pragma once

#include <cstdint>

// The per-tick sound update. Full = 0 services only the streamed buffers.
void SoundFrame(uint8_t Full);
void UpdateMusic();
void StopAllSounds();
void StopMusic();
void SoundsInit();
// Stops a playing sound and sets its handle to -1; nothing for a negative handle.
void StopSound(int32_t &Handle);

// Sound classes of PlaySound3D.
constexpr uint8_t SoundClassAmbience = 0;
constexpr uint8_t SoundClassInterface = 1;
constexpr uint8_t SoundClassMapEffect = 2;
// Starts catalogue sound Sound (a handle of the catalogue, -1 none) at a map point; a positional sound
// plays only on the floor (Level) of a local player. The playing sound's handle, -1 when nothing plays.
int32_t PlaySound3D(int32_t Sound, uint8_t SoundClass, bool Loop, int32_t FrequencyPercent, int32_t Volume,
                    float MinDistance, float MaxDistance, float X, float Y, int32_t Height, bool NonPositional,
                    bool Software, int32_t Reserved, int32_t Level);
bool IsSoundPlaying(int32_t Handle);
