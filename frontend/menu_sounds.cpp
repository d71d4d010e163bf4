/*
 * Plays the menu sounds, each at a percentage of its frequency that is either drawn here or taken
 * from a pitch value shared by the menus.
 */
#include "frontend/menu_sounds.h"

#include "core/game_state.h"
#include "core/random.h"
#include "frontend/menu_layout.h"
#include "media/sound.h"

namespace {

void PlayButtonSound(int32_t frequencyPercent) {
    PlayMenuSound(MenuSounds.Select, SoundClassMapEffect, false, frequencyPercent, 60, 15.0f, 15.0f, 0, 0, 0,
                  true, true, 0);
}
} // namespace

void PlayMenuClick() {
    PlayMenuSound(MenuSounds.MenuTick, SoundClassMapEffect, false, 70 + 3 * Random(10), 100, 0, 0, 0, 0, 0,
                  true, true, 0);
}

void PlayMenuHover() {}

void PlayStartSound() {
    // 96 to 100 per cent, drawn before the branch, so either way one number is taken from Random.
    const int32_t frequency = 96 + Random(5);
    if (InMenu)
        PlayMenuSound(EffectSounds.Start, SoundClassInterface, false, frequency, 100, 0, 0, 0, 0, 0, true,
                      true, 0);
    else
        PlaySound3D(EffectSounds.Start, SoundClassInterface, false, frequency, 100, 0, 0, 0, 0, 0, true, true,
                    0, 0);
}

void PlayButtonPressSound() {
    PlayButtonSound(MenuPressPitch);
}

void PlayButtonClickSound() {
    // MenuScreens draws this pitch anew once a frame, so it is 65, 70 or 75 while a screen runs.
    PlayButtonSound(MenuClickPitch);
}
