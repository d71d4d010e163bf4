// The weather of a level: the rocks' earthquakes and the forest's lightning. Both run on timers of game
// steps, set up by every map load and reset when a map is freed. The fog and cloud layers are in
// world/fog_layers.h.
#pragma once

#include <cstdint>

#include "world/fog_layers.h"

// The earthquake: armed (counting down to the next quake) or quaking (counting up to its duration).
struct TEarthquake {
    int32_t Timer = 0;
    int32_t Duration = 0;
    int32_t ShakeCounter = 0;
    uint8_t Armed = 0;
    int32_t Sign = 0;
    int32_t ShakeY = 0; // the view's shake while quaking
    int32_t ShakeX = 0;
    int32_t MaxAmp = 0, MinAmp = 0;
    int32_t MinDuration = 0, MaxDuration = 0;
    int32_t MinInterval = 0, MaxInterval = 0;
    uint16_t Level = 0; // strength 0..255, sent to the clients
};

// The lightning: counting up to the next flash, then flashing.
struct TLightning {
    int32_t MinInterval = 0, MaxInterval = 0;
    int32_t Next = 0;
    int32_t Elapsed = 0;
    int32_t Flash = 0; // steps of white-blue left
};

extern TEarthquake Earthquake;
extern TLightning Lightning;
// The rumble that is playing, -1 none.
extern int32_t QuakeSound;

// Stores the six values, arms the quake and draws its first wait. All zeros: no quakes.
void InitEarthquake(int32_t MinAmp, int32_t MaxAmp, int32_t MinDuration, int32_t MaxDuration,
                    int32_t MinInterval, int32_t MaxInterval);
// Host or single player, once per tick: the wait, the shaking with its swell and fade, and the rumble.
void TickEarthquake();
// Network client, from the host's frame: the rumble at strength Level, silence at 0.
void StartEarthquake(uint8_t Level);

// Stores the interval and draws the wait for the first flash; (0, 0): no lightning.
void InitLightning(int32_t MinInterval, int32_t MaxInterval);
// Once per frame after a single (not split-screen) view is drawn: counts toward the next flash, starts
// it with its thunder, and draws the flash while it lasts. Draws from the random generator.
void TickLightning();
// One flash frame over the whole screen with a random strength.
void DrawLightningFlash();
