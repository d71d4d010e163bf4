// Sound output is not built yet: these keep the calls of the rest of the game in place and do nothing.
#include "media/sound.h"

#include "core/game_state.h"

void SoundFrame(uint8_t) {}
void UpdateMusic() {}
void StopAllSounds() {}
void StopMusic() {}
void SoundsInit() { InMenu = 1; }

void StopSound(int32_t &Handle) {
    if (Handle >= 0)
        Handle = -1;
}

int32_t PlaySound3D(int32_t, uint8_t, bool, int32_t, int32_t, float, float, float, float, int32_t, bool, bool,
                    int32_t, int32_t) {
    return -1;
}

bool IsSoundPlaying(int32_t) {
    return false;
}
