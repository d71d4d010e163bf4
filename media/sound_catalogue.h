// The catalogue of game sounds: the handle of every loaded sound by its name, -1 while not loaded.
#pragma once

#include <cstdint>

struct TEffectSounds {
    uint8_t Loaded = 0;
    int32_t GilotinaDown = -1;  // "Gilotina Down"
    int32_t GilotinaDown2 = -1; // "Gilotina Down 2"
    int32_t GilotinaKill = -1;  // "Gilotina Kill"
    int32_t Kopie = -1;         // "Kopie"
    int32_t Kopie2 = -1;        // "Kopie2"
    int32_t Clapec = -1;        // "Clapec"
    int32_t Clapec2 = -1;       // "Clapec 2"
    int32_t Steam = -1;         // "Steam"
    int32_t Steam2 = -1;        // "Steam 2"
    int32_t Switch = -1;        // "Switch"
    int32_t Emiter = -1;        // "Emiter"
    int32_t FireEmiter01 = -1;  // "FireEmiter 01"
    int32_t FireEmiter02 = -1;  // "FireEmiter 02"
    int32_t FireBallLoop = -1;  // "FireBall Loop"
    int32_t FireBallCrash = -1; // "FireBall Crash"
};

extern TEffectSounds EffectSounds;
