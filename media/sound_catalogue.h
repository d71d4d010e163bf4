// The catalogue of game sounds: the engine handle of every named sound (-1: the sound is missing).
#pragma once

#include <cstdint>

// The effect sounds (the fields the game uses so far).
struct TEffectSounds {
    uint8_t Loaded = 0;
    int32_t WalkWater02 = -1; // "WalkWater 02"
    int32_t WalkWater03 = -1; // "WalkWater 03"
    int32_t WalkWater04 = -1; // "WalkWater 04"
    int32_t Zemtras = -1;     // "Zemtras", the earthquake's rumble
    int32_t Lightening = -1;  // "Lightening", the thunder
};
extern TEffectSounds EffectSounds;
