// The sound engine's services used by the rest of the game.
#pragma once

#include <cstdint>

// The per-tick sound update. Full = 0 services only the streamed buffers.
void SoundFrame(uint8_t Full);
void UpdateMusic();
void StopAllSounds();
void StopMusic();
void SoundsInit();
// Starts catalogue sound Handle: IfPlaying 0 keeps a playing instance, 1 restarts it, 2 starts another;
// frequency and volume in per cent (at most 100); distances and the position (X, Y, Height) in map units;
// a positional sound (NoPositioning 0) plays only on the floor Level of a local player. Returns the handle
// that plays, -1 when nothing does.
int32_t PlaySound3D(int32_t Handle, uint32_t IfPlaying, uint8_t Loop, uint32_t FrequencyPercent,
                    int32_t VolumePercent, float MinDistance, float MaxDistance, float X, float Y,
                    float Height, uint8_t NoPositioning, uint8_t Software, uint16_t StartPosition,
                    uint16_t Level);
// Stops a playing sound and sets its handle to -1; nothing for a negative handle.
void StopSound(int32_t &Handle);
// True while the sound plays.
bool IsSoundPlaying(int32_t Handle);
// Changes the volume (per cent) of a playing sound.
void SetHandleVolume(int32_t Handle, int32_t VolumePercent);
