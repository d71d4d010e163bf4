/*
 * Starts every menu handle unloaded and answers each play request with -1.
 */
#include "media/menu_sound_standins.h"

TMenuSounds MenuSounds;
int32_t StartSound = -1;

int32_t PlayMenuSound(int32_t, uint8_t, bool, int32_t, int32_t, float, float, float, float, int32_t, bool, bool,
                      int32_t) {
    return -1;
}
