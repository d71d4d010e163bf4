// The menu sounds of the sound catalogue and their playback, until the catalogue is built: no menu sound
// is loaded and none plays.
#pragma once

#include <cstdint>

// The handles of the menu sounds "Select", "Swap", "MenuTick" and "Logos", -1 while not loaded.
struct TMenuSounds {
    int32_t Select = -1;
    int32_t Swap = -1;
    int32_t MenuTick = -1;
    int32_t Logos = -1;
};
extern TMenuSounds MenuSounds;
// The catalogue's "Start" sound, -1 while not loaded.
extern int32_t StartSound;

// Plays a sound of the menus (heard only while the menu runs); the playing sound's handle, or -1.
int32_t PlayMenuSound(int32_t Sound, uint8_t SoundClass, bool Loop, int32_t FrequencyPercent, int32_t Volume,
                      float MinDistance, float MaxDistance, float X, float Y, int32_t Height, bool NonPositional,
                      bool Software, int32_t Reserved);
