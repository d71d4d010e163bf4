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
// The hero class's long shout, also its victory voice; returns the sound's handle (-1 none).
int32_t PlayHeroHeee(uint16_t Hero);
