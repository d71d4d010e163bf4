// The sound engine's services used by the rest of the game.
#pragma once

#include <cstdint>

// The per-tick sound update. Full = 0 services only the streamed buffers.
void SoundFrame(uint8_t Full);
void UpdateMusic();
void StopAllSounds();
void StopMusic();
void SoundsInit();
// Sound classes of PlaySound3D.
constexpr uint8_t SoundClassAmbience = 0, SoundClassInterface = 1, SoundClassMapEffect = 2;

// The handles of the beast sounds in the catalogue, -1 for a sound not loaded.
struct TBeastSounds {
    int32_t Rat = -1, RatDeath = -1, Frog = -1, FrogDeath = -1, Bat = -1, BatWhistle = -1;
    int32_t SpiderDeath = -1, SpiderAttack = -1, ScorpionDeath = -1, ScorpionAttack = -1, Ghost = -1, Snake = -1;
};
extern TBeastSounds BeastSounds;

// Starts catalogue sound Handle at a map point; a positional sound is heard only when Level is the
// floor of a local player. Returns the playing sound's handle, -1 when refused.
int32_t PlaySound3D(int32_t Handle, uint8_t SoundClass, bool Loop, int32_t FrequencyPercent, int32_t Volume,
                    int32_t MinDistance, int32_t MaxDistance, int32_t X, int32_t Y, int32_t Height,
                    bool NonPositional, bool Software, int32_t Reserved, int32_t Level);
// Stops a playing sound and sets its handle to -1; nothing for a negative handle.
void StopSound(int32_t &Handle);
